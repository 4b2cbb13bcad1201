// Code page 932 decoded from a table that iconv fills once, and UTF-16 encoded as UTF-8.
#include "platform/win32/codepage_table.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/crt/crt_alloc.h"

namespace win32::detail {
namespace {

// An entry: its kind in bits 16-17, its unit (or a lead byte's row) in bits 0-15. A zero entry
// is a byte or pair iconv refuses.
constexpr std::uint32_t kValueMask = 0xFFFFu;
constexpr std::uint32_t kKindMask = 3u << 16;
constexpr std::uint32_t kUnit = 1u << 16;     // the byte alone, or the pair, is this unit
constexpr std::uint32_t kLead = 2u << 16;     // the byte starts a pair: value is its row
constexpr std::uint32_t kUnknown = 3u << 16;  // iconv answers otherwise: it decides
constexpr std::size_t kRowSize = 256;

bool isSurrogate(std::uint32_t unit) { return unit >= 0xD800u && unit <= 0xDFFFu; }

// What iconv makes of a few bytes alone.
struct Cp932Probe {
    bool ok = false;
    int error = 0;           // errno when not ok
    std::size_t units = 0;   // when ok
    std::uint32_t unit = 0;  // the first unit
};

Cp932Probe probeCp932(iconv_t cd, const unsigned char* bytes, std::size_t length) {
    Cp932Probe probe;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2];
    std::memcpy(in, bytes, length);
    char out[16];
    char* src = in;
    std::size_t srcLeft = length;
    char* dst = out;
    std::size_t dstLeft = sizeof out;
    if (iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &dst, &dstLeft) == static_cast<std::size_t>(-1)) {
        probe.error = errno;
        return probe;
    }
    probe.ok = srcLeft == 0;
    probe.units = (sizeof out - dstLeft) / 2;
    if (probe.units > 0) {
        probe.unit = static_cast<unsigned char>(out[0]) |
                     static_cast<std::uint32_t>(static_cast<unsigned char>(out[1])) << 8;
    }
    return probe;
}

// The entry of a probe that should answer one unit; refusals are zero entries.
std::uint32_t entryOf(const Cp932Probe& probe) {
    if (probe.ok) {
        return probe.units == 1 && !isSurrogate(probe.unit) ? kUnit | probe.unit : kUnknown;
    }
    return probe.error == EILSEQ ? 0 : kUnknown;
}

// The table: 256 entries by first byte, then one row of 256 entries by trail byte per lead
// byte.
constexpr std::size_t kFirstEntries = 256;

// Asks iconv about every byte alone and every pair after a byte that iconv finds incomplete
// alone. Null when iconv has no code page 932.
const std::uint32_t* buildCp932Table() {
    const iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    std::uint32_t first[kFirstEntries];
    std::uint32_t leads = 0;
    for (std::uint32_t b = 0; b < kFirstEntries; ++b) {
        const unsigned char byte = static_cast<unsigned char>(b);
        const Cp932Probe probe = probeCp932(cd, &byte, 1);
        first[b] = !probe.ok && probe.error == EINVAL ? kLead | leads++ : entryOf(probe);
    }
    auto* table = static_cast<std::uint32_t*>(platform::crtAllocate(
        (kFirstEntries + std::size_t{leads} * kRowSize) * sizeof(std::uint32_t)));
    std::memcpy(table, first, sizeof first);
    for (std::uint32_t b = 0; b < kFirstEntries; ++b) {
        if ((first[b] & kKindMask) != kLead) continue;
        std::uint32_t* row = table + kFirstEntries + (first[b] & kValueMask) * kRowSize;
        for (std::uint32_t t = 0; t < kRowSize; ++t) {
            const unsigned char pair[2] = {static_cast<unsigned char>(b),
                                           static_cast<unsigned char>(t)};
            row[t] = entryOf(probeCp932(cd, pair, 2));
        }
    }
    iconv_close(cd);
    return table;
}

// Built at the first use; kept for the life of the process.
const std::uint32_t* cp932Table() {
    static const std::uint32_t* const table = buildCp932Table();
    return table;
}

}  // namespace

TableAnswer decodeCp932(const char* source, std::size_t length, char16_t* dest,
                        std::size_t* count) {
    const std::uint32_t* table = cp932Table();
    if (table == nullptr) return TableAnswer::kUnknown;
    const auto* bytes = reinterpret_cast<const unsigned char*>(source);
    std::size_t units = 0;
    for (std::size_t i = 0; i < length;) {
        std::uint32_t entry = table[bytes[i]];
        if ((entry & kKindMask) == kLead) {
            if (i + 1 == length) return TableAnswer::kInvalid;  // cut off
            entry = table[kFirstEntries + (entry & kValueMask) * kRowSize + bytes[i + 1]];
            i += 2;
        } else {
            i += 1;
        }
        if ((entry & kKindMask) == kUnknown) return TableAnswer::kUnknown;
        if (entry == 0) return TableAnswer::kInvalid;
        if (dest != nullptr) dest[units] = static_cast<char16_t>(entry & kValueMask);
        ++units;
    }
    *count = units;
    return TableAnswer::kDone;
}

TableAnswer encodeUtf8(const char16_t* source, std::size_t length, char* dest, std::size_t* count) {
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t u = source[i];
        if (u < 0x80u) {
            if (dest != nullptr) dest[bytes] = static_cast<char>(u);
            bytes += 1;
        } else if (u < 0x800u) {
            if (dest != nullptr) {
                dest[bytes] = static_cast<char>(0xC0u | (u >> 6));
                dest[bytes + 1] = static_cast<char>(0x80u | (u & 0x3Fu));
            }
            bytes += 2;
        } else if (!isSurrogate(u)) {
            if (dest != nullptr) {
                dest[bytes] = static_cast<char>(0xE0u | (u >> 12));
                dest[bytes + 1] = static_cast<char>(0x80u | ((u >> 6) & 0x3Fu));
                dest[bytes + 2] = static_cast<char>(0x80u | (u & 0x3Fu));
            }
            bytes += 3;
        } else {
            return TableAnswer::kUnknown;
        }
    }
    *count = bytes;
    return TableAnswer::kDone;
}

}  // namespace win32::detail
