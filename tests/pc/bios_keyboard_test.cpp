// The BIOS keyboard ring: 16 words, one always free, so 15 keystrokes wait
// and a 16th typed ahead is dropped, as on the PC.
#include <gtest/gtest.h>

#include <cstdint>

#include "pc/bios_keyboard.h"
#include "pc/machine.h"

namespace {
using namespace pc;
}  // namespace

namespace {

class BiosKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override { ResetMachine({}); }
    void TearDown() override { Pc.hooks = {}; }
};

}  // namespace

TEST_F(BiosKeyboardTest, HoldsFifteenKeystrokesAndDropsTheSixteenth) {
    for (std::uint16_t key = 1; key <= 16; ++key) TypeKeystroke(Keystroke(0x10, static_cast<std::uint8_t>(key)));
    EXPECT_EQ(QueuedKeystrokes(), 15);
    for (std::uint16_t key = 1; key <= 15; ++key)
        EXPECT_EQ(TakeKeystroke(), Keystroke(0x10, static_cast<std::uint8_t>(key)));
    EXPECT_EQ(TakeKeystroke(), std::nullopt);  // the 16th never went in
}

TEST_F(BiosKeyboardTest, TheRingWrapsAndStaysFullAtFifteen) {
    // Start anywhere on the ring: after taking some, the tail has wrapped.
    for (int i = 0; i < 10; ++i) TypeKeystroke(Keystroke(0x1E, 'a'));
    for (int i = 0; i < 10; ++i) TakeKeystroke();
    for (std::uint16_t key = 1; key <= 17; ++key) TypeKeystroke(Keystroke(0x10, static_cast<std::uint8_t>(key)));
    EXPECT_EQ(QueuedKeystrokes(), 15);
    for (std::uint16_t key = 1; key <= 15; ++key)
        EXPECT_EQ(TakeKeystroke(), Keystroke(0x10, static_cast<std::uint8_t>(key)));
    EXPECT_EQ(QueuedKeystrokes(), 0);
    // Room again once a key is taken.
    TypeKeystroke(Keystroke(0x30, 'b'));
    EXPECT_EQ(PeekKeystroke(), Keystroke(0x30, 'b'));
}

TEST_F(BiosKeyboardTest, ReadTakesFromTheHeadAndStatusLeavesItThere) {
    TypeKeystroke(Keystroke(0x48, 0));
    TypeKeystroke(Keystroke(0x01, 0x1B));
    EXPECT_EQ(Int16KeyStatus(), Keystroke(0x48, 0));
    EXPECT_EQ(QueuedKeystrokes(), 2);
    EXPECT_EQ(Int16ReadKey(), Keystroke(0x48, 0));
    EXPECT_EQ(Int16ReadKey(), Keystroke(0x01, 0x1B));
    EXPECT_THROW(Int16ReadKey(), KeyboardStarved);  // empty and no host to type
}
