// Runs a command line through the shell, as the end-to-end tests start the
// programs: its exit status (-1 if it did not exit), and what it wrote to
// standard output if asked (the command line redirects anything else).
#pragma once

#include <sys/wait.h>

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
