// The strings the painter fills in itself, without the terminfo library:
// for every type and capability it takes that way, the same bytes as
// tiparm, and the length it counts without making them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "host/terminal/description.h"

// Last: the description's capability macros would rename fields in the headers before.
#include <curses.h>
#include <term.h>

namespace {

constexpr const char* Types[] = {"xterm-256color", "xterm", "xterm-direct", "tmux-256color", "screen",
                                 "linux",          "vt100", "vt220",        "ansi",          "rxvt-unicode-256color"};
constexpr const char* Capabilities[] = {"cup", "hpa", "vpa", "cuf", "csr", "indn", "rin", "setaf", "setab", "rep"};
struct Parameters {
    int first, second;
};
constexpr Parameters Values[] = {{0, 0}, {1, 2}, {9, 10}, {23, 79}, {24, 99}, {99, 100}, {255, 7}, {16777215, 3}};

TEST(PlainParameters, AreFilledInAsTheTerminfoLibraryDoes) {
    int plain = 0;
    for (const char* type : Types) {
        ASSERT_TRUE(host::ReadDescription(type)) << type;
        for (const char* name : Capabilities) {
            const char* capability = host::DescriptionString(name);
            if (!host::HasPlainParameters(capability)) continue;
            ++plain;
            for (const auto [first, second] : Values) {
                const std::string expected = tiparm(capability, first, second);
                std::string made = "before";
                const std::size_t length = host::AppendPlainParameters(&made, capability, first, second);
                EXPECT_EQ(made, "before" + expected) << type << " " << name << " " << first << "," << second;
                EXPECT_EQ(length, expected.size()) << type << " " << name;
                EXPECT_EQ(host::AppendPlainParameters(nullptr, capability, first, second), expected.size())
                    << type << " " << name;
                const std::optional<host::PlainLength> measured = host::MeasurePlain(capability);
                ASSERT_TRUE(measured.has_value()) << type << " " << name;
                EXPECT_EQ(host::LengthOf(*measured, first, second), expected.size()) << type << " " << name;
            }
        }
    }
    // xterm's kind alone has cup, hpa, vpa, cuf, csr, indn and rin so.
    EXPECT_GE(plain, 7 * 2);
}

TEST(PlainParameters, LeaveConditionsAndPaddingToTheLibrary) {
    ASSERT_TRUE(host::ReadDescription("xterm-256color"));
    EXPECT_TRUE(host::HasPlainParameters(host::DescriptionString("cup")));
    EXPECT_FALSE(host::HasPlainParameters(host::DescriptionString("setaf")));  // %? ... %;
    EXPECT_FALSE(host::HasPlainParameters(nullptr));
    ASSERT_TRUE(host::ReadDescription("vt100"));
    EXPECT_FALSE(host::HasPlainParameters(host::DescriptionString("cup")));  // $<5>
    EXPECT_FALSE(host::HasPlainParameters("\x1b[%p1%c"));
    EXPECT_FALSE(host::HasPlainParameters("\x1b[%p1%d%"));
    EXPECT_TRUE(host::HasPlainParameters("100%%\x1b[%i%p2%d;%p1%dH"));
    std::string made;
    host::AppendPlainParameters(&made, "100%%\x1b[%i%p2%d;%p1%dH", 4, 9);
    EXPECT_EQ(made, "100%\x1b[10;5H");
    EXPECT_EQ(host::LengthOf(*host::MeasurePlain("100%%\x1b[%i%p2%d;%p1%dH"), 4, 9), made.size());
    EXPECT_EQ(host::LengthOf(*host::MeasurePlain("%p1%d%p1%d"), -12, 0), 6U);  // a sign counts
    EXPECT_FALSE(host::MeasurePlain("%p1%d%p1%d%p1%d%p1%d%p1%d").has_value());  // more than it measures
}

}  // namespace
