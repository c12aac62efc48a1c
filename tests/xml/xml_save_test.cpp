// Saving: the bytes written, the UTF-8 conversion the declaration asks for, and failures.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "memory_file_system.h"
#include "platform/code_page.h"
#include "platform/system_error.h"
#include "xml/xml_document.h"

namespace kelvane {
namespace {

// Each test gets its own directory, named after the test under the test temp directory, emptied
// before and removed after, so files from earlier runs cannot affect a check.
class SaveToFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::path(::testing::TempDir()) /
          ("xml_save_" +
           std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string PathOf(const char* name) const { return (dir / name).string(); }
  // Binary mode keeps CRLF bytes unchanged; a missing file reads as empty.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::filesystem::path dir;
};

TEST_F(SaveToFile, EmptyDocumentGivesAnEmptyFile) {
  XmlDocument doc;
  const std::string path = PathOf("empty.xml");
  // A successful save reports the bytes written in errorText, here 0, and still creates the file.
  EXPECT_TRUE(doc.SaveToFile(path.c_str()));
  EXPECT_EQ(doc.errorText(), "0 bytes");
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(Read(path), "");
}

TEST_F(SaveToFile, GbkDocumentIsWrittenAsHeld) {
  XmlDocument doc;
  doc.SetText("<?xml version=\"1.0\" encoding=\"GBK\"?>\r\n");
  doc.AppendElement("a", Gbk("机动车").c_str());
  const std::string path = PathOf("gbk.xml");
  EXPECT_TRUE(doc.SaveToFile(path.c_str()));
  // With a GBK declaration the file holds exactly the document's bytes.
  EXPECT_EQ(Read(path), doc.documentText());
  EXPECT_EQ(doc.errorText(), std::to_string(doc.documentText().size()) + " bytes");
}

TEST_F(SaveToFile, Utf8DeclarationInAnyCaseConvertsTheText) {
  // Any encoding value beginning with "UTF-8" in any case brings conversion, "UTF-8x" included.
  for (const char* encoding : {"UTF-8", "utf-8", "Utf-8", "UTF-8x"}) {
    XmlDocument doc;
    doc.SetText(("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?>\r\n").c_str());
    doc.AppendElement("a", Gbk("机动车").c_str());
    const std::string path = PathOf("utf8.xml");
    EXPECT_TRUE(doc.SaveToFile(path.c_str()));
    // The file holds the GBK text converted to UTF-8, and the byte count reported is that of the
    // converted file.
    const std::string expected = *GbkToUtf8(doc.documentText());
    EXPECT_EQ(Read(path), expected) << encoding;
    EXPECT_EQ(doc.errorText(), std::to_string(expected.size()) + " bytes");
  }
}

TEST_F(SaveToFile, OtherDeclarationsKeepTheBytes) {
  const char* const headers[] = {
      "<?xml version=\"1.0\"?>",                     // no encoding
      "<?xml version=\"1.0\" encoding=\"UTF8\"?>",   // not "UTF-8"
      "<!-- <?xml encoding=\"UTF-8\"?> -->",         // the first "<" is no declaration
      "<?xml version=\"1.0\" ENCODING=\"UTF-8\"?>",  // names compare exactly
  };
  for (const char* header : headers) {
    XmlDocument doc;
    doc.SetText(header);
    doc.AppendElement("a", Gbk("机动车").c_str());
    const std::string path = PathOf("kept.xml");
    EXPECT_TRUE(doc.SaveToFile(path.c_str()));
    EXPECT_EQ(Read(path), doc.documentText()) << header;
  }
  // With case ignored, the capital attribute name counts; the flags stay as they were.
  XmlDocument doc;
  doc.SetDocumentFlags(XmlDocument::kIgnoreCase);
  doc.SetText("<?xml version=\"1.0\" ENCODING=\"UTF-8\"?>");
  doc.AppendElement("a", Gbk("机").c_str());
  const std::string path = PathOf("ignored.xml");
  EXPECT_TRUE(doc.SaveToFile(path.c_str()));
  EXPECT_EQ(Read(path), *GbkToUtf8(doc.documentText()));
  EXPECT_EQ(doc.documentFlags(), XmlDocument::kIgnoreCase);
}

TEST_F(SaveToFile, MissingDirectoryGivesTheSystemMessage) {
  XmlDocument doc;
  doc.SetText("<a/>");
  // The missing directory is not created, so the save fails and errorText holds the system's
  // message.
  EXPECT_FALSE(doc.SaveToFile(PathOf("missing/a.xml").c_str()));
#ifdef _WIN32
  EXPECT_FALSE(doc.errorText().empty());  // the system's words, in the system's language
#else
  // On POSIX the message is the description of ENOENT.
  EXPECT_EQ(doc.errorText(), DescribeSystemError(ENOENT).detail);
#endif
}

TEST_F(SaveToFile, ReplacesAnExistingFile) {
  const std::string path = PathOf("again.xml");
  // The old file is longer than the new text, so an exact match shows it was truncated, not
  // overwritten in place.
  std::ofstream(path) << "old content that is longer than the new";
  XmlDocument doc;
  doc.SetText("<a/>");
  EXPECT_TRUE(doc.SaveToFile(path.c_str()));
  EXPECT_EQ(Read(path), "<a/>");
}

TEST_F(SaveToFile, ThePathSplitsIntoDirectoryAndFileName) {
  XmlDocument doc;
  doc.SetText("<a/>");
  MemoryFileSystem files;
  EXPECT_TRUE(doc.SaveToFile("/out/dir/a.xml", files));
  // A name without a directory is saved under "./".
  EXPECT_TRUE(doc.SaveToFile("b.xml", files));
  EXPECT_EQ(files.Files(),
            (std::map<std::string, std::string>{{"/out/dir/a.xml", "<a/>"}, {"./b.xml", "<a/>"}}));
}

TEST_F(SaveToFile, FailedWriteKeepsTheFirstLineOfAtMost99Bytes) {
  XmlDocument doc;
  doc.SetText("<a/>");
  MemoryFileSystem files;
  // Only the text before the first CRLF is kept.
  files.FailWrites("", "No space left on device\r\nsecond line");
  EXPECT_FALSE(doc.SaveToFile("/out/dir/a.xml", files));
  EXPECT_EQ(doc.errorText(), "No space left on device");
  files.FailWrites("", std::string(120, 'w'));
  EXPECT_FALSE(doc.SaveToFile("a.xml", files));
  // A 120-byte message is cut to its first 99 bytes.
  EXPECT_EQ(doc.errorText(), std::string(99, 'w'));
}

}  // namespace
}  // namespace kelvane
