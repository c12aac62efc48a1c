/*
 * Builds a failed Outcome carrying the failure, the device's code and its text captioned "提示".
 */
#include "app/outcome.h"

#include <utility>

#include "platform/code_page.h"

namespace kelvane {

Outcome Failed(Failure failure, std::string text, int deviceCode) {
  Outcome outcome;
  outcome.failure = failure;
  outcome.deviceCode = deviceCode;
  outcome.message = {std::move(text), Gbk("提示")};
  return outcome;
}

}  // namespace kelvane
