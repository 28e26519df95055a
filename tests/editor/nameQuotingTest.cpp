#include "editor/nameQuoting.h"

#include <gtest/gtest.h>

#include <locale.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <random>
#include <string>

namespace {

// In the C locale, as in every locale for names of ASCII alone.
TEST(QuotedName, PlainNamesAsTheyAreAndEveryOtherInAFormAShellReadsBack) {
    const struct {
        std::string name;
        const char* whenNeeded;
        const char* always;
    } cases[] = {
        {"fw.bin", "fw.bin", "'fw.bin'"},
        {"/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12", "/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12",
         "'/tmp/hexpage-test-Ab3/data.bin.hexpage-rescue.12'"},
        {"a%b+c,d:e@f_g]h", "a%b+c,d:e@f_g]h", "'a%b+c,d:e@f_g]h'"},
        {"", "''", "''"},
        {"my file", "'my file'", "'my file'"},
        {"x#y~z", "x#y~z", "'x#y~z'"},
        {"#x", "'#x'", "'#x'"},
        {"~x", "'~x'", "'~x'"},
        {"a=b", "'a=b'", "'a=b'"},
        {"*?[x]$(y)`z`;&|<>{}!^\\\"", "'*?[x]$(y)`z`;&|<>{}!^\\\"'", "'*?[x]$(y)`z`;&|<>{}!^\\\"'"},
        {"C:\\dir\\f.bin", "'C:\\dir\\f.bin'", "'C:\\dir\\f.bin'"},
        // A single quote: in double quotes where that is enough, else outside the quotes.
        {"it's", "\"it's\"", "\"it's\""},
        {"'", "\"'\"", "\"'\""},
        {"it's $HOME", "'it'\\''s $HOME'", "'it'\\''s $HOME'"},
        {"''\n", "\\'\\'$'\\n'", "\\'\\'$'\\n'"},
        // Nothing of a name may move the cursor, recolour the screen, retitle the window
        // or split the line: every control is an escape, in C's letters where it has one.
        {"a\nb", "'a'$'\\n''b'", "'a'$'\\n''b'"},
        {"\r\t\a\b\v\f", "$'\\r\\t\\a\\b\\v\\f'", "$'\\r\\t\\a\\b\\v\\f'"},
        {"\x1b[2J\x1b[31mred", "$'\\033''[2J'$'\\033''[31mred'", "$'\\033''[2J'$'\\033''[31mred'"},
        {"\x1b]0;title\x07", "$'\\033'']0;title'$'\\a'", "$'\\033'']0;title'$'\\a'"},
        {std::string("nul\0x", 5), "'nul'$'\\000''x'", "'nul'$'\\000''x'"},
        {"\x7f", "$'\\177'", "$'\\177'"},
        // Bytes of 128 and over, whether or not they spell UTF-8: C1 controls among them.
        {"caf\xc3\xa9", "'caf'$'\\303\\251'", "'caf'$'\\303\\251'"},
        {"\x9b"
         "2J",
         "$'\\233''2J'", "$'\\233''2J'"},
        {"\xff", "$'\\377'", "$'\\377'"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded, NameCharset::ascii), row.whenNeeded) << row.name;
        EXPECT_EQ(quotedName(row.name, Quoting::always, NameCharset::ascii), row.always) << row.name;
        const bool ascii = std::all_of(row.name.begin(), row.name.end(), [](char c) { return c >= 0; });
        if (!ascii) continue;
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded, NameCharset::utf8), row.whenNeeded) << row.name;
        EXPECT_EQ(quotedName(row.name, Quoting::always, NameCharset::utf8), row.always) << row.name;
    }
}

