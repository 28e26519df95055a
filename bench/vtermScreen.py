"""What a terminal shows after a stream of output, through libvterm (the emulator the
end-to-end tests use), so that runs can be compared by their screens rather than by the
sequences that happened to draw them."""

import ctypes
import ctypes.util


class _Pos(ctypes.Structure):
    _fields_ = [("row", ctypes.c_int), ("col", ctypes.c_int)]


class _Rect(ctypes.Structure):
    _fields_ = [("start_row", ctypes.c_int), ("end_row", ctypes.c_int),
                ("start_col", ctypes.c_int), ("end_col", ctypes.c_int)]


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
    lib.vterm_state_get_cursorpos.argtypes = [ctypes.c_void_p, ctypes.POINTER(_Pos)]
    return lib


class Emulator:
    """A terminal's screen, fed the output as it arrives, as a terminal window would be."""

    def __init__(self, rows, columns):
        self._lib = _library()
        self._rows, self._columns = rows, columns
        self._terminal = self._lib.vterm_new(rows, columns)
        self._lib.vterm_set_utf8(self._terminal, 1)
        self._screen = self._lib.vterm_obtain_screen(self._terminal)
        self._lib.vterm_screen_reset(self._screen, 1)
        self._reply = ctypes.create_string_buffer(4096)
        self._text = ctypes.create_string_buffer(columns * 4 + 1)

    def feed(self, output):
        # In pieces, draining the replies the emulator would send back to the program.
        for start in range(0, len(output), 4096):
            piece = output[start:start + 4096]
            self._lib.vterm_input_write(self._terminal, piece, len(piece))
            while self._lib.vterm_output_read(self._terminal, self._reply, len(self._reply)) > 0:
                pass

    def screen(self):
        """The text of every line and the cursor position."""
        lines = []
        for row in range(self._rows):
            length = self._lib.vterm_screen_get_text(self._screen, self._text, len(self._text),
                                                     _Rect(row, row + 1, 0, self._columns))
            lines.append(self._text.raw[:length].decode("utf-8", "replace").rstrip())
        cursor = _Pos()
        self._lib.vterm_state_get_cursorpos(self._lib.vterm_obtain_state(self._terminal), ctypes.byref(cursor))
        return lines, (cursor.row, cursor.col)

    def close(self):
        if self._terminal:
            self._lib.vterm_free(self._terminal)
            self._terminal = None
