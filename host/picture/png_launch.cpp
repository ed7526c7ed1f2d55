// korvandel --png in korvandel itself: the picture is made by korvandel-png,
// run in korvandel's place, so that libpng and zlib are no part of
// korvandel and load only for a picture. The helper is looked for beside
// korvandel (the build) and where it is installed, relative to korvandel
// first so that a staged or moved install finds its own.
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/picture/png_export.h"

namespace host {

namespace {

constexpr const char* HelperName = "korvandel-png";
constexpr int HelperMissingStatus = 1;

// The folder korvandel runs from, with its slash; empty where it cannot be told.
std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string own(path, static_cast<std::size_t>(length));
    const std::size_t slash = own.rfind('/');
    return slash == std::string::npos ? std::string() : own.substr(0, slash + 1);
}

std::string FindHelper() {
    const std::string folder = OwnFolder();
    if (!folder.empty()) {
        for (const std::string& candidate : {folder + HelperName, folder + KORVANDEL_HELPER_FROM_BINDIR})
            if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return KORVANDEL_HELPER_PATH;
}

}  // namespace

int ExportPng(const std::string& path, PngContent content) {
    std::string helper = FindHelper();
    std::string file = "--png=" + path;
    std::string frame = "--frame";
    char* arguments[] = {helper.data(), file.data(), content == PngContent::FirstScreen ? frame.data() : nullptr,
                         nullptr};
    std::fflush(nullptr);
    execv(helper.c_str(), arguments);
    std::fprintf(stderr, "korvandel: cannot run %s for --png: %s\n", helper.c_str(), std::strerror(errno));
    return HelperMissingStatus;
}

}  // namespace host
