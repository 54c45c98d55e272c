#include "template_block.h"

#include "dlgtemplate.h"
#include "launch.h"

TemplateBlock BeginTemplate(SIZE_T bytes, const char* caption, WORD width) {
    TemplateBlock block{};
    block.handle = AllocateTemplateBlock(bytes);
    block.buffer = static_cast<BYTE*>(GlobalLock(block.handle));
    block.end = block.buffer + bytes;
    block.position = BeginDialogTemplate(block.buffer, block.end, caption, width);
    return block;
}

// The contents of both dialogs are fixed in size and fit their blocks with room to
// spare, so the builder's null position for an item that does not fit never occurs.
void AppendItem(TemplateBlock& block, const TemplateItem& item) {
    block.position = AppendDialogItem(block.position, block.end, item.text, item.x, item.y, item.cx,
                                      item.cy, item.style, item.id, item.classAtom);
    ++block.itemCount;
}

HGLOBAL FinishTemplate(TemplateBlock& block, WORD height) {
    SetDialogTemplateSize(block.buffer, block.itemCount, height);
    GlobalUnlock(block.handle);
    return block.handle;
}

INT_PTR RunTemplateDialog(HGLOBAL block, HWND owner, DLGPROC proc) {
    const INT_PTR result = DialogBoxIndirectParamA(
        ProgramInstance, static_cast<LPCDLGTEMPLATEA>(block), owner, proc, 0);
    GlobalFree(block);
    return result;
}
