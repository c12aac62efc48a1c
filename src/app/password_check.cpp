/*
 * Checks a typed password with the tax disk in a fixed order: its length, then whether the library
 * is bound, then the last-try question, then one AuthPassword call whose answer picks the outcome.
 * The dialog state carries the disk's last wrong-password answer from one check to the next, so
 * the question is asked only after the disk has answered 1.
 */
#include "app/password_check.h"

#include "app/ports.h"
#include "app/settings.h"
#include "platform/code_page.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {
namespace {

constexpr size_t kPasswordLength = 8;

}  // namespace

std::string WrongPasswordMessage(int answer) {
  const std::string number = std::to_string(answer);
  std::string text = Gbk("税控盘密码认证失败。\n税控盘的回答：") + number;
  // The disk never reports more than four tries left, however many it allows.
  if (answer == 1) return text + Gbk("，只剩最后一次尝试机会，再输错税控盘将被锁定。");
  if (answer == 4) return text + Gbk("，还可尝试至少4次。");
  return text + Gbk("，还可尝试") + number + Gbk("次。");
}

Outcome CheckPassword(PasswordDialogState& state, TaxDiskLibrary& library, Settings& settings,
                      MessagePort& messages) {
  // Checked before the library, so a password of the wrong length is refused even when no disk can
  // be reached, and no try is spent.
  if (state.password.size() != kPasswordLength) {
    return Failed(Failure::kPasswordRefused, Gbk("口令长度为8个字符，请重新输入。"));
  }
  if (!library.IsBound()) {
    return Failed(Failure::kLibraryNotBound, BindMessage(BindResult::kLoadFailed));
  }
  // triesLeft is 1 only after the disk answered 1 to a wrong password; a "no" returns before
  // anything is sent.
  if (state.triesLeft == 1 &&
      !messages.Confirm(Gbk("税控盘只剩最后一次密码尝试机会，这个密码若仍不正确，税控盘将被锁定，"
                            "只能到税务局解锁。\n确定要用这个密码认证吗？"),
                        Gbk("提示"))) {
    return Failed(Failure::kPasswordCancelled, {});
  }
  std::string kinds;
  state.authResult = library.AuthPassword(state.diskNumber, state.password, &kinds);
  if (state.authResult == TaxDiskLibrary::kPasswordAccepted) {
    state.authText = std::move(kinds);
    state.triesLeft = 0;
    Outcome accepted;
    // A failed save still returns success; the message, marked as a warning, tells the clerk.
    if (!settings.SetDiskPassword(state.diskNumber, state.password)) {
      accepted.message = {UnsavedPasswordMessage(settings), Gbk("提示"), true};
    }
    return accepted;
  }
  if (state.authResult == TaxDiskLibrary::kPasswordLocked) {
    return Failed(Failure::kPasswordLocked, Gbk("税控盘密码锁定，请到税务局解锁。"),
                  state.authResult);
  }
  if (TaxDiskLibrary::IsWrongPassword(state.authResult)) {
    // The wrong-password answer is the count of tries left: 3 needs no question at the next check,
    // while 1 makes the next check ask first.
    state.triesLeft = state.authResult;
    return Failed(Failure::kPasswordRefused, WrongPasswordMessage(state.authResult),
                  state.authResult);
  }
  return Failed(
      Failure::kDeviceError,
      Gbk("税控盘密码认证出现错误，错误码[") + DeviceCodeText(state.authResult) + Gbk("]。"),
      state.authResult);
}

}  // namespace kelvane
