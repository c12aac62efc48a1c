#pragma once

// The password dialog "欢迎使用税控盘" from its template: the disk number read-only, the
// password masked, its box empty at each showing. The state's notice is shown before the
// dialog opens. OK checks the typed password through `check` and closes the dialog only
// when the disk accepted it; every refusal is shown and the dialog stays open.

#include <windows.h>

#include <functional>

#include "app/password_check.h"
#include "app/ports.h"

namespace kelvane {

class Win32PasswordDialog : public PasswordPrompt {
 public:
  using Check = std::function<Outcome(PasswordDialogState&)>;

  Win32PasswordDialog(HINSTANCE instance, Check checkPassword, MessagePort& messagePort);
  // The window that owns the dialog while it runs; none leaves it on its own.
  void SetOwner(HWND ownerWindow) { owner = ownerWindow; }

  bool Run(PasswordDialogState& state) override;

 private:
  static INT_PTR CALLBACK Procedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  void Accept(HWND dialog);

  HINSTANCE instance;
  Check check;
  MessagePort& messages;
  HWND owner = nullptr;
  PasswordDialogState* state = nullptr;
};

}  // namespace kelvane
