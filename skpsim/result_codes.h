#pragma once

// The codes that the stand-in answers besides the device's own results (-1, 0 and 1 to 4
// of AuthPassword, 0 of QueryJdcFP). They are part of its documented interface.

namespace kelvane::skpsim {

inline constexpr int kNoDisk = 0xA1;         // no disk attached, or another disk number
inline constexpr int kBadArgument = 0xA2;    // a null or malformed argument
inline constexpr int kBadData = 0xA3;        // the disk directory cannot be read or written
inline constexpr int kWrongPassword = 0xA4;  // QueryJdcFP: the password is not the disk's
inline constexpr int kLocked = 0xA5;         // QueryJdcFP: the disk is locked
inline constexpr int kInternal = 0xA6;       // out of memory or another failure inside

}  // namespace kelvane::skpsim
