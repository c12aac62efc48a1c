/*
 * Calls a function known only by address, passing up to kMaxForeignArguments pointer-sized
 * arguments and returning its int result. On 32-bit x86 an assembly routine copies the arguments
 * onto a fresh stack, calls, and reports how many argument bytes the function removed before
 * restoring the stack. Elsewhere a switch on the argument count casts the address to a function
 * type of exactly that arity.
 */
#include "platform/foreign_call.h"

#include <cstdlib>

namespace kelvane {

#if defined(__i386__)

// cdecl: (function, args, count, &calleePopped). The arguments are copied onto a stack aligned to
// 16 bytes; after the call the stack pointer is taken back from the frame pointer, which both
// conventions keep, so whatever the function removed does not matter.
extern "C" int KelvaneCallSavingStack(void* function, const std::uintptr_t* args, unsigned count,
                                      unsigned* calleePopped) __asm__("kelvane_call_saving_stack");

// The routine reserves count×4 bytes below the saved registers, rounds the stack pointer down to
// 16, and keeps that address in ebx so it can measure the stack afterwards. After the call, esp
// minus ebx is what the function removed: for three arguments, 12 under the standard convention
// and 0 under cdecl. leal -12(%ebp) points back at the three saved registers, whatever the call
// left.
__asm__(
    ".text\n"
    ".p2align 4\n"
    "kelvane_call_saving_stack:\n"
    "  pushl %ebp\n"
    "  movl %esp, %ebp\n"
    "  pushl %esi\n"
    "  pushl %edi\n"
    "  pushl %ebx\n"
    "  movl 12(%ebp), %esi\n"
    "  movl 16(%ebp), %ecx\n"
    "  leal 0(,%ecx,4), %eax\n"
    "  subl %eax, %esp\n"
    "  andl $-16, %esp\n"
    "  movl %esp, %edi\n"
    "  movl %esp, %ebx\n"
    "  cld\n"
    "  rep movsl\n"
    "  call *8(%ebp)\n"
    "  movl %esp, %ecx\n"
    "  subl %ebx, %ecx\n"
    "  movl 20(%ebp), %edx\n"
    "  movl %ecx, (%edx)\n"
    "  leal -12(%ebp), %esp\n"
    "  popl %ebx\n"
    "  popl %edi\n"
    "  popl %esi\n"
    "  popl %ebp\n"
    "  ret\n");

ForeignCallResult CallForeign(void* function, std::span<const std::uintptr_t> args) {
  // The same limit as the other build's switch, so both accept and reject the same counts.
  if (args.size() > kMaxForeignArguments) std::abort();
  ForeignCallResult result;
  result.value = KelvaneCallSavingStack(function, args.data(), static_cast<unsigned>(args.size()),
                                        &result.calleePopped);
  return result;
}

#else

namespace {

using A = std::uintptr_t;

}  // namespace

// One convention: a call through the function's own type.
ForeignCallResult CallForeign(void* function, std::span<const std::uintptr_t> args) {
  const A* a = args.data();
  ForeignCallResult result;
  // Cases 0 to 8 match kMaxForeignArguments; any larger count aborts.
  switch (args.size()) {
    case 0:
      result.value = reinterpret_cast<int (*)()>(function)();
      break;
    case 1:
      result.value = reinterpret_cast<int (*)(A)>(function)(a[0]);
      break;
    case 2:
      result.value = reinterpret_cast<int (*)(A, A)>(function)(a[0], a[1]);
      break;
    case 3:
      result.value = reinterpret_cast<int (*)(A, A, A)>(function)(a[0], a[1], a[2]);
      break;
    case 4:
      result.value = reinterpret_cast<int (*)(A, A, A, A)>(function)(a[0], a[1], a[2], a[3]);
      break;
    case 5:
      result.value =
          reinterpret_cast<int (*)(A, A, A, A, A)>(function)(a[0], a[1], a[2], a[3], a[4]);
      break;
    case 6:
      result.value =
          reinterpret_cast<int (*)(A, A, A, A, A, A)>(function)(a[0], a[1], a[2], a[3], a[4], a[5]);
      break;
    case 7:
      result.value = reinterpret_cast<int (*)(A, A, A, A, A, A, A)>(function)(
          a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
      break;
    case 8:
      result.value = reinterpret_cast<int (*)(A, A, A, A, A, A, A, A)>(function)(
          a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
      break;
    default:
      std::abort();
  }
  return result;
}

#endif

}  // namespace kelvane
