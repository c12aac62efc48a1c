// The command line itself: help, the version, usage errors and the dates the query form takes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/query_options.h"
#include "cli_fixture.h"

namespace kelvane {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(CliTest, HelpGoesToStandardOutputAndAnEmptyCommandLineIsAUsageError) {
  EXPECT_EQ(Run({"help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("  export  query, then export"));
  EXPECT_EQ(Run({"--help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("usage: kelvane-cli COMMAND"));
  EXPECT_EQ(Run({}), kExitUsage);
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(err.str(), HasSubstr("usage: kelvane-cli COMMAND"));
  for (const char* command : {"query", "export", "auto", "log", "events", "init"}) {
    EXPECT_EQ(Run({command, "--help"}), kExitOk) << command;
    EXPECT_THAT(out.str(), HasSubstr(std::string("usage: kelvane-cli ") + command));
    EXPECT_THAT(err.str(), IsEmpty());
  }
}

TEST_F(CliTest, VersionGoesToStandardOutput) {
  EXPECT_EQ(Run({"--version"}), kExitOk);
  EXPECT_EQ(out.str(), std::string("kelvane-cli ") + KELVANE_VERSION + "\n");
  EXPECT_THAT(err.str(), IsEmpty());
  EXPECT_EQ(Run({"help"}), kExitOk);
  EXPECT_THAT(out.str(), HasSubstr("kelvane-cli --version"));
}

struct UsageCase {
  std::vector<std::string> args;
  const char* reason;
};

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, IsRefusedWithTheReasonAndTheUsageBeforeAnythingRuns) {
  EXPECT_EQ(Run(GetParam().args), kExitUsage);
  EXPECT_THAT(err.str(), HasSubstr(GetParam().reason));
  EXPECT_THAT(err.str(), HasSubstr("usage: kelvane-cli"));
  EXPECT_THAT(out.str(), IsEmpty());
  EXPECT_THAT(ExportFiles(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CliUsageTest,
    ::testing::Values(
        UsageCase{{"frobnicate"}, "unknown command 'frobnicate'"},
        UsageCase{{"query"}, "give --from and --to, or --code, --first and --last"},
        UsageCase{{"query", "--from", "20240101", "--to", "20240102", "--code", "1"}, "not both"},
        UsageCase{{"query", "--from", "20240101"}, "--to is missing"},
        UsageCase{{"export", "--from", "20240230", "--to", "20240301"}, "'20240230' is no date"},
        UsageCase{{"query", "--from", "20240101", "--to"}, "option --to needs a value"},
        UsageCase{{"query", "--from", "1", "--from", "2"}, "option --from is given twice"},
        UsageCase{{"query", "--code", "1", "--first", "1", "--last", "2", "--repeat"},
                  "unknown option '--repeat'"},
        UsageCase{{"export", "--repeat=yes", "--from", "20240101", "--to", "20240101"},
                  "option --repeat takes no value"},
        UsageCase{{"query", "--code", "\xFF", "--first", "1", "--last", "2"},
                  "the value of --code is no text that can be read"},
        UsageCase{{"log", "extra"}, "unexpected argument 'extra'"},
        UsageCase{{"init", "a", "b"}, "unexpected argument 'b'"},
        UsageCase{{"auto", "--interval-ms", "0"}, "--interval-ms takes a number"},
        UsageCase{{"auto", "--interval-ms", "12x"}, "--interval-ms takes a number"}));

TEST(CompactDate, TakesBothFormsOfRealDaysOnly) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"20240229", "20240229"},   {"2024-02-29", "20240229"},  {"20000229", "20000229"},
      {"19000229", std::nullopt}, {"20230229", std::nullopt},  {"20241301", std::nullopt},
      {"20240100", std::nullopt}, {"2024-1-01", std::nullopt}, {"2024/01/01", std::nullopt},
      {"00000101", std::nullopt}, {"2024010", std::nullopt},   {"", std::nullopt},
      {"20240431", std::nullopt}, {"2024-12-31", "20241231"}};
  for (const auto& [text, expected] : cases) EXPECT_EQ(CompactDate(text), expected) << text;
}

}  // namespace
}  // namespace kelvane
