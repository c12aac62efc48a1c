/*
 * Links and renames are each one POSIX call, followed by FlushDirectory on the destination's
 * directory so the new name survives a crash. A refused call reports errno's text through Fail.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/file_links.h"
#include "platform/file_system.h"

namespace kelvane {
namespace {

// Reads errno, so it must run right after the call that failed, with nothing in between.
bool Fail(std::string* errorText) {
  if (errorText) *errorText = std::generic_category().message(errno);
  return false;
}

}  // namespace

bool LinkFile(const std::string& existing, const std::string& added, std::string* errorText) {
  if (::link(existing.c_str(), added.c_str()) != 0) return Fail(errorText);
  return FlushDirectory(SplitPath(added).dir, errorText);
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string* errorText) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Fail(errorText);
  return FlushDirectory(SplitPath(to).dir, errorText);
}

}  // namespace kelvane
