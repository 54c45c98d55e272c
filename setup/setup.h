// Program-wide pieces of the setup program: the entry, the main dialog and the
// data every dialog shares.
#ifndef VARNIX_SETUP_SETUP_H
#define VARNIX_SETUP_SETUP_H

#include "platform.h"
#include "settings.h"

// Instance handle kept at start; every dialog and the tooltip window use it.
extern HINSTANCE ProgramInstance;

// The game's command line, built by Save+Run: "Varnix.exe ", the Parameters text
// (at most 1004 characters) and " -netreg" when the Netgame box is checked.
constexpr int LaunchCommandLineSize = 1024;
extern char LaunchCommandLine[LaunchCommandLineSize];

// Shows a formatted message (at most 1023 characters) in a message box captioned
// "Error" and ends the program with exit status 1.
[[noreturn]] void ReportFatal(const char* format, ...);

int SetupMain(HINSTANCE instance);
// Fills LaunchCommandLine from the main dialog's Parameters field and Netgame box.
void BuildLaunchCommandLine(HWND dialog);
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void InitMainDialog(HWND dialog);
void LoadMainSettings(HWND dialog);
void SaveMainSettings(HWND dialog);
void LoadResolution(HWND combo, SettingsKey key);
void SaveResolution(HWND combo, SettingsKey key);
void LoadRendererChoice(HWND combo, SettingsKey key);
void SaveRendererChoice(HWND combo, SettingsKey key);

struct Resolution {
    int width;
    int height;
};
// The offered screen resolutions in list order, ended by a row whose width is 0.
extern const Resolution ResolutionTable[];

// "%dx%d" of any two 32-bit numbers fits this many bytes with its NUL.
constexpr int ResolutionTextSize = 24;
void FormatResolution(char (&text)[ResolutionTextSize], int width, int height);
// Reads a typed resolution: the width as strtol reads it, then, after skipping
// everything that is no decimal digit, the height the same way (0 for none).
Resolution ParseResolution(const char* text);
// Adds every row of ResolutionTable to the combo box and selects the first.
void FillResolutionList(HWND combo);

#endif
