// What the Windows backend keeps of the frames it draws on the console: where the window
// stood in the console's buffer, and how large both were, when the screen was last drawn.
// A window or buffer that has moved since (the window scrolled back through the buffer, the
// buffer scrolled or resized) shows cells the program did not draw there: the screen is
// drawn again whole. And the window's size the screen was last laid out for, which the
// reads tell a change of size from.
#pragma once

struct BackendState {
    int sizeColumns = 0;
    int sizeLines = 0;
    int windowLeft = 0;
    int windowTop = 0;
    int windowColumns = 0; // 0 until the screen is first drawn
    int windowLines = 0;
    int bufferColumns = 0;
    int bufferLines = 0;
};
