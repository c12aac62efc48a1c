/*
 * Passes count the groups under way; Close stops only new Passes, and the last Pass to end sets
 * Idle.
 */
#include "export/group_gate.h"

namespace kelvane {

GroupGate::Pass::Pass(GroupGate& owner) : gate(owner) {
  std::unique_lock hold(gate.mutex);
  gate.opened.wait(hold, [this] { return !gate.closed; });
  ++gate.underWay;
  // Reset under the mutex, so a Pass ending meanwhile cannot set Idle between the count and the
  // reset.
  gate.idle.Reset();
}

GroupGate::Pass::~Pass() {
  std::lock_guard hold(gate.mutex);
  if (--gate.underWay == 0) gate.idle.Set();
}

void GroupGate::Close() {
  std::lock_guard hold(mutex);
  closed = true;
}

void GroupGate::Open() {
  {
    std::lock_guard hold(mutex);
    closed = false;
  }
  opened.notify_all();
}

}  // namespace kelvane
