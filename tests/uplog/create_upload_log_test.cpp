/*
 * Checks CreateUploadLog, which makes a new SQLite upload log at a given path. The file must hold
 * the Uplog table with five TEXT columns, one non-unique index on FPDM then FPHM, and no rows,
 * with no other file left in the folder. The function must refuse to overwrite an existing file
 * and must report a folder that does not exist, leaving the folder as it was.
 */
#include "uplog/create_upload_log.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "temp_dir.h"

namespace kelvane {
namespace {

// Opens the file read-only, runs sql, and appends each value of each row followed by ";", writing
// NULL for a null; a query that fails adds nothing.
std::string QueryText(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string result;
  sqlite3_exec(
      db, sql,
      [](void* out, int columns, char** values, char**) {
        for (int i = 0; i < columns; ++i) {
          *static_cast<std::string*>(out) += std::string(values[i] ? values[i] : "NULL") + ";";
        }
        return 0;
      },
      &result, nullptr);
  sqlite3_close(db);
  return result;
}

TEST(CreateUploadLog, MakesTheTableAndALookupIndexAndNothingElse) {
  TempDir dir;
  const std::string path = dir.Dir() + "Uplog.mdb";
  std::string error;
  ASSERT_TRUE(CreateUploadLog(path, &error)) << error;
  EXPECT_EQ(QueryText(path, "SELECT name FROM pragma_table_info('Uplog')"),
            "FPDM;FPHM;FPState;UpTime;UpSeq;");
  EXPECT_EQ(QueryText(path, "SELECT type FROM pragma_table_info('Uplog')"),
            "TEXT;TEXT;TEXT;TEXT;TEXT;");
  // A single index that is not unique, as the log may hold several rows for one code and number.
  EXPECT_EQ(QueryText(path, "SELECT \"unique\" FROM pragma_index_list('Uplog')"), "0;");
  EXPECT_EQ(QueryText(path,
                      "SELECT ii.name FROM pragma_index_list('Uplog') AS il, "
                      "pragma_index_info(il.name) AS ii ORDER BY ii.seqno"),
            "FPDM;FPHM;");
  EXPECT_EQ(QueryText(path, "SELECT count(*) FROM Uplog"), "0;");
  // Exactly one entry in the folder means the log was created under its final name and no working
  // file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSystemPath(dir.Dir())), {}), 1)
      << "the temporary file is gone";
}

TEST(CreateUploadLog, LeavesAnExistingFileAsItIs) {
  TempDir dir;
  const std::string path = dir.Dir() + "Uplog.mdb";
  std::ofstream(FileSystemPath(path), std::ios::binary) << "a log someone filled";
  std::string error;
  // The existing bytes stay as they were, and the error text explains the refusal.
  EXPECT_FALSE(CreateUploadLog(path, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(path), "a log someone filled");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSystemPath(dir.Dir())), {}), 1);
}

TEST(CreateUploadLog, ReportsADirectoryThatIsNotThere) {
  TempDir dir;
  std::string error;
  // Asking for a path in a folder that does not exist must fail without creating that folder.
  EXPECT_FALSE(CreateUploadLog(dir.Dir() + "missing/Uplog.mdb", &error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(FileSystemPath(dir.Dir())), {}), 0);
}

}  // namespace
}  // namespace kelvane
