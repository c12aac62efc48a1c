#include "uplog/create_upload_log.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "platform/file_system.h"
#include "uplog/sqlite_connection.h"

namespace kelvane {
namespace {

constexpr char kSchemaSql[] =
    "BEGIN;"
    "CREATE TABLE Uplog (FPDM TEXT, FPHM TEXT, FPState TEXT, UpTime TEXT, UpSeq TEXT);"
    "CREATE INDEX UplogInvoice ON Uplog (FPDM, FPHM);"
    "COMMIT;";

constexpr char kExistsText[] = "a file of that name already exists; it is left as it is";

// A name beside path that no other set-up running at the same time picks.
std::string DraftPath(const std::string& path) {
  std::random_device random;
  return path + ".new-" + std::to_string(random()) + std::to_string(random());
}

bool Fail(std::string* errorText, const std::string& reason) {
  if (errorText) *errorText = reason;
  return false;
}

}  // namespace

bool BuildEmptyUploadLog(const std::string& path, std::string* errorText) {
  SqliteConnection db(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (!db.IsOpen() || !db.Execute(kSchemaSql)) return Fail(errorText, db.ErrorText());
  return true;
}

bool CreateUploadLog(const std::string& path, std::string* errorText) {
  namespace fs = std::filesystem;
  // SQLite takes the UTF-8 path as it is; std::filesystem needs to be told it is UTF-8.
  const fs::path target = FileSystemPath(path);
  std::error_code statusError;
  if (fs::exists(fs::symlink_status(target, statusError))) return Fail(errorText, kExistsText);
  std::string draft = DraftPath(path);
  bool built = BuildEmptyUploadLog(draft, errorText);
  // A hard link, unlike a rename, refuses to replace a file that appeared in the meantime.
  std::error_code linkError;
  if (built) fs::create_hard_link(FileSystemPath(draft), target, linkError);
  std::error_code removeError;
  fs::remove(FileSystemPath(draft), removeError);
  if (!built) return false;
  if (linkError == std::errc::file_exists) return Fail(errorText, kExistsText);
  if (linkError) return Fail(errorText, linkError.message());
  return true;
}

}  // namespace kelvane
