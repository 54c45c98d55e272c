// SPDX-License-Identifier: BSD-2-Clause
// The one include through which the setup sources reach Win32. On Windows it is
// the real API; the native test build puts our model of these calls
// (tests/win32_model/) on its include path in its place, so the same sources build
// and the unit tests drive the real dialog procedures.
#pragma once

#include <windows.h>

// Needs what windows.h declares.
#include <commctrl.h>
