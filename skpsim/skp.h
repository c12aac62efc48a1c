#pragma once

// The four entry points of the tax-disk device library. Texts are zero-terminated GBK;
// a text handed back through `out` belongs to the library and stays valid until its
// next call. The calls are serialised, so any thread may make them.

// On Windows skp.def names the exports; elsewhere the visibility does, with skp.map.
#ifdef _WIN32
#define SKP_EXPORT
#else
#define SKP_EXPORT __attribute__((visibility("default")))
#endif

// Vendors' libraries come in either calling convention on 32-bit Windows; the build option
// KELVANE_SKP_STDCALL (and the tests' second stand-in) gives the standard one. Elsewhere the
// attribute has no meaning.
#if defined(SKP_STDCALL) && defined(__i386__)
#define SKP_CALL __attribute__((stdcall))
#else
#define SKP_CALL
#endif

extern "C" {

// The attached disks: "1~" + the 12-character disk number + "~", or empty.
SKP_EXPORT int SKP_CALL GetAllSKPBSPNo(char** out);

// -1: password accepted, `out` lists the disk's invoice kinds; 0: locked; 1 to 4: wrong
// password, tries left; any other value: an error code.
SKP_EXPORT int SKP_CALL AuthPassword(const char* diskNumber, const char* password, char** out);

// 0: `out` holds the selected invoices; any other value: an information code.
SKP_EXPORT int SKP_CALL QueryJdcFP(const char* diskNumber, const char* password,
                                   const char* invoiceCode, const char* numberFrom,
                                   const char* numberTo, const char* dateFrom, const char* dateTo,
                                   char** out);

// Frees what the library holds; always 0.
SKP_EXPORT int SKP_CALL skpRelease(void);

// Not the device's: says that this library is Kelvane's stand-in, so that a program that
// loads it can tell its user that it runs on a demo disk. Always 1.
SKP_EXPORT int KelvaneStandIn(void);
}
