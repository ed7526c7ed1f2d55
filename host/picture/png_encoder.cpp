#include "host/picture/png_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <queue>
#include <string_view>

namespace host {

namespace {

// ---- deflate's alphabets (RFC 1951, 3.2.5)

constexpr int LiteralCount = 256;
constexpr int EndOfBlock = 256;
constexpr int LengthCodeCount = 29;
constexpr int LiteralLengthCount = LiteralCount + 1 + LengthCodeCount;  // 286
constexpr int DistanceCodeCount = 30;
constexpr int CodeLengthCount = 19;
constexpr int MinMatch = 3;
constexpr int MaxMatch = 258;
constexpr int WindowSize = 1 << 15;
constexpr int WindowMask = WindowSize - 1;
constexpr int MaxCodeBits = 15;
constexpr int MaxCodeLengthBits = 7;
constexpr int BitsPerByte = 8;

constexpr std::array<int, LengthCodeCount> LengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, LengthCodeCount> LengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, DistanceCodeCount> DistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, DistanceCodeCount> DistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code length code's own lengths are sent in.
constexpr std::array<int, CodeLengthCount> CodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5,
                                                              11, 4,  12, 3, 13, 2, 14, 1, 15};
// The code length alphabet's runs: 16 repeats the previous length 3-6
// times, 17 and 18 give 3-10 and 11-138 zeros.
constexpr int RepeatPrevious = 16, RepeatZeros = 17, RepeatManyZeros = 18;

// The length code (0-28) of each match length, and the distance code of each distance.
constexpr auto LengthCodes = [] {
    std::array<std::uint8_t, MaxMatch + 1> codes{};
    for (int code = 0; code < LengthCodeCount; ++code)
        for (int length = LengthBase[code]; length <= MaxMatch; ++length) codes[length] = static_cast<std::uint8_t>(code);
    return codes;
}();
int DistanceCode(int distance) {
    return static_cast<int>(std::upper_bound(DistanceBase.begin(), DistanceBase.end(), distance) - DistanceBase.begin()) - 1;
}

// ---- match finding: a hash of three bytes, chains of earlier places

constexpr int HashBits = 15;
constexpr int HashSize = 1 << HashBits;
// How far along a chain to look, and the length that is good enough to stop
// at: text art repeats whole glyph lines, so long matches come early.
constexpr int MaxChain = 128;
constexpr int GoodEnough = 258;
// With a match this long in hand, a quarter of the chain is looked at.
constexpr int LongMatch = 32;
constexpr int LongMatchChainShare = 4;
constexpr int NoPlace = -1;
// A match shorter than this waits to see whether the next byte starts a longer one.
constexpr int MaxLazyMatch = 16;

// A literal (distance 0) or a match of `length` bytes `distance` back.
struct Token {
    std::uint16_t length;  // the literal's byte, or the match's length
    std::uint16_t distance;
};

// Places are hashed by their first four bytes: text art's three-byte
// repeats are mostly blank, and would fill the chains.
constexpr int HashedBytes = 4;
constexpr std::uint32_t HashMultiplier = 2654435761u;  // Knuth's multiplicative hash

int HashAt(std::span<const std::uint8_t> data, std::size_t at) {
    const std::uint32_t word = data[at] | data[at + 1] << 8 | data[at + 2] << 16 | static_cast<std::uint32_t>(data[at + 3]) << 24;
    return static_cast<int>((word * HashMultiplier) >> (32 - HashBits));
}

// How many bytes `a` and `b` have in common, up to `limit`: eight at a time.
int CommonLength(const std::uint8_t* a, const std::uint8_t* b, int limit) {
    constexpr int WordBytes = 8;
    int length = 0;
    for (; length + WordBytes <= limit; length += WordBytes) {
        std::uint64_t x, y;
        std::memcpy(&x, a + length, WordBytes);
        std::memcpy(&y, b + length, WordBytes);
        if (x != y) return length + std::countr_zero(x ^ y) / BitsPerByte;  // little-endian: the first byte differs lowest
    }
    while (length < limit && a[length] == b[length]) ++length;
    return length;
}

struct Matcher {
    std::span<const std::uint8_t> data;
    std::span<const int> likelyDistances;
    std::vector<int> head = std::vector<int>(HashSize, NoPlace);
    // The earlier place of the same hash, for the window's places only: the
    // chains stay in the cache.
    std::vector<int> previous = std::vector<int>(WindowSize, NoPlace);

