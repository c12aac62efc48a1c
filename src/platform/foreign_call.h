#pragma once

// Calls into a library whose calling convention is not known in advance. On 32-bit x86 a
// function may follow the C convention (the caller removes the arguments) or the standard one
// (the function removes them); the call here works for both, because it restores the stack
// pointer it saved, whoever removed the arguments. Elsewhere there is one convention.

#include <cstdint>
#include <span>

namespace kelvane {

struct ForeignCallResult {
  int value = 0;
  // Bytes of arguments that the function removed itself: 4 per argument for the standard
  // convention, 0 for the C convention and wherever there is only one.
  unsigned calleePopped = 0;
};

// At most this many arguments are passed.
inline constexpr std::size_t kMaxForeignArguments = 8;

// Calls `function`, which takes `args.size()` pointer-sized arguments (at most
// kMaxForeignArguments) and returns an int.
ForeignCallResult CallForeign(void* function, std::span<const std::uintptr_t> args);

}  // namespace kelvane
