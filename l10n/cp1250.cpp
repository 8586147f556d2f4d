/*
 * Converts between Windows-1250 bytes and Unicode. The low half maps to itself, and the high half
 * goes through a 128-entry table. Decoded UTF-8 is looked up in that table in reverse, and code
 * points are written out as UTF-8 by hand. The decoder turns every malformed or forbidden sequence
 * into U+FFFD, which the reverse lookup refuses, so fromUtf8 writes "?" for it.
 */
#include "l10n/cp1250.h"

#include <array>

namespace ulvora {
namespace {

// Fills the table's unassigned slots and also marks a sequence the decoder rejects.
constexpr char32_t kUnassigned = 0xFFFD;

// Code points of the bytes 0x80..0xFF.
// clang-format off
constexpr std::array<char32_t, 128> kHighHalf = {
    0x20AC, kUnassigned, 0x201A, kUnassigned, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    kUnassigned, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,      // 88
    kUnassigned, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,       // 90
    kUnassigned, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,       // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,            // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,            // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,            // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,            // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,            // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,            // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,            // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,            // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,            // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,            // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,            // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,            // F8
};
// clang-format on

// Decodes one UTF-8 sequence at text[i], advancing i; kUnassigned when malformed.
char32_t decodeUtf8(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t least = 0;  // the smallest code point this length may carry
    // The lead byte's high bits give the number of continuation bytes, and its low bits give the
    // start of the value.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        // A lone continuation byte, or a lead of F8 or above.
        return kUnassigned;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size()) return kUnassigned;
        const auto next = static_cast<unsigned char>(text[i]);
        // A byte that does not continue the sequence is left unread, so the next call decodes it
        // as a lead of its own.
        if ((next & 0xC0) != 0x80) return kUnassigned;
        // For "C3 A1" the lead gives 3, then (3 << 6) | 0x21 = 0xE1.
        cp = (cp << 6) | (next & 0x3F);
        ++i;
    }
    // An overlong form ("C0 AE" for ".") would smuggle a character past
    // anyone who checks the UTF-8 text; surrogates and values beyond
    // U+10FFFF are not characters at all.
    if (cp < least || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return kUnassigned;
    return cp;
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        // U+00E9 becomes 0xC0 | 3 = C3 followed by 0x80 | 0x29 = A9.
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t cp1250ToUnicode(unsigned char byte) {
    // Bytes below 0x80 are ASCII and equal their code point.
    return byte < 0x80 ? char32_t{byte} : kHighHalf[byte - 0x80];
}

std::u32string cp1250ToU32(std::string_view cp1250) {
    std::u32string out;
    out.reserve(cp1250.size());
    for (const char c : cp1250) out += cp1250ToUnicode(static_cast<unsigned char>(c));
    return out;
}

unsigned char unicodeToCp1250(char32_t codepoint) {
    if (codepoint < 0x80) return static_cast<unsigned char>(codepoint);
    // Checked first because the table holds U+FFFD in its unassigned slots, and a search would
    // hand back one of those bytes.
    if (codepoint == kUnassigned) return 0;
    // A linear search over the 128 entries; the first match wins.
    for (std::size_t k = 0; k < kHighHalf.size(); ++k) {
        if (kHighHalf[k] == codepoint) return static_cast<unsigned char>(0x80 + k);
    }
    return 0;
}

std::string toUtf8(std::string_view cp1250) {
    std::string out;
    // Reserving two bytes per input byte is only a hint; the string grows as needed.
    out.reserve(cp1250.size() * 2);
    for (char c : cp1250) appendUtf8(out, cp1250ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const char32_t cp = decodeUtf8(utf8, i);
        const unsigned char byte = unicodeToCp1250(cp);
        // Byte 0 means unmapped, except for a real U+0000, which stays a zero byte.
        out += (byte == 0 && cp != 0) ? '?' : static_cast<char>(byte);
    }
    return out;
}

}  // namespace ulvora
