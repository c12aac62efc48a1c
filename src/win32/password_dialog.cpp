/*
 * Runs the password dialog modally and checks each typed password without closing it. Run shows
 * any pending notice once, then keeps a pointer to the caller's state for Procedure and Accept
 * while DialogBoxParamW runs its modal loop, and clears that pointer afterwards. Procedure finds
 * the object again through the dialog's DWLP_USER slot, which it fills on WM_INITDIALOG from the
 * LPARAM that Run passed. Accept reads the box, runs `check` and shows its message, and ends the
 * dialog only on success.
 */
#include "win32/password_dialog.h"

#include <utility>

#include "win32/resource.h"
#include "win32/wide_text.h"

namespace kelvane {

Win32PasswordDialog::Win32PasswordDialog(HINSTANCE module, Check checkPassword,
                                         MessagePort& messagePort)
    : instance(module), check(std::move(checkPassword)), messages(messagePort) {}

bool Win32PasswordDialog::Run(PasswordDialogState& runState) {
  // std::exchange also empties the notice, so a later Run does not show it again.
  if (!runState.notice.text.empty()) messages.Show(std::exchange(runState.notice, {}));
  state = &runState;
  // Returns only when the dialog has ended; `this` reaches WM_INITDIALOG as its lParam.
  const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_PASSWORD), owner, Procedure,
                                         reinterpret_cast<LPARAM>(this));
  state = nullptr;
  return result == IDOK;
}

INT_PTR CALLBACK Win32PasswordDialog::Procedure(HWND dialog, UINT message, WPARAM wParam,
                                                LPARAM lParam) {
  // Until WM_INITDIALOG has stored it, the slot is 0 and `self` is null; such messages fall to the
  // default branch, which does not use it.
  auto* self = reinterpret_cast<Win32PasswordDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<Win32PasswordDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextGbk(GetDlgItem(dialog, IDC_DISK_NUMBER), self->state->diskNumber);
      // The password box starts empty: a password once refused is sent again only when typed
      // again.
      // Asked for by the worker while the window may be hidden: the clerk must see it.
      SetForegroundWindow(dialog);
      SetFocus(GetDlgItem(dialog, IDC_PASSWORD));
      // FALSE keeps the focus set by hand above; TRUE would let the dialog manager move it to its
      // first control.
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        self->Accept(dialog);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void Win32PasswordDialog::Accept(HWND dialog) {
  state->password = WindowTextGbk(GetDlgItem(dialog, IDC_PASSWORD));
  const Outcome result = check(*state);
  if (!result.message.text.empty()) messages.Show(result.message);
  // A refused password leaves the dialog open for another try.
  if (result.Succeeded()) EndDialog(dialog, IDOK);
}

}  // namespace kelvane
