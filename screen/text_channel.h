// Text channels: buffered output statements to the screen or to a DOS
// handle, with a pending result that CheckIO turns into the run-time error
// report.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "screen/code_place.h"
#include "screen/short_string.h"

namespace screen {

inline constexpr int ChannelBufferBytes = 128;

// Results a channel operation can leave pending (DOS errors pass through as they are).
inline constexpr std::uint16_t DiskWriteError = 101;
inline constexpr std::uint16_t FileNotOpen = 103;
inline constexpr std::uint16_t FileNotOpenForOutput = 105;

enum class ChannelBinding : std::uint8_t { None, Screen, StandardOutput };

struct TextChannel {
    ChannelBinding binding = ChannelBinding::None;
    bool open = false;
    bool characterDevice = false;  // text reaches DOS at the end of each statement
    std::uint16_t handle = 0;
    std::array<std::uint8_t, ChannelBufferBytes> buffer{};
    std::uint8_t used = 0;
};

// The empty name stands for DOS standard output; no other name is known.
void BindChannel(TextChannel& channel, std::string_view name);
void BindScreen(TextChannel& channel);
void OpenForOutput(TextChannel& channel);
void WriteString(TextChannel& channel, std::string_view text, std::uint8_t width = 0);
template <std::size_t Capacity>
void WriteString(TextChannel& channel, const ShortString<Capacity>& text, std::uint8_t width = 0) {
    WriteString(channel, text.View(), width);
}
void WriteChar(TextChannel& channel, std::uint8_t character, std::uint8_t width = 0);
void EndWrite(TextChannel& channel);
void EndLine(TextChannel& channel);
void CloseChannel(TextChannel& channel);
// After each channel statement: a pending result raises the run-time error report.
void CheckIO(CodePlace where = CodePlace::current());

// Pass the buffered text on (the ending of the program uses this).
void FlushChannel(TextChannel& channel);

}  // namespace screen
