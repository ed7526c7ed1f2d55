// layout_document: lays the interview text (content/interview.txt, already
// broken into screen rows) out as the ANSI lines of content/document.ans.
//
//   layout_document <interview.txt> <document.ans>          write the lines
//   layout_document --check <interview.txt> <document.ans>  compare only
//
// Each output line is ended by CR LF. A text that would break the layout (a
// row too wide, a paragraph that does not fit the first page, a cut that does
// not fall between two letters, a split row on a page edge) is reported with
// its line in interview.txt and nothing is written.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "content/document.h"

namespace content {

namespace {

constexpr int ExitMalformed = 1;
constexpr int ExitUsageOrIo = 2;
constexpr int ExitOutOfDate = 3;

// Screen geometry.
constexpr int PageRows = 24;          // the rows of a page; row 25 only ends it
constexpr int RuleColumns = 79;       // column 80 is never written
constexpr int LastTextColumn = 77;    // text rows keep a margin before the rules' end
constexpr int TextIndent = 5;         // paragraph text starts in column 6
constexpr int PanelIndent = 2;        // panel labels start in column 3
constexpr int PanelValueRows = 7;

// The first page is laid out by hand: it starts on row 4, and below the panel
// every row from the second rule on is reached by an absolute move.
constexpr int SecondRuleRow = 13;
constexpr int FirstParagraphRow = 17;
constexpr int SecondParagraphRow = 20;
constexpr int FirstParagraphRows = SecondParagraphRow - 1 - FirstParagraphRow;
constexpr int SecondParagraphRows = PageRows - SecondParagraphRow;
constexpr int TopRuleFirstPiece = 43;  // glyphs of the top rule before its save
constexpr int SplitPanelRow = 2;       // the panel row cut right after its label

// A row whose encoding is longer than this is held in two lines, cut after
// this many bytes; the 3-byte sequence that rejoins the row follows the cut.
constexpr std::size_t CutBytes = 73;

constexpr unsigned char HorizontalLine = 0xC4;
constexpr char RuleMark = '-';
constexpr char CommentMark = '#';
constexpr std::string_view RestartMark = "@restart";
constexpr std::string_view InterviewerTag = "TR";
constexpr std::string_view IntervieweeTag = "MS";
constexpr std::string_view TagColon = ": ";

const std::string Csi = "\x1b[";  // ESC "[", which begins every sequence
std::string Sgr(std::string_view params) { return Csi + std::string(params) + "m"; }
std::string Forward(int columns) { return Csi + std::to_string(columns) + "C"; }
std::string MoveToRow(int row) { return Csi + std::to_string(row) + ";1H"; }
const std::string Up = Csi + "A";
const std::string Save = Csi + "s";
const std::string Restore = Csi + "u";
const std::string ToColumnOne = Csi + "255D";  // far enough back to stop at column 1
const std::string Reset = Sgr("0");

struct LayoutError {
    int line;  // in interview.txt; 0 when the text as a whole is at fault
    std::string message;
};

// A row's encoding as pieces, so that a cut can be checked to fall inside text
// and the columns a line has filled can be counted.
struct Piece {
    enum Kind { Text, Control, Advance, Home } kind;
    std::string bytes;
    int columns = 0;  // for Advance
};
using Encoding = std::vector<Piece>;

Piece TextPiece(std::string text) { return {Piece::Text, std::move(text)}; }
Piece ControlPiece(std::string bytes) { return {Piece::Control, std::move(bytes)}; }
Piece ForwardPiece(int columns) { return {Piece::Advance, Forward(columns), columns}; }
Piece HomePiece() { return {Piece::Home, ToColumnOne}; }

std::size_t ByteCount(const Encoding& encoding) {
    std::size_t n = 0;
    for (const Piece& p : encoding) n += p.bytes.size();
    return n;
}

std::string Join(const Encoding& encoding) {
    std::string out;
    for (const Piece& p : encoding) out += p.bytes;
    return out;
}

struct Cut {
    std::string head;
    int headColumns;  // columns the head has filled on its row
    Encoding tail;
};

// Cuts `encoding` after `bytes` bytes, which must fall between two characters
// of one text piece: a cut inside a sequence would break it, and a cut at a
// piece's edge would leave a line that writes nothing of its row.
std::optional<Cut> CutAfter(const Encoding& encoding, std::size_t bytes) {
    Cut cut{"", 0, {}};
    std::size_t seen = 0;
    for (const Piece& p : encoding) {
        if (seen >= bytes) {
            cut.tail.push_back(p);
            continue;
        }
        const std::size_t end = seen + p.bytes.size();
        if (end == bytes) return std::nullopt;
        if (end < bytes) {
            cut.head += p.bytes;
            if (p.kind == Piece::Text) cut.headColumns += static_cast<int>(p.bytes.size());
            if (p.kind == Piece::Advance) cut.headColumns += p.columns;
            if (p.kind == Piece::Home) cut.headColumns = 0;
            seen = end;
            continue;
        }
        if (p.kind != Piece::Text) return std::nullopt;
        const std::size_t inside = bytes - seen;
        cut.head += p.bytes.substr(0, inside);
        cut.headColumns += static_cast<int>(inside);
        cut.tail.push_back(TextPiece(p.bytes.substr(inside)));
        seen = end;
    }
    if (seen <= bytes) return std::nullopt;
    return cut;
}

// ---- Reading the text -------------------------------------------------------

struct TextRow {
    int line;             // in interview.txt
    std::string text;     // the words, without tag or indent
    bool restart = false;  // drawn afresh from column 1 (see RestartMark)
};

struct Paragraph {
    bool interviewer;
    std::vector<TextRow> rows;
};

struct PanelRow {
    int line;
    std::string label;
    std::string value;
};

struct Interview {
    PanelRow heading;
    std::vector<PanelRow> panel;
    std::vector<Paragraph> paragraphs;
};

struct SourceLine {
    int number;
    std::string text;
};

[[noreturn]] void Fail(int line, std::string message) { throw LayoutError{line, std::move(message)}; }

void CheckRowText(const SourceLine& source) {
    for (const char c : source.text) {
        if (c < 0x20 || c > 0x7E) Fail(source.number, "only printable ASCII may stand in a row");
    }
    if (static_cast<int>(source.text.size()) > LastTextColumn)
        Fail(source.number, "the row is " + std::to_string(source.text.size()) + " columns wide; at most " +
                           std::to_string(LastTextColumn) + " fit before the margin");
    if (!source.text.empty() && source.text.back() == ' ') Fail(source.number, "the row ends with a space");
}

bool IsRule(std::string_view text) {
    return text.size() == RuleColumns && text.find_first_not_of(RuleMark) == std::string_view::npos;
}

// "  label: value", or "  label:" for the heading.
PanelRow ReadPanelRow(const SourceLine& source, bool heading) {
    const auto wrong = [&] {
        Fail(source.number, heading ? "expected the panel heading, \"  label:\""
                               : "expected a panel row, \"  label: value\"");
    };
    CheckRowText(source);
    const std::string indent(PanelIndent, ' ');
    if (source.text.rfind(indent, 0) != 0 || source.text.size() <= indent.size() || source.text[indent.size()] == ' ')
        wrong();
    const std::string rest = source.text.substr(indent.size());
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos) wrong();
    PanelRow row{source.number, rest.substr(0, colon), ""};
    if (heading) {
        if (colon + 1 != rest.size()) wrong();
        return row;
    }
    if (rest.compare(colon, TagColon.size(), TagColon) != 0 || colon + TagColon.size() >= rest.size()) wrong();
    row.value = rest.substr(colon + TagColon.size());
    return row;
}

// " TR: words" or " MS: words": the row exactly as it stands on the screen.
Paragraph ReadFirstRow(const SourceLine& source) {
    CheckRowText(source);
    const std::string_view row = source.text;
    const bool interviewer = row.substr(1, InterviewerTag.size()) == InterviewerTag;
    const bool interviewee = row.substr(1, IntervieweeTag.size()) == IntervieweeTag;
    const std::size_t textAt = static_cast<std::size_t>(TextIndent);
    if (row.size() <= textAt || row[0] != ' ' || !(interviewer || interviewee) ||
        row.substr(3, TagColon.size()) != TagColon || row[textAt] == ' ')
        Fail(source.number, "a paragraph begins with \" TR: \" or \" MS: \" and its first word");
    return Paragraph{interviewer, {TextRow{source.number, source.text.substr(textAt)}}};
}

// "     words": a continuation row, indented to the text column.
TextRow ReadContinuationRow(const SourceLine& source) {
    CheckRowText(source);
    const std::size_t textAt = static_cast<std::size_t>(TextIndent);
    if (source.text.size() <= textAt || source.text.find_first_not_of(' ') != textAt)
        Fail(source.number, "a continuation row is indented by exactly " + std::to_string(TextIndent) + " spaces");
    return TextRow{source.number, source.text.substr(textAt)};
}

Interview ReadInterview(std::istream& in) {
    std::vector<SourceLine> lines;
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!text.empty() && text[0] == CommentMark) continue;
        lines.push_back({number, text});
    }
    std::size_t at = 0;
    const auto next = [&]() -> const SourceLine& {
        if (at == lines.size()) Fail(0, "the text ends too early");
        return lines[at++];
    };
    const auto expectRule = [&] {
        const SourceLine& source = next();
        if (!IsRule(source.text)) Fail(source.number, "expected a rule of " + std::to_string(RuleColumns) + " '-'");
    };

    Interview interview;
    expectRule();
    interview.heading = ReadPanelRow(next(), true);
    for (int i = 0; i < PanelValueRows; ++i) interview.panel.push_back(ReadPanelRow(next(), false));
    expectRule();
    if (const SourceLine& source = next(); !source.text.empty())
        Fail(source.number, "expected an empty line after the rule");

    while (at < lines.size()) {
        Paragraph paragraph = ReadFirstRow(next());
        const int firstLine = paragraph.rows.front().line;
        if (!interview.paragraphs.empty() && interview.paragraphs.back().interviewer == paragraph.interviewer)
            Fail(firstLine, "the speakers take turns");
        if (interview.paragraphs.empty() && !paragraph.interviewer) Fail(firstLine, "the interviewer speaks first");
        while (at < lines.size() && !lines[at].text.empty()) {
            const SourceLine& source = next();
            if (source.text == RestartMark) {
                if (at == lines.size() || lines[at].text.empty())
                    Fail(source.number, "a restart mark stands between two rows of a paragraph");
                paragraph.rows.push_back(ReadContinuationRow(next()));
                paragraph.rows.back().restart = true;
            } else {
                paragraph.rows.push_back(ReadContinuationRow(source));
            }
        }
        interview.paragraphs.push_back(std::move(paragraph));
        if (at < lines.size()) {
            const SourceLine& blank = next();
            if (at == lines.size() || lines[at].text.empty())
                Fail(blank.number, "paragraphs are separated by exactly one empty line");
        }
    }
    if (interview.paragraphs.size() < 3) Fail(0, "the first page needs two paragraphs and more must follow");
    if (!interview.paragraphs.back().interviewer) Fail(0, "the interviewer has the last word");
    return interview;
}

