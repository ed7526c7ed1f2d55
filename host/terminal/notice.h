// The notice a terminal too small for the screen shows instead: it names
// the size needed and the terminal's own (or that its size is not known,
// where neither the terminal nor LINES and COLUMNS name one), at any size. The longest wording
// that fits on one line; where none does, a short one wrapped over lines
// with no word broken; only where even that cannot fit, the shortest one
// broken wherever the width ends, as much of it as the rows hold.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host {

namespace terminal_notice_detail {

// Words separated by single spaces, into lines of at most `width`
// characters; a word longer than the width is cut into pieces.
[[gnu::cold]] inline std::vector<std::string> WrapWords(std::string_view text, int width) {
    std::vector<std::string> lines;
    std::string line;
    const auto limit = static_cast<std::size_t>(width);
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.size() + 1 + word.size() <= limit) {
            line += ' ';
            line += word;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        while (word.size() > limit) {
            lines.emplace_back(word.substr(0, limit));
            word.remove_prefix(limit);
        }
        line = word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

inline bool BreaksNoWord(std::string_view text, int width) {
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        if (static_cast<int>(end - start) > width) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace terminal_notice_detail

// The notice's lines for a terminal of `columns` x `rows` that needs
// `neededColumns` x `neededRows`; none longer than the width, no more of
// them than the rows. `sizeReported` false: the size is only assumed, and
// the notice says it is not known rather than name it.
[[gnu::cold]] inline std::vector<std::string> NoticeLines(int columns, int rows, int neededColumns, int neededRows,
                                            bool sizeReported = true) {
    using namespace terminal_notice_detail;
    const std::string needed = std::to_string(neededColumns) + "x" + std::to_string(neededRows);
    const std::string current = sizeReported ? std::to_string(columns) + "x" + std::to_string(rows) : "unknown";
    const std::string itIs = sizeReported ? "it is " + current : "its size is unknown";
    const std::string wordings[] = {
        "Please enlarge the terminal to at least " + needed + " (" + itIs + ")",
        "Please enlarge the terminal to " + needed + " (" + itIs + ")",
        "Enlarge to " + needed + " (now " + current + ")",
        needed + " (now " + current + ")",
        needed + " now " + current,
    };
    constexpr int FirstWrapped = 2;  // the long wordings are too wordy to stack
    std::vector<std::string> lines;
    for (const std::string& wording : wordings)
        if (static_cast<int>(wording.size()) <= columns) {
            lines = {wording};
            break;
        }
    for (int form = FirstWrapped; lines.empty() && form < static_cast<int>(std::size(wordings)); ++form) {
        std::vector<std::string> wrapped = WrapWords(wordings[form], columns);
        if (BreaksNoWord(wordings[form], columns) && static_cast<int>(wrapped.size()) <= rows) lines = wrapped;
    }
    if (lines.empty()) lines = WrapWords(wordings[std::size(wordings) - 1], columns);
    if (static_cast<int>(lines.size()) > rows) lines.resize(rows);
    return lines;
}

}  // namespace host
