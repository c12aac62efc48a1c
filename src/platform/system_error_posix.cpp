#include <errno.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "platform/code_page.h"
#include "platform/system_error.h"

namespace kelvane {
namespace {

SystemFault FaultOf(int code) {
  switch (code) {
    case EACCES:
    case EPERM:
      return SystemFault::kNoPermission;
    case ENOENT:
      return SystemFault::kNotFound;
    case ENOTDIR:
      return SystemFault::kNotDirectory;
    case ENOSPC:
    case EDQUOT:
      return SystemFault::kDiskFull;
    case EROFS:
      return SystemFault::kReadOnly;
    case EBUSY:
    case ETXTBSY:
      return SystemFault::kInUse;
    default:
      return SystemFault::kOther;
  }
}

// The system's words in the language of the user's locale, taken from the character set that
// locale writes in (a zh_CN.UTF-8 desktop's words are UTF-8, not GBK); the C locale's English
// words where they cannot be decoded.
std::string Detail(int code) {
  // The locale of the environment as it is now; failures are rare enough to make it each time.
  if (const locale_t userLocale = ::newlocale(LC_ALL_MASK, "", locale_t{});
      userLocale != locale_t{}) {
    std::optional<std::string> words =
        SystemTextToGbk(::strerror_l(code, userLocale), ::nl_langinfo_l(CODESET, userLocale));
    ::freelocale(userLocale);
    if (words) return *words;
  }
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", locale_t{});
  if (cLocale != locale_t{}) return ::strerror_l(code, cLocale);
  return "errno " + std::to_string(code);
}

}  // namespace

SystemError DescribeSystemError(int code) { return {FaultOf(code), Detail(code)}; }

std::string CurrentUserName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr) {
    return {};
  }
  return Utf8ToGbk(found->pw_name).value_or(found->pw_name);
}

}  // namespace kelvane
