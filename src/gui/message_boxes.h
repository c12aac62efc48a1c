#pragma once

// The core's message boxes as Qt message boxes: the text, an OK button and no icon, owned by
// the window in front. Any thread may show one: from another thread the box is shown on the
// user-interface thread and the call returns when it has been closed.

#include <QString>

#include "app/ports.h"

namespace kelvane {

class MessageBoxes : public MessagePort {
 public:
  // `programName` titles the boxes whose caption is empty.
  explicit MessageBoxes(QString programName);

  void ShowMessage(const std::string& text, const std::string& caption) override;

 private:
  void ShowOnUiThread(const std::string& text, const std::string& caption);

  QString applicationName;
};

}  // namespace kelvane
