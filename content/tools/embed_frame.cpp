// embed_frame: turns content/frame.txt (the frame screen drawn in UTF-8, see
// the notation in its header) into a C++ source defining FrameScreen.
//
//   embed_frame <frame.txt> <frame_screen.cpp>
//
// Any flaw in the source (a row of the wrong width, a glyph the PC font does
// not have, an unknown attribute mark, missing or extra rows) is reported with
// its line and ends the tool with a non-zero status before the output is
// touched, so a broken frame never reaches the build.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "content/frame.h"
#include "pc/code_page_437.h"

namespace content {

namespace {

// Status for a flaw in the frame text itself; ExitUsageOrIo covers wrong arguments and files that
// cannot be read or written.
constexpr int ExitMalformed = 1;
constexpr int ExitUsageOrIo = 2;

// Stands at both ends of a row, so blanks at either edge still count towards its width. SplitRow
// strips only the outermost two, so a bar further in is an ordinary cell.
constexpr char32_t RowBar = U'|';
// FFh looks exactly like a space on screen, so the source writes it as ¤,
// which the PC font lacks and so cannot mean any other byte.
constexpr char32_t NoBreakSpaceMark = U'¤';
constexpr std::uint8_t NoBreakSpaceByte = 0xFF;
constexpr char32_t NoBreakSpace = U'\u00A0';

constexpr std::string_view GlyphsKeyword = "glyphs";
constexpr std::string_view AttributesKeyword = "attributes";
// Counts only as the first character of a line. Grid rows start with a bar, so a # inside one is a
// glyph.
constexpr char CommentMark = '#';

constexpr int BytesPerCell = 2;
// Sixteen bytes are eight cells, and 80 columns divide evenly by eight, so RenderSource ends each
// grid row on a full output line.
constexpr int BytesPerOutputLine = 16;

using Grid = std::array<std::array<std::uint8_t, FrameColumns>, FrameRows>;

// The line is counted from 1 over the whole source, and EmbedFrame prints it as path:line:
// message.
struct SourceError {
    int line;
    std::string message;
};

// Decodes one UTF-8 line strictly; nothing for a malformed sequence.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes) {
    std::u32string out;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        int extra = 0;
        char32_t cp = 0;
        char32_t least = 0;  // smallest code point for this length, against overlong forms
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            least = 0x10000;
        } else {
            // A continuation byte (80h to BFh) in lead position, or F8h and above, starts no
            // sequence.
            return std::nullopt;
        }
        // The last byte needed is at i + extra. Three bytes starting at 0 in a two-byte line give
        // 0 + 2 >= 2, so the loop below never reads past the end.
        if (i + extra >= bytes.size()) return std::nullopt;  // sequence cut short
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            // Each continuation byte adds six bits: for C2 A4 the lead leaves 2, and (2 << 6) |
            // 24h is A4h, the mark ¤.
            cp = (cp << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below its least of 80h, and is refused as overlong; F4 90 80 80
        // gives 110000h, past the last code point. Surrogates are refused too.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

std::string Hex(char32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(value));
    return text;
}

std::optional<std::uint8_t> GlyphByte(char32_t glyph) {
    if (glyph == NoBreakSpaceMark) return NoBreakSpaceByte;
    return pc::CodePage437Byte(glyph);
}

// Attribute marks are one upper-case hex digit: the foreground on black.
std::optional<std::uint8_t> AttributeByte(char32_t mark) {
    // The result is 0 to 15, so the high four bits, which hold the background, stay zero: mark B
    // gives 0Bh. Lower-case digits are refused.
    if (mark >= U'0' && mark <= U'9') return static_cast<std::uint8_t>(mark - U'0');
    if (mark >= U'A' && mark <= U'F') return static_cast<std::uint8_t>(mark - U'A' + 10);
    return std::nullopt;
}

// The cells between the bars of one grid row, checked for width.
std::optional<SourceError> SplitRow(int lineNumber, std::string_view text, std::u32string& cells) {
    // Width is counted in code points, not bytes: a box-drawing character takes three bytes in
    // UTF-8 but fills one column.
    const auto decoded = DecodeUtf8(text);
    if (!decoded) return SourceError{lineNumber, "not valid UTF-8"};
    const std::u32string& row = *decoded;
    // The size test comes first because front and back need a non-empty row, and because a lone
    // bar would pass as both ends and make size - 2 wrap round.
    if (row.size() < 2 || row.front() != RowBar || row.back() != RowBar) {
        return SourceError{lineNumber, "a row must start and end with |"};
    }
    cells = row.substr(1, row.size() - 2);
    if (cells.size() != FrameColumns) {
        return SourceError{lineNumber, std::to_string(cells.size()) + " cells between the bars, expected " +
                                           std::to_string(FrameColumns)};
    }
    return std::nullopt;
}

// ParseFrame moves only forward through these, from None to Glyphs to Attributes.
enum class Section { None, Glyphs, Attributes };

// Reads both grids; the first flaw found is returned.
std::optional<SourceError> ParseFrame(const std::string& source, Grid& characters, Grid& attributes) {
    Section section = Section::None;
    int glyphRows = 0;
    int attributeRows = 0;
    // Blank lines and comments are counted as well, so a reported number matches the line in an
    // editor.
    int lineNumber = 0;
    std::istringstream lines(source);
    for (std::string line; std::getline(lines, line);) {
        ++lineNumber;
        // The source is read in binary, so CR LF line ends leave a CR here; it would spoil the
        // keyword comparisons and hide the closing bar.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == CommentMark) continue;
        if (line == GlyphsKeyword) {
            if (section != Section::None) return SourceError{lineNumber, "\"glyphs\" must come first, once"};
            section = Section::Glyphs;
            continue;
        }
        if (line == AttributesKeyword) {
            if (section != Section::Glyphs) {
                return SourceError{lineNumber, "\"attributes\" must follow the glyphs, once"};
            }
            // Checked before the section changes, because later rows go to attributeRows. The
            // final test relies on this and looks only at the attribute count.
            if (glyphRows != FrameRows) {
                return SourceError{lineNumber, std::to_string(glyphRows) + " glyph rows, expected " +
                                                   std::to_string(FrameRows)};
            }
            section = Section::Attributes;
            continue;
        }
        if (section == Section::None) {
            return SourceError{lineNumber, "expected \"glyphs\" before the first row"};
        }
        // A reference, so the increment after the cell loop advances the counter of the current
        // section; until then it is also the index of the row being filled.
        int& rowCount = section == Section::Glyphs ? glyphRows : attributeRows;
        // Must come before any cell is stored: it keeps the row index within 0 to 24.
        if (rowCount == FrameRows) {
            return SourceError{lineNumber, "more than " + std::to_string(FrameRows) + " rows"};
        }

        std::u32string cells;
        if (auto error = SplitRow(lineNumber, line, cells)) return error;
        for (int column = 0; column < FrameColumns; ++column) {
            const char32_t cell = cells[column];
            // Columns count from 1 after the opening bar, so column 1 is the second character of
            // the line.
            const std::string where = "column " + std::to_string(column + 1) + ": ";
            if (section == Section::Glyphs) {
                // Tested ahead of GlyphByte so that the message can name the mark to write
                // instead.
                if (cell == NoBreakSpace) {
                    return SourceError{lineNumber, where + "U+00A0 cannot be seen; write FFh as ¤"};
                }
                const auto byte = GlyphByte(cell);
                if (!byte) return SourceError{lineNumber, where + "no code page 437 glyph for " + Hex(cell)};
                characters[rowCount][column] = *byte;
            } else {
                const auto byte = AttributeByte(cell);
                if (!byte) return SourceError{lineNumber, where + "unknown attribute mark " + Hex(cell)};
                attributes[rowCount][column] = *byte;
            }
        }
        ++rowCount;
    }
    // Catches a source that ends early. The number reported is that of the last line read, or 0
    // for an empty file.
    if (section != Section::Attributes || attributeRows != FrameRows) {
        return SourceError{lineNumber, "expected " + std::to_string(FrameRows) + " glyph rows and " +
                                           std::to_string(FrameRows) + " attribute rows"};
    }
    return std::nullopt;
}

// Writes the header words 80, 25 and 4000, then the cells row by row, each as its character byte
// followed by its attribute byte.
std::string RenderSource(const Grid& characters, const Grid& attributes) {
    std::string out =
        "// Generated from content/frame.txt by embed_frame; edit that file instead.\n"
        "#include \"content/frame.h\"\n\n"
        "namespace content {\n\n"
        "const FrameObject FrameScreen = {\n";
    out += "    {" + std::to_string(FrameColumns) + ", " + std::to_string(FrameRows) + ", " +
           std::to_string(FrameCellBytes) + "},\n    {{\n";
    // The longest piece, such as "0xFF, ", is six characters and the terminating zero, so it fits.
    char byteText[8];
    for (int row = 0; row < FrameRows; ++row) {
        out += "        // row " + std::to_string(row + 1) + "\n";
        for (int column = 0; column < FrameColumns; ++column) {
            const int offset = column * BytesPerCell;
            if (offset % BytesPerOutputLine == 0) out += "        ";
            std::snprintf(byteText, sizeof byteText, "0x%02X, ", characters[row][column]);
            out += byteText;
            std::snprintf(byteText, sizeof byteText, "0x%02X,", attributes[row][column]);
            out += byteText;
            // Column 7 has offset 14, and 14 + 2 = 16 ends the line; column 8, at offset 16,
            // starts the next with an indent.
            out += (offset + BytesPerCell) % BytesPerOutputLine == 0 ? "\n" : " ";
        }
    }
    out += "    }},\n};\n\n}  // namespace content\n";
    return out;
}

}  // namespace

