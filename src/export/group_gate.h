#pragma once

// Lets the program end between export groups only. A program that ends without waiting for a
// thread (one that hangs in a device call) first closes the gate: the group under way is
// written and recorded, and no other starts, so no file it wrote stands without its row.

#include <condition_variable>
#include <mutex>

#include "platform/manual_reset_event.h"

namespace kelvane {

class GroupGate {
 public:
  GroupGate() { idle.Set(); }
  GroupGate(const GroupGate&) = delete;
  GroupGate& operator=(const GroupGate&) = delete;

  // A group under way for as long as it lives; made while the gate is closed, it waits until
  // the gate opens again.
  class Pass {
   public:
    explicit Pass(GroupGate& gate);
    ~Pass();
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

   private:
    GroupGate& gate;
  };

  // No group starts from now until Open; Idle() is set once the groups under way have ended.
  void Close();
  void Open();
  // Set while no group is under way.
  ManualResetEvent& Idle() { return idle; }

 private:
  std::mutex mutex;
  std::condition_variable opened;
  bool closed = false;  // guarded by mutex
  int underWay = 0;     // guarded by mutex
  ManualResetEvent idle;
};

}  // namespace kelvane
