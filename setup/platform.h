// The one include through which the setup sources reach Win32. On Windows it is
// the real API; natively it is our host model in host/, so the same sources build
// and the unit tests drive the real dialog procedures.
#ifndef VARNIX_SETUP_PLATFORM_H
#define VARNIX_SETUP_PLATFORM_H

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#else
#include "host/win32.h"
#endif

#endif
