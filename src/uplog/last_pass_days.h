#pragma once

// The day of each tax disk's last complete automatic pass, kept beside the table Uplog in the
// upload log's file, in a table of its own (AutoPass: DiskNumber, LastDay), so that programs
// and people that read Uplog meet nothing new there. The automatic pass looks back to that day,
// so that the invoices of days on which no pass ran still go out.

#include <string>

#include "uplog/upload_log.h"

namespace kelvane {

// What a lookup of a disk's day found.
enum class DayLookup {
  kFound,   // the disk has a day
  kNone,    // no day for the disk, or no table yet: no pass of it has completed
  kFailed,  // the file could not be read
};

// Opens the upload log's file for each call and closes it before returning; never creates the
// file. Texts are GBK; days are "YYYY-MM-DD".
class LastPassDays {
 public:
  // `uploadLog` names the file and must outlive this object.
  explicit LastPassDays(const UploadLog& uploadLog) : log(uploadLog) {}

  // The day of the last complete pass over the disk `diskNumber`, in `day` when kFound; the
  // reason in `errorText` when kFailed.
  DayLookup Find(const std::string& diskNumber, std::string* day,
                 std::string* errorText = nullptr) const;

  // Remembers `day` as the disk's, making the table when the file has none yet. False, with
  // the reason, when it could not be written; the disk's day then stays as it was.
  bool Remember(const std::string& diskNumber, const std::string& day,
                std::string* errorText = nullptr) const;

 private:
  const UploadLog& log;
};

}  // namespace kelvane
