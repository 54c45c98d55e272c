// SPDX-License-Identifier: BSD-2-Clause
#include "template_block.h"

#include "dlgtemplate.h"
#include "program.h"

// Writes a dialog template into global memory and runs a modal dialog from it. The write callback
// moves block.position along through the Append functions; a null position afterwards means the
// room ran out. The block is then freed, doubled and written again from an item count of 0, so
// write must be repeatable.
HGLOBAL BuildTemplate(SIZE_T bytes, const std::function<void(TemplateBlock&)>& write) {
    for (;; bytes *= 2) {
        HGLOBAL handle = AllocateTemplateBlock(bytes);
        BYTE* buffer = static_cast<BYTE*>(GlobalLock(handle));
        TemplateBlock block{buffer, buffer + bytes, buffer, 0};
        write(block);
        GlobalUnlock(handle);
        if (block.position) {
            return handle;
        }
        GlobalFree(handle);
    }
}

void BeginTemplate(TemplateBlock& block, const char* caption, WORD width) {
    block.position = BeginDialogTemplate(block.buffer, block.end, caption, width);
}

void AppendItem(TemplateBlock& block, const TemplateItem& item) {
    block.position = AppendDialogItem(block.position, block.end, item.text, item.x, item.y, item.cx,
                                      item.cy, item.style, item.id, item.classAtom);
    ++block.itemCount;
}

void AppendItems(TemplateBlock& block, const TemplateItem* items, short top) {
    for (const TemplateItem* item = items; item->text; ++item) {
        // Moves a copy, so the const table can be placed again with another top.
        TemplateItem placed = *item;
        placed.y = static_cast<short>(placed.y + top);
        AppendItem(block, placed);
    }
}

// The count and the height lie in the header's fixed part, which every block holds.
void FinishTemplate(TemplateBlock& block, WORD height) {
    SetDialogTemplateSize(block.buffer, block.itemCount, height);
}

INT_PTR RunTemplateDialog(HGLOBAL block, HWND owner, DLGPROC proc) {
    const INT_PTR result = DialogBoxIndirectParamA(
        ProgramInstance, static_cast<LPCDLGTEMPLATEA>(block), owner, proc, 0);
    // The block is freed even when the dialog could not be created, so the caller must not use the
    // handle afterwards.
    GlobalFree(block);
    return result;
}
