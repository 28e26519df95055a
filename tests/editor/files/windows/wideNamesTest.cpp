#include "editor/files/windows/wideNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// How a table row's units read in a failure message.
std::string unitsOf(std::u16string_view text) {
    std::string out;
    for (const char16_t unit : text) out += std::to_string(unit) + ' ';
    return out;
}

TEST(WideNames, EveryCharacterBothWays) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"", u""},
        {"data.bin", u"data.bin"},
        {"caf\xc3\xa9.bin", u"caf\u00e9.bin"},
        {"\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin", u"\u0444\u0430\u0439\u043b.bin"}, // Cyrillic
        {"\xe6\x96\x87\xe4\xbb\xb6.bin", u"\u6587\u4ef6.bin"},                     // CJK
        {"\xf0\x9f\x93\x81", u"\U0001f4c1"},                                       // a surrogate pair
        {"\xf4\x8f\xbf\xbf", u"\U0010ffff"},
        {"\xef\xbf\xbf", u"\uffff"},
        {"Z:\\dir\\\x7f\x01", u"Z:\\dir\\\x7f\x01"},
        // Windows takes a lone surrogate in a name: it keeps the three bytes of its value.
        {"a\xed\xa0\x80z", std::u16string{u'a', 0xd800, u'z'}},
        {"\xed\xbf\xbf", std::u16string{0xdfff}},
        {"\xed\xb0\x80\xed\xa0\x80", std::u16string{0xdc00, 0xd800}}, // the wrong way round
    };
    for (const auto& row : cases) {
        EXPECT_EQ(utf16FromUtf8(row.utf8), row.utf16) << row.utf8;
        EXPECT_EQ(utf8FromUtf16(row.utf16), row.utf8) << unitsOf(row.utf16);
    }
}

TEST(WideNames, BytesThatStartNoCharacterBecomeReplacements) {
    const struct {
        std::string utf8;
        std::u16string utf16;
    } cases[] = {
        {"\x80", u"\ufffd"},
        {"a\xff"
         "b",
         u"a\ufffdb"},
        {"\xc3", u"\ufffd"}, // cut short at the end
        {"\xc3"
         "a",
         u"\ufffda"}, // cut short by a character
        {"\xe6\x96", u"\ufffd\ufffd"},
        {"\xc0\xaf", u"\ufffd\ufffd"}, // an overlong slash
        {"\xe0\x80\xaf", u"\ufffd\ufffd\ufffd"},
        {"\xf0\x80\x80\xaf", u"\ufffd\ufffd\ufffd\ufffd"},
        {"\xf4\x90\x80\x80", u"\ufffd\ufffd\ufffd\ufffd"}, // past U+10FFFF
        {"\xf8\x88\x80\x80\x80", u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
    };
    for (const auto& row : cases) EXPECT_EQ(utf16FromUtf8(row.utf8), row.utf16) << unitsOf(row.utf16);
}

// Any name Windows gives comes back to it unit for unit, whatever the units.
TEST(WideNames, EverySequenceOfUnitsComesBack) {
    const char16_t units[] = {0x0,    0x41,   0x7f,   0x80,   0x7ff,  0x800, 0xd7ff,
                              0xd800, 0xdbff, 0xdc00, 0xdfff, 0xe000, 0xffff};
    for (const char16_t first : units) {
        for (const char16_t second : units) {
            for (const char16_t third : units) {
                const std::u16string name{first, second, third};
                EXPECT_EQ(utf16FromUtf8(utf8FromUtf16(name)), name) << unitsOf(name);
            }
        }
    }
}

TEST(LongPathForm, OnlyPathsTooLongForTheUsualFormChange) {
    const std::u16string longName(300, u'a');
    const std::u16string justShort(shortPathLimit - 1 - 3, u'a');
    const std::u16string justLong(shortPathLimit - 3, u'a');
    const struct {
        std::u16string fullPath;
        std::u16string expected;
    } cases[] = {
        {u"C:\\data\\f.bin", u"C:\\data\\f.bin"},
        {u"C:\\" + justShort, u"C:\\" + justShort},
        {u"C:\\" + justLong, u"\\\\?\\C:\\" + justLong},
        {u"z:\\d\\" + longName, u"\\\\?\\z:\\d\\" + longName},
        {u"\\\\server\\share\\" + longName, u"\\\\?\\UNC\\server\\share\\" + longName},
        {u"\\\\?\\C:\\" + longName, u"\\\\?\\C:\\" + longName},
        {u"\\\\.\\pipe\\" + longName, u"\\\\.\\pipe\\" + longName},
        // Not a full path: the system is left to say what it makes of it.
        {u"data\\" + longName, u"data\\" + longName},
        {u"C:" + longName, u"C:" + longName},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(longPathForm(row.fullPath), row.expected) << utf8FromUtf16(row.fullPath.substr(0, 20));
    }
}

// Windows reads CON.bin, aux.txt and the like in any folder as the device; its full-path
// query says so, and only a path not written as a device path is taken for a file's.
TEST(DeviceNames, APathReadAsADeviceIsToldFromOneWrittenAsADevicePath) {
    const struct {
        std::u16string given, full;
        bool device;
    } cases[] = {
        {u"CON.bin", u"\\\\.\\CON", true},           {u"C:\\data\\aux.txt", u"\\\\.\\aux", true},
        {u"\\\\.\\COM1", u"\\\\.\\COM1", false},     {u"\\\\?\\C:\\data\\con.bin", u"\\\\?\\C:\\data\\con.bin", false},
        {u"conx.bin", u"C:\\data\\conx.bin", false},
    };
    for (const auto& row : cases) EXPECT_EQ(namesDevice(row.given, row.full), row.device) << utf8FromUtf16(row.given);
}

} // namespace
