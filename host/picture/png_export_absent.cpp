// korvandel --png in a build without the VGA picture (KORVANDEL_PNG=OFF: no
// FreeType, no VGA font): the option
// stays known, so that it is refused with its reason rather than as unknown.
#include <cstdio>

#include "host/picture/png_export.h"
#include "host/quoted.h"

namespace host {

int ExportPng(const std::string& path, PngContent) {
    std::fprintf(stderr, "korvandel: cannot write %s: this korvandel was built without PNG export\n", Quoted(path).c_str());
    return 1;
}

}  // namespace host
