// SPDX-License-Identifier: BSD-2-Clause
// Our model of the common controls the setup program uses: the tooltip window.
#pragma once

#include <windows.h>

#define TTS_ALWAYSTIP 0x01
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
#define TTM_ADDTOOLA 0x0404

// The tooltip registration record; cbSize tells which form the caller filled
// (the form without lParam ends before it).
struct TOOLINFOA {
    UINT cbSize;
    UINT uFlags;
    HWND hwnd;
    UINT_PTR uId;
    RECT rect;
    HINSTANCE hinst;
    LPSTR lpszText;
    LPARAM lParam;
};

void InitCommonControls();
