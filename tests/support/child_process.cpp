/*
 * Runs test programs as child processes on Windows and POSIX. RunProcess pipes all three standard
 * streams: it feeds the input on one thread and collects errors on another while the caller reads
 * output, then waits for the exit status. ChildProcess keeps a program running with only its
 * output piped, lets a test read that output a byte at a time, and kills the program at the latest
 * when destroyed. Both close the child's pipe ends in the parent right after the start, so reads
 * see end of file once the child exits.
 */
#include "child_process.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#endif

#include <string_view>
#include <thread>

#ifndef _WIN32
extern char** environ;
#endif

namespace kelvane {
namespace {

#ifdef _WIN32

// The status a killed program ends with: TerminateProcess gives it, no test program returns it.
constexpr UINT kKilledStatus = 0xDEAD;

// The first call measures the UTF-16 length and the second fills a string of that size. Empty
// input returns early, because a zero length makes the conversion fail.
std::wstring Wide(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// One argument as the C run time's command-line parser reads it back: in quotes, with the
// backslashes before a quote doubled.
void AppendQuoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote. There each is doubled and one more escapes the
    // quote, so a\"b goes out as a\\\"b; elsewhere they pass as they are.
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

// A pipe whose `childEnd` (0 read, 1 write) the child inherits and whose other end it does not.
bool MakePipe(HANDLE ends[2], int childEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  // The parent's end is made uninheritable, so the child holds only its own end and the reader can
  // see end of file once the child exits.
  if (!::CreatePipe(&ends[0], &ends[1], &inherit, 0)) return false;
  ::SetHandleInformation(ends[1 - childEnd], HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Starts the program with the three standard handles given; the process handle, or null.
HANDLE Start(const std::vector<std::string>& arguments, HANDLE in, HANDLE out, HANDLE err) {
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    AppendQuoted(line, Wide(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = err;
  PROCESS_INFORMATION process{};
  // arguments[0] is also given as the program path, so the name is not looked up on the search
  // path. Inheritance is on so that the pipe ends reach the child.
  if (!::CreateProcessW(Wide(arguments[0]).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &process)) {
    return nullptr;
  }
  ::CloseHandle(process.hThread);
  return process.hProcess;
}

std::string ReadAll(HANDLE from) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  // ReadFile fails once every write end is closed, which ends the loop.
  while (::ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  return text;
}

#else

void CloseBoth(int ends[2]) {
  ::close(ends[0]);
  ::close(ends[1]);
}

pid_t Start(const std::vector<std::string>& arguments, int in, int out, int err) {
  std::vector<char*> argv;
  // posix_spawn only reads argv, so the const_cast leaves the strings untouched.
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The pipes are close-on-exec, but these dup2 copies onto 0, 1 and 2 survive the exec. A
  // negative descriptor leaves that stream as the parent's.
  if (in >= 0) posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = 0;
  // argv[0] is used as a path and is not searched on PATH.
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

std::string ReadAll(int from) {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(buffer, static_cast<size_t>(got));
  }
}

int Wait(pid_t pid) {
  int status = 0;
  // Retries when a signal interrupts the wait, and returns the raw status for the W macros.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

#endif

}  // namespace

#ifdef _WIN32

ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::string& input) {
  ProcessResult result;
  HANDLE in[2], out[2], err[2];
  if (!MakePipe(in, 0)) return result;
  if (!MakePipe(out, 1) || !MakePipe(err, 1)) return result;
  // The child's ends are closed in the parent right after the start, so the readers see end of
  // file when the child exits.
  HANDLE process = Start(arguments, in[0], out[1], err[1]);
  ::CloseHandle(in[0]);
  ::CloseHandle(out[1]);
  ::CloseHandle(err[1]);
  if (process != nullptr) {
    result.started = true;
    // Input is written and errors are read on their own threads while this thread reads output, so
    // a child blocked on one full pipe cannot stall the parent.
    std::thread writer([&] {
      DWORD written = 0;
      if (!input.empty())
        ::WriteFile(in[1], input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
      ::CloseHandle(in[1]);
    });
    std::thread errors([&] { result.err = ReadAll(err[0]); });
    result.out = ReadAll(out[0]);
    errors.join();
    writer.join();
    ::WaitForSingleObject(process, INFINITE);
    DWORD status = 0;
    // exitStatus is set only when the exit code can be read.
    if (::GetExitCodeProcess(process, &status)) result.exitStatus = static_cast<int>(status);
    ::CloseHandle(process);
  } else {
    ::CloseHandle(in[1]);
  }
  ::CloseHandle(out[0]);
  ::CloseHandle(err[0]);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  HANDLE out[2];
  if (!MakePipe(out, 1)) return;
  HANDLE handle =
      Start(arguments, ::GetStdHandle(STD_INPUT_HANDLE), out[1], ::GetStdHandle(STD_ERROR_HANDLE));
  ::CloseHandle(out[1]);
  if (handle == nullptr) {
    ::CloseHandle(out[0]);
    return;
  }
  started = true;
  process = reinterpret_cast<long long>(handle);
  output = reinterpret_cast<long long>(out[0]);
}

ChildProcess::~ChildProcess() {
  if (!started) return;
  Kill();
  ::CloseHandle(reinterpret_cast<HANDLE>(process));
  ::CloseHandle(reinterpret_cast<HANDLE>(output));
}

bool ChildProcess::ReadOutputByte() {
  char byte = 0;
  DWORD got = 0;
  return started && ::ReadFile(reinterpret_cast<HANDLE>(output), &byte, 1, &got, nullptr) &&
         got == 1;
}

std::string ChildProcess::Kill() {
  if (!started) return "not started";
  HANDLE handle = reinterpret_cast<HANDLE>(process);
  if (!ended) {
    ::TerminateProcess(handle, kKilledStatus);
    ::WaitForSingleObject(handle, INFINITE);
    ended = true;
  }
  DWORD exitCode = 0;
  ::GetExitCodeProcess(handle, &exitCode);
  return exitCode == kKilledStatus ? "killed" : "exited with " + std::to_string(exitCode);
}

#else

ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::string& input) {
  ProcessResult result;
  // A program that ends without reading its input must not end the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  // Close-on-exec keeps the parent's ends out of the spawned program; it gets only the dup2
  // copies.
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    CloseBoth(in);
    return result;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    CloseBoth(in);
    CloseBoth(out);
    return result;
  }
  const pid_t pid = Start(arguments, in[0], out[1], err[1]);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (pid > 0) {
    result.started = true;
    // Input is written and errors are read on their own threads while this thread reads output, so
    // a child blocked on one full pipe cannot stall the parent; a short write loops on the rest.
    std::thread writer([&] {
      std::string_view rest = input;
      while (!rest.empty()) {
        const ssize_t written = ::write(in[1], rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        rest.remove_prefix(static_cast<size_t>(written));
      }
      ::close(in[1]);
    });
    std::thread errors([&] { result.err = ReadAll(err[0]); });
    result.out = ReadAll(out[0]);
    errors.join();
    writer.join();
    const int status = Wait(pid);
    // A child ended by a signal leaves exitStatus as ProcessResult set it.
    if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  } else {
    ::close(in[1]);
  }
  ::close(out[0]);
  ::close(err[0]);
  return result;
}

ChildProcess::ChildProcess(const std::vector<std::string>& arguments) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  // Only output is piped; -1 leaves input and error as the test's own.
  const pid_t pid = Start(arguments, -1, out[1], -1);
  ::close(out[1]);
  if (pid <= 0) {
    ::close(out[0]);
    return;
  }
  started = true;
  process = pid;
  // The pid and descriptor go into the same long long fields that the Windows side uses for
  // handles.
  output = out[0];
}

ChildProcess::~ChildProcess() {
  if (!started) return;
  // A child still running is killed and reaped before its pipe is closed.
  Kill();
  ::close(static_cast<int>(output));
}

bool ChildProcess::ReadOutputByte() {
  if (!started) return false;
  char byte = 0;
  for (;;) {
    // Blocks until one byte arrives; end of file or an error gives false.
    const ssize_t got = ::read(static_cast<int>(output), &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    return got == 1;
  }
}

std::string ChildProcess::Kill() {
  if (!started) return "not started";
  // Because of ended, a second Kill only describes the status the first one collected.
  if (!ended) {
    ::kill(static_cast<pid_t>(process), SIGKILL);
    status = Wait(static_cast<pid_t>(process));
    ended = true;
  }
  // A child that exited before the kill reports its own exit code instead of "killed".
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return "killed";
  if (WIFSIGNALED(status)) return "died of signal " + std::to_string(WTERMSIG(status));
  return "exited with " + std::to_string(WEXITSTATUS(status));
}

#endif

}  // namespace kelvane
