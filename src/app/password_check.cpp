#include "app/password_check.h"

#include "app/settings.h"
#include "platform/code_page.h"
#include "taxdisk/tax_disk_library.h"

namespace kelvane {
namespace {

constexpr size_t kPasswordLength = 8;

}  // namespace

Outcome CheckPassword(PasswordDialogState& state, TaxDiskLibrary& library, Settings& settings) {
  if (state.password.size() != kPasswordLength) {
    return Failed(Failure::kPasswordRefused, Gbk("口令长度为8个字符，请重新输入。"));
  }
  if (!library.IsBound()) {
    return Failed(Failure::kLibraryNotBound, BindMessage(BindResult::kLoadFailed));
  }
  std::string kinds;
  state.authResult = library.AuthPassword(state.diskNumber, state.password, &kinds);
  if (state.authResult == TaxDiskLibrary::kPasswordAccepted) {
    state.authText = std::move(kinds);
    settings.SetDiskPassword(state.diskNumber, state.password);
    return {};
  }
  if (state.authResult == TaxDiskLibrary::kPasswordLocked) {
    return Failed(Failure::kPasswordLocked, Gbk("税控盘密码锁定，请到税务局解锁。"),
                  state.authResult);
  }
  if (TaxDiskLibrary::IsWrongPassword(state.authResult)) {
    return Failed(Failure::kPasswordRefused, Gbk("税控盘密码认证失败。"));
  }
  return Failed(
      Failure::kDeviceError,
      Gbk("税控盘密码认证出现错误，错误码[") + DeviceCodeText(state.authResult) + Gbk("]。"),
      state.authResult);
}

}  // namespace kelvane
