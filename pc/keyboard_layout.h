// The keyboard's layout: which scan code a key sends with its character, as
// the BIOS of a US keyboard stores them.
#pragma once

#include <array>
#include <cstdint>

namespace pc {

inline constexpr std::uint8_t ScanEsc = 0x01;
inline constexpr std::uint8_t ScanBackspace = 0x0E;
inline constexpr std::uint8_t ScanTab = 0x0F;
inline constexpr std::uint8_t ScanEnter = 0x1C;
inline constexpr std::uint8_t ScanSpace = 0x39;
inline constexpr std::uint8_t ScanF1 = 0x3B;  // F1..F10 are 3Bh..44h
inline constexpr std::uint8_t ScanHome = 0x47;
inline constexpr std::uint8_t ScanUp = 0x48;
inline constexpr std::uint8_t ScanPageUp = 0x49;
inline constexpr std::uint8_t ScanLeft = 0x4B;
inline constexpr std::uint8_t ScanKeypadCentre = 0x4C;  // the keypad's 5 with NumLock off
inline constexpr std::uint8_t ScanRight = 0x4D;
inline constexpr std::uint8_t ScanEnd = 0x4F;
inline constexpr std::uint8_t ScanDown = 0x50;
inline constexpr std::uint8_t ScanPageDown = 0x51;
inline constexpr std::uint8_t ScanInsert = 0x52;
inline constexpr std::uint8_t ScanDelete = 0x53;
inline constexpr std::uint8_t ScanC = 0x2E;

namespace keyboard_layout_detail {

// Each key's row of the US layout, unshifted then shifted, from its scan code on.
struct KeyRow {
    std::uint8_t firstScan;
    const char* plain;
    const char* shifted;
};
inline constexpr KeyRow KeyRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

constexpr std::array<std::uint8_t, 128> MakeScanCodes() {
    std::array<std::uint8_t, 128> table{};
    for (const KeyRow& row : KeyRows)
        for (int i = 0; row.plain[i] != 0; ++i) {
            table[static_cast<unsigned char>(row.plain[i])] = static_cast<std::uint8_t>(row.firstScan + i);
            table[static_cast<unsigned char>(row.shifted[i])] = static_cast<std::uint8_t>(row.firstScan + i);
        }
    table[' '] = ScanSpace;
    table['\r'] = ScanEnter;
    table['\b'] = ScanBackspace;
    table['\t'] = ScanTab;
    table[0x1B] = ScanEsc;
    table[0x03] = ScanC;  // Ctrl-C
    return table;
}

}  // namespace keyboard_layout_detail

// The scan code that comes with an ASCII character; 0 for one no key types.
inline constexpr std::array<std::uint8_t, 128> ScanCodeOfCharacter = keyboard_layout_detail::MakeScanCodes();

}  // namespace pc
