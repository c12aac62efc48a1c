#include "platform/autostart.h"
#include "platform/wide_text.h"
#include "platform/windows_support.h"

// After windows.h (windows_support.h).
#include <taskschd.h>

namespace kelvane {
namespace {

// One reference to a COM object, released with its scope.
template <class Interface>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() {
    if (object != nullptr) object->Release();
  }
  Interface** Out() { return &object; }
  Interface* operator->() const { return object; }

 private:
  Interface* object = nullptr;
};

// A string handed to COM, freed with its scope.
class Bstr {
 public:
  explicit Bstr(const wchar_t* text = nullptr) : value(::SysAllocString(text)) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { ::SysFreeString(value); }
  BSTR* Out() { return &value; }
  operator BSTR() const { return value; }

 private:
  BSTR value;
};

// COM on this thread while it lives, unless the thread has it already.
class ComScope {
 public:
  ComScope() : started(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (started) ::CoUninitialize();
  }

 private:
  bool started;
};

// The program the scheduled task `name` (in the root folder) starts first, its quotes removed;
// empty when the task holds no program that can be read. Nothing when there is no such task.
std::optional<std::wstring> TaskCommand(const std::wstring& name) {
  ComScope com;
  ComRef<ITaskService> service;
  if (FAILED(::CoCreateInstance(CLSID_TaskScheduler, nullptr, CLSCTX_INPROC_SERVER,
                                IID_ITaskService, reinterpret_cast<void**>(service.Out())))) {
    return std::nullopt;
  }
  VARIANT none;
  ::VariantInit(&none);
  ComRef<ITaskFolder> root;
  ComRef<IRegisteredTask> task;
  const Bstr rootPath(L"\\");
  const Bstr taskName(name.c_str());
  if (FAILED(service->Connect(none, none, none, none)) ||
      FAILED(service->GetFolder(rootPath, root.Out())) ||
      FAILED(root->GetTask(taskName, task.Out()))) {
    return std::nullopt;
  }
  ComRef<ITaskDefinition> definition;
  ComRef<IActionCollection> actions;
  LONG count = 0;
  if (FAILED(task->get_Definition(definition.Out())) ||
      FAILED(definition->get_Actions(actions.Out())) || FAILED(actions->get_Count(&count))) {
    return std::wstring();
  }
  for (LONG i = 1; i <= count; ++i) {
    ComRef<IAction> action;
    ComRef<IExecAction> exec;
    Bstr path;
    if (SUCCEEDED(actions->get_Item(i, action.Out())) &&
        SUCCEEDED(action->QueryInterface(IID_IExecAction, reinterpret_cast<void**>(exec.Out()))) &&
        SUCCEEDED(exec->get_Path(path.Out())) && path != nullptr) {
      std::wstring command(path);
      if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"')
        command = command.substr(1, command.size() - 2);
      return command;
    }
  }
  return std::wstring();
}

}  // namespace

bool WriteAutostartEntry(const std::string& executablePath) {
  std::optional<std::wstring> path = Utf8ToWide(executablePath);
  if (!path || path->empty()) return false;
  HKEY run = nullptr;
  if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                      KEY_SET_VALUE, &run) != ERROR_SUCCESS) {
    return false;
  }
  // The size counts the terminating zero, so that readers find a complete string.
  const DWORD size = static_cast<DWORD>((path->size() + 1) * sizeof(wchar_t));
  const bool written =
      ::RegSetValueExW(run, L"Kelvane", 0, REG_SZ, reinterpret_cast<const BYTE*>(path->c_str()),
                       size) == ERROR_SUCCESS;
  ::RegCloseKey(run);
  return written;
}

AutostartState ReadAutostartState(const std::string& executablePath, std::string* entryText,
                                  const std::string& name) {
  entryText->clear();
  const std::optional<std::wstring> taskName = Utf8ToWide(name);
  const std::optional<std::wstring> command = taskName ? TaskCommand(*taskName) : std::nullopt;
  if (!command) return AutostartState::kMissing;
  // Windows registers no task without a program to start; Wine keeps a task without its
  // actions, and there the task itself is all there is to know.
  if (command->empty()) return AutostartState::kThisProgram;
  *entryText = WideToUtf8(*command).value_or("");
  std::optional<std::wstring> path = Utf8ToWide(executablePath);
  return path && ::lstrcmpiW(path->c_str(), command->c_str()) == 0 ? AutostartState::kThisProgram
                                                                   : AutostartState::kOtherProgram;
}

}  // namespace kelvane
