#include "pc/ansi_driver.h"
#include "pc/dos.h"

namespace pc {

void ConsoleDeviceWrite(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) AnsiOutput(byte);
}

}  // namespace pc