    Matcher(std::span<const std::uint8_t> bytes, std::span<const int> distances)
        : data(bytes), likelyDistances(distances) {}

    // Extends `best` with the match at `candidate`, if it is longer. A best
    // match as long as the limit already reaches the data's end: nothing
    // beyond it may be read.
    void Try(std::size_t at, int candidate, int limit, Token& best) const {
        if (best.length >= limit) return;
        if (best.length > 0 && data[candidate + best.length] != data[at + best.length]) return;
        const int length = CommonLength(data.data() + candidate, data.data() + at, limit);
        if (length > best.length) best = {static_cast<std::uint16_t>(length), static_cast<std::uint16_t>(at - candidate)};
    }

    void Insert(std::size_t at) {
        if (at + HashedBytes > data.size()) return;
        const int hash = HashAt(data, at);
        previous[at & WindowMask] = head[hash];
        head[hash] = static_cast<int>(at);
    }

    // The longest earlier match at `at` (length 0 if none of MinMatch):
    // first at the likely distances, then along the hash chain.
    Token Longest(std::size_t at) const {
        Token best{0, 0};
        if (at + HashedBytes > data.size()) return best;
        const int limit = static_cast<int>(std::min<std::size_t>(MaxMatch, data.size() - at));
        for (const int distance : likelyDistances)
            if (static_cast<std::size_t>(distance) <= at) Try(at, static_cast<int>(at) - distance, limit, best);
        int candidate = head[HashAt(data, at)];
        for (int chain = 0; candidate != NoPlace && best.length < GoodEnough && best.length < limit &&
                            chain < (best.length >= LongMatch ? MaxChain / LongMatchChainShare : MaxChain);
             ++chain) {
            if (static_cast<int>(at) - candidate > WindowSize) break;
            Try(at, candidate, limit, best);
            const int earlier = previous[candidate & WindowMask];
            if (earlier >= candidate) break;  // the slot was taken by a later place: the chain ends
            candidate = earlier;
        }
        if (best.length < MinMatch) best = {0, 0};
        return best;
    }
};

// The tokens of `data`, with one step of lazy matching: a match is put off
// by a literal when the next byte starts a longer one.
std::vector<Token> FindTokens(std::span<const std::uint8_t> data, std::span<const int> likelyDistances) {
    Matcher matcher(data, likelyDistances);
    std::vector<Token> tokens;
    tokens.reserve(data.size() / 8);
    std::size_t at = 0;
    while (at < data.size()) {
        Token match = matcher.Longest(at);
        matcher.Insert(at);
        if (match.length > 0 && match.length < MaxLazyMatch && at + 1 < data.size()) {
            const Token next = matcher.Longest(at + 1);
            if (next.length > match.length) {
                tokens.push_back({data[at], 0});
                ++at;
                matcher.Insert(at);
                match = next;
            }
        }
        if (match.length == 0) {
            tokens.push_back({data[at], 0});
            ++at;
            continue;
        }
        for (std::size_t place = at + 1; place < at + match.length; ++place) matcher.Insert(place);
        tokens.push_back(match);
        at += match.length;
    }
    return tokens;
}

// ---- Huffman codes

// Code lengths for `counts`, none longer than `maxBits`: a Huffman tree,
// with the counts flattened and the tree built again while it is too deep.
// At least two symbols get a code, as inflaters want a complete code.
std::vector<std::uint8_t> CodeLengths(std::vector<std::uint32_t> counts, int maxBits) {
    int used = 0;
    for (const std::uint32_t count : counts) used += count > 0;
    for (std::size_t symbol = 0; used < 2 && symbol < counts.size(); ++symbol)
        if (counts[symbol] == 0) counts[symbol] = 1, ++used;
    std::vector<std::uint8_t> lengths(counts.size());
    for (;;) {
        // Nodes: the leaves first, then the joined pairs; parent links give the depths.
        struct Node {
            std::uint64_t weight;
            int index;
            bool operator>(const Node& other) const {
                return weight != other.weight ? weight > other.weight : index > other.index;
            }
        };
        std::priority_queue<Node, std::vector<Node>, std::greater<>> queue;
        std::vector<int> parent(counts.size() * 2, -1);
        for (std::size_t symbol = 0; symbol < counts.size(); ++symbol)
            if (counts[symbol] > 0) queue.push({counts[symbol], static_cast<int>(symbol)});
        int next = static_cast<int>(counts.size());
        while (queue.size() > 1) {
            const Node a = queue.top();
            queue.pop();
            const Node b = queue.top();
            queue.pop();
            parent[a.index] = parent[b.index] = next;
            queue.push({a.weight + b.weight, next++});
        }
        int deepest = 0;
        for (std::size_t symbol = 0; symbol < counts.size(); ++symbol) {
            int depth = 0;
            if (counts[symbol] > 0)
                for (int node = static_cast<int>(symbol); parent[node] != -1; node = parent[node]) ++depth;
            lengths[symbol] = static_cast<std::uint8_t>(depth);
            deepest = std::max(deepest, depth);
        }
        if (deepest <= maxBits) return lengths;
        for (std::uint32_t& count : counts)
            if (count > 0) count = (count >> 1) | 1;
    }
}

// The canonical codes of `lengths` (RFC 1951, 3.2.2), bit-reversed for
// writing from the least significant bit.
std::vector<std::uint16_t> CanonicalCodes(const std::vector<std::uint8_t>& lengths) {
    std::array<int, MaxCodeBits + 1> perLength{};
    for (const std::uint8_t length : lengths) ++perLength[length];
    perLength[0] = 0;
    std::array<int, MaxCodeBits + 2> nextCode{};
    for (int bits = 1, code = 0; bits <= MaxCodeBits; ++bits) {
        code = (code + perLength[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    std::vector<std::uint16_t> codes(lengths.size());
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
        const int length = lengths[symbol];
        if (length == 0) continue;
        const int code = nextCode[length]++;
        int reversed = 0;
        for (int bit = 0; bit < length; ++bit) reversed |= ((code >> bit) & 1) << (length - 1 - bit);
        codes[symbol] = static_cast<std::uint16_t>(reversed);
    }
    return codes;
}

struct BitWriter {
    std::vector<std::uint8_t>& out;
    std::uint64_t bits = 0;
    int count = 0;
    void Put(std::uint32_t value, int length) {
        bits |= static_cast<std::uint64_t>(value) << count;
        count += length;
        while (count >= 8) {
            out.push_back(static_cast<std::uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    }
    void Flush() {
        if (count > 0) out.push_back(static_cast<std::uint8_t>(bits));
        bits = 0;
        count = 0;
    }
};

struct CodeLengthRun {
    int symbol;
    int extra;  // the repeat count's extra bits, for 16-18
};

// The lengths of both codes as one sequence in the code length alphabet.
std::vector<CodeLengthRun> RunsOfLengths(const std::vector<std::uint8_t>& lengths) {
    std::vector<CodeLengthRun> runs;
    for (std::size_t at = 0; at < lengths.size();) {
        const std::uint8_t length = lengths[at];
        std::size_t run = 1;
        while (at + run < lengths.size() && lengths[at + run] == length) ++run;
        std::size_t left = run;
        if (length == 0) {
            while (left >= 11) {
                const int take = static_cast<int>(std::min<std::size_t>(left, 138));
                runs.push_back({RepeatManyZeros, take - 11});
                left -= take;
            }
            if (left >= 3) {
                runs.push_back({RepeatZeros, static_cast<int>(left) - 3});
                left = 0;
            }
        } else {
            runs.push_back({length, 0});
            --left;
            while (left >= 3) {
                const int take = static_cast<int>(std::min<std::size_t>(left, 6));
                runs.push_back({RepeatPrevious, take - 3});
                left -= take;
            }
        }
        for (; left > 0; --left) runs.push_back({length, 0});
        at += run;
    }
    return runs;
}

constexpr int RepeatExtraBits(int symbol) {
    return symbol == RepeatPrevious ? 2 : symbol == RepeatZeros ? 3 : symbol == RepeatManyZeros ? 7 : 0;
}

// Blocks of this many tokens each get their own codes, as the picture's
// parts differ (the frame, the text, the drawings).
constexpr std::size_t BlockTokens = 1 << 15;
constexpr int DynamicBlock = 2;

void WriteBlock(BitWriter& writer, std::span<const Token> tokens, bool last) {
    std::vector<std::uint32_t> literalCounts(LiteralLengthCount), distanceCounts(DistanceCodeCount);
    for (const Token& token : tokens) {
        if (token.distance == 0) {
            ++literalCounts[token.length];
        } else {
            ++literalCounts[LiteralCount + 1 + LengthCodes[token.length]];
            ++distanceCounts[DistanceCode(token.distance)];
        }
    }
    literalCounts[EndOfBlock] = 1;
    const std::vector<std::uint8_t> literalLengths = CodeLengths(literalCounts, MaxCodeBits);
    const std::vector<std::uint8_t> distanceLengths = CodeLengths(distanceCounts, MaxCodeBits);
    const std::vector<std::uint16_t> literalCodes = CanonicalCodes(literalLengths);
    const std::vector<std::uint16_t> distanceCodes = CanonicalCodes(distanceLengths);

    int literalsSent = LiteralLengthCount, distancesSent = DistanceCodeCount;
    while (literalsSent > LiteralCount + 1 && literalLengths[literalsSent - 1] == 0) --literalsSent;
    while (distancesSent > 1 && distanceLengths[distancesSent - 1] == 0) --distancesSent;
    std::vector<std::uint8_t> sent(literalLengths.begin(), literalLengths.begin() + literalsSent);
    sent.insert(sent.end(), distanceLengths.begin(), distanceLengths.begin() + distancesSent);
    const std::vector<CodeLengthRun> runs = RunsOfLengths(sent);
    std::vector<std::uint32_t> runCounts(CodeLengthCount);
    for (const CodeLengthRun& run : runs) ++runCounts[run.symbol];
    const std::vector<std::uint8_t> runLengths = CodeLengths(runCounts, MaxCodeLengthBits);
    const std::vector<std::uint16_t> runCodes = CanonicalCodes(runLengths);
    int orderSent = CodeLengthCount;
    while (orderSent > 4 && runLengths[CodeLengthOrder[orderSent - 1]] == 0) --orderSent;

    writer.Put(last ? 1 : 0, 1);
    writer.Put(DynamicBlock, 2);
    writer.Put(static_cast<std::uint32_t>(literalsSent - (LiteralCount + 1)), 5);
    writer.Put(static_cast<std::uint32_t>(distancesSent - 1), 5);
    writer.Put(static_cast<std::uint32_t>(orderSent - 4), 4);
    for (int i = 0; i < orderSent; ++i) writer.Put(runLengths[CodeLengthOrder[i]], 3);
    for (const CodeLengthRun& run : runs) {
        writer.Put(runCodes[run.symbol], runLengths[run.symbol]);
        if (const int bits = RepeatExtraBits(run.symbol)) writer.Put(static_cast<std::uint32_t>(run.extra), bits);
    }
    for (const Token& token : tokens) {
        if (token.distance == 0) {
            writer.Put(literalCodes[token.length], literalLengths[token.length]);
            continue;
        }
        const int lengthCode = LengthCodes[token.length];
        const int symbol = LiteralCount + 1 + lengthCode;
        writer.Put(literalCodes[symbol], literalLengths[symbol]);
        writer.Put(static_cast<std::uint32_t>(token.length - LengthBase[lengthCode]), LengthExtra[lengthCode]);
        const int distanceCode = DistanceCode(token.distance);
        writer.Put(distanceCodes[distanceCode], distanceLengths[distanceCode]);
        writer.Put(static_cast<std::uint32_t>(token.distance - DistanceBase[distanceCode]), DistanceExtra[distanceCode]);
    }
    writer.Put(literalCodes[EndOfBlock], literalLengths[EndOfBlock]);
}

// ---- checksums

constexpr std::uint32_t CrcPolynomial = 0xEDB88320u;
constexpr auto CrcTable = [] {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? CrcPolynomial ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}();

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const std::uint8_t byte : bytes) crc = CrcTable[(crc ^ byte) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

constexpr std::uint32_t AdlerModulus = 65521;
// The most bytes whose sums stay below 2^32 before the modulus must be taken.
constexpr std::size_t AdlerRun = 5552;

std::uint32_t Adler32(std::span<const std::uint8_t> bytes) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = std::min(bytes.size(), at + AdlerRun);
        for (; at < end; ++at) {
            a += bytes[at];
            b += a;
        }
        a %= AdlerModulus;
        b %= AdlerModulus;
    }
    return b << 16 | a;
}

// ---- the PNG file (ISO/IEC 15948)

constexpr std::array<std::uint8_t, 8> PngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::uint8_t PaletteColourType = 3;
constexpr std::uint8_t NoFilter = 0;
constexpr int MaxPaletteColours = 256;
constexpr int TextCellLines = 16;  // a text row's scan lines, whose repeats the matcher tries first
constexpr int RgbaBytes = 4;
constexpr std::uint32_t OpaqueAlpha = 0xFF000000u;  // the fourth byte of a pixel read as a little-endian word
constexpr int RgbBytes = 3;
// zlib's header: deflate with a 32 KB window, "maximum compression", no dictionary.
constexpr std::uint8_t ZlibMethod = 0x78;
constexpr std::uint8_t ZlibFlags = 0xDA;

void PutWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, std::string_view type, std::span<const std::uint8_t> data) {
    PutWord(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    PutWord(out, Crc32(std::span(out).subspan(typeAt)));
}

std::uint32_t ColourAt(const Picture& picture, std::size_t pixel) {
    std::uint32_t rgba;
    std::memcpy(&rgba, picture.pixels.data() + pixel * RgbaBytes, RgbaBytes);
    return rgba | OpaqueAlpha;  // alpha is not kept
}

// The rows of palette indices, each after its filter byte, `Bits` a pixel
// packed from the high bits; the last byte of a row padded with zeros.
template <int Bits>
void PackRows(const std::vector<std::uint8_t>& indices, int width, std::vector<std::uint8_t>& rows) {
    constexpr int PixelsPerByte = BitsPerByte / Bits;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + PixelsPerByte - 1) / PixelsPerByte;
    const std::size_t height = indices.size() / static_cast<std::size_t>(width);
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (rowBytes + 1) * y;
        row[0] = NoFilter;
        const std::uint8_t* source = indices.data() + y * width;
        std::size_t out = 1;
        int x = 0;
        for (; x + PixelsPerByte <= width; x += PixelsPerByte) {
            unsigned byte = 0;
            for (int k = 0; k < PixelsPerByte; ++k) byte = byte << Bits | source[x + k];
            row[out++] = static_cast<std::uint8_t>(byte);
        }
        if (x < width) {
            unsigned byte = 0;
            for (int k = 0; k < PixelsPerByte; ++k) byte = byte << Bits | (x + k < width ? source[x + k] : 0);
            row[out] = static_cast<std::uint8_t>(byte);
        }
    }
}

int BitsForColours(std::size_t colours) {
    int bits = 1;
    while ((std::size_t{1} << bits) < colours) bits *= 2;
    return bits;
}

}  // namespace

