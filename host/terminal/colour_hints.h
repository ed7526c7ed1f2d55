// The colour hint terminal programs honour: COLORTERM=truecolor (or 24bit)
// says the terminal takes 24-bit colours, whatever TERM's description
// claims. Curses draws through that description, so the hint is honoured by
// driving the terminal with its direct-colour twin (xterm-256color ->
// xterm-direct, tmux-256color -> tmux-direct) where the terminfo database
// has one. Free of curses, so that tests can call it.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace host {

inline constexpr std::array<std::string_view, 2> DirectColourHints = {"truecolor", "24bit"};

constexpr bool HintsDirectColour(std::string_view colorterm) {
    for (const std::string_view hint : DirectColourHints)
        if (colorterm == hint) return true;
    return false;
}

// The colour-count suffixes of terminal type names, longest first.
inline constexpr std::array<std::string_view, 5> ColourSuffixes = {"-256color", "-88color", "-16color", "-8color",
                                                                   "-color"};
inline constexpr std::string_view DirectSuffix = "-direct";

// The names a direct-colour twin of `type` might have, in the order to try:
// the name with its colour suffix replaced, then its family (the part
// before the first hyphen) with "-direct".
inline std::vector<std::string> DirectTwinCandidates(std::string_view type) {
    std::vector<std::string> names;
    if (type.empty() || type.ends_with(DirectSuffix)) return names;
    std::string_view base = type;
    for (const std::string_view suffix : ColourSuffixes) {
        if (base.ends_with(suffix)) {
            base.remove_suffix(suffix.size());
            break;
        }
    }
    names.push_back(std::string(base) + std::string(DirectSuffix));
    const std::string_view family = type.substr(0, type.find('-'));
    if (family != base) names.push_back(std::string(family) + std::string(DirectSuffix));
    return names;
}

}  // namespace host
