// SPDX-License-Identifier: BSD-2-Clause
// The resolution combo box: the offered resolutions, and the stored width and height
// shown as a list entry or as the combo's own text and read back from either.
#include "resolution.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Resolution {
    int width;
    int height;
};

// The offered screen resolutions in list order, ended by a row whose width is 0.
const Resolution ResolutionTable[] = {
    {320, 200},  {320, 240},  {512, 384},   {640, 480},   {800, 600},
    {1024, 768}, {1152, 864}, {1280, 1024}, {1600, 1200}, {0, 0},
};

const char ScreenWidthValue[] = "ScreenWidth";
const char ScreenHeightValue[] = "ScreenHeight";
constexpr int DefaultWidth = 320;
constexpr int DefaultHeight = 200;

// Of a typed resolution only the first characters count.
constexpr int ResolutionTextLimit = 11;

int TableRows() {
    int rows = 0;
    while (ResolutionTable[rows].width != 0) {
        ++rows;
    }
    return rows;
}

// A number as strtol reads it in base 10, held to the 32-bit range that a 32-bit
// long has, so that every platform reads the same; *end is left at the text's
// start when it holds no number.
int ScanNumber(const char* text, const char** end) {
    char* stop = nullptr;
    long value = std::strtol(text, &stop, 10);
    *end = stop;
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// "%dx%d" of any two 32-bit numbers fits this many bytes with its NUL.
constexpr int ResolutionTextSize = 24;

void FormatResolution(char (&text)[ResolutionTextSize], int width, int height) {
    std::snprintf(text, sizeof text, "%dx%d", width, height);
}

// Reads a typed resolution: the width as strtol reads it, then, after skipping
// everything that is no decimal digit, the height the same way (0 for none).
Resolution ParseResolution(const char* text) {
    const char* scan = text;
    Resolution parsed{};
    parsed.width = ScanNumber(text, &scan);
    while (*scan != '\0' && (*scan < '0' || *scan > '9')) {
        ++scan;
    }
    parsed.height = ScanNumber(scan, &scan);
    return parsed;
}

// The stored resolution, or the default for each value not stored.
Resolution ReadStoredResolution(SettingsKey key) {
    return {ReadDwordSetting(key, ScreenWidthValue, DefaultWidth),
            ReadDwordSetting(key, ScreenHeightValue, DefaultHeight)};
}

// What saving reads back from the text shown for a resolution: only its first
// characters, and a height after anything that is no digit (so without its sign).
bool ReadsBackAsShown(const Resolution& resolution) {
    char text[ResolutionTextSize];
    FormatResolution(text, resolution.width, resolution.height);
    text[ResolutionTextLimit] = '\0';
    Resolution read = ParseResolution(text);
    return read.width == resolution.width && read.height == resolution.height;
}

// True while the combo shows, unchanged, a stored resolution that saving could not
// read back from its text: it is then left as stored, not replaced by a misreading.
bool ShowsUnreadableStoredResolution(HWND combo) {
    SettingsKey key = OpenSettingsKey(MainKeyPath);
    Resolution stored = ReadStoredResolution(key);
    CloseSettingsKey(key);
    if (ReadsBackAsShown(stored)) {
        return false;
    }
    char storedText[ResolutionTextSize];
    FormatResolution(storedText, stored.width, stored.height);
    char shown[ResolutionTextSize];
    GetWindowTextA(combo, shown, sizeof shown);
    return std::strcmp(shown, storedText) == 0;
}

} // namespace

void FillResolutionList(HWND combo) {
    for (const Resolution* row = ResolutionTable; row->width != 0; ++row) {
        char text[ResolutionTextSize];
        FormatResolution(text, row->width, row->height);
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
}

void LoadResolution(HWND combo, SettingsKey key) {
    Resolution stored = ReadStoredResolution(key);
    for (int row = 0; ResolutionTable[row].width != 0; ++row) {
        if (ResolutionTable[row].width == stored.width &&
            ResolutionTable[row].height == stored.height) {
            SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
            return;
        }
    }
    // Setting the text alone would leave the list's entry 0 selected, and the next
    // save would then write that entry instead of the stored resolution.
    SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    char text[ResolutionTextSize];
    FormatResolution(text, stored.width, stored.height);
    SetWindowTextA(combo, text);
}

// A list entry gives its row; a custom text gives what ParseResolution reads from
// its first characters, unless that is a height without a width, or the unchanged
// text of a stored resolution that it would misread.
void SaveResolution(HWND combo, SettingsKey key) {
    Resolution resolution{};
    LRESULT row = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    if (row >= 0 && row < TableRows()) {
        resolution = ResolutionTable[row];
    } else if (ShowsUnreadableStoredResolution(combo)) {
        return;
    } else {
        char text[ResolutionTextLimit + 1];
        GetWindowTextA(combo, text, sizeof text);
        resolution = ParseResolution(text);
        if (resolution.width == 0 && resolution.height != 0) {
            return;
        }
    }
    WriteDwordSetting(key, ScreenWidthValue, resolution.width);
    WriteDwordSetting(key, ScreenHeightValue, resolution.height);
}
