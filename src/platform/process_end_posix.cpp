/*
 * Flushes every C output stream, then ends at once through _exit.
 */
#include "platform/process_end.h"

#include <unistd.h>

#include <cstdio>

namespace kelvane {

void EndProcessNow(int status) {
  std::fflush(nullptr);
  _exit(status);
}

}  // namespace kelvane
