// Names from outside in messages: one line, nothing the terminal acts on.
#include "host/quoted.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(Quoted, EscapesWhatWouldBreakTheLineOrActOnTheTerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain.png", "\"plain.png\""},
        {"", "\"\""},
        {"two\nlines", "\"two\\nlines\""},
        {"tab\tcr\r", "\"tab\\tcr\\r\""},
        {"\x1b[2J\x01\x7f", "\"\\x1B[2J\\x01\\x7F\""},
        {"say \"hi\" \\ there", "\"say \\\"hi\\\" \\\\ there\""},
        // UTF-8 letters stay; the 8-bit controls, as bytes or in UTF-8, do not.
        {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80", "\"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80\""},
        {"\x9b" "2J", "\"\\x9B2J\""},
        {"\xc2\x9b" "2J\xc2\x85", "\"\\xC2\\x9B2J\\xC2\\x85\""},
        {"\xc2\xa0", "\"\xc2\xa0\""},  // U+00A0, the first after the controls
        // Bytes that are not UTF-8: cut short, overlong, a surrogate, beyond U+10FFFF, a lone continuation.
        {"\xe2\x94", "\"\\xE2\\x94\""},
        {"\xc0\xaf", "\"\\xC0\\xAF\""},
        {"\xed\xa0\x80", "\"\\xED\\xA0\\x80\""},
        {"\xf4\x90\x80\x80", "\"\\xF4\\x90\\x80\\x80\""},
        {"\x80" "a\xff", "\"\\x80a\\xFF\""},
    };
    for (const auto& [name, quoted] : cases) EXPECT_EQ(host::Quoted(name), quoted) << quoted;
}

}  // namespace
