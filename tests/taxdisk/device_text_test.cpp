#include "taxdisk/device_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "taxdisk/tax_disk_library.h"

namespace kelvane {
namespace {

TEST(DeviceText, DiskNumberFollowsTheFirstOneTilde) {
  struct Case {
    std::string diskList;
    DiskListResult result;
    std::string number;
  };
  const Case cases[] = {
      {"", DiskListResult::kNoDisk, ""},
      {"0~661551234567~", DiskListResult::kNoDisk, ""},
      {"1 ~661551234567~", DiskListResult::kNoDisk, ""},
      {"1~661551234567~", DiskListResult::kFound, "661551234567"},
      {"2~1~661551234567~1~999999999999~", DiskListResult::kFound, "661551234567"},
      {"11~661551234567~", DiskListResult::kFound, "661551234567"},
      // The text must go on after the number.
      {"1~661551234567", DiskListResult::kIllegal, ""},
      {"1~66155123456", DiskListResult::kIllegal, ""},
      {"1~", DiskListResult::kIllegal, ""},
      {"1~6615512345678", DiskListResult::kFound, "661551234567"},
      // Any bytes are taken as they come, a NUL and a cut double-byte character included.
      {std::string("1~\xB0\xA1\xB0\xA1\0\xFF"
                   "12345\xB0~",
                   15),
       DiskListResult::kFound,
       std::string("\xB0\xA1\xB0\xA1\0\xFF"
                   "12345\xB0",
                   12)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.diskList);
    std::string number = "untouched";
    EXPECT_EQ(ReadDiskNumber(c.diskList, &number), c.result);
    EXPECT_EQ(number, c.result == DiskListResult::kFound ? c.number : "untouched");
  }
}

TEST(DeviceText, StartDateOfTheFirstWellFormedMotorVehicleKind) {
  struct Case {
    std::string kinds;
    std::optional<std::string> date;
  };
  const Case cases[] = {
      {"", std::nullopt},
      {"0qorv^20240101qorv^0qorv^0qorv~2qorv^20240101qorv^0qorv^0qorv~5qorv^20240101qorv^0qorv^"
       "0qorv~",
       "20240101"},
      {"0qorv^20240101qorv^0qorv^0qorv~2qorv^20240101qorv^0qorv^0qorv~", std::nullopt},
      // Two or four separators: passed over.
      {"5qorv^20240101qorv^0qorv~", std::nullopt},
      {"5qorv^20240101qorv^0qorv^0qorv^0qorv~", std::nullopt},
      {"5qorv^20240101qorv^0qorv~5qorv^20240202qorv^0qorv^0qorv~", "20240202"},
      // The kind is the whole first subfield.
      {"05qorv^20240101qorv^0qorv^0qorv~", std::nullopt},
      {"5 qorv^20240101qorv^0qorv^0qorv~", std::nullopt},
      {"qorv^20240101qorv^0qorv^0qorv~", std::nullopt},
      // Only closed items count.
      {"5qorv^20240101qorv^0qorv^0", std::nullopt},
      {"5qorv^20240101qorv^0qorv^0qorv", std::nullopt},
      {"5qorv^qorv^qorv^qorv~", ""},
      {"5qorv^20240101qorv^0qorv^0qorv~5qorv^20240202qorv^0qorv^0qorv~", "20240101"},
      {"\xB0qorv~5qorv^\xB0\xA1qorv^\xFFqorv^qorv~", "\xB0\xA1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kinds);
    EXPECT_EQ(MotorVehicleStartDate(c.kinds), c.date);
  }
}

// `count` items "v1", "v2", ..., each closed, then `tail`. Texts here are appended piece by
// piece: GCC 12 takes "v" + std::to_string(i) in a release build for an overlapping copy and
// warns (-Wrestrict).
std::string Items(int count, const std::string& tail = "") {
  std::string text;
  for (int i = 1; i <= count; ++i) text.append("v").append(std::to_string(i)).append("qorv~");
  return text + tail;
}

// The first item of each invoice the reader gives.
std::vector<std::string> FirstItems(const std::string& text) {
  std::vector<std::string> firsts;
  InvoiceTextReader reader(text);
  InvoiceRecord record;
  while (reader.Next(&record)) firsts.push_back(record.jshj);
  return firsts;
}

TEST(DeviceText, InvoicesAreFullGroupsOfFortyItems) {
  struct Case {
    std::string text;
    std::vector<std::string> firsts;
  };
  const Case cases[] = {
      {"", {}},
      {"qorv", {}},
      {Items(39), {}},
      {Items(40), {"v1"}},
      {Items(79), {"v1"}},
      {Items(80), {"v1", "v41"}},
      {Items(81), {"v1", "v41"}},
      {Items(80, "v81"), {"v1", "v41"}},
      {Items(80, "qorv^qorv"), {"v1", "v41"}},
      {std::string(200, '~') + Items(40), {std::string(200, '~') + "v1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 60));
    EXPECT_EQ(FirstItems(c.text), c.firsts);
  }
}

TEST(DeviceText, AnInvoiceIsDecodedFromItsItemsInDiskOrder) {
  std::string text;
  for (int i = 1; i <= 40; ++i) {
    std::string value = std::string("v").append(std::to_string(i));
    if (i == 26) value = "01";
    if (i == 30) value = " 20240315 ";
    if (i == 1) value = "117000.00";
    if (i == 32) value = "\xBA\xBC\xD6\xDD";  // a name in GBK
    text += value + "qorv~";
  }
  InvoiceTextReader reader(text);
  InvoiceRecord record;
  ASSERT_TRUE(reader.Next(&record));
  EXPECT_EQ(record.jshj, "-117000.00");
  EXPECT_EQ(record.fpstate, "01");
  EXPECT_EQ(record.fpdm, "v27");
  EXPECT_EQ(record.fphm, "v28");
  EXPECT_EQ(record.kprq, "2024-03-15");
  EXPECT_EQ(record.xhdwmc, "\xBA\xBC\xD6\xDD");
  EXPECT_EQ(record.dkdw_mc, "\xBA\xBC\xD6\xDD");
  EXPECT_EQ(record.zfsj, "v40");

  InvoiceRecord untouched = record;
  EXPECT_FALSE(reader.Next(&record));
  EXPECT_FALSE(reader.Next(&record));
  EXPECT_EQ(record, untouched);
}

TEST(DeviceText, DelimitersAreFoundWhateverBytesComeBefore) {
  // A field cut after the lead byte of a double-byte character keeps its delimiter; a trail
  // byte that reads 'q' does too.
  std::string text = "\xB0qorv~" + Items(39) + "\x81qqorv~" + Items(39);
  InvoiceTextReader reader(text);
  InvoiceRecord record;
  ASSERT_TRUE(reader.Next(&record));
  EXPECT_EQ(record.jshj, "\xB0");
  ASSERT_TRUE(reader.Next(&record));
  EXPECT_EQ(record.jshj, "\x81q");
}

// One invoice's items with its code, number, state, issue date and void date.
std::string InvoiceItems(const std::string& fphm, const std::string& state, const std::string& kprq,
                         const std::string& zfrq = "00000000") {
  std::vector<std::string> items(kDiskItemsPerInvoice);
  items[25] = state;
  items[26] = "3300231130";
  items[27] = fphm;
  items[29] = kprq;
  items[38] = zfrq;
  std::string text;
  for (const std::string& item : items) text += item + "qorv~";
  return text;
}

TEST(ListedInvoices, EachInvoiceOnceBlankFormsNeverAndADaysOnlyThatDays) {
  const std::string answer =
      InvoiceItems("1", "00", "20240315") + InvoiceItems("2", "02", "20240315") +
      InvoiceItems("3", "00", "20240314") + InvoiceItems("4", "03", "20240301", "20240315") +
      InvoiceItems("5", "04", "20240301", "20240314") +
      // The device names invoice 1 again, in another state: the first stays.
      InvoiceItems("1", "03", "20240315", "20240315");
  struct Case {
    const char* day;
    std::string numbers;
  };
  const Case cases[] = {{"", "1;3;4;5;"}, {"2024-03-15", "1;4;"}, {"2024-03-14", "3;5;"}};
  for (const Case& c : cases) {
    std::string numbers;
    for (const InvoiceRecord& invoice : ListedInvoices(answer, c.day)) {
      numbers += invoice.fphm + ";";
      if (invoice.fphm == "1") {
        EXPECT_EQ(invoice.fpstate, "00");
      }
    }
    EXPECT_EQ(numbers, c.numbers) << c.day;
  }
}

TEST(DeviceText, CodesShowAsFourOrMoreHexDigits) {
  EXPECT_EQ(DeviceCodeText(0), "0000");
  EXPECT_EQ(DeviceCodeText(0xA1), "00A1");
  EXPECT_EQ(DeviceCodeText(0x12345), "12345");
  EXPECT_EQ(DeviceCodeText(-2), "FFFFFFFE");
}

}  // namespace
}  // namespace kelvane
