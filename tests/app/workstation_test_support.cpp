#include "workstation_test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace kelvane {

void ThreadedWorkstation::Open(std::chrono::milliseconds interval, WorkstationOptions options) {
  workstation.reset();
  options.fileSystem = &files;
  options.outputDir = "/out";
  options.autoExportInterval = interval;
  workstation = std::make_unique<Workstation>(stand.ProgramDir(), view, messages, prompt, uiThread,
                                              TestNow, std::move(options));
  // The prompt gets a raw pointer to the new Workstation, so this must follow its creation.
  prompt.workstation = workstation.get();
  // EXPECT rather than ASSERT: a failed bind is reported, but the test goes on.
  EXPECT_TRUE(workstation->BindLibrary().Succeeded());
}

LocalTime TestNow() { return LocalTime{2024, 3, 15, 10, 15, 0}; }

std::map<std::string, std::string> Invoice(const std::string& fphm, const std::string& fpstate,
                                           const std::string& kprq, const std::string& zfrq) {
  // The totals agree: 100000.00 before tax plus 17000.00 tax makes 117000.00.
  return {{"jshj", "117000.00"},
          {"bhsj", "100000.00"},
          {"zzsse", "17000.00"},
          {"fpstate", fpstate},
          {"fpdm", kCode},
          {"fphm", fphm},
          {"kprq", kprq},
          {"kpsj", "093000"},
          {"xhdwmc", "杭州汽车销售有限公司"},
          {"nsrsbh", "330100123456789"},
          {"zgswjg_dm", "13301000000"},
          {"zfrq", zfrq},
          {"zfsj", zfrq == "00000000" ? "000000" : "160000"}};
}

std::vector<std::string> Numbers(const InvoiceList& invoices) {
  std::vector<std::string> numbers;
  for (const InvoiceRecord& invoice : invoices) numbers.push_back(invoice.fphm);
  return numbers;
}

}  // namespace kelvane
