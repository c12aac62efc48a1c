#include "skp.h"

#include <mutex>
#include <string>

#include "device.h"
#include "result_codes.h"

namespace {

using kelvane::skpsim::Reply;

std::mutex callMutex;
// The text of the last reply; callers read it until their next call.
std::string replyText;

int Answer(Reply reply, char** out) {
  replyText = std::move(reply.text);
  if (out) *out = replyText.data();
  return reply.code;
}

// Runs one entry point under the library's lock, which a call that hangs keeps. The arguments
// may point into the last reply, so `make` builds the new reply before the old text is
// replaced. No exception leaves the library.
template <typename Make>
int Serve(const char* entryPoint, char** out, Make make) {
  std::lock_guard<std::mutex> lock(callMutex);
  try {
    const std::string dir = kelvane::skpsim::DiskDirectory();
    kelvane::skpsim::HangWhileAsked(dir, entryPoint);
    return Answer(make(dir), out);
  } catch (...) {
    return Answer(Reply{kelvane::skpsim::kInternal, ""}, out);
  }
}

}  // namespace

int SKP_CALL GetAllSKPBSPNo(char** out) {
  return Serve("GetAllSKPBSPNo", out,
               [](const std::string& dir) { return kelvane::skpsim::ListDisks(dir); });
}

int SKP_CALL AuthPassword(const char* diskNumber, const char* password, char** out) {
  return Serve("AuthPassword", out, [&](const std::string& dir) {
    return kelvane::skpsim::Authenticate(dir, diskNumber, password);
  });
}

int SKP_CALL QueryJdcFP(const char* diskNumber, const char* password, const char* invoiceCode,
                        const char* numberFrom, const char* numberTo, const char* dateFrom,
                        const char* dateTo, char** out) {
  return Serve("QueryJdcFP", out, [&](const std::string& dir) {
    return kelvane::skpsim::Query(dir, diskNumber, password, invoiceCode, numberFrom, numberTo,
                                  dateFrom, dateTo);
  });
}

int SKP_CALL skpRelease(void) {
  std::lock_guard<std::mutex> lock(callMutex);
  std::string().swap(replyText);
  return 0;
}

int KelvaneStandIn(void) { return 1; }
