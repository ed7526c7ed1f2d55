// Runs a command line through the shell, as the end-to-end tests start the
// programs: its exit status (-1 if it did not exit), and what it wrote to
// standard output if asked (the command line redirects anything else).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

inline int Shell(const std::string& command, std::string* output = nullptr) {
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    std::string text;
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
    const int status = pclose(pipe);
    if (output) *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Kills a private tmux server when the test that started it ends, however
// it ends: a watcher process waits on a pipe only the test holds, and when
// the test closes it (this object's end) or dies (an abort, a crash, a
// kill, ctest's at a time limit), runs kill-server. A fixture's destructor
// alone cannot do that. ctest ends a test past its TIMEOUT by killing it and
// the processes below it, so the watcher is no child of the test's: it is
// forked twice (and in a session of its own), and the end of the test waits
// for it on a second pipe, which it holds until kill-server is done.
class TmuxServerReaper {
  public:
    explicit TmuxServerReaper(const std::string& socket) {
        int hold[2], done[2];
        if (pipe2(hold, O_CLOEXEC) != 0) return;
        if (pipe2(done, O_CLOEXEC) != 0) {
            close(hold[0]);
            close(hold[1]);
            return;
        }
        const pid_t middle = fork();
        if (middle == 0) {
            setsid();
            if (fork() != 0) _exit(0);
            // Nothing of the test's but the two pipe ends: another watcher's
            // write end kept here would hold that one off its EOF.
            for (int fd = 3; fd < MaxDescriptors; ++fd)
                if (fd != hold[0] && fd != done[1]) close(fd);
            char byte;
            while (read(hold[0], &byte, 1) > 0) {
            }
            const int null = open("/dev/null", O_RDWR);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            fcntl(done[1], F_SETFD, 0);  // held by kill-server to its end
            execlp("tmux", "tmux", "-L", socket.c_str(), "kill-server", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(hold[0]);
        close(done[1]);
        if (middle > 0) waitpid(middle, nullptr, 0);
        hold_ = hold[1];
        done_ = done[0];
    }
    ~TmuxServerReaper() {
        if (hold_ >= 0) close(hold_);
        if (done_ >= 0) {
            char byte;
            while (read(done_, &byte, 1) > 0) {
            }
            close(done_);
        }
    }
    TmuxServerReaper(const TmuxServerReaper&) = delete;
    TmuxServerReaper& operator=(const TmuxServerReaper&) = delete;

  private:
    static constexpr int MaxDescriptors = 1024;
    int hold_ = -1;
    int done_ = -1;
};