int EmbedFrame(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_frame <frame.txt> <frame_screen.cpp>\n");
        return ExitUsageOrIo;
    }
    const std::string inputPath = argv[1];
    const std::string outputPath = argv[2];

    std::ifstream input(inputPath, std::ios::binary);
    if (!input) {
        std::fprintf(stderr, "embed_frame: cannot read %s\n", inputPath.c_str());
        return ExitUsageOrIo;
    }
    const std::string source{std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};

    Grid characters{};
    Grid attributes{};
    // Both grids are complete only when no error comes back; after a flaw they may be partly
    // filled and are not used.
    if (const auto error = ParseFrame(source, characters, attributes)) {
        std::fprintf(stderr, "embed_frame: %s:%d: %s\n", inputPath.c_str(), error->line,
                     error->message.c_str());
        return ExitMalformed;
    }

    std::ofstream output(outputPath, std::ios::binary | std::ios::trunc);
    output << RenderSource(characters, attributes);
    // Closing flushes what is still buffered, so the test below sees a late write failure as well
    // as a failed open.
    output.close();
    if (!output) {
        std::fprintf(stderr, "embed_frame: cannot write %s\n", outputPath.c_str());
        // A partial file left behind could pass for a finished one in the next build.
        std::remove(outputPath.c_str());
        return ExitUsageOrIo;
    }
    return 0;
}

}  // namespace content

int main(int argc, char** argv) { return content::EmbedFrame(argc, argv); }
