// COLORTERM's hint and the names of a terminal type's direct-colour twin.
#include "host/terminal/colour_hints.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ColourHints, TruecolorAnd24bitHintDirectColour) {
    struct Case {
        const char* colorterm;
        bool direct;
    };
    constexpr Case cases[] = {{"truecolor", true}, {"24bit", true}, {"", false},       {"yes", false},
                              {"TRUECOLOR", false}, {"truecolour", false}, {"24bit ", false}, {"256", false}};
    for (const Case& c : cases) EXPECT_EQ(host::HintsDirectColour(c.colorterm), c.direct) << c.colorterm;
}

TEST(ColourHints, TwinsTakeTheDirectSuffixInPlaceOfTheColourCount) {
    struct Case {
        const char* type;
        std::vector<std::string> twins;
    };
    const Case cases[] = {
        {"xterm-256color", {"xterm-direct"}},
        {"tmux-256color", {"tmux-direct"}},
        {"xterm", {"xterm-direct"}},
        {"xterm-88color", {"xterm-direct"}},
        {"xterm-16color", {"xterm-direct"}},
        {"konsole-256color", {"konsole-direct"}},
        {"rxvt-unicode-256color", {"rxvt-unicode-direct", "rxvt-direct"}},
        {"xterm-mono", {"xterm-mono-direct", "xterm-direct"}},
        {"screen.xterm-256color", {"screen.xterm-direct"}},
        {"xterm-direct", {}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(host::DirectTwinCandidates(c.type), c.twins) << c.type;
}

}  // namespace
