// The key tables agree by the PC's scan code: each extended key a script can
// name is one the terminal's decoder can produce, with or without the
// terminal's description, so the sim tests nothing a user cannot type.
#include <gtest/gtest.h>

#include <algorithm>

#include "host/terminal/key_decoder.h"
#include "host/headless_run.h"

TEST(KeyTables, EveryExtendedKeyTheSimNamesTheTerminalSends) {
    const host::KeyTable table = host::BuildKeyTable([](const char*) -> const char* { return nullptr; });
    int extended = 0;
    for (const host::NamedKey& key : host::NamedKeys) {
        if (key.keystroke == host::ScriptCtrlBreak || (key.keystroke & 0xFF) != 0) continue;
        ++extended;
        EXPECT_TRUE(std::any_of(table.begin(), table.end(),
                                [&](const host::KeyTableEntry& entry) { return entry.keystroke == key.keystroke; }))
            << key.name << " has no terminal sequence";
    }
    EXPECT_EQ(extended, 8);  // Up, Down, Left, Right, PgUp, PgDn, Home, End
}
