// Whole export files, byte for byte, from a fixture disk in the stand-in's format through the
// Workstation's query and both kinds of export: a red invoice, a voided one, markup to
// escape, empty fields, an invoice of the day before with an empty tax office code.

#include <gtest/gtest.h>
#ifdef KELVANE_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/workstation.h"
#include "environment.h"
#include "platform/code_page.h"
#include "stand_in_disk.h"
#include "temp_dir.h"
#include "test_data.h"
#include "uplog/create_upload_log.h"
#include "workstation_test_support.h"

namespace kelvane {
namespace {

constexpr const char* kFixtureCode = "144031900110";

std::string DataFile(const std::string& name) { return TestDataFile("workstation/" + name); }

// The golden file of each invoice: its first export, made on kToday.
const std::map<std::string, std::string>& GoldenNames() {
  static const std::map<std::string, std::string> names = {
      {"00000001",
       "taxML_JDCXSFP_330100123456789_13301000000_20240315_144031900110_00000001_01.xml"},
      {"00000002",
       "taxML_JDCXSFP_330100123456789_13301000000_20240315_144031900110_00000002_01.xml"},
      {"00000003",
       "taxML_JDCXSFP_330100123456789_13301000000_20240315_144031900110_00000003_01.xml"},
      {"00000004", "taxML_JDCXSFP_330100123456789__20240315_144031900110_00000004_01.xml"},
  };
  return names;
}

// The name of the invoice's export with `sequence`.
std::string ExportName(const std::string& fphm, const std::string& sequence) {
  const std::string& golden = GoldenNames().at(fphm);
  return golden.substr(0, golden.size() - std::string("01.xml").size()) + sequence + ".xml";
}

class ExportGoldenTest : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"disk.ini", "invoices.tsv"}) {
      std::filesystem::copy_file(FileSystemPath(DataFile(name)), FileSystemPath(disk.File(name)));
    }
    SetEnvironment("SKP_DISK_DIR", disk.Path());
    ASSERT_TRUE(CreateUploadLog(stand.Program().File("Uplog.mdb"), nullptr));
    prompt.workstation = &workstation;
    ASSERT_TRUE(workstation.BindLibrary().Succeeded());
  }

  // Every file in the output directory is named for one of `exports` ("fphm_sequence") and
  // holds exactly the golden bytes of its invoice.
  void ExpectFiles(const std::vector<std::pair<std::string, std::string>>& exports) const {
    std::vector<std::string> expected;
    for (const auto& [fphm, sequence] : exports) expected.push_back(ExportName(fphm, sequence));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNames(OutputDir()), expected);
    for (const auto& [fphm, sequence] : exports) {
      const std::string golden = ReadFile(DataFile(GoldenNames().at(fphm)));
      ASSERT_FALSE(golden.empty()) << GoldenNames().at(fphm);
      EXPECT_EQ(ReadFile(OutputDir() + "/" + ExportName(fphm, sequence)), golden)
          << fphm << " " << sequence;
    }
  }

  std::string OutputDir() const { return output.File("OutPutFile"); }

  StandInDisk stand;
  TempDir disk;
  TempDir output;
  RecordingListView view;
  RecordingMessages messages;
  ScriptedPrompt prompt;
  QueuedUiThread uiThread;
  Workstation workstation{
      stand.ProgramDir(),
      view,
      messages,
      prompt,
      uiThread,
      TestNow,
      WorkstationOptions{.outputDir = OutputDir(), .autoExportInterval = std::chrono::hours(1)}};
};

TEST_F(ExportGoldenTest, ManualExportAndItsRepeats) {
  workstation.InvoiceQuery(InvoiceSelection::ByNumber(kFixtureCode, "1", "4"));
  ASSERT_EQ(view.rows.size(), 4u);
  const ShownMessage done{Gbk("导出完毕\n已导出4张发票，文件在 ") + Gbk(OutputDir()), Gbk("提示")};

  workstation.ExportListed(false);
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{done});
  ExpectFiles({{"00000001", "01"}, {"00000002", "01"}, {"00000003", "01"}, {"00000004", "01"}});

  // Repeats take the sequence the log holds, whatever the row shows.
  view.rows[2][6] = "";
  view.rows[3][6] = "99";
  workstation.ExportListed(true);
  EXPECT_EQ(messages.Shown(), (std::vector<ShownMessage>{done, done}));
  ExpectFiles({{"00000001", "01"},
               {"00000002", "01"},
               {"00000003", "01"},
               {"00000004", "01"},
               {"00000001", "02"},
               {"00000002", "02"},
               {"00000003", "02"},
               {"00000004", "02"}});
  std::vector<std::string> sequences;
  for (const Row& row : view.rows) sequences.push_back(row[6]);
  EXPECT_EQ(sequences, (std::vector<std::string>{"02", "02", "02", "02"}));
}

