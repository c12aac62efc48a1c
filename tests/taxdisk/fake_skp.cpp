// A device library for binding tests: every entry point counts its calls and hands back a
// null text. Built once whole, once without QueryJdcFP, and once needing a library of its own
// that the tests leave out.

#ifdef _WIN32
#define FAKE_SKP_VISIBLE __declspec(dllexport)
#else
#define FAKE_SKP_VISIBLE __attribute__((visibility("default")))
#endif
#define FAKE_SKP_EXPORT extern "C" FAKE_SKP_VISIBLE

extern "C" {
FAKE_SKP_VISIBLE int fakeSkpCalls = 0;
FAKE_SKP_VISIBLE int fakeSkpReleaseCalls = 0;
}

#ifdef FAKE_SKP_NEEDS_DEPENDENCY
extern "C" int FakeSkpDependency();
#endif

FAKE_SKP_EXPORT int GetAllSKPBSPNo(char** out) {
  ++fakeSkpCalls;
#ifdef FAKE_SKP_NEEDS_DEPENDENCY
  fakeSkpCalls += FakeSkpDependency();
#endif
  *out = nullptr;
  return 0;
}

FAKE_SKP_EXPORT int AuthPassword(const char*, const char*, char** out) {
  ++fakeSkpCalls;
  *out = nullptr;
  return -1;
}

#ifndef FAKE_SKP_WITHOUT_QUERY
FAKE_SKP_EXPORT int QueryJdcFP(const char*, const char*, const char*, const char*, const char*,
                               const char*, const char*, char** out) {
  ++fakeSkpCalls;
  *out = nullptr;
  return 0;
}
#endif

FAKE_SKP_EXPORT int skpRelease() {
  ++fakeSkpReleaseCalls;
  return 0;
}
