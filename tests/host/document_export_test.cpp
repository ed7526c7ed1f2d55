// The document as text: one row's SGR and glyphs, and the whole document
// read back cell by cell against the page buffer the capture filled.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/document_export.h"
#include "host/headless_run.h"
#include "pc/bios_keyboard.h"
#include "pc/code_page_437.h"
#include "pc/keyboard_layout.h"

namespace {

using namespace pc;
using namespace host;
using host::ExportDocument;
using host::ExportRow;
using host::ExportStyle;

constexpr int Columns = 80;
constexpr int CellBytes = 2;
constexpr int FirstRow = 3;  // buffer rows of the document, counted from 0
constexpr int Rows = 160;

struct Cell {
    std::uint8_t character;
    std::uint8_t attribute;
};

// A row of the given cells, then blanks in light grey on black.
std::array<std::uint8_t, Columns * CellBytes> MakeRow(const std::vector<Cell>& cells) {
    std::array<std::uint8_t, Columns * CellBytes> row{};
    for (int column = 0; column < Columns; ++column) {
        row[column * CellBytes] = ' ';
        row[column * CellBytes + 1] = 0x07;
    }
    for (std::size_t column = 0; column < cells.size(); ++column) {
        row[column * CellBytes] = cells[column].character;
        row[column * CellBytes + 1] = cells[column].attribute;
    }
    return row;
}

TEST(ExportRow, ColoursAsSgrGlyphsAsUtf8) {
    struct Case {
        const char* what;
        std::vector<Cell> cells;
        const char* coloured;
        const char* plain;
    };
    const Case cases[] = {
        {"light grey on black is the terminal's default", {{'a', 0x07}, {'b', 0x07}}, "ab\n", "ab\n"},
        {"white", {{'A', 0x0F}}, "\x1b[97mA\x1b[0m\n", "A\n"},
        {"dark grey", {{'A', 0x08}}, "\x1b[90mA\x1b[0m\n", "A\n"},
        {"PC blue is ANSI 4, PC red ANSI 1",
         {{'b', 0x01}, {'r', 0x04}, {'c', 0x03}, {'y', 0x06}},
         "\x1b[34mb\x1b[31mr\x1b[36mc\x1b[33my\x1b[0m\n",
         "brcy\n"},
        {"yellow on blue", {{'X', 0x1E}}, "\x1b[93;44mX\x1b[0m\n", "X\n"},
        {"light red blinking", {{'X', 0x8C}}, "\x1b[91;5mX\x1b[0m\n", "X\n"},
        {"back to the default mid-row",
         {{'X', 0x4F}, {'y', 0x07}},
         "\x1b[97;41mX\x1b[39;49my\n",
         "Xy\n"},
        {"a blank keeps the pen's foreground", {{'A', 0x0E}, {' ', 0x07}, {'B', 0x0E}}, "\x1b[93mA B\x1b[0m\n",
         "A B\n"},
        {"a blank on a coloured background is seen, even at the end",
         {{'A', 0x07}, {' ', 0x17}},
         "A\x1b[44m \x1b[0m\n",
         "A\n"},
        {"00h and FFh are spaces, and trail",
         {{'A', 0x07}, {0x00, 0x07}, {'B', 0x07}, {0xFF, 0x07}, {'C', 0x07}, {0xFF, 0x0E}},
         "A B C\n",
         "A B C\n"},
        {"the font's pictures", {{0xC4, 0x07}, {0x01, 0x07}, {0x82, 0x07}, {0xDB, 0x07}}, "─☺é█\n", "─☺é█\n"},
        {"an empty row", {}, "\n", "\n"},
    };
    for (const Case& c : cases) {
        const auto row = MakeRow(c.cells);
        EXPECT_EQ(ExportRow(row, ExportStyle::Coloured), c.coloured) << c.what;
        EXPECT_EQ(ExportRow(row, ExportStyle::Plain), c.plain) << c.what;
    }
}

// What a terminal would show, read back from the coloured text.
struct ShownCell {
    char32_t glyph = U' ';
    int foreground = 7;
    int background = 0;
    bool blink = false;
};

int PcColourOfSgr(int code) {
    // SGR colour numbers of the ANSI order (red is 1) to the PC's (blue is 1).
    constexpr int PcOfAnsi[] = {0, 4, 2, 6, 1, 5, 3, 7};
    if (code >= 30 && code <= 37) return PcOfAnsi[code - 30];
    if (code >= 90 && code <= 97) return 8 + PcOfAnsi[code - 90];
    if (code >= 40 && code <= 47) return PcOfAnsi[code - 40];
    return -1;
}

char32_t DecodeUtf8At(const std::string& text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text.at(i)); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return text[at++];
    if (lead < 0xE0) {
        const char32_t code = (lead & 0x1F) << 6 | (byte(at + 1) & 0x3F);
        at += 2;
        return code;
    }
    const char32_t code = (lead & 0x0F) << 12 | (byte(at + 1) & 0x3F) << 6 | (byte(at + 2) & 0x3F);
    at += 3;
    return code;
}

