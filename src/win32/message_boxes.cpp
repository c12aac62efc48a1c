#include "win32/message_boxes.h"

#include "win32/wide_text.h"

namespace kelvane {

void Win32MessageBoxes::ShowMessage(const std::string& text, const std::string& caption) {
  Show(text, caption, 0);
}

void Win32MessageBoxes::ShowWarning(const std::string& text, const std::string& caption) {
  Show(text, caption, MB_ICONWARNING);
}

bool Win32MessageBoxes::Confirm(const std::string& text, const std::string& caption) {
  // Asked with the window hidden too (the tray's exit held up by the device), and then it
  // comes to the front by itself.
  HWND owner = GetActiveWindow();
  const UINT style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 |
                     (owner == nullptr ? MB_SETFOREGROUND | MB_TOPMOST : 0);
  return MessageBoxW(owner, Wide(text).c_str(), Wide(caption.empty() ? name : caption).c_str(),
                     style) == IDYES;
}

void Win32MessageBoxes::Show(const std::string& text, const std::string& caption, unsigned icon) {
  // On the worker's thread there is no window of this thread to own the box; it then comes to
  // the front by itself, since the main window may be hidden.
  HWND owner = GetActiveWindow();
  const UINT style = MB_OK | icon | (owner == nullptr ? MB_SETFOREGROUND | MB_TOPMOST : 0);
  MessageBoxW(owner, Wide(text).c_str(), Wide(caption.empty() ? name : caption).c_str(), style);
}

}  // namespace kelvane