// In a UTF-8 locale a name reads in its own letters, as the GNU tools show it; what a
// terminal would show as nothing, or would let reorder what follows, stays an escape, and
// so does every byte that is not well-formed UTF-8.
TEST(QuotedName, InUtf8LettersOfEveryScriptShowAndDisguisesStayEscaped) {
    const struct {
        std::string name;
        const char* utf8;
        const char* ascii;
    } cases[] = {
        {"caf\xc3\xa9.bin", "caf\xc3\xa9.bin", "'caf'$'\\303\\251''.bin'"},
        {"\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb.bin",
         "$'\\321\\204\\320\\260\\320\\271\\320\\273''.bin'"},
        {"\xe6\x96\x87\xe4\xbb\xb6", "\xe6\x96\x87\xe4\xbb\xb6", "$'\\346\\226\\207\\344\\273\\266'"},
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80", "$'\\360\\237\\230\\200'"},
        // Letters do not call for quotes; what else the name holds still does.
        {"my caf\xc3\xa9", "'my caf\xc3\xa9'", "'my caf'$'\\303\\251'"},
        {"it's caf\xc3\xa9", "\"it's caf\xc3\xa9\"", "'it'\\''s caf'$'\\303\\251'"},
        // Shown raw, U+202E would turn what follows about: this name would read fwexe.jpg.
        {"fw\xe2\x80\xaegpj.exe", "'fw'$'\\342\\200\\256''gpj.exe'", "'fw'$'\\342\\200\\256''gpj.exe'"},
        // The other embeddings, overrides and isolates, marks and invisible joiners.
        {"\xe2\x80\xab\xe2\x81\xa6\xe2\x80\x8f\xe2\x80\x8b",
         "$'\\342\\200\\253\\342\\201\\246\\342\\200\\217\\342\\200\\213'",
         "$'\\342\\200\\253\\342\\201\\246\\342\\200\\217\\342\\200\\213'"},
        // A byte order mark, a soft hyphen, a variation selector, a Hangul filler, a tag.
        {"a\xef\xbb\xbf\xc2\xad\xef\xb8\x8f\xe3\x85\xa4\xf3\xa0\x81\x81",
         "'a'$'\\357\\273\\277\\302\\255\\357\\270\\217\\343\\205\\244\\363\\240\\201\\201'",
         "'a'$'\\357\\273\\277\\302\\255\\357\\270\\217\\343\\205\\244\\363\\240\\201\\201'"},
        // C1 controls as characters (NEL, CSI), the line and paragraph separators.
        {"\xc2\x85\xc2\x9b"
         "2J\xe2\x80\xa8\xe2\x80\xa9",
         "$'\\302\\205\\302\\233''2J'$'\\342\\200\\250\\342\\200\\251'",
         "$'\\302\\205\\302\\233''2J'$'\\342\\200\\250\\342\\200\\251'"},
        // Noncharacters.
        {"\xef\xbf\xbe\xf0\x9f\xbf\xbf\xef\xb7\x90", "$'\\357\\277\\276\\360\\237\\277\\277\\357\\267\\220'",
         "$'\\357\\277\\276\\360\\237\\277\\277\\357\\267\\220'"},
        // Not UTF-8: a lone continuation, a cut sequence, an overlong slash, a surrogate,
        // past U+10FFFF, a byte no sequence starts with; a good letter right after.
        {"\x80"
         "a\xe2\x82"
         "b\xc0\xaf"
         "c\xed\xa0\x80"
         "d\xf4\x90\x80\x80"
         "e\xff\xc3\xa9",
         "$'\\200''a'$'\\342\\202''b'$'\\300\\257''c'$'\\355\\240\\200''d'$'\\364\\220\\200\\200''e'$'\\377''\xc3\xa9'",
         "$'\\200''a'$'\\342\\202''b'$'\\300\\257''c'$'\\355\\240\\200''d'$'\\364\\220\\200\\200''e'$'"
         "\\377\\303\\251'"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded, NameCharset::utf8), row.utf8) << row.name;
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded, NameCharset::ascii), row.ascii) << row.name;
    }
    EXPECT_EQ(quotedName("caf\xc3\xa9.bin", Quoting::always, NameCharset::utf8), "'caf\xc3\xa9.bin'");
}

