/* A C caller of Zentrik: loads the library ZENTRIK_LIBRARY names (UTF-8) as its callers must,
 * with dlopen(RTLD_LOCAL) (LoadLibrary on Windows), resolves the four exports with dlsym
 * (GetProcAddress) and calls each of them. The process's own strtoull must stay the C
 * library's. Exits 0 when every check holds. */
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zentrik.h"

#ifdef _WIN32
typedef HMODULE Library;
/* By its UTF-16 path, so that a folder of Chinese characters reaches the system whole. */
static Library Load(const char* utf8) {
  wchar_t path[4096];
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, path, 4096) == 0) return NULL;
  for (wchar_t* c = path; *c != L'\0'; ++c) {
    if (*c == L'/') *c = L'\\';
  }
  return LoadLibraryW(path);
}
static void* Resolve(Library library, const char* name) {
  return (void*)GetProcAddress(library, name);
}
static void Unload(Library library) { FreeLibrary(library); }
static void ReportLoadError(void) { fprintf(stderr, "LoadLibrary: error %lu\n", GetLastError()); }
#else
typedef void* Library;
static Library Load(const char* path) { return dlopen(path, RTLD_NOW | RTLD_LOCAL); }
static void* Resolve(Library library, const char* name) { return dlsym(library, name); }
static void Unload(Library library) { dlclose(library); }
static void ReportLoadError(void) { fprintf(stderr, "dlopen: %s\n", dlerror()); }
#endif

static int failures = 0;

static void Check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(void) {
  Library library = Load(ZENTRIK_LIBRARY);
  if (library == NULL) {
    ReportLoadError();
    return 1;
  }
  ZentrikHexToAsciiFn hexToAscii = (ZentrikHexToAsciiFn)Resolve(library, "HexToAscii");
  ZentrikAsciiToHexFn asciiToHex = (ZentrikAsciiToHexFn)Resolve(library, "AsciiToHex");
  ZentrikStrtoullFn parse = (ZentrikStrtoullFn)Resolve(library, "strtoull");
  ZentrikGetBeforeDateFn getBeforeDate = (ZentrikGetBeforeDateFn)Resolve(library, "GetBeforeDate");
  if (hexToAscii == NULL || asciiToHex == NULL || parse == NULL || getBeforeDate == NULL) {
    fprintf(stderr, "an export is missing\n");
    return 1;
  }

  const unsigned char bytes[] = {0x1F, 0xA0};
  char text[5] = "....";
  Check(hexToAscii(bytes, text, 2) == 4 && strcmp(text, "1FA0") == 0, "HexToAscii");

  unsigned char out[3] = {0xEE, 0xEE, 0xEE};
  Check(asciiToHex(" 0a1B", out, 4) == 2 && out[0] == 0xEE && out[1] == 0x0A && out[2] == 0xEE,
        "AsciiToHex");

  const char* number = "  -1";
  char* end = NULL;
  errno = 0;
  Check(parse(number, &end, 10) == UINT64_MAX && end == number + 4, "strtoull");
  Check(parse("99999999999999999999", NULL, 10) == UINT64_MAX && errno == 0,
        "strtoull leaves errno alone");
  /* Loaded locally, the library has not replaced the C library's strtoull, which does. */
  Check(strtoull("99999999999999999999", NULL, 10) == ULLONG_MAX && errno == ERANGE,
        "the C library's strtoull is still in place");

  char date[9] = "........";
  getBeforeDate("20000301", date);
  Check(strcmp(date, "20000229") == 0, "GetBeforeDate");

  Unload(library);
  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
