// The library that one fake device library needs and that the tests never put beside it.

#ifdef _WIN32
__declspec(dllexport)
#else
__attribute__((visibility("default")))
#endif
    int FakeSkpDependency(void) {
  return 0;
}
