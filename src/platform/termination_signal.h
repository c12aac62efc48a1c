#pragma once

// Ending on SIGINT and SIGTERM by the program's own hand, so that work under way (an export
// pass, a terminal left without echo) is finished properly first. On Windows the console's
// Ctrl-C, Ctrl-Break and close (and the end of the session) take their place: each is a
// request to end, and a close waits the few seconds the system grants for the outermost
// catcher to go.

namespace kelvane {

// While an object lives, SIGINT and SIGTERM no longer end the process: each sets the flag
// that TerminationRequested() reads and interrupts the blocking call (a read of the terminal)
// of the thread that receives it. Objects may nest, on one thread: the outermost clears the
// flag when it is made, and the handling before it comes back when it goes.
class TerminationSignalCatcher {
 public:
  TerminationSignalCatcher();
  ~TerminationSignalCatcher();
  TerminationSignalCatcher(const TerminationSignalCatcher&) = delete;
  TerminationSignalCatcher& operator=(const TerminationSignalCatcher&) = delete;
};

// True once SIGINT or SIGTERM has arrived while a catcher lives. Safe from any thread.
bool TerminationRequested();
// How many requests to end have arrived since the outermost catcher was made, so that a second
// one can mean more than the first. Safe from any thread.
int TerminationRequests();

// While an object lives, the calling thread does not receive SIGINT and SIGTERM, nor does
// any thread it starts meanwhile: threads that must never have a call interrupted are started
// under it, and the signals go to the threads that wait for the user. Nothing to do on
// Windows, where console events come on a thread of their own.
class TerminationSignalsBlocked {
 public:
  TerminationSignalsBlocked();
  ~TerminationSignalsBlocked();
  TerminationSignalsBlocked(const TerminationSignalsBlocked&) = delete;
  TerminationSignalsBlocked& operator=(const TerminationSignalsBlocked&) = delete;

 private:
  unsigned char previousMask[128];  // a sigset_t, kept opaque so the header needs no OS header
};

}  // namespace kelvane
