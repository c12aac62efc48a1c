#pragma once

// The password dialog's state and what its OK button does: check the typed password with the
// tax disk and, when the disk accepts it, store it for the disk. The dialog widgets of the
// desktop program and the terminal front end both use this.

#include <limits>
#include <string>

#include "app/outcome.h"

namespace kelvane {

class MessagePort;
class Settings;
class TaxDiskLibrary;

// Kept for the whole run. The password box is empty at each showing: a password typed once
// and refused must be typed again to be sent again.
struct PasswordDialogState {
  std::string diskNumber;  // set by whoever shows the dialog
  std::string password;    // what was typed at the last OK
  // The last AuthPassword result; before the first call none of the library's answers.
  int authResult = std::numeric_limits<int>::min();
  std::string authText;  // the invoice kinds of the last accepted password
  // The disk's last answer to a wrong password in this run (1 to 4), which tells how many
  // tries it has left; 0 while none is known. An accepted password resets it.
  int triesLeft = 0;
  // Why the dialog is shown, told before it opens when not empty; the prompt empties it.
  MessageBoxText notice;
};

// Checks state.password for state.diskNumber. A password that is not exactly 8 bytes is
// refused without calling the library. When the disk said one try is left, `messages` asks
// first whether to spend it (a "no" sends nothing and fails with kPasswordCancelled and no
// message). Otherwise the library's answer goes to authResult; when accepted, its kinds text
// goes to authText and the password is stored for the disk in the settings (a save that
// fails is told in the message of the success, and the password serves the run). A refused
// password comes back as a failure whose message the dialog shows (caption "提示") before it
// stays open: kPasswordRefused for a wrong or malformed password, with the disk's answer and
// the tries it leaves, kPasswordLocked, kDeviceError with the device's code, or, while the
// library is unbound and nothing is called, kLibraryNotBound with "初始化程序失败".
Outcome CheckPassword(PasswordDialogState& state, TaxDiskLibrary& library, Settings& settings,
                      MessagePort& messages);

// What the clerk is told of a wrong password the disk answered `answer` (1 to 4) to, GBK:
// "税控盘密码认证失败。" and a line with the answer and the tries it leaves.
std::string WrongPasswordMessage(int answer);

}  // namespace kelvane
