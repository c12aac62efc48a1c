// kelvane-uplog-init [directory]: puts an empty upload log into the directory (by default
// the one this program lies in) unless one is there already.

#include <filesystem>
#include <iostream>
#include <string>

#include "platform/paths.h"
#include "uplog/create_upload_log.h"
#include "uplog/upload_log.h"

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? std::string(argv[1]) + "/" : kelvane::ProgramDir();
  std::string path = dir + kelvane::kUploadLogFileName;
  std::error_code error;
  if (std::filesystem::exists(path, error)) {
    std::cout << "The upload log " << path << " is there already; it is left as it is.\n";
    return 0;
  }
  std::string reason;
  if (!kelvane::CreateUploadLog(path, &reason)) {
    std::cerr << "Could not create the upload log " << path << ": " << reason << "\n";
    return 1;
  }
  std::cout << "Created the empty upload log " << path << "\n";
  return 0;
}
