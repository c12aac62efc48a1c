#pragma once

// What the Workstation tests share: a Workstation driven across threads through the fakes of
// tests/support, and invoices as the stand-in device library's invoices.tsv holds them.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/ports.h"
#include "app/workstation.h"
#include "fake_ports.h"
#include "memory_file_system.h"
#include "stand_in_disk.h"

namespace kelvane {

using Row = RecordingListView::Row;

// A Workstation over the stand-in device library with export files kept in memory, driven
// across threads: the test's own thread plays the user-interface thread.
struct ThreadedWorkstation {
  // A new Workstation in place of the last, bound to the stand-in, its worker waking every
  // `interval`, with `options` but for the file system, the output directory and the interval.
  void Open(std::chrono::milliseconds interval = std::chrono::milliseconds(180000),
            WorkstationOptions options = {});
  std::string SetIni() const { return stand.Program().ReadText("set.ini"); }
  void StorePassword(const std::string& password) const {
    stand.Program().Write("set.ini", "[set]\n661551234567=" + password + "\n");
  }

  StandInDisk stand;
  RecordingListView view;
  RecordingMessages shown;
  QueuedUiThread uiThread;
  UiThreadMessages messages{uiThread, shown};
  ScriptedPrompt prompt;
  MemoryFileSystem files;
  std::unique_ptr<Workstation> workstation;
};

inline constexpr const char* kCode = "144001900111";
inline constexpr const char* kToday = "20240315";
// A quarter past ten on kToday.
LocalTime TestNow();

// An invoice as the stand-in's invoices.tsv holds it.
std::map<std::string, std::string> Invoice(const std::string& fphm, const std::string& fpstate,
                                           const std::string& kprq,
                                           const std::string& zfrq = "00000000");

std::vector<std::string> Numbers(const InvoiceList& invoices);

}  // namespace kelvane
