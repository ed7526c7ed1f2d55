/*
 * Runs the text-screen and keyboard services on the simulated machine and checks what they leave
 * in the shared Program record, in video memory and at the BIOS cursor. The fixture starts the
 * program before each test; a test that needs another start state, or that goes on after the
 * program has ended, calls Start again. Keys are queued before the service that reads them is
 * called. A program end arrives as an exception, which ExitStatusOf turns into a status.
 */
#include "screen/program_data.h"
#include "screen/screen_services.h"

#include "pc/bios_video.h"
#include "pc/keyboard_layout.h"
#include "services_fixture.h"

using ScreenServicesTest = ServicesTest;

TEST_F(ScreenServicesTest, StartUpRecordsModeAndAttribute) {
    struct Case {
        std::uint8_t mode;
        bool font8x8;
        std::uint8_t attribute;
        std::uint16_t recorded;
        std::uint8_t startAttribute;
    };
    // The 8x8 font is recorded as MoreThan25Rows added to the mode number. Mode 7 counts as a text
    // mode and is kept.
    const Case cases[] = {
        {3, false, 0x07, 3, 0x07},
        {3, true, 0x1F, 3 + MoreThan25Rows, 0x1F},
        {1, false, 0x9F, 1, 0x1F},  // bit 7 (blink) is cleared
        {7, false, 0x70, 7, 0x70},
        {0x12, false, 0x07, 3, 0x07},  // a graphics mode becomes mode 3
        {0x13, false, 0x07, 3, 0x07},
    };
    for (const Case& c : cases) {
        StartState start;
        start.mode = c.mode;
        start.font8x8 = c.font8x8;
        start.attribute = c.attribute;
        start.cursorColumn = 5;
        start.cursorRow = 4;
        Start(start);
        EXPECT_EQ(Program.recordedMode, c.recorded) << int(c.mode);
        EXPECT_EQ(Program.startAttribute, c.startAttribute) << int(c.mode);
        EXPECT_EQ(Program.currentAttribute, c.startAttribute);
        EXPECT_TRUE(Program.breakExits);
    }
}

TEST_F(ScreenServicesTest, ForegroundAndBackgroundArithmetic) {
    struct Case {
        std::uint8_t before;
        bool foreground;
        std::uint8_t colour, after;
    };
    // A background colour counts modulo 8: 9 becomes 1, so 0Fh turns into 1Fh and blink stays
    // clear. Setting foreground 2 on 97h keeps background 1 but drops bit 7, which gives 12h.
    const Case cases[] = {
        {0x07, true, 15, 0x0F},  {0x17, true, 4, 0x14},  {0x97, true, 2, 0x12},  // blink goes with foreground
        {0x07, true, 17, 0x81},  {0x07, true, 0x1F, 0x8F},                          // above 15: blink plus low bits
        {0x07, false, 7, 0x77},  {0x8F, false, 1, 0x9F}, {0x0F, false, 9, 0x1F},   // background keeps blink
    };
    for (const Case& c : cases) {
        Program.currentAttribute = c.before;
        if (c.foreground)
            SetForeground(c.colour);
        else
            SetBackground(c.colour);
        EXPECT_EQ(Program.currentAttribute, c.after) << std::hex << int(c.before) << " " << int(c.colour);
    }
}

TEST_F(ScreenServicesTest, SetTextModeClearsHomesAndResetsTheAttribute) {
    StartState start;
    start.attribute = 0x1F;
    Start(start);
    // Differs from the start attribute, so the check below shows that the mode switch goes back to
    // 1Fh.
    Program.currentAttribute = 0x7F;
    MoveCursor(30, 10);
    SetTextMode(3);
    EXPECT_EQ(Program.currentAttribute, 0x1F);
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CharAt(1, 1), ' ');
    // The mode switch blanks the cells with 07h, whatever the program's attribute is.
    EXPECT_EQ(AttrAt(1, 1), 0x07);
    SetTextMode(3 + MoreThan25Rows);
    EXPECT_EQ(Int10GetRows(), 50);
    EXPECT_EQ(Program.recordedMode, 3 + MoreThan25Rows);
    SetTextMode(0x13);  // not a text mode: 3
    EXPECT_EQ(Program.recordedMode, 3);
}

