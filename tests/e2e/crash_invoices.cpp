/*
 * Builds the crash test's invoices from an index and a run number. It reads the run back from an
 * exported document by finding the "run N;" text that CrashTestInvoice puts at the start of the
 * remark, which the search expects right after "<bz>".
 */
#include "crash_invoices.h"

#include <array>
#include <charconv>
#include <cstdio>

#include "platform/code_page.h"

namespace kelvane {
namespace {

constexpr char kRunMark[] = "<bz>run ";

}  // namespace

LocalTime CrashTestDate() { return LocalTime{2024, 3, 15, 9, 30, 0}; }

InvoiceRecord CrashTestInvoice(int index, int run) {
  static constexpr std::array<const char*, 5> kStates = {"00", "01", "02", "03", "04"};
  InvoiceRecord r;
  char fphm[16];
  std::snprintf(fphm, sizeof fphm, "%08d", 1000 + index);
  r.fpdm = "133001900111";
  r.fphm = fphm;
  // States cycle with the index: index 7 takes kStates[2], "02".
  r.fpstate = kStates[index % kStates.size()];
  r.nsrsbh = "91330100MA2ABCDE1X";
  r.zgswjg_dm = "13301020000";
  r.zgswjg_mc = Gbk("国家税务总局杭州市上城区税务局");
  r.xhdwmc = Gbk("杭州汽车销售有限公司");
  r.ghdw = Gbk("浙江省杭州市西湖区某某贸易有限公司 & <分公司>");
  r.kprq = "2024-03-15";
  r.kpsj = "09:30:15";
  r.jshj = "117000.00";
  // Remarks from a line to several kilobytes, so that the files differ in length.
  static const std::string remark = Gbk("备注");
  r.bz = "run " + std::to_string(run) + ";";
  // Index 0 gets 100 copies of the remark word, index 7 gets 800, and index 8 again 100.
  for (int i = 0; i < (index % 8 + 1) * 100; ++i) r.bz += remark;
  return r;
}

std::optional<int> RunOfDocument(const std::string& document) {
  size_t at = document.find(kRunMark);
  if (at == std::string::npos) return std::nullopt;
  // sizeof counts the mark's closing NUL, so subtracting one lands on the first digit.
  const char* first = document.data() + at + sizeof kRunMark - 1;
  const char* last = document.data() + document.size();
  int run = 0;
  auto [end, error] = std::from_chars(first, last, run);
  // The digits must end in ';': "<bz>run 12;" gives 12, while "<bz>run 12" at the document's end
  // gives nothing.
  if (error != std::errc() || end == last || *end != ';') return std::nullopt;
  return run;
}

}  // namespace kelvane
