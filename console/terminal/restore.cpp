// The end of the program's use of the terminal, the same on every system: the screen sent
// as drawn, the terminal's own colours for whatever comes after it, and its modes given
// back (see backend.h for the steps each system takes).

#include "console/terminal/backend.h"

void terminalRestore(Terminal& terminal) {
    selectColors(terminal.screen, ownColors);
    sendLastFrame(terminal);
    giveModesBackForGood();
}
