/*
 * Puts into words the result of taking over an Access upload log. AccessImportMessage chooses a
 * failure, dry-run or success text. FailureText gives each import error its reason and next step,
 * and Counts says what was taken over. TakeOverUploadLog runs the take-over on the program
 * directory and pairs its result with that message.
 */
#include "app/log_takeover.h"

#include "platform/code_page.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

// Paths are UTF-8; one that cannot be converted to GBK is shown as its UTF-8 bytes.
std::string PathText(const std::string& path) { return Utf8ToGbk(path).value_or(path); }

std::string Count(size_t n) { return std::to_string(n); }

// The reason of a failure and what to do about it.
std::string FailureText(const AccessImportResult& result) {
  // The import's own error text, when there is one, follows the reason in full-width brackets.
  const std::string detail =
      result.errorText.empty() ? "" : Gbk("（") + result.errorText + Gbk("）");
  switch (result.error) {
    // kNone gives an empty reason.
    case AccessImportError::kNone:
      break;
    case AccessImportError::kNotAccess:
      return Gbk("它不是 Access 数据库。请指定原导出程序的上传日志 Uplog.mdb");
    // For a missing driver the import's own text is the whole reason, without the bracketed
    // detail.
    case AccessImportError::kNoDriver:
      return result.errorText;
    case AccessImportError::kCannotOpen:
      return Gbk("驱动程序无法打开它") + detail +
             Gbk("。请关闭正在使用它的程序（如 Access 或原导出程序）后重试；文件若已损坏，"
                 "请从旧工作站重新复制 Uplog.mdb");
    case AccessImportError::kCannotQuery:
      return Gbk("其中没有可读的 Uplog 表（含 FPDM、FPHM、FPState、UpTime、UpSeq 五列），"
                 "或文件已损坏") +
             detail + Gbk("。请从旧工作站重新复制 Uplog.mdb");
    case AccessImportError::kCannotRead:
      return Gbk("读取其中的记录时出错") + detail +
             Gbk("。文件可能已损坏，请从旧工作站重新复制 Uplog.mdb");
    case AccessImportError::kCannotWrite:
      return Gbk("新的上传日志无法写入程序目录") + detail +
             Gbk("。请确认程序目录可写、磁盘有空间，然后重试");
  }
  return {};
}

// What was taken over: the invoices, the rows merged and passed over, and why.
std::string Counts(const AccessImportReport& report) {
  // Clauses with a zero count are left out. Example: 120 invoices, 3 merged, 0 already logged, 2
  // passed over gives the invoice count, the merge clause and the passed-over clause, joined by
  // "；".
  std::string text = Count(report.invoices) + Gbk(" 张发票的导出记录");
  if (report.merged > 0) {
    text += Gbk("；") + Count(report.merged) +
            Gbk(" 行是同一发票的重复记录，已合并（保留导出序号最大的一行，已用过的序号不会再用）");
  }
  if (report.alreadyLogged > 0) {
    text += Gbk("；") + Count(report.alreadyLogged) +
            Gbk(" 张发票上传日志中已有记录，已合并（导出序号取较大者）");
  }
  if (report.passedOver > 0) {
    text += Gbk("；") + Count(report.passedOver) + Gbk(" 行缺少发票代码或发票号码，已略过");
  }
  return text;
}

}  // namespace

std::string AccessImportMessage(const AccessImportResult& result, const std::string& accessPath,
                                bool dryRun) {
  const std::string file = PathText(accessPath);
  if (!result.Succeeded()) {
    return Gbk("Access 上传日志 ") + file + Gbk(" 未能导入：") + FailureText(result) +
           Gbk("。原文件未作任何改动。");
  }
  if (dryRun) {
    return Gbk("试运行，未写入任何文件：导入 ") + file + Gbk(" 将接管 ") + Counts(result.report) +
           Gbk("。");
  }
  std::string text =
      Gbk("已导入 Access 上传日志 ") + file + Gbk("：接管 ") + Counts(result.report) + Gbk("。");
  // No sentence about the kept copy when keptAs is empty.
  if (!result.report.keptAs.empty()) {
    text += Gbk("原 Access 上传日志保存为 ") + PathText(result.report.keptAs) + Gbk("。");
  }
  return text;
}

LogTakeOver TakeOverUploadLog(const std::string& programDir) {
  AccessImportResult result = TakeOverAccessLog(programDir);
  // A directory whose log is not an Access database gives the defaults: nothing happened,
  // succeeded, no message.
  if (!result.happened) return {};
  // The Access file read is the log file in the program directory itself.
  return {true, result.Succeeded(), AccessImportMessage(result, programDir + kUploadLogFileName)};
}

}  // namespace kelvane