std::vector<std::uint8_t> ZlibCompress(std::span<const std::uint8_t> data, std::span<const int> likelyDistances) {
    std::vector<std::uint8_t> out = {ZlibMethod, ZlibFlags};
    const std::vector<Token> tokens = FindTokens(data, likelyDistances);
    BitWriter writer{out};
    std::size_t at = 0;
    do {
        const std::size_t count = std::min(BlockTokens, tokens.size() - at);
        WriteBlock(writer, std::span(tokens).subspan(at, count), at + count == tokens.size());
        at += count;
    } while (at < tokens.size());
    writer.Flush();
    PutWord(out, Adler32(data));
    return out;
}

std::vector<std::uint8_t> EncodePng(const Picture& picture) {
    // Each pixel's place in the palette, which holds the colours in the
    // order they first appear.
    std::vector<std::uint32_t> palette;
    const std::size_t pixelCount = static_cast<std::size_t>(picture.width) * picture.height;
    std::vector<std::uint8_t> indices(pixelCount);
    std::uint32_t lastColour = 0;
    std::uint8_t lastIndex = 0;
    for (std::size_t pixel = 0; pixel < pixelCount; ++pixel) {
        const std::uint32_t colour = ColourAt(picture, pixel);
        if (colour != lastColour || palette.empty()) {
            auto found = std::find(palette.begin(), palette.end(), colour);
            if (found == palette.end()) {
                if (palette.size() == MaxPaletteColours) return {};
                found = palette.insert(palette.end(), colour);
            }
            lastColour = colour;
            lastIndex = static_cast<std::uint8_t>(found - palette.begin());
        }
        indices[pixel] = lastIndex;
    }
    const int bits = BitsForColours(std::max<std::size_t>(palette.size(), 1));
    const std::size_t rowBytes = (static_cast<std::size_t>(picture.width) * bits + BitsPerByte - 1) / BitsPerByte;
    std::vector<std::uint8_t> rows((rowBytes + 1) * picture.height);
    switch (bits) {
        case 1: PackRows<1>(indices, picture.width, rows); break;
        case 2: PackRows<2>(indices, picture.width, rows); break;
        case 4: PackRows<4>(indices, picture.width, rows); break;
        default: PackRows<8>(indices, picture.width, rows); break;
    }

    std::vector<std::uint8_t> out(PngSignature.begin(), PngSignature.end());
    std::vector<std::uint8_t> header;
    PutWord(header, static_cast<std::uint32_t>(picture.width));
    PutWord(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {static_cast<std::uint8_t>(bits), PaletteColourType, 0, 0, 0});
    PutChunk(out, "IHDR", header);
    std::vector<std::uint8_t> colours;
    for (const std::uint32_t colour : palette) {
        std::array<std::uint8_t, RgbaBytes> rgba;
        std::memcpy(rgba.data(), &colour, RgbaBytes);
        colours.insert(colours.end(), rgba.begin(), rgba.begin() + RgbBytes);
    }
    PutChunk(out, "PLTE", colours);
    // The scan line above, and the same scan line of the text row above.
    const int lineBytes = static_cast<int>(rowBytes + 1);
    const std::array<int, 2> likely = {lineBytes, lineBytes * TextCellLines};
    PutChunk(out, "IDAT", ZlibCompress(rows, likely));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace host
