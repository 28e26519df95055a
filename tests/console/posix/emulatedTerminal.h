// A terminal emulator in the test's own process (libvterm, as the end-to-end tests read
// the real program's screen through), fed the bytes a frame sends: what a terminal shows
// after them, cell by cell, as the screen model names cells, to compare with the model.
#pragma once

#include "console/terminal/posix/colorBits.h"
#include "console/terminal/screenModel.h"
#include "console/terminal/utf8.h"

#include <vterm.h>

#include <cstdint>
#include <string>
#include <string_view>

class EmulatedTerminal {
public:
    EmulatedTerminal(int columns, int lines) : columns_(columns), lines_(lines) {
        vterm_ = vterm_new(lines, columns);
        vterm_set_utf8(vterm_, 1);
        screen_ = vterm_obtain_screen(vterm_);
        vterm_screen_reset(screen_, 1);
    }
    ~EmulatedTerminal() { vterm_free(vterm_); }
    EmulatedTerminal(const EmulatedTerminal&) = delete;
    EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

    // As a terminal whose output processing turns a line end into a return and a line end.
    void feed(std::string_view bytes) {
        std::string processed;
        for (const char byte : bytes) {
            if (byte == '\n') processed += '\r';
            processed += byte;
        }
        vterm_input_write(vterm_, processed.data(), processed.size());
        char discard[256];
        while (vterm_output_read(vterm_, discard, sizeof discard) > 0) {}
    }

    void resize(int columns, int lines) {
        columns_ = columns;
        lines_ = lines;
        vterm_set_size(vterm_, lines, columns);
    }

    // The cell as the model would hold it: its character's UTF-8 bytes (the right half of
    // a wide one as continuationGlyph) and its colours as a console attribute word, or
    // ownColors where both are the terminal's own.
    ScreenCell cell(int column, int line) const {
        VTermScreenCell raw{};
        vterm_screen_get_cell(screen_, VTermPos{line, column}, &raw);
        // Nothing written there is a blank.
        // The right half of a wide character keeps no colours either: they are its left half's.
        if (raw.chars[0] == static_cast<std::uint32_t>(-1)) return {continuationGlyph, cell(column - 1, line).colors};
        return {raw.chars[0] != 0 ? packed(raw.chars[0]) : blankGlyph, colorsOf(raw)};
    }

    int cursorColumn() const { return cursor().col; }
    int cursorLine() const { return cursor().row; }
    int columns() const { return columns_; }
    int lines() const { return lines_; }

private:
    VTermPos cursor() const {
        VTermPos position{};
        vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
        return position;
    }

    static std::uint32_t packed(std::uint32_t point) {
        std::string bytes;
        appendUtf8(bytes, point);
        std::uint32_t glyph = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            glyph |= std::uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
        return glyph;
    }

    // An ANSI palette index (0-15) as the console's colour bits.
    static int consoleBits(int index) { return swapRedAndBlue(index & 7) | (index >= 8 ? brightBit : 0); }

    static CellColors colorsOf(const VTermScreenCell& raw) {
        // Styles the model never draws.
        if (raw.attrs.bold != 0 || raw.attrs.underline != 0 || raw.attrs.reverse != 0) return unknownColors;
        const bool ownForeground = VTERM_COLOR_IS_DEFAULT_FG(&raw.fg);
        const bool ownBackground = VTERM_COLOR_IS_DEFAULT_BG(&raw.bg);
        if (ownForeground && ownBackground) return ownColors;
        // One of them the terminal's own and the other not: no cell the model draws.
        if (ownForeground || ownBackground || !VTERM_COLOR_IS_INDEXED(&raw.fg) || !VTERM_COLOR_IS_INDEXED(&raw.bg))
            return unknownColors;
        return static_cast<CellColors>(consoleBits(raw.fg.indexed.idx) | consoleBits(raw.bg.indexed.idx) << 4);
    }

    int columns_;
    int lines_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};
