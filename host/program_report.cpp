/*
 * Gives the terminal back, then passes the program's DOS standard error text to a host stream with
 * its line ends converted.
 */
#include "host/program_report.h"

#include "pc/machine.h"

namespace host {

std::string ProgramErrorText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Drops only a CR directly before LF: CR CR LF becomes CR LF, and a lone or final CR
        // stays.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
        text.push_back(static_cast<char>(bytes[i]));
    }
    return text;
}

void HandBackAndReport(void (*giveTerminalBack)(), std::FILE* errors) {
    giveTerminalBack();
    const std::string text = ProgramErrorText(pc::Pc.dos.standardErrorBytes);
    std::fputs(text.c_str(), errors);
    std::fflush(errors);
}

}  // namespace host
