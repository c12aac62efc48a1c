#include "export/export_document.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <utility>

#include "export/altered_fields.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "taxdisk/invoice_record.h"
#include "uplog/upload_log.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

constexpr char kHeader[] =
    "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n"
    "<!-- motor-vehicle sales invoice -->\r\n";
constexpr char kTaxMlNamespace[] = "http://www.chinatax.gov.cn/dataspec/";
constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
constexpr char kFileNamePrefix[] = "taxML_JDCXSFP_";

consteval int FieldPos(std::string_view name) {
  for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) {
    if (InvoiceRecord::kFieldNames[pos] == name) return pos;
  }
  throw "no such field";  // a compile error, as the function only runs at compile time
}

// The record's state code is exported as the flag derived from it, under its own name.
constexpr int kStatePos = FieldPos("fpstate");

// The value of the element at `pos`, as the record holds it: the field of the same place,
// except that the issuing unit is always the seller and the issue type, flags and
// registration date are fixed by the export.
const char* ElementValue(const InvoiceRecord& record, int pos) {
  switch (pos) {
    case FieldPos("dkdw_mc"):
      return record.xhdwmc.c_str();
    case FieldPos("dkdw_dm"):
      return record.nsrsbh.c_str();
    case FieldPos("kplx"):
    case FieldPos("dkbz"):
      return "1";
    case kStatePos:
      return ExportFlag(record.fpstate);
    case FieldPos("lgrq"):
      return "";
    default:
      return record.Field(pos).c_str();
  }
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The place of the field that keeps the file's name from being safe, or nothing. The name
// always begins with the fixed prefix, so it can never be "." or ".."; a separator (or a zero
// byte, which would cut the path short) in a field is what could lead out of the directory.
// Each field of the name must be whole GBK text too: a lone lead byte would swallow the "_"
// after it, and a control byte gives a name that no reader takes whole (tabs and line breaks
// too: the note of pending exports holds the name on one line).
std::optional<int> UnsafeNameField(const InvoiceRecord& record) {
  for (int pos : {FieldPos("nsrsbh"), FieldPos("zgswjg_dm"), FieldPos("fpdm"), FieldPos("fphm")}) {
    const std::string& field = record.Field(pos);
    const bool separator = field.find_first_of(std::string_view("/\0", 2)) != std::string::npos;
    const bool control = std::any_of(field.begin(), field.end(),
                                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    if (separator || control || WellFormedText(field) != field) return pos;
  }
  return std::nullopt;
}

// Why an invoice with a field that cannot be part of a file name was not exported.
std::string UnsafeNameReason(const InvoiceRecord& record, int pos) {
  return Gbk("发票代码 ") + record.fpdm + Gbk(" 号码 ") + record.fphm + Gbk(" 的") +
         ExportElementTitle(pos) +
         Gbk("含有不能用在文件名中的字符（斜杠、控制字符或不是 GBK 文字的字节），没有导出这张发票；"
             "请核对税控盘里的这张发票，或请技术支持检查税控盘");
}

// A control byte that XML 1.0 does not allow in text.
bool IsForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// True when `bytes` is the export file of `pending`: a whole document holding its code,
// number and flag.
bool IsExportFileOf(const std::string& bytes, const PendingExport& pending) {
  const ExportRecord& record = pending.record;
  const auto holds = [&bytes](std::string_view element, std::string_view value) {
    const std::string text =
        "<" + std::string(element) + ">" + std::string(value) + "</" + std::string(element) + ">";
    return bytes.find(text) != std::string::npos;
  };
  return bytes.ends_with("</taxML>\r\n") && holds("fpdm", record.fpdm) &&
         holds("fphm", record.fphm) && holds("fpbz", ExportFlag(record.fpState));
}

}  // namespace

std::string WellFormedText(std::string_view field) {
  std::string text;
  text.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(field[i]);
    if (c < 0x80) {
      text.push_back(IsForbiddenControl(c) ? ' ' : field[i]);
    } else if (IsLeadByte(c) && i + 1 < field.size() && IsTrailByte(field[i + 1])) {
      // Kept whether the code page maps it or not: a rare character of a name may lie in the
      // user-defined areas, and the tax authority reads the file's bytes, not our converter.
      text.append(field.substr(i, 2));
      ++i;
    }
    // Anything else is no GBK character and is dropped alone. A lead byte dropped here is
    // followed by no trail byte, so the byte after it cannot pair with the next character.
  }
  return text;
}

const char* ExportElementName(int pos) {
  return pos == kStatePos ? "fpbz" : InvoiceRecord::kFieldNames[pos];
}

std::string NewSequence(const std::string& previous) {
  constexpr long long kBound = 1'000'000'000'000'000'000;
  size_t i = 0;
  while (i < previous.size() && IsBlank(previous[i])) ++i;
  bool negative = false;
  if (i < previous.size() && (previous[i] == '+' || previous[i] == '-')) {
    negative = previous[i++] == '-';
  }
  long long value = 0;
  for (; i < previous.size() && IsDigit(previous[i]); ++i) {
    value = value > kBound / 10 ? kBound : std::min(value * 10 + (previous[i] - '0'), kBound);
  }
  char text[24];
  std::snprintf(text, sizeof text, "%02lld", (negative ? -value : value) + 1);
  return text;
}

const char* ExportFlag(const std::string& fpstate) {
  if (fpstate == "00") return "0";
  if (fpstate == "02" || fpstate == "03" || fpstate == "04") return "1";
  return "2";
}

