// Natively, <windows.h> is the model: this lets a header written for Windows alone,
// such as the plug-in interface, build unchanged against it.
#ifndef VARNIX_SETUP_HOST_WINDOWS_H
#define VARNIX_SETUP_HOST_WINDOWS_H

#include "win32.h"

#endif
