/*
 * Tests EventLog, which appends one line per Write to a file under the given directory, stamped
 * with the injected clock's time; line breaks inside the text become '；'. When the file reaches
 * its size limit it becomes the '.1' file. ReadEventLog returns both files, oldest first, and
 * EventLogExcerpt turns the last lines into a message box text that names the log's path.
 */
#include "app/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/code_page.h"
#include "temp_dir.h"

namespace kelvane {
namespace {

class EventLogTest : public testing::Test {
 protected:
  // The clock lambda reads `now` at each write, so changing `now` between writes changes the
  // stamps.
  EventLog Log(size_t limit = kEventLogLimit) {
    return EventLog(
        EventLogPath(dir.Dir()), [this] { return now; }, limit);
  }
  std::string Read() {
    std::string error;
    return ReadEventLog(EventLogPath(dir.Dir()), &error).value_or("unreadable: " + error);
  }

  TempDir dir;
  LocalTime now{2026, 12, 13, 9, 3, 7};
};

TEST_F(EventLogTest, EachEventIsOneLineWithItsTime) {
  EventLog log = Log();
  EXPECT_EQ(Read(), "");
  EXPECT_TRUE(log.Write(Gbk("启动：桌面程序")));
  now.minute = 6;
  EXPECT_TRUE(log.Write(Gbk("提示：上传日志无法读取\n请检查\r\n文件")));
  EXPECT_EQ(dir.Read(kEventLogFileName),
            "2026-12-13 09:03:07 启动：桌面程序\n"
            "2026-12-13 09:06:07 提示：上传日志无法读取；请检查；文件\n");
  // Another program on the same directory adds to the same file.
  EXPECT_TRUE(Log().Write(Gbk("退出：kelvane-cli auto")));
  EXPECT_TRUE(Read().ends_with("09:06:07 退出：kelvane-cli auto\n"));
}

// The trail keeps the newest lines in two files of bounded size, however long the program runs.
TEST_F(EventLogTest, AFullFileBecomesTheOlderOneAndTheTwoStayBounded) {
  constexpr size_t kLimit = 200;
  EventLog log = Log(kLimit);
  std::string all;
  // Each line is 27 or 28 bytes, so about seven lines fit in 200 bytes, and the 100 writes turn
  // the file over many times.
  for (int i = 0; i < 100; ++i) {
    const std::string text = "pass " + std::to_string(i);
    ASSERT_TRUE(log.Write(text));
    all += "2026-12-13 09:03:07 " + text + "\n";
    EXPECT_LE(dir.Read(kEventLogFileName).size(), kLimit);
    if (dir.Has(std::string(kEventLogFileName) + ".1")) {
      EXPECT_LE(dir.Read(std::string(kEventLogFileName) + ".1").size(), kLimit);
    }
  }
  const std::string kept = Read();
  EXPECT_GT(kept.size(), kLimit);
  // The newest lines, in order, without a gap.
  EXPECT_TRUE(all.ends_with(kept));
  EXPECT_TRUE(kept.starts_with("2026-12-13"));
}

TEST_F(EventLogTest, TheTrayShowsTheLastLinesAndWhereTheRestIs) {
  const std::string where = Gbk("完整的事件日志：") + EventLogPath(dir.Dir());
  EXPECT_EQ(EventLogExcerpt(EventLogPath(dir.Dir())).text, Gbk("事件日志中还没有记录。\n") + where);
  EventLog log = Log();
  for (int i = 0; i < 45; ++i) ASSERT_TRUE(log.Write(Gbk("自动导出：第") + std::to_string(i)));
  const MessageBoxText shown = EventLogExcerpt(EventLogPath(dir.Dir()));
  EXPECT_EQ(shown.caption, Gbk("事件日志"));
  EXPECT_TRUE(shown.text.starts_with(Gbk("2026-12-13 09:03:07 自动导出：第15\n")));
  EXPECT_TRUE(shown.text.ends_with(Gbk("自动导出：第44\n\n") + where));

  // A directory in place of the '.1' file makes reading fail, and the excerpt becomes a warning
  // that names that file.
  std::filesystem::create_directory(
      FileSystemPath(dir.File(std::string(kEventLogFileName) + ".1")));
  const MessageBoxText failed = EventLogExcerpt(EventLogPath(dir.Dir()));
  EXPECT_TRUE(failed.warning);
  EXPECT_EQ(failed.text, Gbk("事件日志无法读取：") + EventLogPath(dir.Dir()) + ".1");
}

}  // namespace
}  // namespace kelvane
