// Decoding a query result of 10,000 invoices, beside a bare scan for the item delimiter over
// the same text: the decoder should stay within a small factor of the scan.

#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "taxdisk/device_text.h"

namespace {

// Builds one synthetic device query result of kInvoices invoices, each with 40 items and every
// item followed by kelvane::kItemEnd. The text is built once and shared, then timed two ways:
// decoded fully with InvoiceTextReader, or only scanned for delimiters. Both report bytes
// processed over the same text, so their rates compare directly.
constexpr int kInvoices = 10000;

// One invoice's 40 items as the device delivers them, with the invoice number `number`.
std::vector<std::string> InvoiceItems(int number) {
  char fphm[16];
  std::snprintf(fphm, sizeof fphm, "%08d", number);
  // Multiples of 7 are tested first, so invoice 77 gets "01", 22 gets "03" and 5 gets "00".
  const char* state = number % 7 == 0 ? "01" : (number % 11 == 0 ? "03" : "00");
  return {"117000.00",
          "100000.00",
          "17000.00",
          "",
          "0.17",
          "LSVAU2180N2183214",
          kelvane::Gbk("浙江省杭州市西湖区某某贸易有限公司"),
          kelvane::Gbk("上汽大众汽车有限公司"),
          kelvane::Gbk("轿车"),
          kelvane::Gbk("大众汽车牌SVW7207DSD"),
          kelvane::Gbk("上海"),
          "WAC17120005",
          "",
          "",
          "DKX123456",
          "0571-88886666",
          "1202020009900012345",
          kelvane::Gbk("杭州市上城区解放路100号"),
          kelvane::Gbk("中国工商银行杭州分行"),
          "1.5",
          "5",
          kelvane::Gbk("王芳"),
          "330102198001011234",
          "",
          "",
          state,
          "144001900111",
          fphm,
          "0386<4>*1+2/3-59876543210+<<>>*1234",
          "20240315",
          "093015",
          kelvane::Gbk("杭州汽车销售有限公司"),
          "91330100MA2XXXXX1X",
          kelvane::Gbk("国家税务总局杭州市上城区税务局"),
          "13301020000",
          "661551234567",
          "",
          "",
          "00000000",
          "000000"};
}

const std::string& ResultText() {
  // Built on first call, before either timed loop begins, so building never counts toward a
  // measurement.
  static const std::string text = [] {
    std::string built;
    for (int i = 1; i <= kInvoices; ++i) {
      for (const std::string& item : InvoiceItems(i)) {
        built += item;
        // Empty items are followed by the delimiter too, so the text holds 40 × 10,000 = 400,000
        // delimiters.
        built += kelvane::kItemEnd;
      }
    }
    return built;
  }();
  return text;
}

void BM_DecodeInvoices(benchmark::State& state) {
  const std::string& text = ResultText();
  for (auto _ : state) {
    kelvane::InvoiceTextReader reader(text);
    kelvane::InvoiceRecord record;
    int count = 0;
    while (reader.Next(&record)) ++count;
    // A count other than kInvoices means items were misread, so that timing would be meaningless.
    if (count != kInvoices) state.SkipWithError("wrong invoice count");
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DecodeInvoices)->Unit(benchmark::kMillisecond);

void BM_ScanForItemEnds(benchmark::State& state) {
  const std::string_view text = ResultText();
  for (auto _ : state) {
    size_t count = 0;
    for (size_t at = text.find(kelvane::kItemEnd); at != std::string_view::npos;
         at = text.find(kelvane::kItemEnd, at + kelvane::kItemEnd.size())) {
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanForItemEnds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