TEST_F(ScreenServicesTest, MoveCursorIgnoresPositionsOffTheWindow) {
    MoveCursor(80, 25);
    EXPECT_EQ(CursorColumn(), 80);
    EXPECT_EQ(CursorRow(), 25);
    // Each pair is one step past one edge. The coordinate that is in range must not be applied
    // either, so the cursor stays at 80, 25.
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
        MoveCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
        EXPECT_EQ(CursorColumn(), 80);
        EXPECT_EQ(CursorRow(), 25);
    }
}

TEST_F(ScreenServicesTest, ClearWindowFillsWithCurrentAttributeAndHomes) {
    Program.currentAttribute = 0x1F;
    MoveCursor(10, 10);
    ClearWindow();
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
    for (int row : {1, 13, 25})
        for (int column : {1, 40, 80}) {
            EXPECT_EQ(CharAt(column, row), ' ');
            EXPECT_EQ(AttrAt(column, row), 0x1F);
        }
}

TEST_F(ScreenServicesTest, ExtendedKeysComeAsZeroThenScanCode) {
    // Character 0 marks an extended key, which takes two reads; its scan code must come out before
    // the Q queued behind it.
    TypeKeystroke(Keystroke(ScanPageDown, 0));
    TypeKeystroke(Keystroke(0x10, 'Q'));
    EXPECT_TRUE(KeyWaiting());
    EXPECT_EQ(WaitKey(), 0);
    EXPECT_TRUE(KeyWaiting());  // the scan code waits
    EXPECT_EQ(WaitKey(), ScanPageDown);
    EXPECT_EQ(WaitKey(), 'Q');
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ScreenServicesTest, CtrlBreakYieldsThreeWhileItDoesNotExit) {
    // Start-up leaves breakExits on, so it has to be cleared before the break is typed.
    Program.breakExits = false;
    TypeKeystroke(Keystroke(0x1E, 'a'));
    TypeCtrlBreak();  // empties the buffer first
    EXPECT_EQ(WaitKey(), CtrlBreakCharacter);
    EXPECT_FALSE(KeyWaiting());
}

TEST_F(ScreenServicesTest, CtrlBreakEndsTheProgramAtTheNextKeyReadOrScreenWrite) {
    TypeCtrlBreak();
    // Typed after the break, yet never delivered: the ending empties the queue.
    TypeKeystroke(Keystroke(0x1E, 'a'));
    MoveCursor(1, 5);
    EXPECT_EQ(ExitStatusOf([] { WaitKey(); }), 255);
    EXPECT_EQ(CharAt(1, 5), '^');
    EXPECT_EQ(CharAt(2, 5), 'C');
    // The ^C is followed by a line end, so the cursor goes from row 5 to 6.
    EXPECT_EQ(CursorRow(), 6);
    EXPECT_EQ(QueuedKeystrokes(), 0);

    Start();
    TypeCtrlBreak();
    const std::uint8_t text[] = {'x'};
    EXPECT_EQ(ExitStatusOf([&] { WriteToScreen(text); }), 255);
    EXPECT_EQ(CharAt(1, 1), '^');
}

TEST_F(ScreenServicesTest, ScreenOutputDrawsAtTheCursorWrapsAndScrolls) {
    Program.currentAttribute = 0x4E;
    MoveCursor(79, 25);
    // The b fills column 80 of the last row, so the text wraps and the screen scrolls once. The
    // final bell moves nothing.
    const std::uint8_t text[] = {'a', 'b', 'c', '\r', 'd', '\b', 'e', '\a'};
    WriteToScreen(text);
    EXPECT_EQ(CharAt(79, 24), 'a');  // row 25 scrolled up into 24
    EXPECT_EQ(CharAt(80, 24), 'b');
    EXPECT_EQ(AttrAt(80, 24), 0x4E);
    EXPECT_EQ(CharAt(1, 25), 'e');  // c, then CR, d, BS: e overwrites them
    // No character was written here: the row scrolled in takes the current attribute.
    EXPECT_EQ(AttrAt(2, 25), 0x4E);
    EXPECT_EQ(CursorColumn(), 2);
    EXPECT_EQ(CursorRow(), 25);
}