// ---- Laying it out ----------------------------------------------------------

Encoding FirstRowEncoding(const Paragraph& paragraph) {
    // The interviewer's tag is light grey, the interviewee's yellow: 33 keeps
    // the intensity that the previous paragraph's white text left on.
    const std::string tag(paragraph.interviewer ? InterviewerTag : IntervieweeTag);
    Encoding encoding{TextPiece(" ")};
    encoding.push_back(ControlPiece(paragraph.interviewer ? Reset : Sgr("33")));
    encoding.push_back(TextPiece(tag));
    encoding.push_back(ControlPiece(paragraph.interviewer ? Sgr("1;30") : Sgr("30")));
    encoding.push_back(TextPiece(std::string(TagColon)));
    encoding.push_back(ControlPiece(Sgr("37")));
    encoding.push_back(TextPiece(paragraph.rows.front().text));
    return encoding;
}

std::string Rule(int glyphs) { return std::string(static_cast<std::size_t>(glyphs), static_cast<char>(HorizontalLine)); }

std::string PanelLabel(const PanelRow& row) { return std::string(PanelIndent, ' ') + Reset + row.label; }
std::string PanelValue(const PanelRow& row) { return Sgr("1;30") + std::string(TagColon) + Sgr("37") + row.value; }

// The first page: the rules and the panel, then the first two paragraphs on
// rows placed absolutely. A paragraph there is one run of bytes, cut after 73
// bytes of a line and rejoined by save and restore until the rest fits one line.
void LayOutFirstPage(const Interview& interview, std::vector<std::string>& out) {
    out.push_back(Sgr("0;1;30") + Sgr("40") + Rule(TopRuleFirstPiece) + Save);
    out.push_back(Restore + Rule(RuleColumns - TopRuleFirstPiece));
    out.push_back(PanelLabel(interview.heading) + Sgr("1;30") + ":");
    for (int i = 0; i < PanelValueRows; ++i) {
        const PanelRow& row = interview.panel[static_cast<std::size_t>(i)];
        if (PanelLabel(row).size() + PanelValue(row).size() > CutBytes)
            Fail(row.line, "the panel row needs more than " + std::to_string(CutBytes) + " bytes");
        if (i + 1 == SplitPanelRow) {
            // The second piece begins with the indent of the row below, which
            // that row then writes again.
            out.push_back(PanelLabel(row) + Save);
            out.push_back(std::string(PanelIndent, ' ') + Restore + PanelValue(row));
        } else {
            out.push_back(PanelLabel(row) + PanelValue(row));
        }
    }
    out.push_back(MoveToRow(SecondRuleRow) + Sgr("30") + Rule(RuleColumns) + MoveToRow(SecondRuleRow + 1));

    int cursorRow = SecondRuleRow + 2;
    const int firstRows[] = {FirstParagraphRow, SecondParagraphRow};
    const std::size_t rowCounts[] = {FirstParagraphRows, SecondParagraphRows};
    for (std::size_t k = 0; k < 2; ++k) {
        const Paragraph& p = interview.paragraphs[k];
        if (p.rows.size() != rowCounts[k])
            Fail(p.rows.front().line, "paragraph " + std::to_string(k + 1) + " must have " +
                                          std::to_string(rowCounts[k]) + " rows to fit the first page");
        Encoding run;
        for (int r = cursorRow; r <= firstRows[k]; ++r) run.push_back(ControlPiece(MoveToRow(r)));
        for (const Piece& piece : FirstRowEncoding(p)) run.push_back(piece);
        for (std::size_t i = 1; i < p.rows.size(); ++i) {
            if (p.rows[i].restart) Fail(p.rows[i].line, "the first page has no room for a restart");
            run.push_back(ControlPiece(MoveToRow(firstRows[k] + static_cast<int>(i))));
            run.push_back(ForwardPiece(TextIndent));
            run.push_back(TextPiece(p.rows[i].text));
        }
        std::string lead;
        while (lead.size() + ByteCount(run) > static_cast<std::size_t>(DocumentLineCapacity)) {
            const std::optional<Cut> cut = CutAfter(run, CutBytes - lead.size());
            if (!cut) Fail(p.rows.front().line, "a cut of this paragraph falls outside its text");
            out.push_back(lead + cut->head + Save);
            run = cut->tail;
            lead = Restore;
        }
        out.push_back(lead + Join(run));
        cursorRow = firstRows[k] + static_cast<int>(p.rows.size());
    }
    out.push_back("");  // on row 24: its CR LF reaches row 25 and ends the page
}

