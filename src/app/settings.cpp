#include "app/settings.h"

#include <cstdint>
#include <cstdio>

#include "platform/code_page.h"
#include "platform/file_system.h"
#include "platform/profile_file.h"

namespace kelvane {
namespace {

constexpr char kRefusedSection[] = "RefusedPassword";

// A digest of the password for the refusal memory: 60 bits of FNV-1a as 15 hex digits, so that
// it fits a profile read whole. It only has to tell passwords apart, never to hide them from
// someone who may read set.ini, which holds the accepted password in the clear.
std::string Digest(const std::string& diskNumber, const std::string& password) {
  uint64_t hash = 14695981039346656037ULL;
  for (const std::string* text : {&diskNumber, &password}) {
    for (unsigned char byte : *text) {
      hash = (hash ^ byte) * 1099511628211ULL;
    }
    hash = (hash ^ 0xFF) * 1099511628211ULL;  // keeps "ab"+"c" apart from "a"+"bc"
  }
  char text[17];
  std::snprintf(text, sizeof text, "%015llx", static_cast<unsigned long long>(hash >> 4));
  return text;
}

bool Unreadable(const std::string& path) {
  std::string ignored;
  return ReadWholeFile(path, &ignored) == ReadResult::kFailed;
}

std::string PathText(const Settings& settings) {
  return Utf8ToGbk(settings.Path()).value_or(settings.Path());
}

}  // namespace

Settings::Settings(std::string programDir) : path(std::move(programDir) + "set.ini") {}

bool Settings::AutoMode() const { return ReadProfileString(path, "set", "upmode", "1") == "1"; }

void Settings::SetMode(bool automatic) {
  WriteProfileString(path, "set", "upmode", automatic ? "1" : "0");
}

std::optional<std::string> Settings::DiskPassword(const std::string& diskNumber) const {
  {
    std::lock_guard lock(memoryMutex);
    auto unsaved = unsavedPasswords.find(diskNumber);
    if (unsaved != unsavedPasswords.end()) return unsaved->second;
  }
  if (Unreadable(path)) return std::nullopt;
  return ReadProfileString(path, "set", diskNumber, kDefaultDiskPassword);
}

bool Settings::SetDiskPassword(const std::string& diskNumber, const std::string& password) {
  {
    std::lock_guard lock(memoryMutex);
    refusedThisRun.erase(Digest(diskNumber, password));
  }
  // The password dialog has always written through "Set"; sections match in any case.
  bool saved = WriteProfileString(path, "Set", diskNumber, password);
  // A refusal of another password no longer matches and stays as it is; this very password
  // refused before (the tax office may have reset the disk) is forgotten.
  if (saved &&
      ReadProfileString(path, kRefusedSection, diskNumber, "") == Digest(diskNumber, password)) {
    saved = WriteProfileString(path, kRefusedSection, diskNumber, "");
  }
  std::lock_guard lock(memoryMutex);
  if (saved) {
    unsavedPasswords.erase(diskNumber);
  } else {
    unsavedPasswords[diskNumber] = password;
  }
  return saved;
}

bool Settings::WasRefused(const std::string& diskNumber, const std::string& password) const {
  const std::string digest = Digest(diskNumber, password);
  {
    std::lock_guard lock(memoryMutex);
    if (refusedThisRun.count(digest) > 0) return true;
  }
  return ReadProfileString(path, kRefusedSection, diskNumber, "") == digest;
}

bool Settings::RememberRefusal(const std::string& diskNumber, const std::string& password) {
  const std::string digest = Digest(diskNumber, password);
  {
    std::lock_guard lock(memoryMutex);
    refusedThisRun.insert(digest);
    // A password refused now no longer serves, even if it was accepted earlier in the run.
    auto unsaved = unsavedPasswords.find(diskNumber);
    if (unsaved != unsavedPasswords.end() && unsaved->second == password) {
      unsavedPasswords.erase(unsaved);
    }
  }
  return WriteProfileString(path, kRefusedSection, diskNumber, digest);
}

std::string UnreadableSettingsMessage(const Settings& settings) {
  return Gbk("设置文件无法读取：") + PathText(settings) +
         Gbk("\n为免耗尽税控盘的密码尝试次数，没有向税控盘发送任何密码。\n"
             "请让管理员恢复这个文件的读写权限（它可能是以管理员身份运行本程序时留下的），"
             "然后重试。");
}

std::string UnsavedPasswordMessage(const Settings& settings) {
  return Gbk("税控盘已接受该密码，但密码未能保存到设置文件：") + PathText(settings) +
         Gbk("\n本次运行中仍使用该密码；程序下次启动时将再次询问。请检查该文件能否写入。");
}

std::string UnsavedRefusalMessage(const Settings& settings) {
  return Gbk("税控盘拒绝了已保存的密码，但这一情况未能记入设置文件：") + PathText(settings) +
         Gbk("\n本次运行中不会再发送该密码；请检查该文件能否写入，并输入正确的密码。");
}

}  // namespace kelvane
