// SPDX-License-Identifier: BSD-2-Clause
// The dialog template builder: its bytes, its alignment, its cut of long texts and
// its refusal to write past the end of its block.
#include "dlgtemplate.h"
#include "host_fixture.h"
#include "template_writer.h"

#include <cstring>

namespace {

constexpr DWORD ButtonStyle = 0x50030001;
constexpr DWORD CancelStyle = 0x50010000;

class DialogTemplateTest : public HostTest {
  protected:
    void SetUp() override {
        HostTest::SetUp();
        block_ = AllocateTemplateBlock(BlockSize);
        buffer = static_cast<BYTE*>(GlobalLock(block_));
        end = buffer + BlockSize;
    }
    void TearDown() override {
        GlobalUnlock(block_);
        GlobalFree(block_);
        HostTest::TearDown();
    }
    std::vector<BYTE> Bytes(const BYTE* from, const BYTE* to) { return {from, to}; }
    std::size_t Offset(const BYTE* position) { return static_cast<std::size_t>(position - buffer); }

    static constexpr SIZE_T BlockSize = 1024;
    BYTE* buffer = nullptr;
    BYTE* end = nullptr;

  private:
    HGLOBAL block_ = nullptr;
};

// The header as the builder leaves it: no item count, no height.
TemplateWriter ExpectedHeader(const std::string& caption, WORD width) {
    TemplateWriter w;
    w.padding = 0;
    w.Dword(0x90C000C0);
    w.Dword(0);
    w.Word(0);
    w.Word(0);
    w.Word(0);
    w.Word(width);
    w.Word(0);
    w.Word(0);
    w.Word(0);
    w.Text(caption);
    w.Word(8);
    w.Text("MS Shell Dlg");
    w.Align();
    return w;
}

TEST_F(DialogTemplateTest, TheAdvancedSettingsHeaderTakes88Bytes) {
    BYTE* position = BeginDialogTemplate(buffer, end, "Advanced Settings", 128);
    EXPECT_EQ(Offset(position), 88u);
    EXPECT_EQ(Bytes(buffer, position), ExpectedHeader("Advanced Settings", 128).bytes);
}

TEST_F(DialogTemplateTest, OkAndCancelItemsEndAt120And160) {
    BYTE* position = BeginDialogTemplate(buffer, end, "Advanced Settings", 128);
    BYTE* afterOk =
        AppendDialogItem(position, end, "OK", 12, 4, 50, 14, ButtonStyle, IDOK, ButtonClass);
    BYTE* afterCancel =
        AppendDialogItem(afterOk, end, "Cancel", 66, 4, 50, 14, CancelStyle, IDCANCEL, ButtonClass);
    EXPECT_EQ(Offset(afterOk), 120u);
    EXPECT_EQ(Offset(afterCancel), 160u);
    TemplateWriter items;
    items.padding = 0;
    items.Item(ButtonStyle, 12, 4, 50, 14, IDOK, 0x80, "OK");
    items.Item(CancelStyle, 66, 4, 50, 14, IDCANCEL, 0x80, "Cancel");
    items.Align();
    EXPECT_EQ(Bytes(position, afterCancel), items.bytes);
}

TEST_F(DialogTemplateTest, NullAndEmptyTextsGiveTheSame28Bytes) {
    BYTE* afterNull = AppendDialogItem(buffer, end, nullptr, 1, 2, 3, 4, 0x50000000, 7, EditClass);
    BYTE* afterEmpty = AppendDialogItem(afterNull, end, "", 1, 2, 3, 4, 0x50000000, 7, EditClass);
    EXPECT_EQ(Offset(afterNull), 28u);
    EXPECT_EQ(Offset(afterEmpty), 56u);
    EXPECT_EQ(Bytes(buffer, afterNull), Bytes(afterNull, afterEmpty));
}

TEST_F(DialogTemplateTest, FortyNineCharactersAreWrittenWholeAndLongerTextsCut) {
    const std::string text49(49, 'a');
    BYTE* textStart = buffer + 22;
    BYTE* after49 = AppendDialogItem(buffer, end, text49.c_str(), 0, 0, 0, 0, 0, 1, StaticClass);
    EXPECT_EQ(Offset(after49), 124u) << "22 + 100 bytes of text + 2";
    EXPECT_EQ(textStart[size_t{2} * 48], 'a');
    EXPECT_EQ(textStart[size_t{2} * 49], 0);

    const std::string text60 = text49 + std::string(11, 'b');
    BYTE* after60 = AppendDialogItem(after49, end, text60.c_str(), 0, 0, 0, 0, 0, 1, StaticClass);
    EXPECT_EQ(Bytes(buffer, after49), Bytes(after49, after60));

    std::memset(buffer, 0, BlockSize);
    BYTE* header = BeginDialogTemplate(buffer, end, text60.c_str(), 10);
    EXPECT_EQ(Bytes(buffer, header), ExpectedHeader(text49, 10).bytes);
}

TEST_F(DialogTemplateTest, PositionsAreMultiplesOfFourAndSkippedBytesStayZero) {
    BYTE* position = BeginDialogTemplate(buffer, end, "Odd", 10);
    for (const char* text : {"", "a", "ab", "abc", "abcd", "abcde"}) {
        BYTE* next = AppendDialogItem(position, end, text, 0, 0, 0, 0, 0, 1, ButtonClass);
        ASSERT_EQ(Offset(next) % 4, 0u) << text;
        BYTE* written = position + 22 + 2 * (std::strlen(text) + 1) + 2;
        for (BYTE* skipped = written; skipped < next; ++skipped) {
            EXPECT_EQ(*skipped, 0) << text;
        }
        position = next;
    }
}

TEST_F(DialogTemplateTest, TheBuiltTemplateParsesWithItsCoordinatesUnchanged) {
    BYTE* position = BeginDialogTemplate(buffer, end, "Select Key", 1280);
    position =
        AppendDialogItem(position, end, "Space", 76, 76, 140, 14, 0x50030000, 1095, ButtonClass);
    position =
        AppendDialogItem(position, end, nullptr, -4, 1280, 32, 12, 0x50802000, 1100, EditClass);
    position = AppendDialogItem(position, end, "label", 4, 6, 28, 8, 0x50000000, 0, StaticClass);
    ASSERT_NE(position, nullptr);
    SetDialogTemplateSize(buffer, 3, 94);
    SetDialogTemplateWidth(buffer, 400);

    host::DialogInfo info = host::DescribeTemplate(reinterpret_cast<LPCDLGTEMPLATEA>(buffer));
    EXPECT_EQ(info.style, 0x90C000C0u);
    EXPECT_EQ(info.caption, "Select Key");
    EXPECT_EQ(info.cx, 400);
    EXPECT_EQ(info.cy, 94);
    EXPECT_EQ(info.pointSize, 8);
    EXPECT_EQ(info.font, "MS Shell Dlg");
    ASSERT_EQ(info.controls.size(), 3u);
    EXPECT_EQ(info.controls[0].className, "BUTTON");
    EXPECT_EQ(info.controls[0].text, "Space");
    EXPECT_EQ(info.controls[0].cx, 140);
    EXPECT_EQ(info.controls[1].className, "EDIT");
    EXPECT_EQ(info.controls[1].x, -4);
    EXPECT_EQ(info.controls[1].y, 1280);
    EXPECT_EQ(info.controls[1].style, 0x50802000u);
    EXPECT_EQ(info.controls[2].className, "STATIC");
    EXPECT_EQ(info.controls[2].id, 0);
}

// Each refusal runs on a block whose bytes are 0xAA: the byte at its end must stay.
TEST_F(DialogTemplateTest, WhatDoesNotFitIsRefusedWithANullPositionAndNothingPastTheEnd) {
    struct Case {
        const char* what;
        std::size_t room;
        BYTE* (*build)(BYTE* buffer, const BYTE* end);
        bool fits;
    };
    const Case cases[] = {
        {"an item that fits exactly", 28,
         [](BYTE* b, const BYTE* e) {
             return AppendDialogItem(b, e, "", 0, 0, 0, 0, 0, 1, EditClass);
         },
         true},
        {"an item one byte short", 27,
         [](BYTE* b, const BYTE* e) {
             return AppendDialogItem(b, e, "", 0, 0, 0, 0, 0, 1, EditClass);
         },
         false},
        {"an item short of its alignment", 31,
         [](BYTE* b, const BYTE* e) {
             return AppendDialogItem(b, e, "OK", 0, 0, 0, 0, 0, 1, ButtonClass);
         },
         false},
        {"an item short of its fixed part", 10,
         [](BYTE* b, const BYTE* e) {
             return AppendDialogItem(b, e, "OK", 0, 0, 0, 0, 0, 1, ButtonClass);
         },
         false},
        {"a header that fits exactly", 88,
         [](BYTE* b, const BYTE* e) { return BeginDialogTemplate(b, e, "Advanced Settings", 128); },
         true},
        {"a header short of its alignment", 87,
         [](BYTE* b, const BYTE* e) { return BeginDialogTemplate(b, e, "Advanced Settings", 128); },
         false},
        {"a header short of its fixed part", 20,
         [](BYTE* b, const BYTE* e) { return BeginDialogTemplate(b, e, "Advanced Settings", 128); },
         false},
    };
    for (const Case& c : cases) {
        std::memset(buffer, 0xAA, BlockSize);
        BYTE* result = c.build(buffer, buffer + c.room);
        EXPECT_EQ(result, c.fits ? buffer + c.room : nullptr) << c.what;
        EXPECT_EQ(buffer[c.room], 0xAA) << c.what;
    }
    EXPECT_EQ(AppendDialogItem(nullptr, end, "OK", 0, 0, 0, 0, 0, 1, ButtonClass), nullptr);
    EXPECT_EQ(WriteDialogText(nullptr, end, "OK"), nullptr);
    EXPECT_EQ(AlignToDword(nullptr), nullptr);
}

TEST_F(DialogTemplateTest, BlocksAreZeroFilled) {
    HGLOBAL block = AllocateTemplateBlock(2048);
    const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block));
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 2048), std::vector<BYTE>(2048, 0));
    GlobalUnlock(block);
    GlobalFree(block);
}

using DialogTemplateDeathTest = DialogTemplateTest;

TEST_F(DialogTemplateDeathTest, ABlockThatCannotBeAllocatedIsFatal) {
    EXPECT_EXIT(
        {
            host::FailGlobalAlloc(true);
            AllocateTemplateBlock(10240);
        },
        ::testing::ExitedWithCode(1), ReportedFatally("Unable to allocate memory"));
}

} // namespace
