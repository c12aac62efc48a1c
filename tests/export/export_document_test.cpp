#include "export/export_document.h"

#include <gtest/gtest.h>
#ifdef KELVANE_HAVE_LIBXML2
#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#endif

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "export_test_support.h"
#include "platform/code_page.h"
#include "platform/system_error.h"

namespace kelvane {
namespace {

constexpr char kGoldenName[] =
    "taxML_JDCXSFP_440101123456789_14401060000_20240306_144001700110_00012345_02.xml";

// A red invoice with double-byte texts, markup in its values, empty fields, a date in an
// unusual shape, and values in the fields that the export replaces.
InvoiceRecord GoldenInvoice() {
  InvoiceRecord r = Invoice("144001700110", "00012345", "01");
  r.jqbh = "499000123456";
  r.kprq = "2024-3-5";
  r.kpsj = "09:04:07";
  r.skm = "0123<45>67&89";
  r.ghdw = Gbk("张三");
  r.sfzhm = "440101199001011234";
  r.scqymc = Gbk("某某汽车有限公司");
  r.cllx = Gbk("轿车");
  r.cpxh = "ABC7150";
  r.cd = Gbk("广州");
  r.hgzs = "WAB123";
  r.fdjhm = "E123456";
  r.clsbdh = "LSVAB1234CD567890";
  r.jshj = "-150000.00";
  r.xhdwmc = Gbk("广州市某汽车销售服务有限公司");
  r.dh = "020-12345678";
  r.zh = "1234567890";
  r.dz = Gbk("广州市天河区某路1号");
  r.khyh = Gbk("工商银行");
  r.zzssl = "0.13";
  r.zzsse = "-17256.64";
  r.dkdw_mc = "not the seller";
  r.dkdw_dm = "not the seller either";
  r.zgswjg_mc = Gbk("国家税务总局广州市天河区税务局");
  r.bhsj = "-132743.36";
  r.xcrs = "5";
  r.bz = Gbk("对应正数发票代码:144001700110号码:00012344 A&B <C> \"D\" 'E' &lt;");
  r.kpr = Gbk("李四");
  r.kplx = "0";
  r.dkbz = "0";
  r.lgrq = "2024-03-05";
  return r;
}

TEST(ExportInvoice, WritesTheFileByteForByteIntoANewDirectoryAndRecordsIt) {
  TempDir dir;
  TestLog log;
  const std::string outputDir = dir.File("OutPutFile");
  InvoiceExporter exporter(RealFileSystem(), outputDir, TestTime);
  std::string error;
  ASSERT_EQ(ExportOne(exporter, log.Log(), GoldenInvoice(), "01", &error), ExportResult::kExported)
      << error;
  EXPECT_EQ(Listing(outputDir), std::string(kGoldenName) + ";");
  const std::string expected = Fixture(kGoldenName);
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(ReadFile(outputDir + "/" + kGoldenName), expected);
  EXPECT_EQ(log.Row("144001700110", "00012345"), "01 02");
}

// The documents read back through libxml2, where the build has it (not on Windows).
#ifdef KELVANE_HAVE_LIBXML2
// The children of `node` that are elements.
std::vector<xmlNode*> ChildElements(xmlNode* node) {
  std::vector<xmlNode*> children;
  for (xmlNode* child = node->children; child != nullptr; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) children.push_back(child);
  }
  return children;
}

std::string Text(xmlChar* text) {
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "(none)";
  xmlFree(text);
  return result;
}

TEST(BuildExportDocument, ReadsBackThroughAnIndependentParser) {
  const InvoiceRecord record = GoldenInvoice();
  const std::string text = BuildExportDocument(record);
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  xmlNode* root = xmlDocGetRootElement(doc);
  EXPECT_STREQ(reinterpret_cast<const char*>(root->name), "taxML");
  EXPECT_EQ(Text(xmlGetProp(root, BAD_CAST "cnName")), "批量信息－机动车销售发票明细信息报文");
  std::vector<xmlNode*> records = ChildElements(root);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_STREQ(reinterpret_cast<const char*>(records[0]->name), "jdcxsfpMxxx");
  std::vector<xmlNode*> fields = ChildElements(records[0]);
  const std::map<std::string, std::string> someValues = {
      {"bz", GbkToUtf8(record.bz).value_or("?")},
      {"skm", record.skm},
      {"dkdw_mc", GbkToUtf8(record.xhdwmc).value_or("?")},
      {"fpbz", "2"},
      {"lgrq", ""},
  };
  ASSERT_EQ(fields.size(), static_cast<size_t>(InvoiceRecord::kFieldCount));
  for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) {
    const std::string name = reinterpret_cast<const char*>(fields[pos]->name);
    const std::string value = Text(xmlNodeGetContent(fields[pos]));
    if (auto it = someValues.find(name); it != someValues.end()) {
      EXPECT_EQ(value, it->second) << name;
    }
    EXPECT_EQ(name, std::string(InvoiceRecord::kFieldNames[pos]) == "fpstate"
                        ? "fpbz"
                        : InvoiceRecord::kFieldNames[pos]);
  }
  xmlFreeDoc(doc);
}

