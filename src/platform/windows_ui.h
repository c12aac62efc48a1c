#pragma once

// The Windows headers as the desktop program's windows use them: the wide-character
// functions, no min/max macros, the common controls and the notification area. The platform
// layer alone includes the system's headers; the Win32 front end and its resource script take
// them from here.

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
#ifndef RC_INVOKED
#include <shellapi.h>
#endif

#undef CreateDirectory
