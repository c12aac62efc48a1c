#pragma once

// What the desktop program's tests share: one QApplication for the whole test program
// (offscreen unless the environment asks for another platform), a recording message port,
// and a way to act on the next modal window while the code under test runs it.

#include <QWidget>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "app/ports.h"

namespace kelvane {

struct ShownMessage {
  std::string text;  // GBK
  std::string caption;
  bool operator==(const ShownMessage&) const = default;
};

class RecordingMessages : public MessagePort {
 public:
  void ShowMessage(const std::string& text, const std::string& caption) override;
  std::vector<ShownMessage> Shown();
  void Clear();

 private:
  std::mutex mutex;
  std::vector<ShownMessage> shown;
};

// Failures show messages readable, in UTF-8.
void PrintTo(const ShownMessage& message, std::ostream* out);

// Runs `act` on the next modal widget once one is open, from the event loop of whoever runs
// it; the test fails if none opens within a few seconds.
void OnNextModal(std::function<void(QWidget*)> act);

// A message as the tests write it (UTF-8) in the program's GBK.
ShownMessage Message(const char* text, const char* caption = "");

}  // namespace kelvane
