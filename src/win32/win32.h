#pragma once

// The Windows headers as the desktop program uses them: the wide-character functions, no
// min/max macros, the common controls and the notification area.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif
#include <windows.h>
// windows.h first: the others build on its types.
#include <commctrl.h>
#include <shellapi.h>

#undef CreateDirectory
