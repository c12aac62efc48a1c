/* A C caller of libzentrik.so: loads the library given as the first argument with
 * dlopen(RTLD_LOCAL), resolves the four exports with dlsym and calls each of them. The process's
 * own strtoull must stay the C library's. Exits 0 when every check holds. */
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zentrik.h"

static int failures = 0;

static void Check(int condition, const char* what) {
  if (!condition) {
    fprintf(stderr, "FAILED: %s\n", what);
    ++failures;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <path of libzentrik.so>\n", argv[0]);
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (library == NULL) {
    fprintf(stderr, "dlopen: %s\n", dlerror());
    return 1;
  }
  ZentrikHexToAsciiFn hexToAscii = (ZentrikHexToAsciiFn)dlsym(library, "HexToAscii");
  ZentrikAsciiToHexFn asciiToHex = (ZentrikAsciiToHexFn)dlsym(library, "AsciiToHex");
  ZentrikStrtoullFn parse = (ZentrikStrtoullFn)dlsym(library, "strtoull");
  ZentrikGetBeforeDateFn getBeforeDate = (ZentrikGetBeforeDateFn)dlsym(library, "GetBeforeDate");
  if (hexToAscii == NULL || asciiToHex == NULL || parse == NULL || getBeforeDate == NULL) {
    fprintf(stderr, "dlsym: an export is missing\n");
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

  dlclose(library);
  if (failures == 0) printf("all checks passed\n");
  return failures == 0 ? 0 : 1;
}
