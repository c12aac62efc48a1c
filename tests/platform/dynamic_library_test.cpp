/*
 * Tests DynamicLibrary: Symbol finds exports only while a library is loaded, Unload can repeat,
 * and a failed Load leaves nothing loaded.
 */
#include "platform/dynamic_library.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using Answer = int (*)();

TEST(DynamicLibrary, FindsWhatTheLibraryExportsAndOnlyThat) {
  DynamicLibrary library;
  EXPECT_EQ(library.Symbol("KelvaneTestAnswer"), nullptr);  // nothing loaded
  ASSERT_TRUE(library.Load(KELVANE_TEST_LIBRARY));
  void* answer = library.Symbol("KelvaneTestAnswer");
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(reinterpret_cast<Answer>(answer)(), 42);
  // A name the test library does not export gives null even while it is loaded.
  EXPECT_EQ(library.Symbol("GetAllSKPBSPNo"), nullptr);
  library.Unload();
  EXPECT_EQ(library.Symbol("KelvaneTestAnswer"), nullptr);
  library.Unload();  // nothing loaded: nothing happens
  ASSERT_TRUE(library.Load(KELVANE_TEST_LIBRARY));
  EXPECT_NE(library.Symbol("KelvaneTestAnswer"), nullptr);
}

TEST(DynamicLibrary, AMissingLibraryIsNotLoaded) {
  DynamicLibrary library;
  ASSERT_TRUE(library.Load(KELVANE_TEST_LIBRARY));
  // A failed load leaves nothing loaded, not the library before it.
  EXPECT_FALSE(library.Load(std::string(KELVANE_TEST_LIBRARY) + ".missing"));
  EXPECT_EQ(library.Symbol("KelvaneTestAnswer"), nullptr);
  // An empty path is refused as well.
  EXPECT_FALSE(library.Load(""));
}

}  // namespace
}  // namespace kelvane
