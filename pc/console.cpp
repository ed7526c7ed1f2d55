/*
 * Charges the clock for the whole span before the ANSI driver runs.
 */
#include "pc/ansi_driver.h"
#include "pc/dos.h"
#include "pc/machine_clock.h"

namespace pc {

void ConsoleDeviceWrite(std::span<const std::uint8_t> bytes) {
    pc::ChargeConsoleBytes(bytes.size());
    AnsiWrite(bytes);
}

}  // namespace pc
