#include "app/log_listing.h"

#include <utility>

#include "platform/code_page.h"
#include "taxdisk/invoice_record.h"

namespace kelvane {

void LogListing::Add(const LogEntry& entry) {
  ++added;
  LogRow row{std::to_string(added), StateWord(entry.fpState), entry.fpdm, entry.fphm, entry.upTime};
  if (entry.upTime.empty()) {
    static const std::string failedUpload = Gbk("发票参数错误，上传失败");
    row.upTime = failedUpload;
    withoutTime.push_back(std::move(row));
  } else {
    withTime.push_back(std::move(row));
  }
}

std::vector<LogRow> LogListing::Finish(bool complete) && {
  std::vector<LogRow> rows;
  rows.reserve(withoutTime.size() + withTime.size());
  rows.insert(rows.end(), std::make_move_iterator(withoutTime.rbegin()),
              std::make_move_iterator(withoutTime.rend()));
  rows.insert(rows.end(), std::make_move_iterator(withTime.begin()),
              std::make_move_iterator(withTime.end()));
  if (complete) {
    for (size_t i = 0; i < rows.size(); ++i) rows[i].number = std::to_string(i + 1);
  }
  return rows;
}

std::vector<LogRow> ListLog(const UploadLog& log, const std::string& codeFilter,
                            const std::string& numberFilter, std::optional<std::string>* failure) {
  LogListing listing;
  std::string error;
  bool complete = log.ListEntries(
      codeFilter, numberFilter, [&](const LogEntry& entry) { listing.Add(entry); }, &error);
  if (failure != nullptr) {
    *failure = complete ? std::nullopt : std::optional<std::string>(std::move(error));
  }
  return std::move(listing).Finish(complete);
}

}  // namespace kelvane
