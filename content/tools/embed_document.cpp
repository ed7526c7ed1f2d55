// embed_document: turns content/document.ans (the interview's ANSI lines,
// each ended by CR LF) into a C++ source defining DocumentLines and
// DocumentLineAt.
//
//   embed_document <document.ans> <document_lines.cpp>
//
// The file must hold exactly DocumentLineCount lines of at most
// DocumentLineCapacity bytes with no CR or LF of their own; anything else is
// reported and ends the tool with a non-zero status before the output is
// touched, so a broken document never reaches the build.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/document.h"

namespace content {

namespace {

constexpr int ExitMalformed = 1;
constexpr int ExitUsageOrIo = 2;

constexpr std::string_view LineEnd = "\r\n";
constexpr int BytesPerOutputLine = 16;

// Splits `bytes` at its CR LF pairs; empty on any flaw, with `error` saying which.
std::vector<std::string> SplitLines(std::string_view bytes, std::string& error) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(LineEnd);
        if (end == std::string_view::npos) {
            error = "line " + std::to_string(lines.size() + 1) + " is not ended by CR LF";
            return {};
        }
        const std::string_view line = bytes.substr(0, end);
        if (line.find_first_of("\r\n") != std::string_view::npos) {
            error = "line " + std::to_string(lines.size() + 1) + " holds a stray CR or LF";
            return {};
        }
        if (line.size() > static_cast<std::size_t>(DocumentLineCapacity)) {
            error = "line " + std::to_string(lines.size() + 1) + " has " + std::to_string(line.size()) +
                    " bytes; a slot holds " + std::to_string(DocumentLineCapacity);
            return {};
        }
        lines.emplace_back(line);
        bytes.remove_prefix(end + LineEnd.size());
    }
    if (lines.size() != static_cast<std::size_t>(DocumentLineCount)) {
        error = "the document has " + std::to_string(lines.size()) + " lines; DocumentLineCount is " +
                std::to_string(DocumentLineCount);
        return {};
    }
    return lines;
}

std::string Hex(unsigned char byte) {
    static constexpr char Digits[] = "0123456789abcdef";
    return std::string("0x") + Digits[byte >> 4] + Digits[byte & 0xF];
}

std::string Source(const std::vector<std::string>& lines) {
    std::ostringstream out;
    out << "// Generated from content/document.ans by embed_document; edit content/interview.txt instead.\n"
           "#include \"content/document.h\"\n\n"
           "namespace content {\n\n"
           "// One slot per line: the length, then the bytes; the rest of a slot stays zero.\n"
           "constinit const std::array<DocumentLine, DocumentLineCount> DocumentLines = {{\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        out << "    // line " << i + 1 << "\n    {" << line.size() << ", {";
        for (std::size_t k = 0; k < line.size(); ++k) {
            if (k % BytesPerOutputLine == 0) out << "\n        ";
            out << Hex(static_cast<unsigned char>(line[k])) << ",";
        }
        out << (line.empty() ? "}},\n" : "\n    }},\n");
    }
    out << "}};\n\n"
           "const DocumentLine& DocumentLineAt(std::uint16_t index) {\n"
           "    static constexpr DocumentLine Empty{};\n"
           "    if (index < 1 || index > DocumentLineCount) return Empty;\n"
           "    return DocumentLines[index - 1];\n"
           "}\n\n"
           "}  // namespace content\n";
    return out.str();
}

}  // namespace

int EmbedDocument(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: embed_document <document.ans> <document_lines.cpp>\n");
        return ExitUsageOrIo;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "embed_document: cannot read %s\n", argv[1]);
        return ExitUsageOrIo;
    }
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    std::string error;
    const std::vector<std::string> lines = SplitLines(bytes, error);
    if (lines.empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return ExitMalformed;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << Source(lines);
    out.close();
    if (!out) {
        std::fprintf(stderr, "embed_document: cannot write %s\n", argv[2]);
        return ExitUsageOrIo;
    }
    return 0;
}

}  // namespace content

int main(int argc, char** argv) { return content::EmbedDocument(argc, argv); }
