/*
 * The lock file is opened, or created, with every sharing mode, and LockFileEx takes an exclusive
 * byte-range lock over its whole range. The handle stays in `held` until the destructor closes it.
 * TryLock and the blocking Lock differ only in LOCKFILE_FAIL_IMMEDIATELY.
 */
#include "platform/file_lock.h"
#include "platform/windows_support.h"

namespace kelvane {

FileLock::FileLock(std::string lockPath) : path(std::move(lockPath)) {}

FileLock::~FileLock() {
  // Closing the handle releases the lock taken through it.
  if (held != kNotHeld) ::CloseHandle(reinterpret_cast<HANDLE>(held));
}

FileLock::Result FileLock::TryLock(std::string* errorText) { return Take(false, errorText); }

FileLock::Result FileLock::Lock(std::string* errorText) { return Take(true, errorText); }

FileLock::Result FileLock::Take(bool wait, std::string* errorText) {
  if (held != kNotHeld) return Result::kLocked;
  std::optional<std::wstring> widePath = WidePath(path);
  if (!widePath) {
    SetWindowsError(errorText, ERROR_INVALID_NAME, path);
    return Result::kFailed;
  }
  // Sharing read, write and delete lets every would-be holder open the file. The exclusion comes
  // from the byte lock alone, never from the open.
  HANDLE file = ::CreateFileW(widePath->c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    SetWindowsError(errorText, ::GetLastError(), path);
    return Result::kFailed;
  }
  // Byte-range locks belong to the handle, so another handle of this process is excluded
  // as another process is.
  OVERLAPPED whole{};
  const DWORD flags = LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  // The zeroed OVERLAPPED starts the range at offset 0, and MAXDWORD in both length halves covers
  // every byte the file could have.
  if (!::LockFileEx(file, flags, 0, MAXDWORD, MAXDWORD, &whole)) {
    const DWORD error = ::GetLastError();
    ::CloseHandle(file);
    if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) return Result::kBusy;
    SetWindowsError(errorText, error, path);
    return Result::kFailed;
  }
  held = reinterpret_cast<std::intptr_t>(file);
  return Result::kLocked;
}

}  // namespace kelvane
