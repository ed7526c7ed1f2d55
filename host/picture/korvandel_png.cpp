// korvandel-png: korvandel --png FILE [--frame], run by korvandel itself, so
// that the libraries the picture needs (libpng, zlib) are loaded for it
// alone and never for a run in the terminal. Takes korvandel's command line.
#include <cstdio>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/picture/png_export.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const host::CommandLine command = host::ParseCommandLine(arguments);
    if (command.action != host::CommandAction::WritePng) {
        std::fputs("korvandel-png: korvandel runs this for --png FILE\n", stderr);
        return host::UsageStatus;
    }
    return host::ExportPng(command.pngPath, command.pngFrame ? host::PngContent::FirstScreen : host::PngContent::Document);
}
