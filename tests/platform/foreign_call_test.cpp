#include "platform/foreign_call.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace kelvane {
namespace {

#if defined(__i386__)
#define TEST_STDCALL __attribute__((stdcall))
constexpr bool kTwoConventions = true;
#else
#define TEST_STDCALL
constexpr bool kTwoConventions = false;
#endif

// Each argument weighed by its place, so that a lost, shifted or reordered argument shows.
template <typename... Args>
int Weigh(Args... args) {
  int sum = 1000 * static_cast<int>(sizeof...(Args));
  int place = 0;
  ((sum += ++place * static_cast<int>(args)), ...);
  return sum;
}

template <typename... Args>
int CdeclWeigh(Args... args) {
  return Weigh(args...);
}

template <typename... Args>
TEST_STDCALL int StdcallWeigh(Args... args) {
  return Weigh(args...);
}

template <std::size_t>
using Arg = std::uintptr_t;

template <std::size_t... I>
std::array<void*, 2> FunctionsOf(std::index_sequence<I...>) {
  return {reinterpret_cast<void*>(&CdeclWeigh<Arg<I>...>),
          reinterpret_cast<void*>(&StdcallWeigh<Arg<I>...>)};
}

template <std::size_t... N>
std::vector<std::array<void*, 2>> AllFunctions(std::index_sequence<N...>) {
  return {FunctionsOf(std::make_index_sequence<N>())...};
}

TEST(ForeignCall, EitherConventionWithZeroToEightArguments) {
  const auto functions = AllFunctions(std::make_index_sequence<kMaxForeignArguments + 1>());
  std::array<std::uintptr_t, kMaxForeignArguments> args{};
  for (std::size_t i = 0; i < args.size(); ++i) args[i] = 11 * (i + 1);
  for (std::size_t count = 0; count <= kMaxForeignArguments; ++count) {
    int expected = 1000 * static_cast<int>(count);
    for (std::size_t i = 0; i < count; ++i) expected += static_cast<int>((i + 1) * args[i]);
    for (int stdcall = 0; stdcall < 2; ++stdcall) {
      SCOPED_TRACE(testing::Message()
                   << count << " arguments, " << (stdcall ? "stdcall" : "cdecl"));
      // A value of the caller's that lives on the stack across the calls.
      volatile int guard = 0x5eed;
      // Repeated, so that a stack pointer left wrong by a few bytes adds up to a crash.
      for (int round = 0; round < 100; ++round) {
        ForeignCallResult result =
            CallForeign(functions[count][stdcall], std::span(args.data(), count));
        ASSERT_EQ(result.value, expected);
        EXPECT_EQ(result.calleePopped, stdcall && kTwoConventions ? 4 * count : 0u);
      }
      EXPECT_EQ(guard, 0x5eed);
    }
  }
}

}  // namespace
}  // namespace kelvane
