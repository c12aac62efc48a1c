#include "win32/tray_icon.h"

#include <algorithm>
#include <cwchar>

#include "platform/code_page.h"
#include "win32/ui_thread.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

// Copies as much of `text` as fits into `field`, always ending it.
template <size_t N>
void CopyInto(wchar_t (&field)[N], const std::wstring& text) {
  const size_t length = std::min(text.size(), N - 1);
  std::wmemcpy(field, text.c_str(), length);
  field[length] = L'\0';
}

}  // namespace

NOTIFYICONDATAW TrayIcon::Record(UINT flags) const {
  NOTIFYICONDATAW record{};
  record.cbSize = sizeof record;
  record.hWnd = window;
  record.uID = kIconId;
  record.uFlags = flags;
  return record;
}

void TrayIcon::Add(HWND owner, HICON icon) {
  window = owner;
  iconHandle = icon;
  tip = Wide(Gbk("机动车发票上传工具"));
  AddAgain();
}

void TrayIcon::AddAgain() {
  if (window == nullptr) return;
  NOTIFYICONDATAW record = Record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  record.uCallbackMessage = MSG_TRAY_CALLBACK;
  record.hIcon = iconHandle;
  CopyInto(record.szTip, tip);
  // The shell tells of a new taskbar on other occasions too, with the icon still there.
  added = Shell_NotifyIconW(NIM_ADD, &record) != FALSE ||
          Shell_NotifyIconW(NIM_MODIFY, &record) != FALSE;
}

void TrayIcon::Remove() {
  if (added) {
    NOTIFYICONDATAW record = Record(0);
    Shell_NotifyIconW(NIM_DELETE, &record);
  }
  added = false;
  // A taskbar made again afterwards gets no icon back.
  window = nullptr;
}

void TrayIcon::SetStatus(const std::string& status) {
  tip = Wide(Gbk("机动车发票上传工具\n") + status);
  NOTIFYICONDATAW record = Record(NIF_TIP);
  CopyInto(record.szTip, tip);
  if (added) Shell_NotifyIconW(NIM_MODIFY, &record);
}

void TrayIcon::Notify(const std::string& title, const std::string& text) {
  NOTIFYICONDATAW record = Record(NIF_INFO);
  CopyInto(record.szInfoTitle, Wide(title));
  CopyInto(record.szInfo, Wide(text));
  record.dwInfoFlags = NIIF_WARNING;
  if (added) Shell_NotifyIconW(NIM_MODIFY, &record);
}

void TrayIcon::ShowMenu(HINSTANCE instance, int menuId) const {
  POINT cursor;
  GetCursorPos(&cursor);
  HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(menuId));
  if (menu == nullptr) return;
  // The menu closes when the clerk clicks elsewhere only while the window is in front.
  SetForegroundWindow(window);
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, cursor.x - 4,
                 cursor.y - 22, 0, window, nullptr);
  PostMessageW(window, WM_NULL, 0, 0);
  DestroyMenu(menu);
}

}  // namespace kelvane
