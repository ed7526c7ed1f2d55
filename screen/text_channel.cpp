/*
 * Collects output in a channel's 128-byte buffer and passes it to WriteToScreen or to a DOS
 * handle. A channel is bound, then opened, then written; binding starts it afresh and drops what
 * it held. Failures do not stop the caller: the first one stays in Program.pendingResult, which
 * the channels share, and later opens, writes and closes do nothing until CheckIO takes it and
 * calls RunError.
 */
#include "screen/text_channel.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "pc/dos.h"
#include "screen/program_data.h"
#include "screen/runtime.h"
#include "screen/screen_services.h"

namespace screen {

ProgramData Program;

namespace {

constexpr std::uint16_t LastStandardHandle = 4;  // handles 0..4 are never closed

void Append(TextChannel& channel, std::uint8_t byte) {
    // A full buffer waits for the next byte, so the 128th byte alone causes no flush. FlushChannel
    // empties the buffer even when an error is pending, so there is room afterwards.
    if (channel.used == ChannelBufferBytes) FlushChannel(channel);
    channel.buffer[channel.used++] = byte;
}

// Append on each byte in turn, a buffer's room at a time: the buffer passed
// on at the same bytes.
void AppendText(TextChannel& channel, std::string_view text) {
    while (!text.empty()) {
        if (channel.used == ChannelBufferBytes) FlushChannel(channel);
        // 300 bytes into an empty buffer go in as 128, 128 and 44, with a flush before the second
        // and the third.
        const std::size_t room = std::min<std::size_t>(text.size(), ChannelBufferBytes - channel.used);
        std::memcpy(channel.buffer.data() + channel.used, text.data(), room);
        channel.used = static_cast<std::uint8_t>(channel.used + room);
        text.remove_prefix(room);
    }
}

// A statement may go on only on an open channel with nothing pending.
bool MayWrite(TextChannel& channel) {
    if (Program.pendingResult != 0) return false;
    if (!channel.open) {
        Program.pendingResult = FileNotOpenForOutput;
        return false;
    }
    return true;
}

void EndStatement(TextChannel& channel) {
    // On anything but a character device the text stays buffered until the buffer overflows or the
    // channel is flushed or closed.
    if (channel.characterDevice) FlushChannel(channel);
}

}  // namespace

void BindChannel(TextChannel& channel, std::string_view name) {
    channel = TextChannel{};
    // An unknown name is no error yet; OpenForOutput reports it as FileNotOpen.
    channel.binding = name.empty() ? ChannelBinding::StandardOutput : ChannelBinding::None;
}

void BindScreen(TextChannel& channel) {
    channel = TextChannel{};
    channel.binding = ChannelBinding::Screen;
}

void OpenForOutput(TextChannel& channel) {
    if (Program.pendingResult != 0) return;
    switch (channel.binding) {
        case ChannelBinding::Screen:
            channel.characterDevice = true;
            break;
        case ChannelBinding::StandardOutput:
            channel.handle = pc::StandardOutputHandle;  // nothing to open
            channel.characterDevice = (pc::Int21DeviceInfo(channel.handle) & pc::DeviceIsCharacter) != 0;
            break;
        case ChannelBinding::None:
            Program.pendingResult = FileNotOpen;
            return;
    }
    channel.used = 0;
    channel.open = true;
}

void WriteString(TextChannel& channel, std::string_view text, std::uint8_t width) {
    if (!MayWrite(channel)) return;
    // The width is a minimum: "42" at width 5 gets three blanks in front, and longer text is not
    // cut.
    for (std::size_t pad = text.size(); pad < width; ++pad) Append(channel, ' ');
    AppendText(channel, text);
}

void WriteChar(TextChannel& channel, std::uint8_t character, std::uint8_t width) {
    if (!MayWrite(channel)) return;
    for (int pad = 1; pad < width; ++pad) Append(channel, ' ');
    Append(channel, character);
}

void EndWrite(TextChannel& channel) {
    // A closed channel is passed over here without an error, unlike in EndLine.
    if (Program.pendingResult == 0 && channel.open) EndStatement(channel);
}

void EndLine(TextChannel& channel) {
    if (!MayWrite(channel)) return;
    Append(channel, '\r');
    Append(channel, '\n');
    EndStatement(channel);
}

void CloseChannel(TextChannel& channel) {
    if (Program.pendingResult != 0) return;
    if (!channel.open) {
        Program.pendingResult = FileNotOpen;
        return;
    }
    FlushChannel(channel);
    // Handles 0..4 stay open in DOS; closing the channel only lets go of it.
    static_assert(pc::StandardOutputHandle <= LastStandardHandle);
    channel.open = false;
}

void FlushChannel(TextChannel& channel) {
    const std::span<const std::uint8_t> text(channel.buffer.data(), channel.used);
    // Emptied before the write because WriteToScreen can end the program through CheckBreak, and
    // ExitProgram flushes the screen channel again; that inner flush then finds nothing to repeat.
    // The span still covers the old bytes.
    channel.used = 0;
    if (text.empty() || Program.pendingResult != 0) return;
    if (channel.binding == ChannelBinding::Screen) {
        WriteToScreen(text);
        return;
    }
    const pc::DosResult result = pc::Int21Write(channel.handle, text);
    if (result.error != 0)
        Program.pendingResult = result.error;
    else if (result.count != text.size())
        Program.pendingResult = DiskWriteError;
}

void CheckIO(CodePlace where) {
    if (Program.pendingResult == 0) return;
    const std::uint16_t error = Program.pendingResult;
    // Cleared before RunError, whose flush of the screen channel would otherwise discard the text
    // still buffered there.
    Program.pendingResult = 0;
    RunError(error, where);
}

}  // namespace screen
