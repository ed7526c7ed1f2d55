// A folder of its own under the system's temporary folder for one test's
// files (compiled terminal descriptions, screens), removed with everything
// in it when the test ends, failed or not.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

struct ScratchDirectory {
    std::filesystem::path path;
    explicit ScratchDirectory(const std::string& prefix = "korvandel-test") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        path = mkdtemp(pattern.data());
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};
