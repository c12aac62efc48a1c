#include "platform/process_end.h"

#include <cstdio>

#include "platform/windows_support.h"

namespace kelvane {

void EndProcessNow(int status) {
  std::fflush(nullptr);
  // Not ExitProcess, which calls every library's detach routine and could wait behind the very
  // call that hangs.
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
  for (;;) ::Sleep(INFINITE);
}

}  // namespace kelvane
