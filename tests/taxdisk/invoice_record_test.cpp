/*
 * Checks how DecodeDiskFields turns the disk's 40 items into an InvoiceRecord, and how
 * InvoiceDefect and StateWord judge a record's fields. The helpers work as a chain: DiskItems
 * builds the 40 items with item d holding "d<d>" unless a case overrides it, Decode hands them to
 * the decoder as string views, and FieldByName reads a decoded field back by its export name. The
 * tests then check the field mapping, the trimming, the reshaping of dates and times, the signing
 * of negative amounts, the refusal of a wrong item count, and the defect and state texts.
 */
#include "taxdisk/invoice_record.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/code_page.h"

namespace kelvane {
namespace {

// Looks the name up in kFieldNames and reads the field at that position. An unknown name is
// reported by EXPECT_NE, which fails the test but does not stop it.
const std::string& FieldByName(const InvoiceRecord& record, const std::string& name) {
  const auto& names = InvoiceRecord::kFieldNames;
  auto found = std::find(names.begin(), names.end(), name);
  EXPECT_NE(found, names.end()) << name;
  return record.Field(static_cast<int>(found - names.begin()));
}

// Items 1 to 40 as the disk delivers them: item d holds `values[d]`, or "d<d>" (appended, since
// GCC 12 takes "d" + std::to_string(d) in a release build for an overlapping copy and warns).
std::vector<std::string> DiskItems(const std::map<int, std::string>& values = {}) {
  // Disk items are numbered from 1, so item d sits at index d-1. For example, DiskItems({{26,
  // "01"}}) gives items[25] == "01" and items[0] == "d1".
  std::vector<std::string> items;
  for (int d = 1; d <= 40; ++d) {
    auto value = values.find(d);
    items.push_back(value != values.end() ? value->second
                                          : std::string("d").append(std::to_string(d)));
  }
  return items;
}

// The views point into `items`, which the caller keeps alive for the whole call.
bool Decode(const std::vector<std::string>& items, InvoiceRecord* out) {
  std::vector<std::string_view> views(items.begin(), items.end());
  return DecodeDiskFields(views, out);
}

// Each field's value names the disk item it came from, so a field copied from the wrong item shows
// up by its number. For example, position 0 is fpdm from item 27, so Field(0) must read "d27".
TEST(InvoiceRecord, EachFieldComesFromItsDiskItemInExportOrder) {
  // Export order, with the disk item that fills each field (0: set by the decoder).
  const std::vector<std::pair<std::string, int>> layout = {
      {"fpdm", 27},  {"fphm", 28},   {"jqbh", 36},    {"kprq", 30},      {"kpsj", 31},
      {"skm", 29},   {"ghdw", 7},    {"sfzhm", 23},   {"scqymc", 8},     {"cllx", 9},
      {"cpxh", 10},  {"cd", 11},     {"hgzs", 12},    {"jkzmsh", 13},    {"sjdh", 14},
      {"fdjhm", 15}, {"clsbdh", 6},  {"jshj", 1},     {"xhdwmc", 32},    {"nsrsbh", 33},
      {"dh", 16},    {"zh", 17},     {"dz", 18},      {"khyh", 19},      {"zzssl", 5},
      {"zzsse", 3},  {"dkdw_mc", 0}, {"dkdw_dm", 0},  {"zgswjg_mc", 34}, {"zgswjg_dm", 35},
      {"bhsj", 2},   {"dw", 20},     {"xcrs", 21},    {"bz", 37},        {"kpr", 22},
      {"kplx", 0},   {"dkbz", 0},    {"fpstate", 26}, {"zfrq", 39},      {"zfsj", 40},
      {"zfr", 38},   {"tpdm", 24},   {"tphm", 25},    {"lgrq", 0}};
  // The layout must cover every field. Without this check, a field added to the record would go
  // untested.
  ASSERT_EQ(layout.size(), static_cast<size_t>(InvoiceRecord::kFieldCount));

  InvoiceRecord record;
  ASSERT_TRUE(Decode(DiskItems(), &record));
  for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) {
    const auto& [name, item] = layout[pos];
    EXPECT_EQ(InvoiceRecord::kFieldNames[pos], name);
    if (item != 0) {
      EXPECT_EQ(record.Field(pos), "d" + std::to_string(item)) << name;
    }
  }
  // The fields marked 0 in the layout are set by the decoder itself. dkdw_mc and dkdw_dm repeat
  // items 32 and 33 (the seller's name and taxpayer number), kplx and dkbz are the fixed "1", and
  // lgrq stays empty.
  EXPECT_EQ(record.dkdw_mc, "d32");
  EXPECT_EQ(record.dkdw_dm, "d33");
  EXPECT_EQ(record.kplx, "1");
  EXPECT_EQ(record.dkbz, "1");
  EXPECT_EQ(record.lgrq, "");
}

struct DecodeCase {
  const char* name;
  std::map<int, std::string> items;             // disk items that differ from "d<n>"
  std::map<std::string, std::string> expected;  // record fields by name
};

class DecodeDiskFieldsTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeDiskFieldsTest, Decodes) {
  InvoiceRecord record;
  ASSERT_TRUE(Decode(DiskItems(GetParam().items), &record));
  for (const auto& [name, value] : GetParam().expected) {
    EXPECT_EQ(FieldByName(record, name), value) << name;
  }
}

