#pragma once

// The core's message boxes as Windows message boxes with an OK button, owned by the window
// in front on the calling thread. A box without a caption of its own shows the program's name.

#include <string>

#include "app/ports.h"

namespace kelvane {

class Win32MessageBoxes : public MessagePort {
 public:
  // `applicationName` is GBK.
  explicit Win32MessageBoxes(std::string applicationName) : name(std::move(applicationName)) {}
  void ShowMessage(const std::string& text, const std::string& caption) override;
  void ShowWarning(const std::string& text, const std::string& caption) override;
  // A question with yes and no, no the default.
  bool Confirm(const std::string& text, const std::string& caption) override;

 private:
  void Show(const std::string& text, const std::string& caption, unsigned icon);

  std::string name;
};

}  // namespace kelvane