#endif  // KELVANE_HAVE_LIBXML2

TEST(WellFormedText, ReplacesControlsAndDropsWhatIsNoGbkCharacter) {
  struct Case {
    std::string field;
    std::string text;
  };
  const Case cases[] = {
      {"plain <&> text\t\r\n", "plain <&> text\t\r\n"},
      {Gbk("张三"), Gbk("张三")},
      {"a\x01"
       "b\x1F"
       "c\x7F",
       "a b c\x7F"},
      // A lone lead byte at the end would swallow the "<" of the end tag.
      {"abc\xB4", "abc"},
      {Gbk("张") + "\xB4", Gbk("张")},
      // A lead byte whose next byte cannot follow it: the lead goes, the next byte stays.
      {"\x81<b", "<b"},
      {"\x81\x30", "0"},
      {"\x81\x7F", "\x7F"},
      {"\xFE\xFF" + Gbk("张"), Gbk("张")},
      {"x\x80y\xFFz", "xyz"},
      // 0x80 alone is the euro sign of code page 936 only; as a second byte it is GBK.
      {"x\x80y", "xy"},
      {Gbk("张") + "\x80", Gbk("张")},
      {"\x81\x80", "\x81\x80"},
      {"\xB4\xB4\xB4", "\xB4\xB4"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WellFormedText(c.field), c.text) << GbkToUtf8Lossy(c.field);
  }
}

// Rare characters of names: the user-defined areas of GBK (0xAAA1-0xAFFE, 0xF8A1-0xFEFE,
// 0xA140-0xA7A0), where a dealer's software puts the characters that GBK lacks, and pairs
// that the code page of one system or the other does not map. Each stays byte for byte, and
// the character after it with it.
TEST(WellFormedText, KeepsEveryWellFormedPairWhetherTheCodePageMapsItOrNot) {
  const std::string ah = "\xB0\xA1";  // 啊
  const std::string zhang = Gbk("张");
  const std::string kept[] = {
      "\xAA\xA1" + ah,                  // the first place of the first user-defined area
      zhang + "\xAF\xFE" + zhang,       // its last
      "\xF8\xA1\xFE\xFE",               // the second area, first and last
      zhang + "\xA1\x40" + "\xA7\xA0",  // the third, whose trail bytes start at 0x40
      "\xA1\x7E\xA2\x80",               // the third, around the gap at 0x7F
      "\xFE\x9F" + ah,                  // 䶮, which iconv's GBK does not map
      "\xFE\x51\xFE\x55",               // 𠂇 and 㑳, the same
      "\xA2\xAB\xA6\xD9\xD7\xFA",       // unassigned places of GB2312's rows
      "\x81\x40\xFE\xFE\x81\xFE",       // the corners of the double-byte range
  };
  for (const std::string& field : kept) {
    EXPECT_EQ(WellFormedText(field), field) << testing::PrintToString(field);
    EXPECT_EQ(WellFormedText("<" + field + ">"), "<" + field + ">");
  }
}