// The lambda turns each case's name into its test name, so every name must be a valid test-name
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeDiskFieldsTest,
    testing::Values(
        DecodeCase{"OnlyBlanksBecomeEmpty", {{7, "    "}, {37, ""}}, {{"ghdw", ""}, {"bz", ""}}},
        DecodeCase{"TrimsSpacesButNoOtherWhitespace",
                   {{8, "  Maker Co  "}, {9, "\tcar\t"}},
                   {{"scqymc", "Maker Co"}, {"cllx", "\tcar\t"}}},
        DecodeCase{"EightCharacterDates",
                   {{30, " 20240305 "}, {39, "20240306"}},
                   {{"kprq", "2024-03-05"}, {"zfrq", "2024-03-06"}}},
        DecodeCase{"OtherDatesStayAsDelivered",
                   {{30, "2024035"}, {39, "2024-03-06"}},
                   {{"kprq", "2024035"}, {"zfrq", "2024-03-06"}}},
        DecodeCase{"SixCharacterTimes",
                   {{31, "093005"}, {40, "000001"}},
                   {{"kpsj", "09:30:05"}, {"zfsj", "00:00:01"}}},
        DecodeCase{"OtherTimesStayAsDelivered",
                   {{31, "93005"}, {40, "0930051"}},
                   {{"kpsj", "93005"}, {"zfsj", "0930051"}}},
        DecodeCase{"ZeroVoidDateAndTimeAreEmpty",
                   {{39, " 00000000"}, {40, "000000 "}},
                   {{"zfrq", ""}, {"zfsj", ""}}},
        DecodeCase{"IssuingUnitIsTheTrimmedSeller",
                   {{32, " \xC4\xB3\xB9\xAB\xCB\xBE "}, {33, "91110000 "}},
                   {{"xhdwmc", "\xC4\xB3\xB9\xAB\xCB\xBE"},
                    {"dkdw_mc", "\xC4\xB3\xB9\xAB\xCB\xBE"},
                    {"nsrsbh", "91110000"},
                    {"dkdw_dm", "91110000"}}},
        DecodeCase{"NegativeInvoiceAmountsAreSigned",
                   {{26, "01"}, {1, "100.00"}, {2, "-88.50"}, {3, ""}},
                   {{"jshj", "-100.00"}, {"bhsj", "-88.50"}, {"zzsse", ""}}},
        DecodeCase{"VoidedNegativeInvoiceAmountsAreSigned",
                   {{26, " 04 "}, {1, " 100.00"}, {2, "88.50"}, {3, "1-2"}},
                   {{"fpstate", "04"}, {"jshj", "-100.00"}, {"bhsj", "-88.50"}, {"zzsse", "1-2"}}},
        DecodeCase{"NormalInvoiceAmountsAreNotSigned",
                   {{26, "00"}, {1, "100.00"}, {2, "88.50"}, {3, "11.50"}},
                   {{"jshj", "100.00"}, {"bhsj", "88.50"}, {"zzsse", "11.50"}}},
        DecodeCase{"VoidedNormalInvoiceAmountsAreNotSigned",
                   {{26, "03"}, {1, "100.00"}},
                   {{"jshj", "100.00"}}},
        DecodeCase{"BlankFormIsDecodedAsDelivered",
                   {{26, "02"}, {1, "100.00"}},
                   {{"fpstate", "02"}, {"jshj", "100.00"}}}),
    [](const testing::TestParamInfo<DecodeCase>& test) { return test.param.name; });

