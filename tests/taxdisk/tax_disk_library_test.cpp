/*
 * Tests TaxDiskLibrary against a StandInDisk in a scratch program directory and against the fake
 * device libraries copied in as the device library. Bind sorts a directory into bound, failed to
 * load, or missing a name. The entry-point wrappers copy the device's texts into strings and give
 * "" or kNotBound once unbound. Each call first waits for the lock file beside the library and is
 * reported by CallUnderWay until it returns. Release calls skpRelease, and the tests show it does
 * so once even when Bind found a name missing.
 */
#include "taxdisk/tax_disk_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "platform/code_page.h"
#include "platform/dynamic_library.h"
#include "platform/file_lock.h"
#include "platform/manual_reset_event.h"
#include "stand_in_disk.h"

namespace kelvane {
namespace {

constexpr const char* kKinds =
    "0qorv^20240301qorv^0qorv^0qorv~2qorv^20240301qorv^0qorv^0qorv~5qorv^20240301qorv^0qorv^"
    "0qorv~";

TEST(TaxDiskLibrary, BindsTheStandInAndCopiesItsTexts) {
  StandInDisk stand;
  stand.WriteDisk("autoStartDate=20240301\n");
  stand.WriteInvoices({{{"fpdm", "144001900111"}, {"fphm", "00000001"}, {"kprq", "20240315"}}});
  TaxDiskLibrary library;
  ASSERT_EQ(library.Bind(stand.ProgramDir()), BindResult::kBound);
  EXPECT_TRUE(library.IsBound());
  EXPECT_TRUE(library.IsStandIn());
  EXPECT_EQ(library.GetAllSKPBSPNo(), "1~661551234567~");
#if defined(_WIN32) && defined(__i386__)
  // The stand-in of the run's convention was called: the stdcall one removes its argument.
  EXPECT_EQ(library.LastCalleePopped(), StandInLibraryPath() == SKP_LIBRARY_PATH ? 0u : 4u);
#endif

  // The text starts as "old" so the test shows each call overwrites it. A wrong password returns 4
  // and leaves the text empty.
  std::string kinds = "old";
  EXPECT_EQ(library.AuthPassword(StandInDisk::kNumber, "47104710", &kinds), -1);
  EXPECT_EQ(kinds, kKinds);
  EXPECT_EQ(library.AuthPassword(StandInDisk::kNumber, "00000000", &kinds), 4);
  EXPECT_EQ(kinds, "");

  std::string invoices;
  EXPECT_EQ(library.QueryJdcFP(StandInDisk::kNumber, "47104710", "144001900111", "1", "1", nullptr,
                               nullptr, &invoices),
            0);
  // The queried invoice's code and number must appear as adjacent closed items.
  EXPECT_NE(invoices.find("qorv~144001900111qorv~00000001qorv~"), std::string::npos);
  EXPECT_EQ(library.QueryJdcFP(StandInDisk::kNumber, "00000000", nullptr, nullptr, nullptr,
                               "20240301", "20240315", &invoices),
            0xA4);
  EXPECT_EQ(invoices, "");

  // Released, the binding calls nothing.
  library.Release();
  EXPECT_FALSE(library.IsBound());
  EXPECT_EQ(library.GetAllSKPBSPNo(), "");
  EXPECT_EQ(library.AuthPassword(StandInDisk::kNumber, "47104710", &kinds),
            TaxDiskLibrary::kNotBound);
  library.Release();
}

// A device driven by two programs at once may count a password twice or mix their answers:
// every call waits while another holder (here this test, as another process would) has the
// device's lock file beside the library. Another thread can tell which call waits, and for
// what: its turn, then the device (which here does not answer until the test lets it).
TEST(TaxDiskLibrary, CallsWaitTheirTurnAtTheDeviceAndAreRecordedMeanwhile) {
  StandInDisk stand;
  stand.WriteDisk("autoStartDate=20240301\n");
  TaxDiskLibrary library;
  ASSERT_EQ(library.Bind(stand.ProgramDir()), BindResult::kBound);
  const std::pair<std::string, std::function<void()>> calls[] = {
      {"GetAllSKPBSPNo", [&] { library.GetAllSKPBSPNo(); }},
      {"AuthPassword",
       [&] {
         std::string kinds;
         library.AuthPassword(StandInDisk::kNumber, "47104710", &kinds);
       }},
      {"QueryJdcFP",
       [&] {
         std::string invoices;
         library.QueryJdcFP(StandInDisk::kNumber, "47104710", nullptr, nullptr, nullptr, "20240301",
                            "20240315", &invoices);
       }},
  };
  for (const auto& [name, call] : calls) {
    // While this test holds the lock file named after the device library plus ".lock", every
    // wrapper call must wait its turn.
    auto other = std::make_unique<FileLock>(stand.ProgramDir() + kTaxDiskLibraryName + ".lock");
    ASSERT_EQ(other->TryLock(), FileLock::Result::kLocked);
    stand.Hang(name);
    ManualResetEvent done;
    // The lambda captures `call` and `done` by reference. The join before the iteration ends is
    // what keeps them alive for the thread.
    std::thread caller([&] {
      call();
      done.Set();
    });
    // The call must still be blocked on the lock after 200 ms.
    EXPECT_FALSE(done.Wait(std::chrono::milliseconds(200)));
    std::optional<DeviceCall> underWay = library.CallUnderWay();
    ASSERT_TRUE(underWay);
    EXPECT_EQ(underWay->entryPoint, name);
    EXPECT_TRUE(underWay->waitingForTurn);
    // Dropping the lock lets the call take its turn. WaitUntilHanging then confirms it has reached
    // the device, so waitingForTurn must now be false.
    other.reset();
    EXPECT_TRUE(stand.WaitUntilHanging(std::chrono::minutes(1)));
    underWay = library.CallUnderWay();
    ASSERT_TRUE(underWay);
    EXPECT_EQ(underWay->entryPoint, name);
    EXPECT_FALSE(underWay->waitingForTurn);
    stand.Answer();
    EXPECT_TRUE(done.Wait(std::chrono::minutes(1)));
    caller.join();
    // Once the call has returned, nothing is reported as under way.
    EXPECT_FALSE(library.CallUnderWay());
  }
}

TEST(TaxDiskLibrary, ALibraryThatCannotBeLoadedIsReported) {
  TempDir program;
  TaxDiskLibrary library;
  EXPECT_EQ(library.Bind(program.Dir()), BindResult::kLoadFailed);
  program.Write(kTaxDiskLibraryName, "not a shared library");
  // Both an empty directory and a file that is not a shared library give kLoadFailed.
  EXPECT_EQ(library.Bind(program.Dir()), BindResult::kLoadFailed);
  EXPECT_FALSE(library.IsBound());
  EXPECT_FALSE(library.IsStandIn());
  // The text starts as "old" to show that an unbound AuthPassword clears it.
  std::string text = "old";
  EXPECT_EQ(library.GetAllSKPBSPNo(), "");
  EXPECT_EQ(library.AuthPassword("661551234567", "47104710", &text), TaxDiskLibrary::kNotBound);
  EXPECT_EQ(text, "");
  EXPECT_EQ(library.QueryJdcFP("661551234567", "47104710", nullptr, nullptr, nullptr, "20240101",
                               "20240102", &text),
            TaxDiskLibrary::kNotBound);
  library.Release();
}

TEST(TaxDiskLibrary, BindingMessages) {
  EXPECT_EQ(BindMessage(BindResult::kBound), "");
  EXPECT_EQ(BindMessage(BindResult::kLoadFailed), Gbk("初始化程序失败"));
  EXPECT_EQ(BindMessage(BindResult::kNameMissing), Gbk("加载程序库失败"));
}

// The fake library copied into a program directory as the device library, and held open by
// the test too, so that its counters can be read after the binding has unloaded it.
class FakeLibrary {
 public:
  // The test's own DynamicLibrary keeps the copy loaded, so Counter can still read the fake's
  // exported ints after TaxDiskLibrary has unloaded it.
  explicit FakeLibrary(const char* path) {
    std::filesystem::copy_file(FileSystemPath(path),
                               FileSystemPath(program.File(kTaxDiskLibraryName)));
    EXPECT_TRUE(library.Load(program.File(kTaxDiskLibraryName)));
  }
  std::string ProgramDir() const { return program.Dir(); }
  // The symbol is the address of the exported int counter, and the counter is read through it.
  int Counter(const char* name) const { return *static_cast<int*>(library.Symbol(name)); }

