#pragma once

// The core's message boxes as Qt message boxes: the text, an OK button and no icon (a warning's
// icon for a warning), owned by
// the window in front. Any thread may show one: from another thread the box is shown on the
// user-interface thread and the call returns when it has been closed.

#include <QMessageBox>
#include <QString>

#include "app/ports.h"

namespace kelvane {

// Widens `box` so that its title fits whole in the frame the window manager gives it, however
// short its text; for every message box the program shows.
void FitCaption(QMessageBox& box);

class QtMessageBoxes : public MessagePort {
 public:
  // `programName` titles the boxes whose caption is empty.
  explicit QtMessageBoxes(QString programName);

  void ShowMessage(const std::string& text, const std::string& caption) override;
  // The same box with the warning icon.
  void ShowWarning(const std::string& text, const std::string& caption) override;
  // A question with "是" and "否", "否" the default; on the user-interface thread only.
  bool Confirm(const std::string& text, const std::string& caption) override;

 private:
  void Show(const std::string& text, const std::string& caption, QMessageBox::Icon icon);
  void ShowOnUiThread(const std::string& text, const std::string& caption, QMessageBox::Icon icon);

  QString applicationName;
};

}  // namespace kelvane
