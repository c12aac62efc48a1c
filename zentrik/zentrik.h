#ifndef ZENTRIK_H
#define ZENTRIK_H

/*
 * Zentrik: hexadecimal conversion, unsigned 64-bit number parsing and the day before a date,
 * exported from libzentrik.so as four plain C functions (HexToAscii, AsciiToHex, strtoull,
 * GetBeforeDate). Usable from C and C++. The library keeps no state, owns no resources and
 * every function may be called from several threads at once. No function checks its pointers,
 * and none writes a terminating zero byte into its output buffer.
 *
 * Load the library at run time, never link it at build time:
 *
 *     void* zentrik = dlopen("/path/to/libzentrik.so", RTLD_NOW | RTLD_LOCAL);
 *     ZentrikStrtoullFn parse = (ZentrikStrtoullFn)dlsym(zentrik, "strtoull");
 *
 * The library exports a function named strtoull. Linked at build time it would come before the
 * C library in the process's symbol search order and silently replace the C library's
 * strtoull for every caller in the process; loaded with RTLD_LOCAL it is reached only through
 * the pointers dlsym returns. (Windows callers use LoadLibrary and GetProcAddress alike.)
 *
 * For the same reason this header declares no prototypes, only one function pointer type per
 * export: a prototype of strtoull would conflict with the one in <stdlib.h>, whose types differ
 * from these, and no C or C++ caller could include both headers. The pointer types compile
 * beside <stdlib.h> in either language.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/*
 * "HexToAscii": writes two characters for each of the length bytes of data into out, the high
 * four bits first, as "0"-"9" and upper-case "A"-"F". Returns 2 * length, the number of
 * characters written. Writes nothing and returns 0 when length <= 0, or when 2 * length does
 * not fit in an int32_t. out must hold 2 * length bytes.
 */
typedef int32_t (*ZentrikHexToAsciiFn)(const unsigned char* data, char* out, int32_t length);

/*
 * "AsciiToHex": reads the length characters of text as pairs of hexadecimal digits and stores
 * one byte per step in out; returns the number of steps, length / 2 (0 for length <= 0).
 * Returns -1 and writes nothing when length is odd. A space takes one step on its own and
 * leaves its position in out untouched. A character that is no hexadecimal digit counts with
 * its own byte value: (first << 4, kept to 8 bits) | second. out must hold length / 2 bytes.
 */
typedef int32_t (*ZentrikAsciiToHexFn)(const char* text, unsigned char* out, int32_t length);

/*
 * "strtoull": parses an unsigned 64-bit number from the zero-terminated text in base 2 to 36,
 * or base 0 (a "0x" prefix before a hexadecimal digit selects 16, a leading "0" selects 8,
 * anything else 10). Leading white space and one sign are skipped; a "-" returns the
 * two's-complement negation. On overflow it consumes the remaining digits and returns
 * 18446744073709551615, whatever the sign. Never sets errno. If end is not null it receives
 * the position after the last digit, or text itself when there was no digit. A base outside
 * 0 and 2-36 returns 0 with end = text.
 */
typedef uint64_t (*ZentrikStrtoullFn)(const char* text, char** end, int32_t base);

/*
 * "GetBeforeDate": writes the day before date, a zero-terminated "YYYYMMDD" text, into out as
 * exactly eight characters "YYYYMMDD" (Gregorian leap years), without a terminating zero.
 * Characters after the eighth are ignored. The parts are read like atoi, so an input that is
 * no valid date is computed through: the result may then take up to 11 characters, and out
 * should hold 11 bytes. An input shorter than six characters writes nothing.
 */
typedef void (*ZentrikGetBeforeDateFn)(const char* date, char* out);

#ifdef __cplusplus
}
#endif

#endif /* ZENTRIK_H */
