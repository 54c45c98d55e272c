// SPDX-License-Identifier: BSD-2-Clause
// The settings store: which stored values read as what, and what the writes store.
#include "host_fixture.h"
#include "settings.h"

#include <string>

namespace {

// The read tests plant raw registry values in the test host, read them through the settings
// functions and compare the result with a table. The fixture's helpers open and close the key
// around a single read, so a missing key takes the same path as a missing value. The write tests
// go the other way: they create a key through the settings functions and inspect the type and
// bytes the host then holds. The tables reset the host before each row, so no value survives from
// the row before.
const char TestKey[] = "Software\\Kettlewing\\Varnix";

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> bytes;
    for (int v : values) {
        bytes.push_back(static_cast<BYTE>(v));
    }
    return bytes;
}

// Inner NULs are copied like other characters; without withNul the data ends at the last
// character, with no terminator stored.
std::vector<BYTE> Text(const std::string& text, bool withNul = true) {
    std::vector<BYTE> bytes(text.begin(), text.end());
    if (withNul) {
        bytes.push_back(0);
    }
    return bytes;
}

class SettingsTest : public HostTest {
  protected:
    int ReadDword(int defaultValue) {
        // The key is null when TestKey does not exist, and the read and the close below both
        // receive that null.
        SettingsKey key = OpenSettingsKey(TestKey);
        int value = ReadDwordSetting(key, "Value", defaultValue);
        CloseSettingsKey(key);
        return value;
    }
    std::string ReadString(DWORD size) {
        // The size must be at least 10: nine characters of the marker and one zero left behind
        // them to end the string.
        std::vector<char> buffer(size, '\0');
        std::string unchanged = "unchanged";
        std::copy(unchanged.begin(), unchanged.end(), buffer.begin());
        SettingsKey key = OpenSettingsKey(TestKey);
        ReadStringSetting(key, "Value", buffer.data(), size);
        CloseSettingsKey(key);
        // Converting from a char pointer stops at the first NUL, so bytes behind it do not take
        // part in the comparison.
        return buffer.data();
    }
};

struct DwordCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    int expected;
};

TEST_F(SettingsTest, ReadsOnlyFourByteDwordsAndOtherwiseTheDefault) {
    // Bytes are little-endian: 0x40, 0x01, 0, 0 is 0x140, or 320. No row stores 77, so getting 77
    // back means the stored value was refused.
    const DwordCase cases[] = {
        {"a REG_DWORD", REG_DWORD, Bytes({0x40, 0x01, 0, 0}), 320},
        {"all bits set read signed", REG_DWORD, Bytes({0xFF, 0xFF, 0xFF, 0xFF}), -1},
        {"a number stored as a string", REG_SZ, Text("8"), 77},
        {"four bytes of REG_BINARY", REG_BINARY, Bytes({0x40, 0x01, 0, 0}), 77},
        {"a REG_DWORD larger than 4 bytes", REG_DWORD, Bytes({1, 0, 0, 0, 0, 0, 0, 0}), 77},
        {"a REG_DWORD shorter than 4 bytes", REG_DWORD, Bytes({1, 0}), 77},
    };
    for (const DwordCase& c : cases) {
        host::Reset();
        host::SetValue(TestKey, "Value", c.type, c.data);
        EXPECT_EQ(ReadDword(77), c.expected) << c.what;
    }
    host::Reset();
    // Another value makes the key exist, so this read fails on the value's name and the next one,
    // after a reset, on the key.
    host::SetDword(TestKey, "Other", 1);
    EXPECT_EQ(ReadDword(77), 77) << "a missing value";
    host::Reset();
    EXPECT_EQ(ReadDword(77), 77) << "a missing key";
    EXPECT_EQ(ReadDwordSetting(nullptr, "Value", 5), 5);
}

struct StringCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    DWORD size;
    std::string expected;
};

