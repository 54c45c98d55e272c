// SPDX-License-Identifier: BSD-2-Clause
// The Advanced Settings dialog: one label and edit field per option of the
// selected rendering plug-in, filled from the plug-in's own registry key (or its
// defaults) and written back on OK. Its template is built in memory on the first
// use and kept in the plug-in's entry.
#include "renderer_options.h"

#include "dlgtemplate.h"
#include "program.h"
#include "renderers.h"
#include "resource.h"
#include "settings.h"
#include "template_block.h"
#include "text_field.h"

#include <cstring>

namespace {

constexpr char OptionsCaption[] = "Advanced Settings";
constexpr WORD OptionsWidth = 128;
constexpr SIZE_T OptionsTemplateSize = 1024;

// Layout in dialog units: one 16-unit row per option, the buttons below the last.
constexpr short FirstRowY = 4;
constexpr short RowHeight = 16;
constexpr short ButtonsToBottom = 18;
constexpr WORD LabelId = 0; // labels are never addressed

// Fields of one group from the first, so the arrow keys move among them; integer
// fields take only digits from the keyboard (a stored negative number still shows).
constexpr DWORD FieldStyle = ChildStyle | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD FirstFieldStyle = WS_GROUP;
constexpr DWORD IntegerFieldStyle = ES_NUMBER;

// Below the last option's row.
const TemplateItem OptionsButtons[] = {
    {"OK", 12, 0, 50, 14, DefaultButtonStyle, IDOK, ButtonClass},
    {"Cancel", 66, 0, 50, 14, PushButtonStyle, IDCANCEL, ButtonClass},
    {},
};

const RendererOption NoOptions[] = {{nullptr, 0, 0, 0}};

// The entry's option table. A plug-in that accepted without a RendererInfo or
// without a table is one without options.
const RendererOption* RendererOptionsOf(const RendererEntry* entry) {
    const RendererInfo* info = entry->query.info;
    return info && info->options ? info->options : NoOptions;
}

DWORD OptionFieldStyle(const RendererOption& option, int index) {
    DWORD style = FieldStyle;
    if (index == 0) {
        style |= FirstFieldStyle;
    }
    if (!option.isString) {
        style |= IntegerFieldStyle;
    }
    return style;
}

// The signed 32-bit default of an integer option (the low half of the field on
// 64-bit Windows).
int IntegerDefault(const RendererOption& option) {
    return static_cast<int>(static_cast<DWORD>(option.defaultValue));
}

const char* StringDefault(const RendererOption& option) {
    const char* text = reinterpret_cast<const char*>(option.defaultValue);
    return text ? text : "";
}

// The option's value as stored, or its default; a string field shows at most 255
// characters, so a longer default is cut.
void LoadOption(HWND dialog, int id, SettingsKey key, const RendererOption& option) {
    if (option.isString) {
        LoadTextField(dialog, id, key, option.name, StringDefault(option));
    } else {
        int value = ReadDwordSetting(key, option.name, IntegerDefault(option));
        SetDlgItemInt(dialog, id, static_cast<UINT>(value), TRUE);
    }
}

void SaveOption(HWND dialog, int id, SettingsKey key, SettingsKey stored,
                const RendererOption& option) {
    if (option.isString) {
        SaveTextField(dialog, id, key, stored, option.name);
    } else {
        int value = static_cast<int>(GetDlgItemInt(dialog, id, nullptr, TRUE));
        WriteDwordSetting(key, option.name, value);
    }
}

// Calls visit(id, option) for every option in table order, with its field's id.
template <typename Visit> void ForEachOption(const RendererEntry* entry, Visit visit) {
    int id = IDC_OPTION_FIELD_FIRST;
    for (const RendererOption* option = RendererOptionsOf(entry); option->name; ++option) {
        visit(id++, *option);
    }
}

void RendererKeyPath(char (&path)[RendererKeyPathSize], const RendererEntry* entry) {
    FormatRendererKeyPath(path, entry->name, std::strlen(entry->name));
}

void LoadRendererOptions(HWND dialog, const RendererEntry* entry) {
    char path[RendererKeyPathSize];
    RendererKeyPath(path, entry);
    SettingsKey key = OpenSettingsKey(path);
    ForEachOption(
        entry, [&](int id, const RendererOption& option) { LoadOption(dialog, id, key, option); });
    CloseSettingsKey(key);
}

void SaveRendererOptions(HWND dialog, const RendererEntry* entry) {
    char path[RendererKeyPathSize];
    RendererKeyPath(path, entry);
    SettingsKey key = CreateSettingsKey(path, KEY_SET_VALUE);
    if (!key) {
        return;
    }
    SettingsKey stored = OpenSettingsKey(path);
    ForEachOption(entry, [&](int id, const RendererOption& option) {
        SaveOption(dialog, id, key, stored, option);
    });
    CloseSettingsKey(stored);
    CloseSettingsKey(key);
}

BOOL OnOptionsInit(HWND dialog, LPARAM entry) {
    SetWindowLongPtrA(dialog, DWLP_USER, entry);
    LoadRendererOptions(dialog, reinterpret_cast<const RendererEntry*>(entry));
    return TRUE; // the focus goes to the first tab stop
}

// The plug-in whose options the open dialog shows.
const RendererEntry* ShownEntry(HWND dialog) {
    return reinterpret_cast<const RendererEntry*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

BOOL OnOptionsCommand(HWND dialog, WORD command) {
    switch (command) {
    case IDOK:
        SaveRendererOptions(dialog, ShownEntry(dialog));
        EndDialog(dialog, 1);
        return TRUE;
    case IDCANCEL:
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}

void AppendOptionRow(TemplateBlock& block, const RendererOption& option, int index, short top) {
    AppendItem(block, {option.name, 4, static_cast<short>(top + 2), 88, 8, TextStyle, LabelId,
                       StaticClass});
    AppendItem(block, {nullptr, 92, top, 32, 12, OptionFieldStyle(option, index),
                       static_cast<WORD>(IDC_OPTION_FIELD_FIRST + index), EditClass});
}

void WriteOptionsTemplate(TemplateBlock& block, const RendererOption* options) {
    BeginTemplate(block, OptionsCaption, OptionsWidth);
    short top = FirstRowY;
    for (int index = 0; options[index].name; ++index, top += RowHeight) {
        AppendOptionRow(block, options[index], index, top);
    }
    AppendItems(block, OptionsButtons, top);
    FinishTemplate(block, static_cast<WORD>(top + ButtonsToBottom));
}

// A table too large for the usual block gets a larger one.
HGLOBAL BuildRendererOptionsTemplate(const RendererOption* options) {
    return BuildTemplate(OptionsTemplateSize,
                         [options](TemplateBlock& block) { WriteOptionsTemplate(block, options); });
}

INT_PTR CALLBACK RendererOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        return OnOptionsInit(dialog, lParam);
    case WM_COMMAND:
        return OnOptionsCommand(dialog, LOWORD(wParam));
    }
    return FALSE;
}

} // namespace

void RunRendererOptionsDialog(HWND mainDialog) {
    RendererEntry* entry = SelectedRenderer(GetDlgItem(mainDialog, IDC_DLL));
    if (!entry) {
        return;
    }
    if (!entry->optionsTemplate) {
        entry->optionsTemplate = BuildRendererOptionsTemplate(RendererOptionsOf(entry));
    }
    INT_PTR result = DialogBoxIndirectParamA(
        ProgramInstance, static_cast<LPCDLGTEMPLATEA>(entry->optionsTemplate), mainDialog,
        RendererOptionsProc, reinterpret_cast<LPARAM>(entry));
    if (result == -1) {
        ReportFatal("Help!");
    }
}
