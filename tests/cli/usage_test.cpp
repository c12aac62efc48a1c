// The command line itself: help, the version, usage errors and the dates the query form takes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

#include "cli/query_options.h"
#include "cli_fixture.h"

namespace kelvane {
namespace {

using ::testing::AnyOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Each Run must leave out and err holding only that run's text; otherwise the empty standard
// output after a bare command line could not pass. Help asked for is printed on standard output,
// but a missing command prints the usage on standard error with the usage exit code.
TEST_F(CliTest, HelpGoesToStandardOutputAndAnEmptyCommandLineIsAUsageError) {
  EXPECT_EQ(Run({"help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("  export  查询，再把列出的发票导出"));
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("用法：kelvane-cli 命令"));
  EXPECT_EQ(Run({}), kExitUsage);
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(err.str(), HasSubstr("用法：kelvane-cli 命令"));
  // Every command's own --help names that command in its usage line and writes nothing to standard
  // error.
  for (const char* command :
       {"query", "export", "auto", "log", "events", "init", "import-log", "check"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitOk) << command;
    EXPECT_THAT(out.str(), HasSubstr(std::string("用法：kelvane-cli ") + command));
    EXPECT_THAT(err.str(), IsEmpty());
  }
}

TEST_F(CliTest, HelpIsChineseAndRightForTheSystemItRunsOn) {
  // Three Latin words in a row are an English sentence left behind.
  const std::regex english("[A-Za-z]{2,} [A-Za-z]{2,} [A-Za-z]{2,}");
  for (const char* command :
       {"help", "query", "export", "auto", "log", "events", "init", "import-log", "check"}) {
    std::vector<std::string> args = {command};
    // Only "help" runs without --help, so the loop checks the general help and every command's
    // help. For example, "query" becomes {"query", "--help"}.
    if (args[0] != "help") args.push_back("--help");
    EXPECT_EQ(Run(args), kExitOk);
    EXPECT_FALSE(std::regex_search(out.str(), english)) << out.str();
  }
  // The export and auto help must name the output directory and how to stop. The path it names
  // depends on the platform: on Windows it is the fixed c:\OutPutFile and Ctrl-Break, with neither
  // $HOME nor SIGTERM; elsewhere it is $HOME/OutPutFile and no drive path.
  for (const char* command : {"export", "auto"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitOk);
    EXPECT_THAT(out.str(), HasSubstr(kOutputDirWords));
    EXPECT_THAT(out.str(), HasSubstr(kStopWords));
#ifdef _WIN32
    EXPECT_THAT(out.str(), HasSubstr("c:\\OutPutFile"));
    EXPECT_THAT(out.str(), HasSubstr("Ctrl-Break"));
    EXPECT_THAT(out.str(), Not(AnyOf(HasSubstr("$HOME"), HasSubstr("SIGTERM"))));
#else
    EXPECT_THAT(out.str(), HasSubstr("$HOME/OutPutFile"));
    EXPECT_THAT(out.str(), Not(HasSubstr("c:\\")));
#endif
  }
}

TEST_F(CliTest, VersionGoesToStandardOutput) {
  EXPECT_EQ(Run({"--version"}), kExitOk);
  // The comparison is exact, so any extra text beyond the name, KELVANE_VERSION and one newline
  // fails.
  EXPECT_EQ(out.str(), std::string("kelvane-cli ") + KELVANE_VERSION + "\n");
  EXPECT_THAT(err.str(), IsEmpty());
  EXPECT_EQ(Run({"help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("kelvane-cli --version"));
}

// A refused command line and a fragment that the error text must contain.
struct UsageCase {
  std::vector<std::string> args;
  const char* reason;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

// A refusal must come before any work: the usage exit code, the reason and the usage on standard
// error, nothing on standard output, and no export file written.
TEST_P(CliUsageTest, IsRefusedWithTheReasonAndTheUsageBeforeAnythingRuns) {
  EXPECT_EQ(Run(GetParam().args), kExitUsage);
  EXPECT_THAT(err.str(), HasSubstr(GetParam().reason));
  EXPECT_THAT(err.str(), HasSubstr("用法：kelvane-cli"));
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

// In the init case "a" is accepted and "b" reported, so init takes at most one argument. Both "0"
// and "12x" are refused for --interval-ms.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliUsageTest,
    ::testing::Values(
        UsageCase{{"frobnicate"}, "未知的命令“frobnicate”"},
        UsageCase{{"query"}, "请给出 --from 和 --to，或 --code、--first 和 --last"},
        UsageCase{{"query", "--from", "20240101", "--to", "20240102", "--code", "1"}, "只能选一种"},
        UsageCase{{"query", "--from", "20240101"}, "缺少 --to"},
        UsageCase{{"export", "--from", "20240230", "--to", "20240301"},
                  "“20240230”不是日期：请写成 20261213、2026-12-13 或 2026/12/13 这样的形式"},
        UsageCase{{"query", "--from", "20240101", "--to"}, "选项 --to 缺少值"},
        UsageCase{{"query", "--from", "1", "--from", "2"}, "选项 --from 给了两次"},
        UsageCase{{"query", "--code", "1", "--first", "1", "--last", "2", "--repeat"},
                  "未知的选项“--repeat”"},
        UsageCase{{"export", "--repeat=yes", "--from", "20240101", "--to", "20240101"},
                  "选项 --repeat 不带值"},
        UsageCase{{"query", "--code", "\xFF", "--first", "1", "--last", "2"},
                  "--code 的值不是可以读取的文字"},
        UsageCase{{"log", "extra"}, "多余的参数“extra”"},
        UsageCase{{"init", "a", "b"}, "多余的参数“b”"},
        UsageCase{{"auto", "--interval-ms", "0"}, "--interval-ms 的值是毫秒数"},
        UsageCase{{"auto", "--interval-ms", "12x"}, "--interval-ms 的值是毫秒数"}));

// Only four-digit year, two-digit month and two-digit day are accepted, undivided or with "-" or
// "/" throughout, and the result is undivided. Leap days depend on the century: 2000 and 2024
// pass, but 1900 and 2023 do not.
TEST(CompactDate, TakesTheFormsAPersonTypesOfRealDaysOnly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"20240229", "20240229"},   {"2024-02-29", "20240229"},   {"20000229", "20000229"},
      {"19000229", std::nullopt}, {"20230229", std::nullopt},   {"20241301", std::nullopt},
      {"20240100", std::nullopt}, {"2024-1-01", std::nullopt},  {"2024/01/01", "20240101"},
      {"2026/12/13", "20261213"}, {"2024/02/30", std::nullopt}, {"2024-01/01", std::nullopt},
      {"2024/1/1", std::nullopt}, {"2024.01.01", std::nullopt}, {"00000101", std::nullopt},
      {"2024010", std::nullopt},  {"", std::nullopt},           {"20240431", std::nullopt},
      {"2024-12-31", "20241231"}};
  // The input text goes into the failure message, so a failing case names itself.
  for (const auto& [text, expected] : cases) EXPECT_EQ(CompactDate(text), expected) << text;
}

}  // namespace
}  // namespace kelvane
