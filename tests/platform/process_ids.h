#pragma once

// Process ids for the tests of what tells live processes from ended ones.

#ifdef _WIN32
// clang-format off
#include <windows.h>
#include <tlhelp32.h>
// clang-format on
// The macro would rename the file system's CreateDirectory in the tests.
#undef CreateDirectory
#else
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#endif

namespace kelvane {

inline unsigned long CurrentProcessId() {
#ifdef _WIN32
  return ::GetCurrentProcessId();
#else
  return static_cast<unsigned long>(::getpid());
#endif
}

// The id of a process that has ended and whose id nobody has taken since.
inline unsigned long EndedProcessId() {
#ifdef _WIN32
  // A child that has ended and been closed leaves its id free; so does an id that no
  // process has now.
  for (DWORD id = 0x7FFFFF00; id > 0; id -= 4) {
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (process == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER) return id;
    if (process != nullptr) ::CloseHandle(process);
  }
  return 0;
#else
  for (;;) {
    pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    if (child < 0) std::abort();
    ::waitpid(child, nullptr, 0);
    // Reaped, so the id is free, unless the system has already given it away again.
    if (::kill(child, 0) != 0 && errno == ESRCH) return static_cast<unsigned long>(child);
  }
#endif
}

// The id of a process other than this one that runs for as long as the test does.
inline unsigned long RunningProcessId() {
#ifdef _WIN32
  // Any process of the system that runs now and is not this one: the system's own services
  // run as long as the system does.
  unsigned long found = 0;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more && found == 0;
       more = ::Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID == 0 || entry.th32ProcessID == ::GetCurrentProcessId()) continue;
    HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
    if (process == nullptr) continue;
    DWORD exitCode = 0;
    if (::GetExitCodeProcess(process, &exitCode) && exitCode == STILL_ACTIVE) {
      found = entry.th32ProcessID;
    }
    ::CloseHandle(process);
  }
  ::CloseHandle(snapshot);
  return found;
#else
  return static_cast<unsigned long>(::getppid());
#endif
}

}  // namespace kelvane
