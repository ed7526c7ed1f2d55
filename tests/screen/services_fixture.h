// A started program's services on a fresh machine, with a keyboard the test
// types into: what the viewer finds when its main procedure begins.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "pc/bios_keyboard.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"
#include "screen/text_channel.h"

namespace {
using namespace pc;
using namespace screen;
}  // namespace

struct NothingToType {};

inline std::deque<std::uint16_t> KeysToType;

inline void TypeNextKey() {
    if (KeysToType.empty()) throw NothingToType{};
    TypeKeystroke(KeysToType.front());
    KeysToType.pop_front();
}

class ServicesTest : public ::testing::Test {
protected:
    void Start(const StartState& start = {}) {
        KeysToType.clear();
        Pc.hooks = {nullptr, TypeNextKey, nullptr};
        ResetMachine(start);
        ASSERT_TRUE(LoadProgram(64000, 70000, 655360));
        StartRuntime();
        StartScreenServices();
    }
    void SetUp() override { Start(); }
    void TearDown() override { Pc.hooks = {}; }

    static std::uint8_t CharAt(int column, int row) {
        return VideoByte(ColourSegment, static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2));
    }
    static std::uint8_t AttrAt(int column, int row) {
        return VideoByte(ColourSegment, static_cast<std::uint16_t>((row - 1) * 160 + (column - 1) * 2 + 1));
    }
    static std::string StandardError() {
        return {Pc.dos.standardErrorBytes.begin(), Pc.dos.standardErrorBytes.end()};
    }
    // Runs `body`, which must end the program; returns the exit status.
    template <typename Body>
    static int ExitStatusOf(Body body) {
        try {
            body();
        } catch (const ProcessEnded& end) {
            return end.status;
        }
        ADD_FAILURE() << "the program did not end";
        return -1;
    }
};
