/* A library for the dynamic-loading tests: one name to find, and nothing else. */

#ifdef _WIN32
#define KELVANE_TEST_EXPORT __declspec(dllexport)
#else
#define KELVANE_TEST_EXPORT __attribute__((visibility("default")))
#endif

KELVANE_TEST_EXPORT int KelvaneTestAnswer(void) { return 42; }
