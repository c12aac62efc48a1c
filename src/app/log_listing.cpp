/*
 * Turns the upload log's entries into the viewer's rows. ListLog hands each entry the log passes
 * over to LogListing::Add. Add numbers each entry by arrival and sorts it into rows with or
 * without a time. Finish is callable once, on an rvalue; it puts the timeless rows on top, newest
 * first, and renumbers only after a complete read.
 */
#include "app/log_listing.h"

#include <utility>

#include "platform/code_page.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

void LogListing::Add(LogEntry&& entry) {
  ++added;
  LogRow row{std::to_string(added), StateWord(entry.fpState), std::move(entry.fpdm),
             std::move(entry.fphm), std::move(entry.upTime)};
  if (row.upTime.empty()) {
    // A row without an upload time shows this text in the time column instead.
    static const std::string failedUpload = Gbk("发票参数错误，上传失败");
    row.upTime = failedUpload;
    withoutTime.push_back(std::move(row));
  } else {
    withTime.push_back(std::move(row));
  }
}

std::deque<LogRow> LogListing::Finish(bool complete) && {
  std::deque<LogRow> rows = std::move(withTime);
  // The one added last goes on top.
  for (LogRow& row : withoutTime) rows.push_front(std::move(row));
  // Rows without a time moved to the top; without them the numbers are in order already.
  if (complete && !withoutTime.empty()) {
    // Example: rows with times numbered 1 and 2, then a timeless row numbered 3: the list reads 3,
    // 1, 2 and becomes 1, 2, 3.
    for (size_t i = 0; i < rows.size(); ++i) rows[i].number = std::to_string(i + 1);
  }
  return rows;
}

MessageBoxText LogListingFailureMessage(const std::string& failure) {
  return {Gbk("上传日志无法读取：") + failure, Gbk("提示"), true};
}

std::deque<LogRow> ListLog(const UploadLog& log, const std::string& codeFilter,
                           const std::string& numberFilter, std::optional<std::string>* failure) {
  LogListing listing;
  std::string error;
  // False when the read stopped early; the rows added before that are still listed.
  bool complete = log.ListEntries(
      codeFilter, numberFilter, [&](LogEntry&& entry) { listing.Add(std::move(entry)); }, &error);
  if (failure != nullptr) {
    *failure = complete ? std::nullopt : std::optional<std::string>(std::move(error));
  }
  return std::move(listing).Finish(complete);
}

}  // namespace kelvane
