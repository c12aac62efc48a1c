#pragma once

// A program directory with its own copy of the stand-in device library, and a disk directory
// that the library reads through SKP_DISK_DIR; both removed when the object goes.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "environment.h"
#include "stand_in_format.h"
#include "taxdisk/tax_disk_library.h"
#include "temp_dir.h"

namespace kelvane {

// The stand-in library the tests copy: KELVANE_TEST_SKP_LIBRARY when set (the 32-bit Windows
// tests run again with the stand-in built for the other calling convention), else the build's.
inline std::string StandInLibraryPath() {
  const char* chosen = std::getenv("KELVANE_TEST_SKP_LIBRARY");
  return chosen != nullptr && *chosen != '\0' ? chosen : SKP_LIBRARY_PATH;
}

class StandInDisk {
 public:
  static constexpr const char* kNumber = "661551234567";

  explicit StandInDisk(const std::string& libraryPath = StandInLibraryPath()) {
    std::filesystem::copy_file(FileSystemPath(libraryPath),
                               FileSystemPath(program.File(kTaxDiskLibraryName)));
    SetEnvironment("SKP_DISK_DIR", disk.Path());
  }
  ~StandInDisk() { UnsetEnvironment("SKP_DISK_DIR"); }

  std::string ProgramDir() const { return program.Dir(); }
  const TempDir& Program() const { return program; }
  // The disk's directory, which the library reads and where it keeps its state.ini.
  const TempDir& Disk() const { return disk; }

  // disk.ini: the number, then `lines` (UTF-8 "key=value" lines of section [disk]).
  void WriteDisk(const std::string& lines = "") const {
    disk.Write("disk.ini", std::string("[disk]\nnumber=") + kNumber + "\n" + lines);
  }
  void WriteDiskIni(const std::string& content) const { disk.Write("disk.ini", content); }

  // Makes the stand-in's `entryPoint` hang until Answer; WaitUntilHanging waits at most
  // `timeout` until a call of it does.
  void Hang(const std::string& entryPoint) const { disk.Write("hang", entryPoint); }
  void Answer() const { std::filesystem::remove(FileSystemPath(disk.File("hang"))); }
  bool WaitUntilHanging(std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!std::filesystem::exists(FileSystemPath(disk.File("hanging")))) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // invoices.tsv with one line per invoice; a field an invoice leaves out is empty.
  void WriteInvoices(const std::vector<std::map<std::string, std::string>>& invoices) const {
    std::ostringstream tsv;
    for (size_t i = 0; i < StandInFieldOrder().size(); ++i)
      tsv << (i ? "\t" : "") << StandInFieldOrder()[i];
    tsv << "\n";
    for (const auto& invoice : invoices) {
      for (size_t i = 0; i < StandInFieldOrder().size(); ++i) {
        auto value = invoice.find(StandInFieldOrder()[i]);
        tsv << (i ? "\t" : "") << (value != invoice.end() ? value->second : "");
      }
      tsv << "\n";
    }
    disk.Write("invoices.tsv", tsv.str());
  }

 private:
  TempDir program;
  TempDir disk;
};

}  // namespace kelvane
