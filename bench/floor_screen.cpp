// floor_screen: the least a program can do for a first screen, to measure
// korvandel's start against: statically linked (no loader work, no shared
// objects), it writes one 80x25 screen of some 2 KB in one write, waits for
// a key and ends. No locale, no terminal description, no modes.
#include <unistd.h>

#include <array>
#include <cstddef>

namespace {

constexpr int Rows = 25;
constexpr int Columns = 80;
constexpr char Glyph = '-';
// ESC [ row ; 1 H: at most 8 bytes a row.
constexpr std::size_t MostBytes = Rows * (Columns + 8) + 8;

}  // namespace

int main() {
    std::array<char, MostBytes> screen{};
    std::size_t length = 0;
    const auto put = [&](char byte) { screen[length++] = byte; };
    for (const char byte : {'\x1b', '[', '2', 'J'}) put(byte);
    for (int row = 1; row <= Rows; ++row) {
        put('\x1b');
        put('[');
        if (row >= 10) put(static_cast<char>('0' + row / 10));
        put(static_cast<char>('0' + row % 10));
        put('H');
        for (int column = 0; column < Columns - (row == Rows ? 1 : 0); ++column) put(Glyph);
    }
    if (write(STDOUT_FILENO, screen.data(), length) != static_cast<ssize_t>(length)) return 1;
    char key = 0;
    return read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
