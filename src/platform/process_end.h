#pragma once

// The end of the process by its own hand when a thread of it will not end.

namespace kelvane {

// Ends the process at once with `status`, after flushing C's output streams: no destructor
// runs and no thread is waited for (one may hang in a device call), and the system releases
// the process's locks and files. For a program that has put its own records in order first.
[[noreturn]] void EndProcessNow(int status);

}  // namespace kelvane
