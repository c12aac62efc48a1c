#pragma once

// The program's icon in the notification area: tip "机动车发票上传工具" and, after each
// automatic pass, a second line that tells of it; a balloon for a pass the clerk has to act
// on. The shell's notices come to the owner window as MSG_TRAY_CALLBACK with the icon's id.

#include <windows.h>
// After windows.h, whose types it uses.
#include <shellapi.h>

#include <string>

namespace kelvane {

class TrayIcon {
 public:
  static constexpr UINT kIconId = 128;

  // Adds the icon for `owner`; a failure is not reported: the program runs on without it.
  void Add(HWND owner, HICON icon);
  // Adds the icon again, with its tip, after the shell has lost it (Explorer restarted).
  void AddAgain();
  void Remove();
  // The tip's second line (GBK); the first names the program.
  void SetStatus(const std::string& status);
  // A balloon with a warning's look (GBK texts).
  void Notify(const std::string& title, const std::string& text);
  // The menu of resource `menuId` at the cursor, just left of and above it; its command goes
  // to the owner window.
  void ShowMenu(HINSTANCE instance, int menuId) const;

  const std::wstring& Tip() const { return tip; }

 private:
  NOTIFYICONDATAW Record(UINT flags) const;

  HWND window = nullptr;
  HICON iconHandle = nullptr;
  bool added = false;
  std::wstring tip;
};

}  // namespace kelvane
