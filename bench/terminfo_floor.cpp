// terminfo_floor: what korvandel's first screen costs before any work of its
// own: linked as korvandel is (the terminfo library and the C library shared,
// the C++ run-time linked in), it reads the terminal's description as
// korvandel does, writes the bytes of korvandel's first screen (as
// pty_driver --dump saved them) in one write, and waits for a line. The
// model, the capture, the painter and the modes cost nothing here.
#include <term.h>
#include <unistd.h>

#include <array>
#include <cstdio>

namespace {

constexpr std::size_t MostBytes = 64 * 1024;
constexpr int SetUpDone = 0;  // what setupterm returns when it found the type

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: terminfo_floor BYTES-FILE (a first screen, as pty_driver --dump writes it)\n", stderr);
        return 64;
    }
    static std::array<char, MostBytes> bytes;
    std::FILE* file = std::fopen(argv[1], "rb");
    const std::size_t length = file != nullptr ? std::fread(bytes.data(), 1, bytes.size(), file) : 0;
    if (file != nullptr) std::fclose(file);
    if (length == 0) {
        std::fprintf(stderr, "terminfo_floor: %s: no bytes\n", argv[1]);
        return 1;
    }
    int error = 0;
    if (setupterm(nullptr, STDOUT_FILENO, &error) != SetUpDone) return 1;
    if (write(STDOUT_FILENO, bytes.data(), length) != static_cast<ssize_t>(length)) return 1;
    char key = 0;
    return read(STDIN_FILENO, &key, 1) == 1 ? 0 : 1;
}
