#include "win32/program.h"

#include "app/program_identity.h"
#include "desktop/start_notices.h"
#include "platform/autostart.h"
#include "platform/code_page.h"
#include "platform/instance_lock.h"
#include "platform/paths.h"
#include "win32/main_dialog.h"
#include "win32/message_boxes.h"
#include "win32/wide_text.h"

namespace kelvane {
namespace {

// Asks the copy that runs already to show its window. Only the process the clerk just started
// may hand the foreground on, so it lets the running copy take it.
void BringRunningWindowToFront() {
  HWND running = nullptr;
  for (bool onStandIn : {false, true}) {
    if (running == nullptr) {
      running = FindWindowW(L"#32770", Wide(MainWindowCaption(onStandIn)).c_str());
    }
  }
  if (running == nullptr) return;
  DWORD process = 0;
  GetWindowThreadProcessId(running, &process);
  AllowSetForegroundWindow(process);
  PostMessageW(running, MainDialog::BringToFrontMessage(), 0, 0);
}

}  // namespace

std::string ApplicationName() {
  const std::string path = ExecutablePath();  // UTF-8
  const size_t slash = path.find_last_of("\\/");
  std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return Utf8ToGbk(name).value_or("Kelvane");
}

int RunProgram(HINSTANCE instance) {
  InstanceLock single;
  if (!single.Acquire()) {
    BringRunningWindowToFront();
    return 0;
  }
  // Rewritten at every start, so that a moved program is found at its new place; without
  // the rights to write it the program runs on without autostart.
  WriteAutostartEntry(ExecutablePath());
  MainDialog::RegisterControlClasses();
  Win32MessageBoxes messages(ApplicationName());
  ShowStartNotices(ProgramDir(), ExecutablePath(), messages);
  MainDialog dialog(instance, ProgramDir(), messages);
  dialog.RunModal();
  return 0;
}

}  // namespace kelvane