 private:
  TempDir program;
  // Members are destroyed in reverse order, so this library is unloaded before `program` removes
  // its directory.
  DynamicLibrary library;
};

// The fake is built without QueryJdcFP, so Bind reports kNameMissing. Even so, Release calls
// skpRelease once, and neither a second Release nor the destructor calls it again.
TEST(TaxDiskLibrary, AMissingNameLeavesTheEntryPointsUncalledButReleasesOnExit) {
  FakeLibrary fake(FAKE_SKP_WITHOUT_QUERY_PATH);
  {
    TaxDiskLibrary library;
    EXPECT_EQ(library.Bind(fake.ProgramDir()), BindResult::kNameMissing);
    EXPECT_FALSE(library.IsBound());
    std::string text;
    EXPECT_EQ(library.GetAllSKPBSPNo(), "");
    EXPECT_EQ(library.AuthPassword("661551234567", "47104710", &text), TaxDiskLibrary::kNotBound);
    EXPECT_EQ(fake.Counter("fakeSkpCalls"), 0);
    library.Release();
    EXPECT_EQ(fake.Counter("fakeSkpReleaseCalls"), 1);
    library.Release();
  }
  EXPECT_EQ(fake.Counter("fakeSkpReleaseCalls"), 1);
}

TEST(TaxDiskLibrary, NullTextsReadAsEmptyAndTheEndReleases) {
  FakeLibrary fake(FAKE_SKP_PATH);
  {
    TaxDiskLibrary library;
    ASSERT_EQ(library.Bind(fake.ProgramDir()), BindResult::kBound);
    EXPECT_FALSE(library.IsStandIn()) << "a library of the four entry points alone is a vendor's";
    std::string text = "old";
    EXPECT_EQ(library.GetAllSKPBSPNo(), "");
    EXPECT_EQ(library.AuthPassword("661551234567", "47104710", &text), -1);
    EXPECT_EQ(text, "");
    text = "old";
    EXPECT_EQ(
        library.QueryJdcFP("661551234567", "47104710", "1", "1", "2", nullptr, nullptr, &text), 0);
    EXPECT_EQ(text, "");
    // The three counted calls are GetAllSKPBSPNo, AuthPassword and QueryJdcFP, each of which
    // returned a null text that was read as "".
    EXPECT_EQ(fake.Counter("fakeSkpCalls"), 3);
  }
  // Leaving the scope without an explicit Release still calls skpRelease, exactly once.
  EXPECT_EQ(fake.Counter("fakeSkpReleaseCalls"), 1);
}

}  // namespace
}  // namespace kelvane