TEST_F(SettingsTest, ReadsOnlyRegSzTextsThatFitAndOtherwiseLeavesTheBuffer) {
    const std::string text255(255, 'a');
    const std::string text1023(1023, 'b');
    // Rows that expect the marker show that a refused value leaves the buffer unwritten. The
    // limits are met from both sides: 255 characters and a NUL fill 256 bytes exactly, and 1023
    // with a NUL make 1024 bytes, while one more is refused although the buffer has 2048. The text
    // with an inner NUL needs its explicit length of 5, or the literal would end at "ab".
    const StringCase cases[] = {
        {"a text", REG_SZ, Text("soft.dll"), 256, "soft.dll"},
        {"an empty text (its NUL only)", REG_SZ, Text(""), 256, ""},
        {"255 characters in 256 bytes", REG_SZ, Text(text255), 256, text255},
        {"300 characters in 256 bytes", REG_SZ, Text(std::string(300, 'a')), 256, "unchanged"},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, Text("soft.dll"), 256, "unchanged"},
        {"a REG_DWORD", REG_DWORD, Bytes({1, 0, 0, 0}), 256, "unchanged"},
        {"1023 characters in a larger buffer", REG_SZ, Text(text1023), 2048, text1023},
        {"1024 characters: past the store's cap", REG_SZ, Text(std::string(1024, 'b')), 2048,
         "unchanged"},
        {"a text stored without its NUL", REG_SZ, Text("abc", false), 256, "abc"},
        {"a text with a NUL inside", REG_SZ, Text(std::string("ab\0cd", 5)), 256, "ab"},
    };
    for (const StringCase& c : cases) {
        host::Reset();
        host::SetValue(TestKey, "Value", c.type, c.data);
        EXPECT_EQ(ReadString(c.size), c.expected) << c.what;
    }
    host::Reset();
    EXPECT_EQ(ReadString(256), "unchanged") << "a missing key";
    char buffer[4] = "abc";
    ReadStringSetting(nullptr, "Value", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
}

TEST_F(SettingsTest, WritesDwordsOfFourBytesAndTextsWithTheirNul) {
    SettingsKey key = CreateSettingsKey(TestKey, KEY_WRITE);
    ASSERT_NE(key, nullptr);
    WriteDwordSetting(key, "Number", -2);
    WriteStringSetting(key, "Text", "soft.dll");
    WriteStringSetting(key, "Empty", "");
    CloseSettingsKey(key);
    EXPECT_EQ(host::GetValue(TestKey, "Number")->type, DWORD(REG_DWORD));
    // In two's complement -2 is 0xFFFFFFFE, stored lowest byte first.
    EXPECT_EQ(host::GetValue(TestKey, "Number")->data, Bytes({0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(host::GetValue(TestKey, "Text")->type, DWORD(REG_SZ));
    EXPECT_EQ(host::GetValue(TestKey, "Text")->data, Text("soft.dll"));
    EXPECT_EQ(host::GetValue(TestKey, "Empty")->data, Bytes({0}));
}

TEST_F(SettingsTest, CreatingTheNetgameKeyCreatesTheMainKeyAboveIt) {
    // Opening must not create the key; otherwise the existence checks below would prove nothing
    // about creation.
    EXPECT_EQ(OpenSettingsKey(NetgameKeyPath), nullptr);
    SettingsKey key = CreateSettingsKey(NetgameKeyPath, KEY_SET_VALUE);
    ASSERT_NE(key, nullptr);
    CloseSettingsKey(key);
    EXPECT_TRUE(host::KeyExists(MainKeyPath));
    EXPECT_TRUE(host::KeyExists(NetgameKeyPath));
    // Closing null must be harmless, since the fixture's helpers close whatever the open returned.
    CloseSettingsKey(nullptr);
}

TEST_F(SettingsTest, AKeyThatCannotBeCreatedIsNull) {
    host::FailKeyCreation(true);
    EXPECT_EQ(CreateSettingsKey(MainKeyPath, KEY_WRITE), nullptr);
    EXPECT_FALSE(host::KeyExists(MainKeyPath));
}

} // namespace
