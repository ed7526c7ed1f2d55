// png_peer: korvandel --png against an ANSI art renderer drawing the same
// document to a PNG (ansilove, with 9-pixel cells as the VGA's), each run in
// turn. Printed: one tab-separated row per figure, the median of the runs:
//   figure  korvandel  peer
// Time is the wall clock from fork to the child's exit, CPU time the
// child's user and system time (wait4), bytes the PNG file's size.
//
//   png_peer RUNS SCRATCH_DIR KORVANDEL DOCUMENT.ans [PEER]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* DefaultPeer = "/usr/bin/ansilove";
constexpr int ExitUsage = 2;
constexpr int ExitToolFailed = 1;
constexpr double MicrosecondsPerSecond = 1e6;

struct Sample {
    double seconds = 0;
    double cpuSeconds = 0;
    std::uintmax_t bytes = 0;
};

// Runs `arguments` with its output thrown away; nothing if it did not end well.
bool RunTimed(const std::vector<std::string>& arguments, const std::string& output, Sample& sample) {
    std::filesystem::remove(output);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child) return false;
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / MicrosecondsPerSecond;
    std::error_code error;
    sample.bytes = std::filesystem::file_size(output, error);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && !error;
}

template <typename Field>
double Median(std::vector<Sample> samples, Field field) {
    std::sort(samples.begin(), samples.end(), [&](const Sample& a, const Sample& b) { return field(a) < field(b); });
    return static_cast<double>(field(samples[samples.size() / 2]));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || argc > 6) {
        std::fputs("usage: png_peer RUNS SCRATCH_DIR KORVANDEL DOCUMENT.ans [PEER]\n", stderr);
        return ExitUsage;
    }
    const int runs = std::max(1, std::atoi(argv[1]));
    const std::string scratch = argv[2], korvandel = argv[3], document = argv[4];
    const std::string peer = argc == 6 ? argv[5] : DefaultPeer;
    const std::string ours = scratch + "/korvandel.png", theirs = scratch + "/peer.png";
    std::vector<Sample> korvandelSamples(runs), peerSamples(runs);
    for (int run = 0; run < runs; ++run) {
        if (!RunTimed({korvandel, "--png", ours}, ours, korvandelSamples[run])) {
            std::fprintf(stderr, "png_peer: %s --png failed\n", korvandel.c_str());
            return ExitToolFailed;
        }
        // -b 9: cells nine pixels wide, the picture 720 wide as korvandel's.
        if (!RunTimed({peer, "-b", "9", "-o", theirs, document}, theirs, peerSamples[run])) {
            std::fprintf(stderr, "png_peer: %s failed\n", peer.c_str());
            return ExitToolFailed;
        }
    }
    const auto seconds = [](const Sample& s) { return s.seconds; };
    const auto cpu = [](const Sample& s) { return s.cpuSeconds; };
    const auto bytes = [](const Sample& s) { return s.bytes; };
    std::printf("png of the document: seconds\t%.4f\t%.4f\n", Median(korvandelSamples, seconds), Median(peerSamples, seconds));
    std::printf("png of the document: CPU seconds\t%.4f\t%.4f\n", Median(korvandelSamples, cpu), Median(peerSamples, cpu));
    std::printf("png of the document: bytes\t%.0f\t%.0f\n", Median(korvandelSamples, bytes), Median(peerSamples, bytes));
    return 0;
}