#ifdef KELVANE_HAVE_LIBXML2
// Whatever bytes the device hands over, the file reads back as GBK XML, each value whole.
TEST(BuildExportDocument, EveryDocumentIsWellFormedWhateverTheFieldsHold) {
  const std::string hostile[] = {
      "\x01\x02\x08\x0B\x0C\x1B\x1F", "abc\xB4",          "\xB4",    "\x81<",      "\xFF\x80",
      std::string("\x81\x00x", 3),    Gbk("张") + "\xFE", "]]>\x81", "&\x1F<\xA1",
  };
  for (const std::string& bytes : hostile) {
    for (int pos = 0; pos < InvoiceRecord::kFieldCount; ++pos) {
      InvoiceRecord record = Invoice("144001700110", "00012345");
      record.Field(pos) = bytes;
      const std::string text = BuildExportDocument(record);
      xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
      ASSERT_NE(doc, nullptr) << InvoiceRecord::kFieldNames[pos] << " = " << GbkToUtf8Lossy(bytes);
      std::vector<xmlNode*> fields = ChildElements(ChildElements(xmlDocGetRootElement(doc))[0]);
      EXPECT_EQ(fields.size(), static_cast<size_t>(InvoiceRecord::kFieldCount));
      xmlFreeDoc(doc);
    }
  }
}

// A reader that knows the whole double-byte range (GB18030, which gives the user-defined
// areas and the places GBK left open characters of the private use area, as Windows does)
// finds every well-formed pair that the device handed over, in its place, and the element
// after it intact.
TEST(BuildExportDocument, EveryWellFormedPairReachesTheReaderAsItsCharacter) {
  std::string pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      pairs += {static_cast<char>(lead), static_cast<char>(trail)};
    }
  }
  InvoiceRecord record = Invoice("144001700110", "00012345");
  record.ghdw = pairs;
  const std::string text = BuildExportDocument(record);
  EXPECT_NE(text.find("<ghdw>" + pairs + "</ghdw>"), std::string::npos);
  xmlDoc* doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "GB18030",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  ASSERT_NE(doc, nullptr);
  std::vector<xmlNode*> fields = ChildElements(ChildElements(xmlDocGetRootElement(doc))[0]);
  ASSERT_EQ(fields.size(), static_cast<size_t>(InvoiceRecord::kFieldCount));
  const std::string read = Text(xmlNodeGetContent(fields[6]));
  EXPECT_STREQ(reinterpret_cast<const char*>(fields[6]->name), "ghdw");
  EXPECT_EQ(Text(xmlNodeGetContent(fields[7])), record.sfzhm);
  xmlFreeDoc(doc);
  // Back to GB18030, character by character, the reader's text is the device's bytes.
  iconv_t toGb = iconv_open("GB18030", "UTF-8");
  ASSERT_NE(toGb, reinterpret_cast<iconv_t>(-1));
  std::string back(pairs.size() * 2, '\0');
  char* in = const_cast<char*>(read.data());
  size_t inLeft = read.size();
  char* out = back.data();
  size_t outLeft = back.size();
  const size_t converted = iconv(toGb, &in, &inLeft, &out, &outLeft);
  iconv_close(toGb);
  ASSERT_NE(converted, static_cast<size_t>(-1));
  back.resize(back.size() - outLeft);
  EXPECT_TRUE(back == pairs) << "the characters read differ from the bytes written";
}

#endif  // KELVANE_HAVE_LIBXML2

