// XmlDocument beside pugixml and plain string appends: building the 44-field export document
// (build and serialise for pugixml), and parsing a 50 MB GBK document.

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "export/export_document.h"
#include "platform/code_page.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

// The export's element names, looked up once so that every builder below reads them alike.
const std::array<const char*, 44> kFields = [] {
  std::array<const char*, 44> names{};
  for (int i = 0; i < 44; ++i) names[i] = ExportElementName(i);
  return names;
}();

struct Attribute {
  const char* name;
  std::string value;
};

// The inputs of one export: header, root attributes and field values as the disk gives them.
struct ExportInput {
  std::string comment = Gbk(" 机动车销售统一发票 ");
  std::string header = "<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n<!--" + comment + "-->\r\n";
  std::vector<Attribute> attributes = {{"xmlns", "http://www.chinatax.gov.cn/dataspec/"},
                                       {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
                                       {"cnName", Gbk("批量信息－机动车销售发票明细信息报文")},
                                       {"name", "plxxJdcxsfpMxxx"},
                                       {"version", "SW5001-2005"}};
  std::vector<std::string> values;

  ExportInput() {
    const std::string typical[] = {"144001900111",
                                   "00123456",
                                   "499000123456",
                                   "2024-05-17",
                                   "10:42:07",
                                   "0123456789ABCDEF",
                                   Gbk("广州市某某汽车销售服务有限公司"),
                                   "440101199001011234",
                                   Gbk("某某汽车制造有限公司"),
                                   Gbk("轿车"),
                                   "ABC7150A",
                                   Gbk("中国"),
                                   "WDL123456789",
                                   "",
                                   "",
                                   "A1234567",
                                   "LSVAB4180E2123456",
                                   "158000.00"};
    for (int i = 0; i < 44; ++i) values.push_back(typical[i % std::size(typical)]);
  }
};

const ExportInput& Input() {
  static const ExportInput input;
  return input;
}

// Builds the export document with XmlDocument, in the export's calling order, and hands its
// text to `use`.
template <typename Use>
void BuildWithXmlDocument(const ExportInput& in, Use use) {
  XmlDocument doc;
  doc.SetText(in.header.c_str());
  doc.AppendElement("taxML");
  for (const Attribute& a : in.attributes) doc.SetAttribute(a.name, a.value.c_str());
  doc.EnterElement();
  doc.AppendElement("jdcxsfpMxxx");
  for (int i = 0; i < 44; ++i) doc.AppendChildElement(kFields[i], in.values[i].c_str());
  use(doc.documentText());
}

// Appends `value` with "<", "&" and ">" (and with `quotes` also "'" and '"') escaped, runs
// without markup copied whole. Trail bytes of the code page are never markup characters.
void AppendEscapedPlainly(std::string& out, const char* value, bool quotes) {
  const char* const markup = quotes ? "<&>'\"" : "<&>";
  for (;;) {
    const size_t run = std::strcspn(value, markup);
    out.append(value, run);
    value += run;
    switch (*value++) {
      case '\0':
        return;
      case '<':
        out += "&lt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += "&quot;";
    }
  }
}

// The same bytes appended to a string reserved for them, values escaped, nothing else looked
// up or checked: the practical limit.
std::string BuildWithPlainAppends(const ExportInput& in) {
  std::string out;
  out.reserve(2048);
  out += in.header;
  out += "<taxML";
  for (const Attribute& a : in.attributes) {
    out += ' ';
    out += a.name;
    out += "=\"";
    AppendEscapedPlainly(out, a.value.c_str(), true);
    out += '"';
  }
  out += ">\r\n<jdcxsfpMxxx>\r\n";
  for (int i = 0; i < 44; ++i) {
    out += '<';
    out += kFields[i];
    out += '>';
    AppendEscapedPlainly(out, in.values[i].c_str(), false);
    out += "</";
    out += kFields[i];
    out += ">\r\n";
  }
  out += "</jdcxsfpMxxx>\r\n</taxML>\r\n";
  return out;
}

void BM_BuildExportDocument(benchmark::State& state) {
  const ExportInput& in = Input();
  BuildWithXmlDocument(in, [&](const std::string& text) {
    if (text != BuildWithPlainAppends(in)) state.SkipWithError("not the plain appends' bytes");
  });
  size_t bytes = 0;
  for (auto _ : state) {
    BuildWithXmlDocument(in, [&](const std::string& text) {
      bytes = text.size();
      benchmark::DoNotOptimize(text.data());
    });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildExportDocument);

void BM_BuildExportPlainAppends(benchmark::State& state) {
  const ExportInput& in = Input();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string text = BuildWithPlainAppends(in);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildExportPlainAppends);

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override {
    text.append(static_cast<const char*>(data), size);
  }
};

// The same document built as a pugixml tree and serialised, handed to `use`.
template <typename Use>
void BuildWithPugixml(const ExportInput& in, Use use) {
  pugi::xml_document doc;
  pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "GBK";
  doc.append_child(pugi::node_comment).set_value(in.comment.c_str());
  pugi::xml_node root = doc.append_child("taxML");
  for (const Attribute& a : in.attributes) root.append_attribute(a.name) = a.value.c_str();
  pugi::xml_node record = root.append_child("jdcxsfpMxxx");
  for (int i = 0; i < 44; ++i) record.append_child(kFields[i]).text() = in.values[i].c_str();
  StringWriter writer;
  doc.save(writer, "", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
  use(writer.text);
}

void BM_BuildExportPugixml(benchmark::State& state) {
  const ExportInput& in = Input();
  size_t bytes = 0;
  for (auto _ : state) {
    BuildWithPugixml(in, [&](const std::string& text) {
      bytes = text.size();
      benchmark::DoNotOptimize(text.data());
    });
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_BuildExportPugixml);

// About 50 MB of export records in GBK.
const std::string& LargeDocument() {
  static const std::string text = [] {
    const ExportInput& in = Input();
    std::string record = "<jdcxsfpMxxx>\r\n";
    for (int i = 0; i < 44; ++i) {
      record += std::string("<") + kFields[i] + ">" + in.values[i] + "</" + kFields[i] + ">\r\n";
    }
    record += "</jdcxsfpMxxx>\r\n";
    std::string out = in.header + "<taxML>\r\n";
    while (out.size() < 50u * 1000 * 1000) out += record;
    return out + "</taxML>\r\n";
  }();
  return text;
}

void BM_Parse50MB(benchmark::State& state) {
  const std::string& text = LargeDocument();
  for (auto _ : state) {
    XmlDocument doc;
    if (!doc.SetText(text.c_str())) state.SkipWithError("not well-formed");
    benchmark::DoNotOptimize(doc.recordCount());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Parse50MB)->Unit(benchmark::kMillisecond);

void BM_Parse50MBPugixml(benchmark::State& state) {
  const std::string& text = LargeDocument();
  for (auto _ : state) {
    pugi::xml_document doc;
    // The bytes are taken as they are: pugixml has no GBK, and UTF-8 asks for no conversion.
    if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8)) {
      state.SkipWithError("not well-formed");
    }
    benchmark::DoNotOptimize(doc.first_child());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_Parse50MBPugixml)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvane

BENCHMARK_MAIN();
