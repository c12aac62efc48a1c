// The cost of building one export document, and of a group of whole exports (documents,
// durable writes into the output directory, upload-log records), beside the durable write of
// the same bytes plus the same record alone, invoice by invoice. The directories lie under $TMPDIR
// (default /tmp): run once on a disk and once with TMPDIR=/dev/shm to see the program's own share.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "export/export_document.h"
#include "platform/code_page.h"
#include "platform/file_system.h"
#include "taxdisk/invoice_record.h"
#include "temp_dir.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

namespace kelvane {
namespace {

constexpr int kInvoices = 2000;

// A typical invoice: every field filled, double-byte texts where the disk has them.
InvoiceRecord TypicalInvoice(int number) {
  InvoiceRecord r;
  for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) r.Field(pos) = "0123456789";
  char fphm[16];
  std::snprintf(fphm, sizeof fphm, "%08d", number);
  r.fpdm = "144001700110";
  r.fphm = fphm;
  r.kprq = "2024-03-05";
  r.kpsj = "09:04:07";
  r.ghdw = Gbk("张三");
  r.scqymc = Gbk("某某汽车有限公司");
  r.cllx = Gbk("轿车");
  r.xhdwmc = Gbk("广州市某汽车销售服务有限公司");
  r.dz = Gbk("广州市天河区某路1号");
  r.khyh = Gbk("工商银行");
  r.zgswjg_mc = Gbk("国家税务总局广州市天河区税务局");
  r.bz = Gbk("对应正数发票代码:144001700110号码:00012344");
  r.fpstate = "00";
  r.zfrq.clear();
  r.zfsj.clear();
  return r;
}

// A program directory with an empty log and an output directory, removed at the end.
class Workspace {
 public:
  Workspace() {
    std::filesystem::create_directory(OutputDir());
    std::string error;
    if (!CreateUploadLog(root.File(kUploadLogFileName), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
    }
  }
  std::string ProgramDir() const { return root.Dir(); }
  std::string OutputDir() const { return root.File("OutPutFile"); }

 private:
  TempDir root;
};

std::vector<InvoiceRecord> Invoices() {
  std::vector<InvoiceRecord> invoices;
  for (int i = 0; i < kInvoices; ++i) invoices.push_back(TypicalInvoice(i));
  return invoices;
}

void BM_BuildExportDocument(benchmark::State& state) {
  const InvoiceRecord record = TypicalInvoice(1);
  for (auto _ : state) benchmark::DoNotOptimize(BuildExportDocument(record));
}
BENCHMARK(BM_BuildExportDocument);

// One group of exports: its documents, durable writes and directory flush, and its rows
// recorded in one transaction.
void BM_ExportGroup(benchmark::State& state) {
  Workspace workspace;
  UploadLog log(workspace.ProgramDir());
  LogSession session(log);
  InvoiceExporter exporter(RealFileSystem(), workspace.OutputDir());
  const std::vector<InvoiceRecord> invoices = Invoices();
  size_t next = 0;
  for (auto _ : state) {
    std::vector<ExportItem> items;
    for (size_t i = 0; i < kExportGroupSize; ++i) {
      items.push_back({&invoices[next++ % invoices.size()], "0"});
    }
    for (const ItemResult& result : exporter.ExportGroup(items, session).items) {
      if (result.result != ExportResult::kExported) state.SkipWithError("export failed");
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kExportGroupSize));
}
BENCHMARK(BM_ExportGroup)->Iterations(kInvoices / kExportGroupSize);

// The same files and log rows without the export's own work.
void BM_WriteAndRecordOnly(benchmark::State& state) {
  Workspace workspace;
  UploadLog log(workspace.ProgramDir());
  const std::vector<InvoiceRecord> invoices = Invoices();
  std::vector<std::string> documents, names;
  for (const InvoiceRecord& record : invoices) {
    documents.push_back(BuildExportDocument(record));
    names.push_back(ExportFileName(record, LocalNow(), "01"));
  }
  size_t next = 0;
  for (auto _ : state) {
    const size_t i = next++ % invoices.size();
    if (!WriteFileDurably(workspace.OutputDir(), names[i], documents[i], nullptr)) {
      state.SkipWithError("write failed");
    }
    log.RecordExport(invoices[i].fpdm, invoices[i].fphm, invoices[i].fpstate, "01");
  }
}
BENCHMARK(BM_WriteAndRecordOnly)->Iterations(kInvoices);

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
