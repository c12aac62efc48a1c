#include "uplog/create_upload_log.h"

#include <filesystem>
#include <optional>
#include <random>
#include <system_error>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/system_error.h"
#include "uplog/sqlite_connection.h"

namespace kelvane {
namespace {

constexpr char kSchemaSql[] =
    "BEGIN;"
    "CREATE TABLE Uplog (FPDM TEXT, FPHM TEXT, FPState TEXT, UpTime TEXT, UpSeq TEXT);"
    "CREATE INDEX UplogInvoice ON Uplog (FPDM, FPHM);"
    "COMMIT;";

// GBK: why a file at path is not replaced.
std::string ExistsText(const std::string& path) {
  return Utf8ToGbk(path).value_or(path) + Gbk(" 已经存在，保持原样");
}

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

namespace {

// Why the folder of path cannot take the log, when it is plain to see: missing, or no folder.
std::optional<std::string> FolderProblem(const std::string& path) {
  namespace fs = std::filesystem;
  const fs::path folder = FileSystemPath(path).parent_path();
  if (folder.empty()) return std::nullopt;
  std::error_code error;
  const fs::file_status status = fs::status(folder, error);
  if (error) return SystemFailureText(DescribeSystemError(error), PathText(folder));
  if (!fs::is_directory(status)) {
    return SystemFailureText({SystemFault::kNotDirectory, {}}, PathText(folder));
  }
  return std::nullopt;
}

}  // namespace

bool CreateUploadLog(const std::string& path, std::string* errorText) {
  namespace fs = std::filesystem;
  // SQLite takes the UTF-8 path as it is; std::filesystem needs to be told it is UTF-8.
  const fs::path target = FileSystemPath(path);
  std::error_code statusError;
  if (fs::exists(fs::symlink_status(target, statusError))) return Fail(errorText, ExistsText(path));
  if (std::optional<std::string> problem = FolderProblem(path)) return Fail(errorText, *problem);
  std::string draft = DraftPath(path);
  bool built = BuildEmptyUploadLog(draft, errorText);
  if (!built && errorText != nullptr) {
    // The reason names the file the reader knows, not the draft.
    const std::string draftName = Utf8ToGbk(draft).value_or(draft);
    for (size_t at; (at = errorText->find(draftName)) != std::string::npos;) {
      errorText->replace(at, draftName.size(), Utf8ToGbk(path).value_or(path));
    }
  }
  // A hard link, unlike a rename, refuses to replace a file that appeared in the meantime.
  std::error_code linkError;
  if (built) fs::create_hard_link(FileSystemPath(draft), target, linkError);
  std::error_code removeError;
  fs::remove(FileSystemPath(draft), removeError);
  if (!built) return false;
  if (linkError == std::errc::file_exists) return Fail(errorText, ExistsText(path));
  if (linkError) return Fail(errorText, SystemFailureText(DescribeSystemError(linkError), path));
  return true;
}

}  // namespace kelvane