struct ShownLine {
    std::vector<ShownCell> cells;
    ShownCell pen;  // the colours the line leaves the terminal in
};

// One line of the export as cells; a line starts in the default colours.
ShownLine ShowLine(const std::string& line) {
    std::vector<ShownCell> cells;
    ShownCell pen;
    for (std::size_t at = 0; at < line.size();) {
        if (line[at] == '\x1b') {
            EXPECT_EQ(line.at(at + 1), '[');
            const std::size_t end = line.find('m', at);
            std::istringstream parameters(line.substr(at + 2, end - at - 2));
            for (std::string parameter; std::getline(parameters, parameter, ';');) {
                const int code = std::stoi(parameter);
                if (code == 0) pen = ShownCell{};
                else if (code == 39) pen.foreground = 7;
                else if (code == 49) pen.background = 0;
                else if (code == 5) pen.blink = true;
                else if (code == 25) pen.blink = false;
                else if (code < 40 || code >= 90) pen.foreground = PcColourOfSgr(code);
                else pen.background = PcColourOfSgr(code);
            }
            at = end + 1;
            continue;
        }
        ShownCell cell = pen;
        cell.glyph = DecodeUtf8At(line, at);
        cells.push_back(cell);
    }
    return {cells, pen};
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::vector<std::uint8_t> CapturedPages() {
    SimSetup setup;
    setup.keys.push_back({Keystroke(ScanEsc, 0x1B)});
    return RunSimulation(setup).pages;
}

TEST(ExportDocument, ShowsThePageBufferRowsCellForCell) {
    const std::vector<std::uint8_t> pages = CapturedPages();
    ASSERT_FALSE(pages.empty());
    const std::string text = ExportDocument(pages, ExportStyle::Coloured);
    ASSERT_EQ(text.back(), '\n');
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), Rows);
    for (int row = 0; row < Rows; ++row) {
        const std::uint8_t* cells = pages.data() + (FirstRow + row) * Columns * CellBytes;
        const ShownLine line = ShowLine(lines[row]);
        const std::vector<ShownCell>& shown = line.cells;
        ASSERT_LE(shown.size(), Columns) << "row " << row + FirstRow;
        if (!shown.empty()) {
            EXPECT_FALSE(shown.back().glyph == U' ' && shown.back().background == 0)
                << "trailing blank, row " << row + FirstRow;
        }
        // The line ends in the default colours, so a pager may show any line first.
        EXPECT_TRUE(line.pen.foreground == 7 && line.pen.background == 0 && !line.pen.blink)
            << "row " << row + FirstRow;
        for (int column = 0; column < Columns; ++column) {
            const std::uint8_t character = cells[column * CellBytes];
            const std::uint8_t attribute = cells[column * CellBytes + 1];
            const bool blank = character == 0x00 || character == 0x20 || character == 0xFF;
            if (column >= static_cast<int>(shown.size())) {
                EXPECT_TRUE(blank && (attribute & 0x70) == 0) << "row " << row + FirstRow << " column " << column;
                continue;
            }
            const ShownCell& cell = shown[column];
            const auto where = "row " + std::to_string(row + FirstRow) + " column " + std::to_string(column + 1);
            EXPECT_EQ(cell.glyph, blank ? U' ' : CodePage437Glyphs[character]) << where;
            EXPECT_EQ(cell.background, attribute >> 4 & 7) << where;
            if (blank) continue;
            EXPECT_EQ(cell.foreground, attribute & 0x0F) << where;
            EXPECT_EQ(cell.blink, (attribute & 0x80) != 0) << where;
        }
    }
    // The interview as it opens, as the first screen shows it.
    const std::vector<std::string> plain = SplitLines(ExportDocument(pages, ExportStyle::Plain));
    EXPECT_EQ(plain[1], "  About the artist:");
    std::string rule;
    for (int column = 1; column < Columns; ++column) rule += "─";
    EXPECT_EQ(plain[0], rule);
    EXPECT_EQ(plain[13], " TR: Mira, you have drawn on the same small screen for thirty years. Do you");
    // And as it closes, at the window's bottom.
    EXPECT_EQ(plain[159], " TR: Thank you, Mira. I will save mine twice.");
}

