"""What a terminal shows after a stream of output, through libvterm (the emulator the
end-to-end tests use), so that runs can be compared by their screens rather than by the
sequences that happened to draw them; and what the terminal says back to the program,
as a terminal window would say it."""

import ctypes
import ctypes.util


class _Pos(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


class _Color(ctypes.Structure):
    # A union in libvterm: the type byte, then three colour bytes or an index.
    _fields_ = [("type", ctypes.c_uint8), ("first", ctypes.c_uint8), ("second", ctypes.c_uint8),
                ("third", ctypes.c_uint8)]


class _Cell(ctypes.Structure):
    _fields_ = [("chars", ctypes.c_uint32 * 6), ("width", ctypes.c_char), ("attrs", ctypes.c_uint32),
                ("fg", _Color), ("bg", _Color)]


_INDEXED = 0x01
_DEFAULT_FG = 0x02
_DEFAULT_BG = 0x04
_STYLE_BITS = 0x3f  # bold, underline (two bits), italic, blink, reverse


def _library():
    lib = ctypes.CDLL(ctypes.util.find_library("vterm") or "libvterm.so.0")
    lib.vterm_new.restype = ctypes.c_void_p
    lib.vterm_new.argtypes = [ctypes.c_int, ctypes.c_int]
    lib.vterm_free.argtypes = [ctypes.c_void_p]
    lib.vterm_set_utf8.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_input_write.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.vterm_output_read.restype = ctypes.c_size_t
    lib.vterm_output_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t]
    lib.vterm_obtain_screen.restype = ctypes.c_void_p
    lib.vterm_obtain_screen.argtypes = [ctypes.c_void_p]
    lib.vterm_obtain_state.restype = ctypes.c_void_p
    lib.vterm_obtain_state.argtypes = [ctypes.c_void_p]
    lib.vterm_screen_reset.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.vterm_screen_get_text.restype = ctypes.c_size_t
    lib.vterm_screen_get_text.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_size_t, _Rect]
    lib.vterm_screen_get_cell.argtypes = [ctypes.c_void_p, _Pos, ctypes.POINTER(_Cell)]
    lib.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Pos)]
    return lib


def _colour(colour, default):
    if colour.type & default:
        return "default"
    if colour.type & _INDEXED:
        return colour.first
    return (colour.first, colour.second, colour.third)


class Emulator:
    """A terminal's screen, fed the output as it arrives, as a terminal window would be."""

    def __init__(self, rows, columns):
        self._lib = _library()
        self.rows, self.columns = rows, columns
        self._terminal = self._lib.vterm_new(rows, columns)
        self._lib.vterm_set_utf8(self._terminal, 1)
        self._screen = self._lib.vterm_obtain_screen(self._terminal)
        self._lib.vterm_screen_reset(self._screen, 1)
        self._reply = ctypes.create_string_buffer(4096)
        self._text = ctypes.create_string_buffer(columns * 4 + 1)

    def feed(self, output):
        """Takes output as the terminal reads it; returns what the terminal says back (the
        answers to the program's questions), as a terminal sends them on its input."""
        replies = b""
        for start in range(0, len(output), 4096):
            piece = output[start:start + 4096]
            self._lib.vterm_input_write(self._terminal, piece, len(piece))
            while True:
                size = self._lib.vterm_output_read(self._terminal, self._reply, len(self._reply))
                if size == 0:
                    break
                replies += self._reply.raw[:size]
        return replies

    def screen(self):
        """The text of every line and the cursor position."""
        lines = []
        for row in range(self.rows):
            length = self._lib.vterm_screen_get_text(self._screen, self._text, len(self._text),
                                                     _Rect(row, row + 1, 0, self.columns))
            lines.append(self._text.raw[:length].decode("utf-8", "replace").rstrip())
        return lines, self.cursor()

    def cursor(self):
        position = _Pos()
        self._lib.vterm_state_get_cursorpos(self._lib.vterm_obtain_state(self._terminal), ctypes.byref(position))
        return position.row, position.col

    def cells(self):
        """Every cell as (its character, foreground, background, styles), line by line."""
        cell = _Cell()
        grid = []
        for row in range(self.rows):
            line = []
            for column in range(self.columns):
                self._lib.vterm_screen_get_cell(self._screen, _Pos(row, column), ctypes.byref(cell))
                character = chr(cell.chars[0]) if 0 < cell.chars[0] < 0x110000 else " "
                line.append((character, _colour(cell.fg, _DEFAULT_FG), _colour(cell.bg, _DEFAULT_BG),
                             cell.attrs & _STYLE_BITS))
            grid.append(line)
        return grid

    def close(self):
        if self._terminal:
            self._lib.vterm_free(self._terminal)
            self._terminal = None
