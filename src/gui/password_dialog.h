#pragma once

// The password dialog "欢迎使用税控盘": the disk number, read-only, and the password, masked.
// OK checks the password and shows the check's message; the dialog closes with OK only when
// the check accepted it, and stays open for another try otherwise. The password box is empty
// at each showing; the state's notice is shown before the dialog opens.

#include <QDialog>
#include <functional>

#include "app/password_check.h"
#include "app/ports.h"

class QLineEdit;

namespace kelvane {

class QtPasswordDialog : public QDialog, public PasswordPrompt {
 public:
  // What OK does with the typed password (the core's CheckPassword).
  using Check = std::function<Outcome(PasswordDialogState&)>;

  QtPasswordDialog(Check checkPassword, MessagePort& messagePort, QWidget* parent = nullptr);

  // Runs the dialog modally over `state`; true when a check accepted the password.
  bool Run(PasswordDialogState& state) override;

  void accept() override;

 private:
  Check check;
  MessagePort& messages;
  QLineEdit* diskNumberEdit;
  QLineEdit* passwordEdit;
  PasswordDialogState* state = nullptr;  // while Run runs
};

}  // namespace kelvane