TEST(ExportDocument, PlainIsTheColouredTextWithoutEscapes) {
    const std::vector<std::uint8_t> pages = CapturedPages();
    ASSERT_FALSE(pages.empty());
    const std::string plain = ExportDocument(pages, ExportStyle::Plain);
    EXPECT_EQ(plain.find('\x1b'), std::string::npos);
    std::string stripped;
    const std::string coloured = ExportDocument(pages, ExportStyle::Coloured);
    for (std::size_t at = 0; at < coloured.size(); ++at) {
        if (coloured[at] == '\x1b') at = coloured.find('m', at);
        else stripped.push_back(coloured[at]);
    }
    EXPECT_EQ(stripped, plain);
    for (const std::string& line : SplitLines(plain)) EXPECT_TRUE(line.empty() || line.back() != ' ') << line;
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

TEST(ExportDocument, TheSimWritesBothForms) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvandel-export-XXXXXX").string();
    const std::filesystem::path scratch = mkdtemp(pattern.data());
    const std::string command = std::string(KORVANDEL_SIM) + " --keys Esc --export '" + (scratch / "c").string() +
                                "' --export-plain '" + (scratch / "p").string() + "' >/dev/null";
    std::system(command.c_str());
    const std::string coloured = ReadText(scratch / "c"), plain = ReadText(scratch / "p");
    std::filesystem::remove_all(scratch);
    const std::vector<std::uint8_t> pages = CapturedPages();
    EXPECT_EQ(coloured, ExportDocument(pages, ExportStyle::Coloured));
    EXPECT_EQ(plain, ExportDocument(pages, ExportStyle::Plain));
}

// korvandel --print with no terminal anywhere: input from /dev/null, output
// to a file, errors to another; the colour variables only as `environment`
// sets them ("NAME=VALUE ..."), never the test runner's.
struct Printed {
    int status;
    std::string output, errors;
};

Printed RunPrint(const std::string& options, const std::string& environment = "") {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvandel-print-XXXXXX").string();
    const std::filesystem::path scratch = mkdtemp(pattern.data());
    const std::string command = "unset NO_COLOR COLORTERM; " + environment + " " + std::string(KORVANDEL_TERMINAL) +
                                " " + options + " </dev/null >'" +
                                (scratch / "out").string() + "' 2>'" + (scratch / "err").string() + "'";
    const int status = std::system(command.c_str());
    Printed printed{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(scratch / "out"), ReadText(scratch / "err")};
    std::filesystem::remove_all(scratch);
    return printed;
}

TEST(PrintOption, WritesTheDocumentWithoutATerminal) {
    const std::vector<std::uint8_t> pages = CapturedPages();
    const Printed coloured = RunPrint("--print");
    EXPECT_EQ(coloured.status, 0);
    EXPECT_EQ(coloured.errors, "");
    EXPECT_EQ(coloured.output, ExportDocument(pages, ExportStyle::Coloured));
    EXPECT_NE(coloured.output.find("\x1b[97m"), std::string::npos);

    const Printed plain = RunPrint("--print --plain");
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.errors, "");
    EXPECT_EQ(plain.output, ExportDocument(pages, ExportStyle::Plain));
    EXPECT_EQ(plain.output.find('\x1b'), std::string::npos);
    EXPECT_NE(plain.output.find(" TR: Thank you, Mira. I will save mine twice.\n"), std::string::npos);
}

// NO_COLOR set and not empty: --print writes the text without SGR, as --plain
// does, whatever COLORTERM says; set but empty, it asks nothing.
TEST(PrintOption, NoColorLeavesTheColoursOut) {
    const std::vector<std::uint8_t> pages = CapturedPages();
    struct Case {
        const char* environment;
        ExportStyle style;
    };
    const Case cases[] = {
        {"NO_COLOR=1", ExportStyle::Plain},
        {"NO_COLOR=yes COLORTERM=truecolor", ExportStyle::Plain},
        {"NO_COLOR=", ExportStyle::Coloured},
        {"COLORTERM=truecolor", ExportStyle::Coloured},
    };
    for (const Case& c : cases) {
        const Printed printed = RunPrint("--print", c.environment);
        EXPECT_EQ(printed.status, 0) << c.environment;
        EXPECT_EQ(printed.output, ExportDocument(pages, c.style)) << c.environment;
    }
}

TEST(PrintOption, AFailedWriteIsAnError) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    const std::string command = std::string(KORVANDEL_TERMINAL) + " --print >/dev/full 2>/dev/null";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
}

TEST(ExportDocument, RefusesABufferTooShort) {
    const std::vector<std::uint8_t> pages((FirstRow + Rows) * Columns * CellBytes - 1, 0);
    EXPECT_THROW(ExportDocument(pages, ExportStyle::Plain), std::invalid_argument);
}

}  // namespace
