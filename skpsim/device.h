#pragma once

// The behaviour of the stand-in device behind its four entry points, working on one disk
// directory. Every call reads the directory afresh, so files changed between calls count.

#include <optional>
#include <string>

namespace kelvane::skpsim {

// What an entry point hands back: its result and its text (GBK).
struct Reply {
  int code = 0;
  std::string text;
};

// The directory that holds the attached disk: $SKP_DISK_DIR when set and not empty, else
// "skpdisk" beside the library file.
std::string DiskDirectory();

// A device that stops answering, for tests of a caller that waits: while the file "hang" of
// the disk directory names `entryPoint` (its first line, blanks around it ignored), the call
// does not return; it goes on once the file is removed or names another. Meanwhile the file
// "hanging" names the entry point that waits.
void HangWhileAsked(const std::string& dir, const char* entryPoint);

// GetAllSKPBSPNo: "1~" + number + "~" for an attached disk, empty without one.
Reply ListDisks(const std::string& dir);

// AuthPassword: -1 and the kinds text for the right password, 1 to 4 tries left or 0
// (locked) for a wrong one, 0 whenever the disk is locked, else an error code.
Reply Authenticate(const std::string& dir, const char* diskNumber, const char* password);

// QueryJdcFP: 0 and the selected invoices, 40 items each closed by "qorv~", in file order.
Reply Query(const std::string& dir, const char* diskNumber, const char* password,
            const char* invoiceCode, const char* numberFrom, const char* numberTo,
            const char* dateFrom, const char* dateTo);

}  // namespace kelvane::skpsim