std::string ExportFileName(const InvoiceRecord& record, const LocalTime& exportDate,
                           const std::string& newSequence) {
  const std::string date = CompactDateText(exportDate);
  std::string name = kFileNamePrefix;
  for (std::string_view piece :
       {std::string_view(record.nsrsbh), std::string_view(record.zgswjg_dm), std::string_view(date),
        std::string_view(record.fpdm), std::string_view(record.fphm)}) {
    name.append(piece).append("_");
  }
  return name.append(newSequence).append(".xml");
}

std::string BuildExportDocument(const InvoiceRecord& record, std::vector<int>* altered) {
  static const std::string cnName = Gbk("批量信息－机动车销售发票明细信息报文");
  XmlDocument document;
  document.SetText(kHeader);
  document.AppendElement("taxML");
  document.SetAttribute("xmlns", kTaxMlNamespace);
  document.SetAttribute("xmlns:xsi", kSchemaInstanceNamespace);
  document.SetAttribute("cnName", cnName.c_str());
  document.SetAttribute("name", "plxxJdcxsfpMxxx");
  document.SetAttribute("version", "SW5001-2005");
  document.EnterElement();
  document.AppendElement("jdcxsfpMxxx");
  for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) {
    const char* value = ElementValue(record, pos);
    const std::string text = WellFormedText(value);
    if (altered && text != value) altered->push_back(pos);
    document.AppendChildElement(ExportElementName(pos), text.c_str());
  }
  return document.documentText();
}

InvoiceExporter::InvoiceExporter(FileSystem& files, std::string dir, Clock now)
    : fileSystem(files), outputDir(std::move(dir)), clock(std::move(now)) {}

GroupResult InvoiceExporter::ExportGroup(std::span<const ExportItem> items, LogSession& log,
                                         const std::function<bool()>& stopRequested) const {
  GroupGate::Pass pass(gate);
  GroupResult group;
  group.items.resize(items.size());
  std::vector<ItemResult>& results = group.items;
  // The directory may have been removed since the last group. Whether it exists shows in the
  // writes below, so the outcome here is not looked at.
  fileSystem.CreateDirectory(outputDir);
  const LocalTime exportDate = clock();
  std::vector<PendingExport> pending(items.size());
  std::vector<PendingExport> noted;
  for (size_t i = 0; i < items.size(); ++i) {
    const InvoiceRecord& record = *items[i].record;
    ItemResult& result = results[i];
    result.newSequence = NewSequence(items[i].previousSequence);
    pending[i] = {{record.fpdm, record.fphm, record.fpstate, result.newSequence},
                  ExportFileName(record, exportDate, result.newSequence)};
    if (std::optional<std::string> defect = InvoiceDefect(record)) {
      result.error = std::move(*defect);
    } else if (std::optional<int> unsafe = UnsafeNameField(record)) {
      result.error = UnsafeNameReason(record, *unsafe);
    } else {
      noted.push_back(pending[i]);
    }
  }
  if (noted.empty()) return group;
  std::string error;
  // Noted before any file is written, so that a file of the group is never left in the
  // folder without the next export knowing of it.
  if (!log.NotePendingExports(noted, &error)) {
    for (ItemResult& result : results) {
      if (!result.error.empty()) continue;
      result.result = ExportResult::kLogUnusable;
      result.error = error;
    }
    return group;
  }
  std::vector<size_t> written;
  bool first = true;
  for (size_t i = 0; i < items.size(); ++i) {
    ItemResult& result = results[i];
    if (!result.error.empty()) continue;
    if (!first && stopRequested && stopRequested()) {
      for (size_t rest = i; rest < items.size(); ++rest) {
        if (results[rest].error.empty()) results[rest].result = ExportResult::kNotTried;
      }
      break;
    }
    first = false;
    const std::string& fileName = pending[i].fileName;
    // The declaration names GBK, so the bytes held are the bytes of the file.
    std::vector<int> altered;
    switch (fileSystem.WriteNewFileWithoutDirectoryFlush(
        outputDir, fileName, BuildExportDocument(*items[i].record, &altered), &result.error)) {
      case NewFileResult::kWritten:
        written.push_back(i);
        result.alteredElements = std::move(altered);
        break;
      case NewFileResult::kNameTaken:
        result.error =
            Gbk("输出文件夹里已有同名文件 ") + fileName +
            Gbk("，它属于另一张发票或另一次导出，没有覆盖它；请核对并移走该文件后再导出");
        break;
      case NewFileResult::kFailed:
        break;
    }
  }
  if (written.empty()) return group;
  // A name that a crash could still take away must not be recorded as exported.
  if (!fileSystem.FlushDirectory(outputDir, &error)) {
    for (size_t i : written) results[i].error = error;
    group.directoryError = error;
    return group;
  }
  std::vector<ExportRecord> rows;
  rows.reserve(written.size());
  for (size_t i : written) rows.push_back(pending[i].record);
  const bool recorded = log.RecordExports(rows, &error);
  for (size_t i : written) {
    results[i].result = recorded ? ExportResult::kExported : ExportResult::kNotRecorded;
    if (!recorded) results[i].error = error;
  }
  return group;
}

std::optional<int> InvoiceExporter::SettlePendingExports(LogSession& log,
                                                         std::string* errorText) const {
  GroupGate::Pass pass(gate);
  return log.SettlePendingExports(
      [this](const PendingExport& pending) {
        std::string bytes;
        return fileSystem.ReadWholeFile(outputDir + "/" + pending.fileName, &bytes) ==
                   ReadResult::kRead &&
               IsExportFileOf(bytes, pending);
      },
      errorText);
}

}  // namespace kelvane
