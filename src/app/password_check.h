#pragma once

// The password dialog's state and what its OK button does: check the typed password with the
// tax disk and, when the disk accepts it, store it for the disk. The dialog widgets of the
// desktop program and the terminal front end both use this.

#include <string>

#include "app/outcome.h"

namespace kelvane {

class Settings;
class TaxDiskLibrary;

// Kept for the whole run, so that each showing starts from the last one's values.
struct PasswordDialogState {
  std::string diskNumber;  // set by whoever shows the dialog
  std::string password;    // what was typed at the last OK
  int authResult = 0;      // the last AuthPassword result; not -1 before the first call
  std::string authText;    // the invoice kinds of the last accepted password
};

// Checks state.password for state.diskNumber. A password that is not exactly 8 bytes is
// refused without calling the library. Otherwise the library's answer goes to authResult;
// when accepted, its kinds text goes to authText and the password is stored for the disk in
// the settings. A refused password comes back as a failure whose message the dialog shows
// (caption "提示") before it stays open: kPasswordRefused for a wrong or malformed password,
// kPasswordLocked, kDeviceError with the device's code, or, while the library is unbound
// and nothing is called, kLibraryNotBound with the binding's "初始化程序失败".
Outcome CheckPassword(PasswordDialogState& state, TaxDiskLibrary& library, Settings& settings);

}  // namespace kelvane
