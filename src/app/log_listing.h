#pragma once

// The log viewer's list: the upload log's rows as the viewer shows them, five texts each,
// computed without any widget so that the desktop dialog and the terminal show the same.

#include <array>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "app/outcome.h"
#include "uplog/upload_log.h"

namespace kelvane {

// One line of the log viewer. GBK texts.
struct LogRow {
  std::string number;  // "序号": position in the list, 1-based
  std::string kind;    // "发票类型": the word for the state code, empty for a code without one
  std::string fpdm;    // "发票代码"
  std::string fphm;    // "发票号码"
  std::string upTime;  // "上传时间", or "发票参数错误，上传失败" for a row without a time

  // The five texts in the order of the viewer's columns.
  std::array<const std::string*, 5> Cells() const {
    return {&number, &kind, &fpdm, &fphm, &upTime};
  }

  bool operator==(const LogRow&) const = default;
};

// Builds the list from the entries as the log hands them over, newest first. A row without
// a time goes to the top (the one added last on top) and keeps the number it was read with;
// the others follow in the order added. Only a complete read renumbers the rows 1, 2, 3, ...
// from the top; after a failed read the numbers stay as they were given.
class LogListing {
 public:
  void Add(LogEntry&& entry);
  std::deque<LogRow> Finish(bool complete) &&;

 private:
  int added = 0;
  std::vector<LogRow> withoutTime;  // in the order added; shown reversed
  // A deque, so that a log of many rows is never copied to grow or to take the rows without
  // a time in front.
  std::deque<LogRow> withTime;
};

// The viewer's rows for the log's entries whose code equals codeFilter and whose number
// equals numberFilter (an empty filter selects every value). A log that cannot be read
// gives the rows read before the failure, none when it could not be opened, and `failure`
// (when given) receives the reason; it is emptied when the read ran to the end.
std::deque<LogRow> ListLog(const UploadLog& log, const std::string& codeFilter,
                           const std::string& numberFilter,
                           std::optional<std::string>* failure = nullptr);

// What a log viewer shows when ListLog reports `failure`: a warning in the main window's words
// for an upload log that cannot be read, with the reason.
MessageBoxText LogListingFailureMessage(const std::string& failure);

}  // namespace kelvane
