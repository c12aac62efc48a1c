#pragma once

// Other programs started by tests, on Linux and on Windows: run to their end with a given
// standard input, or started and ended at once, as a crash or a power cut would end them.

#include <string>
#include <vector>

namespace kelvane {

struct ProcessResult {
  bool started = false;
  int exitStatus = -1;  // the program's exit status; -1 when it did not exit by itself
  std::string out;      // what it wrote to standard output
  std::string err;      // what it wrote to standard error
};

// Runs `arguments[0]` (a full path) with the rest as its arguments, `input` on its standard
// input (then end of input), and waits for its end.
ProcessResult RunProcess(const std::vector<std::string>& arguments, const std::string& input = {});

// A program running beside the test, whose standard output the test reads. Killed and
// waited for when the object goes.
class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return started; }
  // Waits for the next byte of the program's standard output; false at its end.
  bool ReadOutputByte();
  // Ends the program at once, without a chance to clean up (SIGKILL, TerminateProcess), and
  // waits for it. "killed" when the kill ended it, else how it had ended before.
  std::string Kill();

 private:
  bool started = false;
  bool ended = false;
  int status = 0;  // how the process ended, once it has (a wait status on Linux)
  // The process and the read end of its output: a pid and a descriptor on Linux, handles on
  // Windows.
  long long process = -1;
  long long output = -1;
};

}  // namespace kelvane
