/*
 * Builds the modal password dialog and runs it over a caller's PasswordDialogState. Run points
 * `state` at that state only while exec runs, so accept can write the typed password into it, pass
 * it to the check, show the check's message and close only when the check succeeds.
 */
#include "gui/password_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <utility>

#include "gui/dialog_units.h"
#include "gui/gbk_text.h"

namespace kelvane {

QtPasswordDialog::QtPasswordDialog(Check checkPassword, MessagePort& messagePort, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      check(std::move(checkPassword)),
      messages(messagePort),
      diskNumberEdit(new QLineEdit(this)),
      passwordEdit(new QLineEdit(this)) {
  setWindowTitle(QStringLiteral("欢迎使用税控盘"));
  setFont(SongFont(12));
  // Controls and the fixed size use the same units, so the 190 by 76 area encloses the buttons,
  // whose bottom is 54 + 14 = 68.
  const DialogUnits units(1.5);
  units.Place(new QLabel(QStringLiteral("税控盘编号："), this), 10, 13, 52, 10);
  units.Place(diskNumberEdit, 62, 11, 116, 14);
  diskNumberEdit->setReadOnly(true);
  units.Place(new QLabel(QStringLiteral("税控盘密码："), this), 10, 33, 52, 10);
  units.Place(passwordEdit, 62, 31, 116, 14);
  passwordEdit->setEchoMode(QLineEdit::Password);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  units.Place(ok, 62, 54, 50, 14);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QtPasswordDialog::accept);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  units.Place(cancel, 128, 54, 50, 14);
  // Without this a focused Cancel would take Enter from the default OK.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QtPasswordDialog::reject);
  setFixedSize(units.Rect(0, 0, 190, 76).size());
}

bool QtPasswordDialog::Run(PasswordDialogState& runState) {
  state = &runState;
  diskNumberEdit->setText(FromGbk(runState.diskNumber));
  // Empty at each showing: a password once refused is sent again only when typed again.
  passwordEdit->clear();
  passwordEdit->setFocus();
  // Cleared as it is shown, so a later Run over the same state does not show the notice again.
  if (!runState.notice.text.empty()) messages.Show(std::exchange(runState.notice, {}));
  const bool accepted = exec() == QDialog::Accepted;
  // From here accept does nothing until the next Run.
  state = nullptr;
  return accepted;
}

void QtPasswordDialog::accept() {
  // Enter in a box when the dialog is not running for a state has nothing to check.
  if (state == nullptr) return;
  state->password = ToGbk(passwordEdit->text());
  Outcome result = check(*state);
  if (!result.message.text.empty()) messages.Show(result.message);
  // The message is shown whether or not the check succeeded; a failed check leaves the dialog open
  // with the password still typed.
  if (result.Succeeded()) QDialog::accept();
}

}  // namespace kelvane
