#include "uplog/upload_log.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "uplog/sqlite_connection.h"
#include "uplog/stored_text.h"

namespace kelvane {
namespace {

// The log never creates the file: a missing file is a failure like any other. A connection is
// used by one thread at a time, so the engine need not lock it for each call.
constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;

// Values travel as bound parameters, never inside the statement text, so that a quote or a
// semicolon in a code, number or filter is matched literally instead of changing the
// statement. Rows of one pair come in the order they were added.
constexpr char kFindSql[] =
    "SELECT UpTime, UpSeq, FPState FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid";
constexpr char kUpdateSql[] =
    "UPDATE Uplog SET FPState = ?3, UpTime = ?4, UpSeq = ?5 WHERE rowid = "
    "(SELECT rowid FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 ORDER BY rowid LIMIT 1)";
constexpr char kInsertSql[] =
    "INSERT INTO Uplog (FPDM, FPHM, FPState, UpTime, UpSeq) VALUES (?1, ?2, ?3, ?4, ?5)";

// Indexed by (code filter given) * 2 + (number filter given).
constexpr std::array<const char*, 4> kListSql = {
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPHM = ?1 ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPDM = ?1 ORDER BY UpTime DESC",
    "SELECT FPState, FPDM, FPHM, UpTime FROM Uplog WHERE FPDM = ?1 AND FPHM = ?2 "
    "ORDER BY UpTime DESC",
};

// The first N columns of the current row in GBK; nothing when one of them cannot be read.
template <size_t N>
std::optional<std::array<std::string, N>> ReadRow(SqliteStatement& statement) {
  std::array<std::string, N> row;
  for (size_t i = 0; i < N; ++i) {
    auto text = statement.Text(static_cast<int>(i));
    if (!text) return std::nullopt;
    row[i] = FromStoredText(*text);
  }
  return row;
}

// Keeps the reason of a failure for a caller that asked for it, and says the call failed.
bool Fail(std::string* errorText, std::string reason) {
  if (errorText != nullptr) *errorText = std::move(reason);
  return false;
}

// The engine's reason, or where the engine has none, ours.
std::string Reason(const SqliteConnection& db) {
  return db.ErrorText().empty() ? Gbk("上传日志中有无法读取的内容") : db.ErrorText();
}

// Reads the rows of a lookup: the time and sequence of the last one, and whether one holds
// fpState.
LogLookup ReadLookup(SqliteStatement& find, const std::string& fpState, std::string& upTime,
                     std::string& upSeq) {
  bool found = false;
  for (;;) {
    switch (find.Next()) {
      case SqliteStatement::Step::kDone:
        return found ? LogLookup::kHeld : LogLookup::kNotHeld;
      case SqliteStatement::Step::kFailed:
        return LogLookup::kFailed;
      case SqliteStatement::Step::kRow:
        break;
    }
    auto row = ReadRow<3>(find);
    if (!row) return LogLookup::kFailed;
    auto& [time, sequence, state] = *row;
    upTime = std::move(time);
    upSeq = std::move(sequence);
    if (state == fpState) found = true;
  }
}

constexpr char kNotStorable[] = "发票代码或号码中有不是中文（GBK）编码的字节，无法记入上传日志";

}  // namespace

UploadLog::UploadLog(const std::string& programDir, Clock now)
    : databasePath(programDir + kUploadLogFileName), clock(std::move(now)) {}

LogLookup UploadLog::FindEntry(const std::string& fpdm, const std::string& fphm,
                               const std::string& fpState, std::string& upTime, std::string& upSeq,
                               std::string* errorText) const {
  return LogSession(*this).FindEntry(fpdm, fphm, fpState, upTime, upSeq, errorText);
}

bool UploadLog::RecordExport(const std::string& fpdm, const std::string& fphm,
                             const std::string& fpState, const std::string& upSeq,
                             std::string* errorText) const {
  const ExportRecord record{fpdm, fphm, fpState, upSeq};
  return LogSession(*this).RecordExports({&record, 1}, errorText);
}

bool UploadLog::Check(std::string* errorText) const {
  SqliteConnection db(databasePath, kOpenFlags);
  SqliteStatement select(db, "SELECT FPDM, FPHM, FPState, UpTime, UpSeq FROM Uplog LIMIT 1");
  if (!select.IsReady() || select.Next() == SqliteStatement::Step::kFailed) {
    return Fail(errorText, Reason(db));
  }
  if (db.IsReadOnly()) {
    return Fail(errorText, EngineFailureText(SQLITE_READONLY, 0,
                                             "attempt to write a readonly database", databasePath));
  }
  return true;
}

LogSession::LogSession(const UploadLog& uploadLog) : log(uploadLog) {}

// The statements go before the connection that they were prepared on.
LogSession::~LogSession() {
  find.reset();
  update.reset();
  insert.reset();
}

bool LogSession::Prepare(std::unique_ptr<SqliteStatement>& statement, const char* sql,
                         std::string* errorText) {
  if (!db) db = std::make_unique<SqliteConnection>(log.databasePath, kOpenFlags);
  if (!statement && db->IsOpen()) statement = std::make_unique<SqliteStatement>(*db, sql);
  if (statement && statement->IsReady()) return true;
  return Fail(errorText, Reason(*db));
}

LogLookup LogSession::FindEntry(const std::string& fpdm, const std::string& fphm,
                                const std::string& fpState, std::string& upTime, std::string& upSeq,
                                std::string* errorText) {
  auto code = ToStoredText(fpdm);
  auto number = ToStoredText(fphm);
  if (!code || !number) {
    Fail(errorText, Gbk(kNotStorable));
    return LogLookup::kFailed;
  }
  if (!Prepare(find, kFindSql, errorText)) return LogLookup::kFailed;
  find->Reset();
  LogLookup lookup =
      find->Bind({*code, *number}) ? ReadLookup(*find, fpState, upTime, upSeq) : LogLookup::kFailed;
  if (lookup == LogLookup::kFailed) Fail(errorText, Reason(*db));
  // A statement left in the middle of its rows would keep the file locked for reading.
  find->Reset();
  return lookup;
}

bool LogSession::RecordExports(std::span<const ExportRecord> records, std::string* errorText) {
  const std::string upTime = TimeStampText(log.clock());
  if (!Prepare(update, kUpdateSql, errorText) || !Prepare(insert, kInsertSql, errorText)) {
    return false;
  }
  // The write lock comes before the lookups, so that two exports of one invoice at the same
  // moment cannot both find no row and each add one.
  if (!db->Execute("BEGIN IMMEDIATE")) return Fail(errorText, Reason(*db));
  for (const ExportRecord& record : records) {
    if (!WriteRow(record, upTime, errorText)) {
      db->Execute("ROLLBACK");
      return false;
    }
  }
  if (db->Execute("COMMIT")) {
    // A note that stays (the removal failed) names rows that are recorded: the next export
    // finds them so and records nothing again.
    RemoveFile(PendingPath(), nullptr);
    return true;
  }
  std::string reason = Reason(*db);
  // A commit that failed may leave the transaction open (a busy database); nothing of it
  // stays.
  db->Execute("ROLLBACK");
  return Fail(errorText, std::move(reason));
}

bool LogSession::WriteRow(const ExportRecord& record, const std::string& upTime,
                          std::string* errorText) {
  auto code = ToStoredText(record.fpdm);
  auto number = ToStoredText(record.fphm);
  auto state = ToStoredText(record.fpState);
  auto sequence = ToStoredText(record.upSeq);
  if (!code || !number || !state || !sequence) return Fail(errorText, Gbk(kNotStorable));
  const std::vector<std::string_view> values = {*code, *number, *state, upTime, *sequence};
  update->Reset();
  if (!update->Bind(values) || update->Next() != SqliteStatement::Step::kDone) {
    return Fail(errorText, Reason(*db));
  }
  if (db->Changes() > 0) return true;
  insert->Reset();
  if (!insert->Bind(values) || insert->Next() != SqliteStatement::Step::kDone) {
    return Fail(errorText, Reason(*db));
  }
  return true;
}

bool UploadLog::ListEntries(const std::string& codeFilter, const std::string& numberFilter,
                            const std::function<void(LogEntry&&)>& consumer,
                            std::string* errorText) const {
  auto code = ToStoredText(codeFilter);
  auto number = ToStoredText(numberFilter);
  if (!code || !number) return Fail(errorText, Gbk("查询条件中有不是中文（GBK）编码的字节"));
  // A filter is left out only when it has no characters at all: a blank is a value.
  bool byCode = !codeFilter.empty();
  bool byNumber = !numberFilter.empty();
  std::vector<std::string_view> filters;
  if (byCode) filters.push_back(*code);
  if (byNumber) filters.push_back(*number);
  SqliteConnection db(databasePath, kOpenFlags);
  SqliteStatement select(db, kListSql[byCode * 2 + byNumber]);
  if (!select.IsReady() || !select.Bind(filters)) return Fail(errorText, Reason(db));
  for (;;) {
    switch (select.Next()) {
      case SqliteStatement::Step::kDone:
        return true;
      case SqliteStatement::Step::kFailed:
        return Fail(errorText, Reason(db));
      case SqliteStatement::Step::kRow:
        break;
    }
    auto row = ReadRow<4>(select);
    if (!row) return Fail(errorText, Reason(db));
    auto& [fpState, fpdm, fphm, upTime] = *row;
    consumer(LogEntry{std::move(fpState), std::move(fpdm), std::move(fphm), std::move(upTime)});
  }
}

std::string LogSession::PendingPath() const { return log.databasePath + kPendingExportsSuffix; }

bool LogSession::NotePendingExports(std::span<const PendingExport> exports,
                                    std::string* errorText) {
  std::string note;
  for (const PendingExport& pending : exports) {
    const ExportRecord& record = pending.record;
    for (const std::string* text :
         {&record.fpdm, &record.fphm, &record.fpState, &record.upSeq, &pending.fileName}) {
      note.append(*text).push_back(text == &pending.fileName ? '\n' : '\t');
    }
  }
  const PathParts parts = SplitPath(PendingPath());
  return WriteFileDurably(parts.dir, parts.name, note, errorText);
}

std::optional<int> LogSession::SettlePendingExports(
    const std::function<bool(const PendingExport& pending)>& fileStands, std::string* errorText) {
  std::string note;
  switch (ReadWholeFile(PendingPath(), &note)) {
    case ReadResult::kMissing:
      return 0;
    case ReadResult::kFailed:
      Fail(errorText, Gbk("上传日志旁未记完的导出清单无法读取：") +
                          Utf8ToGbk(PendingPath()).value_or(PendingPath()));
      return std::nullopt;
    case ReadResult::kRead:
      break;
  }
  std::vector<ExportRecord> unrecorded;
  std::string_view rest = note;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    std::array<std::string, 5> fields;
    size_t count = 0;
    for (; count < fields.size() && !line.empty(); ++count) {
      const size_t tab = count + 1 < fields.size() ? line.find('\t') : std::string_view::npos;
      fields[count] = line.substr(0, tab);
      line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
    }
    // A line cut short by a crash while the note was written cannot be, as the note is
    // written whole; anything else is not ours, and is passed over.
    if (count != fields.size()) continue;
    std::string upTime;
    std::string upSeq;
    const LogLookup lookup = FindEntry(fields[0], fields[1], fields[2], upTime, upSeq, errorText);
    if (lookup == LogLookup::kFailed) return std::nullopt;
    if (lookup == LogLookup::kHeld && upSeq == fields[3]) continue;
    PendingExport pending{{fields[0], fields[1], fields[2], fields[3]}, fields[4]};
    if (fileStands(pending)) unrecorded.push_back(std::move(pending.record));
  }
  if (unrecorded.empty()) {
    RemoveFile(PendingPath(), nullptr);
    return 0;
  }
  if (!RecordExports(unrecorded, errorText)) return std::nullopt;
  return static_cast<int>(unrecorded.size());
}

}  // namespace kelvane
