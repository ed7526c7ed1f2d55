#include "pc/ansi_driver.h"

#include "pc/bios_video.h"
#include "pc/machine.h"

// Placeholder teletype until the escape-sequence parser lands: printable
// bytes at the cursor, CR and LF.
void AnsiOutput(std::uint8_t byte) {
    CursorState cursor = Int10GetCursor();
    if (byte == '\r') {
        Int10SetCursorPosition(0, cursor.row);
    } else if (byte == '\n') {
        if (cursor.row + 1 < Pc.bios.rows)
            Int10SetCursorPosition(cursor.column, static_cast<std::uint8_t>(cursor.row + 1));
        else
            Int10ScrollUp(1, Pc.ansi.attribute, 0, 0, static_cast<std::uint8_t>(Pc.bios.rows - 1),
                          static_cast<std::uint8_t>(Pc.bios.columns - 1));
    } else {
        Int10WriteCharAttr(byte, Pc.ansi.attribute, 1);
        if (cursor.column + 1 < Pc.bios.columns)
            Int10SetCursorPosition(static_cast<std::uint8_t>(cursor.column + 1), cursor.row);
    }
}