// On the Windows console a name is written as cmd reads it back: as it is when it can be,
// else in double quotes; letters of every script as they are; and in <U+...> what may not
// be shown, or would end the quotes, or read as such an escape.
TEST(QuotedName, OnTheWindowsConsoleInDoubleQuotesWithItsLetters) {
    const struct {
        std::string name;
        const char* whenNeeded;
        const char* always;
    } cases[] = {
        {"C:\\data\\fw.bin", "C:\\data\\fw.bin", "\"C:\\data\\fw.bin\""},
        {"\\\\server\\share\\fw-1_2@3#4$5.bin", "\\\\server\\share\\fw-1_2@3#4$5.bin",
         "\"\\\\server\\share\\fw-1_2@3#4$5.bin\""},
        {"", "\"\"", "\"\""},
        {"C:\\my files\\fw.bin", "\"C:\\my files\\fw.bin\"", "\"C:\\my files\\fw.bin\""},
        {"it's", "\"it's\"", "\"it's\""},
        {"a&b|c^d(e)f%g!h=i;j,k+l[m]n{o}p~q`r", "\"a&b|c^d(e)f%g!h=i;j,k+l[m]n{o}p~q`r\"",
         "\"a&b|c^d(e)f%g!h=i;j,k+l[m]n{o}p~q`r\""},
        {"caf\xc3\xa9.bin", "caf\xc3\xa9.bin", "\"caf\xc3\xa9.bin\""},
        {"C:\\\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\\\xe6\x96\x87\xe4\xbb\xb6.bin",
         "C:\\\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\\\xe6\x96\x87\xe4\xbb\xb6.bin",
         "\"C:\\\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb\\\xe6\x96\x87\xe4\xbb\xb6.bin\""},
        {"my caf\xc3\xa9", "\"my caf\xc3\xa9\"", "\"my caf\xc3\xa9\""},
        // Shown raw, U+202E would turn what follows about: this name would read fwexe.jpg.
        {"fw\xe2\x80\xaegpj.exe", "\"fw<U+202E>gpj.exe\"", "\"fw<U+202E>gpj.exe\""},
        {"a\x1b[2J\n\x7f", "\"a<U+001B>[2J<U+000A><U+007F>\"", "\"a<U+001B>[2J<U+000A><U+007F>\""},
        {"\xc2\x9b\xef\xbb\xbf\xf3\xa0\x81\x81", "\"<U+009B><U+FEFF><U+E0041>\"", "\"<U+009B><U+FEFF><U+E0041>\""},
        // What Windows names never hold, from names that came another way.
        {"x\"y<z>", "\"x<U+0022>y<U+003C>z<U+003E>\"", "\"x<U+0022>y<U+003C>z<U+003E>\""},
        // A lone surrogate, which Windows names may hold, is one unit; other bytes are bytes.
        {"\xed\xa0\x80.bin", "\"<U+D800>.bin\"", "\"<U+D800>.bin\""},
        {"a\xed\xbf\xbf", "\"a<U+DFFF>\"", "\"a<U+DFFF>\""},
        {"\xff\xe2\x82", "\"<xFF><xE2><x82>\"", "\"<xFF><xE2><x82>\""},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(quotedName(row.name, Quoting::whenNeeded, NameCharset::windowsConsole), row.whenNeeded) << row.name;
        EXPECT_EQ(quotedName(row.name, Quoting::always, NameCharset::windowsConsole), row.always) << row.name;
    }
}