// The later pages: one row a line, a row longer than 73 bytes in two lines.
void LayOutLaterPages(const Interview& interview, std::vector<std::string>& out) {
    int pageRow = 1;
    const auto nextRow = [&] { pageRow = pageRow % PageRows + 1; };
    for (std::size_t k = 2; k < interview.paragraphs.size(); ++k) {
        const Paragraph& p = interview.paragraphs[k];
        const bool lastParagraph = k + 1 == interview.paragraphs.size();
        for (std::size_t i = 0; i < p.rows.size(); ++i) {
            const TextRow& row = p.rows[i];
            Encoding e;
            if (i == 0) {
                e = FirstRowEncoding(p);
            } else if (row.restart) {
                // Drawn from column 1 again, so white is stated afresh.
                e = {HomePiece(), ControlPiece(Sgr("0;1")), ForwardPiece(TextIndent), TextPiece(row.text)};
            } else {
                e = {ForwardPiece(TextIndent), TextPiece(row.text)};
            }
            const bool lastRow = i + 1 == p.rows.size();
            if (!lastRow && p.rows[i + 1].restart) {
                e.push_back(ControlPiece(Reset));
                e.push_back(HomePiece());
            }
            if (lastParagraph && lastRow) e.push_back(ControlPiece(Reset));

            if (ByteCount(e) <= CutBytes) {
                out.push_back(Join(e));
            } else {
                const std::optional<Cut> cut = CutAfter(e, CutBytes);
                if (!cut) Fail(row.line, "the cut after " + std::to_string(CutBytes) + " bytes falls outside the text");
                if (row.restart) {
                    // The first line ends the row with its own CR LF, so it
                    // must not stand on the page's last row.
                    if (pageRow == PageRows) Fail(row.line, "a restarted row cannot be split on a page's last row");
                    out.push_back(cut->head);
                    out.push_back(Up + Forward(cut->headColumns) + Join(cut->tail));
                } else {
                    // Cursor up before the CR LF: on a page's first row there is no row above.
                    if (pageRow == 1) Fail(row.line, "a split row cannot stand on a page's first row");
                    out.push_back(cut->head + Up);
                    out.push_back(Forward(cut->headColumns) + Join(cut->tail));
                }
            }
            nextRow();
        }
        if (!lastParagraph) {
            out.push_back("");
            nextRow();
        }
    }
}