TEST(NewSequence, IsTheLeadingIntegerPlusOneWithAtLeastTwoDigits) {
  const struct {
    const char* previous;
    const char* next;
  } cases[] = {
      {"0", "01"},   {"", "01"},
      {"01", "02"},  {"09", "10"},
      {"99", "100"}, {"abc", "01"},
      {"  ", "01"},  {" \t\r\n7x", "08"},
      {"+5", "06"},  {"-1", "00"},
      {"-5", "-4"},  {"1 2", "02"},
      {"- 3", "01"}, {"99999999999999999999", "1000000000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(NewSequence(c.previous), c.next) << c.previous;
}

TEST(ExportFlag, FollowsTheStateCodeExactly) {
  const struct {
    const char* fpstate;
    const char* fpbz;
  } cases[] = {
      {"00", "0"}, {"02", "1"}, {"03", "1"}, {"04", "1"},  {"01", "2"},
      {"", "2"},   {"05", "2"}, {"0", "2"},  {" 00", "2"}, {"000", "2"},
  };
  for (const auto& c : cases) EXPECT_STREQ(ExportFlag(c.fpstate), c.fpbz) << c.fpstate;
}

TEST(ExportFileName, PutsTheFieldsInUnchanged) {
  InvoiceRecord record = Invoice("144001700110", "00012345");
  EXPECT_EQ(ExportFileName(record, LocalTime{2024, 1, 5, 23, 59, 59}, "100"),
            "taxML_JDCXSFP_440101123456789_14401060000_20240105_144001700110_00012345_100.xml");
  record.nsrsbh.clear();
  record.fphm = " 12 ";
  EXPECT_EQ(ExportFileName(record, TestTime(), "01"),
            "taxML_JDCXSFP__14401060000_20240306_144001700110_ 12 _01.xml");
}

// A file already under the name (an export of the morning, another invoice's) is never
// replaced: the export fails with the reason, and the log is not touched.
TEST(ExportInvoice, NeverReplacesAFileOfTheSameName) {
  TempDir dir;
  TestLog log;
  InvoiceExporter exporter(RealFileSystem(), dir.Path(), TestTime);
  InvoiceRecord record = Invoice("1", "2");
  record.bz = "first";
  ASSERT_EQ(ExportOne(exporter, log.Log(), record, "0"), ExportResult::kExported);
  record.bz = "second";
  record.fpstate = "03";
  std::string error;
  EXPECT_EQ(ExportOne(exporter, log.Log(), record, "", &error), ExportResult::kFileNotWritten);
  const std::string name = "taxML_JDCXSFP_440101123456789_14401060000_20240306_1_2_01.xml";
  EXPECT_NE(error.find(name), std::string::npos);
  EXPECT_EQ(dir.Listing(), name + ";");
  EXPECT_NE(dir.Read(name).find("<bz>first</bz>\r\n"), std::string::npos);
  EXPECT_EQ(log.Row("1", "2"), "00 01");
}

// Two invoices whose names differ only in letter case: on Windows they would be one file,
// and the second must not take the first one's place.
TEST(ExportInvoice, NamesThatDifferOnlyInCaseNeverReplaceEachOther) {
  TempDir dir;
  TestLog log;
  InvoiceExporter exporter(RealFileSystem(), dir.Path(), TestTime);
  InvoiceRecord upper = Invoice("1", "2");
  upper.nsrsbh = "91440101MA5ABCDE";
  InvoiceRecord lower = upper;
  lower.nsrsbh = "91440101ma5abcde";
  lower.bz = "lower";
  ASSERT_EQ(ExportOne(exporter, log.Log(), upper, "0"), ExportResult::kExported);
#ifdef _WIN32
  EXPECT_EQ(ExportOne(exporter, log.Log(), lower, "0"), ExportResult::kFileNotWritten);
  EXPECT_EQ(dir.Read(ExportFileName(upper, TestTime(), "01")).find("<bz>lower</bz>"),
            std::string::npos);
#else
  EXPECT_EQ(ExportOne(exporter, log.Log(), lower, "0"), ExportResult::kExported);
  EXPECT_EQ(dir.Listing(), ExportFileName(upper, TestTime(), "01") + ";" +
                               ExportFileName(lower, TestTime(), "01") + ";");
#endif
}

TEST(ExportInvoice, CreatesTheOutputDirectoryAtEveryExport) {
  MemoryExport run;
  ExportOne(run.exporter, run.log.Log(), Invoice("1", "2"), "0");
  ExportOne(run.exporter, run.log.Log(), Invoice("1", "3"), "0");
  EXPECT_EQ(run.files.CreatedDirectories(), (std::vector<std::string>{"/out", "/out"}));
}

TEST(ExportInvoice, AFailedWriteRecordsNothingAndTheNextTrySucceeds) {
  MemoryExport run;
  run.files.FailWrites("_1_2_");
  std::string error;
  EXPECT_EQ(ExportOne(run.exporter, run.log.Log(), Invoice("1", "2"), "0", &error),
            ExportResult::kFileNotWritten);
  EXPECT_EQ(error, "No space left on device");
  EXPECT_TRUE(run.files.Files().empty());
  EXPECT_EQ(run.log.Row("1", "2"), "none");
  run.files.StopFailing();
  EXPECT_EQ(ExportOne(run.exporter, run.log.Log(), Invoice("1", "2"), "0", &error),
            ExportResult::kExported);
  EXPECT_EQ(run.log.Row("1", "2"), "00 01");
}

TEST(ExportInvoice, AnOutputPathTakenByAFileFailsCleanlyUntilItIsGone) {
  TempDir dir;
  TestLog log;
  dir.Write("OutPutFile", "not a directory");
  InvoiceExporter exporter(RealFileSystem(), dir.File("OutPutFile"), TestTime);
  std::string error;
  EXPECT_EQ(ExportOne(exporter, log.Log(), Invoice("1", "2"), "0", &error),
            ExportResult::kFileNotWritten);
#ifdef _WIN32
  EXPECT_FALSE(error.empty());  // the system's words, in the system's language
#else
  // The folder, what is wrong with it and what to do.
  EXPECT_EQ(error, SystemFailureText(ENOTDIR, dir.File("OutPutFile")));
  EXPECT_NE(error.find(Gbk("的路径中有一部分不是文件夹：请把该处的文件移走")), std::string::npos);
#endif
  EXPECT_EQ(dir.Listing(), "OutPutFile;");
  EXPECT_EQ(log.Row("1", "2"), "none");
  std::filesystem::remove(FileSystemPath(dir.File("OutPutFile")));
  EXPECT_EQ(ExportOne(exporter, log.Log(), Invoice("1", "2"), "0", &error), ExportResult::kExported)
      << error;
  EXPECT_EQ(Listing(dir.File("OutPutFile")),
            "taxML_JDCXSFP_440101123456789_14401060000_20240306_1_2_01.xml;");
  EXPECT_EQ(log.Row("1", "2"), "00 01");
}

TEST(ExportInvoice, RefusesFieldsThatWouldLeadOutOfTheOutputDirectory) {
  InvoiceRecord withSlash = Invoice("12/34", "1");
  InvoiceRecord climbing = Invoice("1", "2");
  climbing.nsrsbh = "../../etc";
  InvoiceRecord withZero = Invoice("1", std::string("2\0/x", 4));
  // Bytes that no GBK text holds make a name that no reader takes whole.
  InvoiceRecord withControl = Invoice("1", "2\x01");
  InvoiceRecord withLoneLead = Invoice("1\xB4", "2");
  InvoiceRecord withBadPair = Invoice("1", "\x81\x30");
  for (const InvoiceRecord& record :
       {withSlash, climbing, withZero, withControl, withLoneLead, withBadPair}) {
    MemoryExport run;
    std::string error;
    EXPECT_EQ(ExportOne(run.exporter, run.log.Log(), record, "0", &error),
              ExportResult::kFileNotWritten)
        << record.fpdm;
    // A code or number that is no digits says so; a seller's number that climbs out is
    // refused as a name, which says which invoice and which field.
    EXPECT_EQ(error, record.nsrsbh == climbing.nsrsbh
                         ? Gbk("发票代码 1 号码 2 的销货单位纳税人识别号（nsrsbh）含有不能用在"
                               "文件名中的字符（斜杠、控制字符或不是 GBK 文字的字节），没有导出这"
                               "张发票；请核对税控盘里的这张发票，或请技术支持检查税控盘")
                         : *InvoiceDefect(record));
    EXPECT_TRUE(run.files.Files().empty());
    EXPECT_EQ(run.log.Row(record.fpdm, record.fphm), "none");
  }
}

}  // namespace
}  // namespace kelvane