// The classification alone, as another quoting style would take it: how far a character
// runs, whichever way it is shown.
TEST(FirstNameCharacter, SpansOneWholeCharacterOrOneByteThatIsNone) {
    const struct {
        std::string name;
        NameCharset charset;
        std::size_t length;
        bool shown;
    } cases[] = {
        {"a", NameCharset::utf8, 1, true},
        {"\x1b[", NameCharset::utf8, 1, false},
        {"\xc3\xa9x", NameCharset::utf8, 2, true},
        {"\xc3\xa9x", NameCharset::ascii, 1, false},
        {"\xe2\x80\xaex", NameCharset::utf8, 3, false},
        {"\xf0\x9f\x98\x80", NameCharset::utf8, 4, true},
        {"\xf0\x9f\x98", NameCharset::utf8, 1, false},
        {"\xe2\x82x", NameCharset::utf8, 1, false},
    };
    for (const auto& row : cases) {
        const NameCharacter character = firstNameCharacter(row.name, row.charset);
        EXPECT_EQ(character.length, row.length) << row.name;
        EXPECT_EQ(character.shown, row.shown) << row.name;
    }
}

// Whatever the bytes, in the C locale the result is printable ASCII alone.
TEST(QuotedName, NoByteOutsidePrintableAsciiEverComesOut) {
    std::string every;
    for (int byte = 0; byte < 256; ++byte) every += static_cast<char>(byte);
    for (const Quoting quoting : {Quoting::whenNeeded, Quoting::always}) {
        for (const char c : quotedName(every, quoting, NameCharset::ascii)) {
            EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << int(static_cast<unsigned char>(c));
        }
    }
}

// Whatever the bytes, in UTF-8 and on the Windows console the result is well-formed UTF-8
// with no control character in it, as the C library's own UTF-8 locale reads it, and on
// the Windows console no quote but those around it: every byte, every pair of bytes, and
// strings of random pieces of UTF-8 and stray bytes.
TEST(QuotedName, InUtf8NothingComesOutButWellFormedCharactersThatAreNoControls) {
    const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(utf8, static_cast<locale_t>(nullptr)) << "the C library has no C.UTF-8 locale to read the result with";
    const locale_t previous = uselocale(utf8);
    const auto checkCharacters = [](const std::string& quoted) {
        std::mbstate_t state{};
        for (std::size_t i = 0; i < quoted.size();) {
            wchar_t character = 0;
            const std::size_t length = std::mbrtowc(&character, quoted.data() + i, quoted.size() - i, &state);
            if (length == 0 || length > quoted.size() - i) {
                ADD_FAILURE() << "not well-formed at byte " << i << " of " << testing::PrintToString(quoted);
                return;
            }
            if (std::iswcntrl(static_cast<wint_t>(character)) != 0) {
                ADD_FAILURE() << "control U+" << std::hex << static_cast<unsigned>(character) << " in "
                              << testing::PrintToString(quoted);
                return;
            }
            i += length;
        }
    };
    const auto check = [&](const std::string& name) {
        for (const NameCharset charset : {NameCharset::utf8, NameCharset::windowsConsole}) {
            const std::string quoted = quotedName(name, Quoting::whenNeeded, charset);
            if (charset == NameCharset::windowsConsole &&
                quoted.find('"', quoted.front() == '"' ? 1 : 0) < quoted.size() - 1) {
                ADD_FAILURE() << "a quote inside " << testing::PrintToString(quoted);
                return;
            }
            checkCharacters(quoted);
        }
    };
    for (int first = 0; first < 256; ++first) {
        check(std::string(1, static_cast<char>(first)));
        for (int second = 0; second < 256; ++second) check({static_cast<char>(first), static_cast<char>(second)});
    }
    const std::string pieces[] = {"a",        "\xc3\xa9",     "\xe2\x80\xae", "\xf0\x9f\x98\x80",
                                  "\xc2\x9b", "\xe2\x80\xa8", "\x1b",         "\x9b",
                                  "\xe2",     "\x80",         "\xf4\x90",     "'",
                                  " "};
    std::mt19937 random(25);
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    for (int round = 0; round < 20000; ++round) {
        std::string name;
        for (int piece = 0; piece < 6; ++piece) name += pieces[pick(random)];
        check(name);
    }
    uselocale(previous);
    freelocale(utf8);
}

} // namespace
