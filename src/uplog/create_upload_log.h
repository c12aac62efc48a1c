#pragma once

// Setting up an upload log where none exists. The program itself never does this; the build
// and the terminal front end's set-up command do.

#include <string>

namespace kelvane {

// Creates an empty upload log at path: the table Uplog with its five text columns and an
// index on code and number (not unique). A path that already names a file is refused, so a
// log that holds exports is never touched. The file is built under a temporary name beside
// path and appears under path whole or not at all. On failure returns false and, when
// errorText is given, puts the reason there (GBK: the file or folder and what to do).
bool CreateUploadLog(const std::string& path, std::string* errorText);

// Creates the empty table and its index in the database at path, making the file when it is
// missing, without the care of CreateUploadLog: for a log built under a name of its own.
bool BuildEmptyUploadLog(const std::string& path, std::string* errorText);

}  // namespace kelvane
