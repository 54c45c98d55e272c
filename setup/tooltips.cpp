// SPDX-License-Identifier: BSD-2-Clause
#include "tooltips.h"

#include "program.h"
#include "resource.h"

#include <cstddef>

const TooltipRow TooltipTable[] = {
    {IDC_RESOLUTION, "Screen Resolution or Window size"},
    {IDC_RESOLUTION_LABEL, "Screen Resolution or Window size"},
    {IDC_FULLSCREEN, "Fullscreen or Windowed"},
    {IDC_FIX_SPRITES, "Sprites-in-a-PWAD fix"},
    {IDC_HIGH_SOUND, "16 or 8 bit sound"},
    {IDC_DLL, "Rendering DLL"},
    {IDC_DLL_LABEL, "Rendering DLL"},
    {IDC_ADVANCED, "Advanced rendering options"},
    {IDC_NETGAME, "Set network game options"},
    {IDC_PARAMETERS, "Additional command line parameters"},
    {IDC_PARAMETERS_LABEL, "Additional command line parameters"},
    {IDOK, "Save settings and run Varnix"},
    {IDC_SAVE_EXIT, "Save settings and exit"},
    {IDCANCEL, "Exit without saving settings"},
    {0, nullptr},
};

namespace {

// The record without its trailing lParam, the oldest form of it. On 32-bit Windows that
// is 40 bytes. On 64-bit Windows the pointers make the same form 56 bytes, and a
// 40-byte record ends before the instance and the text: the tool is added but never
// shows its tip.
constexpr UINT ToolInfoSize = offsetof(TOOLINFOA, lParam);
static_assert(ToolInfoSize == (sizeof(void*) == 4 ? 40 : 56),
              "the form without lParam is 40 bytes on 32-bit Windows, 56 on 64-bit");

// The main dialog's tooltip control; it goes away with its owner.
HWND TooltipWindow;

// Registers one control: its whole window shows the text, which must outlive the dialog.
void AddTooltip(HWND mainDialog, int controlId, const char* text) {
    TOOLINFOA info = {};
    info.cbSize = ToolInfoSize;
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = mainDialog;
    info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(mainDialog, controlId));
    // The control keeps the pointer, not a copy; the table's texts live for the whole run.
    info.lpszText = const_cast<LPSTR>(text);
    SendMessageA(TooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
}

} // namespace

void CreateTooltips(HWND mainDialog) {
    TooltipWindow = CreateWindowExA(0, "tooltips_class32", nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT,
                                    CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, mainDialog,
                                    nullptr, ProgramInstance, nullptr);
    if (!TooltipWindow) {
        return;
    }
    for (const TooltipRow* row = TooltipTable; row->text; ++row) {
        AddTooltip(mainDialog, row->controlId, row->text);
    }
}