TEST_F(ExportGoldenTest, TheAutomaticPassExportsTodaysInvoicesAndTheVoidedOneAgain) {
  // 00000003 went out before it was voided today; the fourth was issued the day before.
  workstation.Log().RecordExport(kFixtureCode, "00000003", "00", "01");
  workstation.SwitchToAutomatic();
  workstation.AutoExportPass();
  ExpectFiles({{"00000001", "01"}, {"00000002", "01"}, {"00000003", "02"}});

  std::filesystem::remove_all(FileSystemPath(OutputDir()));
  workstation.AutoExportPass();
  EXPECT_FALSE(std::filesystem::exists(FileSystemPath(OutputDir())));
  workstation.SwitchToManual();
  EXPECT_EQ(messages.Shown(), std::vector<ShownMessage>{});
}

// The golden files read back through libxml2, where the build has it (not on Windows).
#ifdef KELVANE_HAVE_LIBXML2
std::string Text(xmlChar* text) {
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "(none)";
  xmlFree(text);
  return result;
}

// The value of each field element of the document's one record, in UTF-8; empty when the
// document does not parse or has another shape.
std::map<std::string, std::string> ParsedFields(const std::string& document) {
  std::map<std::string, std::string> fields;
  xmlDoc* doc = xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (doc == nullptr) return fields;
  xmlNode* root = xmlDocGetRootElement(doc);
  xmlNode* record = root != nullptr ? xmlFirstElementChild(root) : nullptr;
  if (record != nullptr && xmlStrEqual(root->name, BAD_CAST "taxML") &&
      xmlStrEqual(record->name, BAD_CAST "jdcxsfpMxxx") &&
      xmlNextElementSibling(record) == nullptr) {
    for (xmlNode* field = xmlFirstElementChild(record); field != nullptr;
         field = xmlNextElementSibling(field)) {
      fields[reinterpret_cast<const char*>(field->name)] = Text(xmlNodeGetContent(field));
    }
  }
  xmlFreeDoc(doc);
  return fields;
}

TEST(ExportGoldenFiles, ParseWithLibxml2AndCarryTheDecodedFields) {
  struct Expected {
    const char* fphm;
    std::map<std::string, std::string> values;
  };
  const Expected cases[] = {
      {"00000001",
       {{"fpbz", "0"},
        {"kprq", "2024-03-15"},
        {"kpsj", "09:30:00"},
        {"cpxh", "ABC7150"},
        {"skm", "0123<45>67&89"},
        {"bz", "A&B <C> \"D\" 'E' &lt; ]]>"},
        {"ghdw", "张三"},
        {"dkdw_mc", "杭州汽车销售有限公司"},
        {"jkzmsh", ""},
        {"zfrq", ""},
        {"lgrq", ""}}},
      {"00000002", {{"fpbz", "2"}, {"jshj", "-117000.00"}, {"bhsj", "-100000.00"}, {"zzsse", ""}}},
      {"00000003",
       {{"fpbz", "1"},
        {"jshj", "58500.00"},
        {"zfrq", "2024-03-15"},
        {"zfsj", "16:00:00"},
        {"zfr", "赵六"}}},
      {"00000004", {{"kprq", "2024-03-14"}, {"kpsj", "93000"}, {"dh", ""}, {"zgswjg_dm", ""}}},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.fphm);
    const std::map<std::string, std::string> fields =
        ParsedFields(ReadFile(DataFile(GoldenNames().at(c.fphm))));
    EXPECT_EQ(fields.size(), static_cast<size_t>(InvoiceRecord::kFieldCount));
    for (const auto& [name, value] : c.values) {
      auto field = fields.find(name);
      ASSERT_NE(field, fields.end()) << name;
      EXPECT_EQ(field->second, value) << name;
    }
  }
}

#endif  // KELVANE_HAVE_LIBXML2

}  // namespace
}  // namespace kelvane