// The same record is reused across the counts 0, 39 and 41 (41 pads the items with "x"). fpdm
// still reads "kept" afterwards only if no refused decode wrote any field.
TEST(DecodeDiskFields, WrongItemCountLeavesTheRecordAlone) {
  InvoiceRecord record;
  record.fpdm = "kept";
  for (size_t count : {0, 39, 41}) {
    std::vector<std::string> items = DiskItems();
    items.resize(count, "x");
    EXPECT_FALSE(Decode(items, &record)) << count;
  }
  EXPECT_EQ(record.fpdm, "kept");
}

// A record whose own fields cannot be an invoice says why; the reason leads with the field.
TEST(InvoiceDefect, CodeNumberStateAndIssueDateMustBeWhatAnInvoiceHas) {
  // Only the four fields InvoiceDefect judges are set; every other field keeps its default.
  struct Case {
    const char* what;
    std::string fpdm, fphm, fpstate, kprq;
    const char* defect;  // UTF-8 start of the reason, or "" for none
  };
  const Case cases[] = {
      {"an invoice", "3300231130", "00000001", "00", "2024-03-15", ""},
      {"a voided red one", "3300231130", "00000001", "04", "2024-03-15", ""},
      {"a date in a short shape", "1", "2", "01", "2024-3-5", ""},
      {"an empty code", "", "00000001", "00", "2024-03-15", "发票代码不是数字"},
      {"a lone lead byte in the code", "33002311\x81", "1", "00", "2024-03-15", "发票代码不是数字"},
      {"a number with a blank", "1", " 2", "00", "2024-03-15", "发票号码不是数字"},
      {"a number of letters", "1", "abc", "00", "2024-03-15", "发票号码不是数字"},
      {"state 05", "1", "2", "05", "2024-03-15", "发票状态不是00至04"},
      {"state of one digit", "1", "2", "0", "2024-03-15", "发票状态不是00至04"},
      {"a shifted date", "1", "2", "00", "0/-+>", "开票日期不是日期"},
      {"seven digits", "1", "2", "00", "2024031", "开票日期不是日期"},
      {"month 0", "1", "2", "00", "2024-00-10", "开票日期不是日期"},
      {"day 32", "1", "2", "00", "2024-01-32", "开票日期不是日期"},
      {"a year of two digits", "1", "2", "00", "24-01-02", "开票日期不是日期"},
      {"a third dash", "1", "2", "00", "2024-01-02-", "开票日期不是日期"},
      {"no date", "1", "2", "00", "", "开票日期不是日期"},
  };
  for (const Case& c : cases) {
    InvoiceRecord record;
    record.fpdm = c.fpdm;
    record.fphm = c.fphm;
    record.fpstate = c.fpstate;
    record.kprq = c.kprq;
    const std::optional<std::string> defect = InvoiceDefect(record);
    // An empty `defect` marks a record that must pass. Any other text is the start the reason must
    // have.
    if (*c.defect == '\0') {
      EXPECT_FALSE(defect.has_value()) << c.what;
    } else {
      ASSERT_TRUE(defect.has_value()) << c.what;
      // The reason comes back in GBK and is compared in UTF-8. rfind(prefix, 0) == 0 tests for a
      // prefix, and value_or("?") makes a reason that cannot be converted fail the comparison
      // instead of being dereferenced.
      EXPECT_EQ(GbkToUtf8(*defect).value_or("?").rfind(c.defect, 0), 0u) << c.what;
    }
  }
}

// Only the exact two-character codes 00 to 04 have a word. Near misses such as "4", "000" or "0 "
// (with its blank kept) give "".
TEST(StateWord, WordsOfTheFiveStates) {
  EXPECT_EQ(StateWord("00"), Gbk("正票"));
  EXPECT_EQ(StateWord("01"), Gbk("负票"));
  EXPECT_EQ(StateWord("02"), Gbk("空白作废"));
  EXPECT_EQ(StateWord("03"), Gbk("正票作废"));
  EXPECT_EQ(StateWord("04"), Gbk("负票作废"));
  for (const char* other : {"", "0", "05", "10", "000", "4", "0 "}) {
    EXPECT_EQ(StateWord(other), "") << other;
  }
}

}  // namespace
}  // namespace kelvane