std::vector<std::string> LayOut(const Interview& interview) {
    std::vector<std::string> out;
    LayOutFirstPage(interview, out);
    LayOutLaterPages(interview, out);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].size() > static_cast<std::size_t>(DocumentLineCapacity))
            Fail(0, "output line " + std::to_string(i + 1) + " would hold " + std::to_string(out[i].size()) +
                        " bytes, more than " + std::to_string(DocumentLineCapacity));
    }
    return out;
}

std::optional<std::string> ReadAll(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int LayOutDocument(int argc, char** argv) {
    const bool check = argc == 4 && std::string_view(argv[1]) == "--check";
    if (argc != 3 && !check) {
        std::fprintf(stderr, "usage: layout_document [--check] <interview.txt> <document.ans>\n");
        return ExitUsageOrIo;
    }
    const char* textPath = argv[check ? 2 : 1];
    const char* ansPath = argv[check ? 3 : 2];

    std::ifstream in(textPath, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "layout_document: cannot read %s\n", textPath);
        return ExitUsageOrIo;
    }
    std::string document;
    try {
        for (const std::string& line : LayOut(ReadInterview(in))) document += line + "\r\n";
    } catch (const LayoutError& e) {
        if (e.line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", textPath, e.line, e.message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", textPath, e.message.c_str());
        return ExitMalformed;
    }

    if (check) {
        const std::optional<std::string> committed = ReadAll(ansPath);
        if (!committed) {
            std::fprintf(stderr, "layout_document: cannot read %s\n", ansPath);
            return ExitUsageOrIo;
        }
        if (*committed != document) {
            std::fprintf(stderr, "%s differs from the layout of %s; rewrite it with layout_document\n", ansPath,
                         textPath);
            return ExitOutOfDate;
        }
        return 0;
    }
    std::ofstream out(ansPath, std::ios::binary);
    out << document;
    out.close();
    if (!out) {
        std::fprintf(stderr, "layout_document: cannot write %s\n", ansPath);
        return ExitUsageOrIo;
    }
    return 0;
}

}  // namespace content

int main(int argc, char** argv) { return content::LayOutDocument(argc, argv); }
