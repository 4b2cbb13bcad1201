// Text steps of the pak look-up: eight bytes at a time in a word, sixteen with SSE2.
#include "system/files/pak_lookup_text.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vantor::pak_text {
namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHigh = 0x8080808080808080u;
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Fu;

// Eight bytes of text in a word, the first in the lowest byte, and back.
std::uint64_t loadWord(const char* p) {
    std::uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, 8);
    } else {
        for (std::size_t k = 0; k < 8; ++k) {
            w |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
        }
    }
    return w;
}

void storeWord(char* p, std::uint64_t w) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &w, 8);
    } else {
        for (std::size_t k = 0; k < 8; ++k) p[k] = static_cast<char>(w >> (8 * k));
    }
}

// Fewer than eight bytes the same way, the rest of the word zero.
std::uint64_t loadShort(const char* p, std::size_t n) {
    std::uint64_t w = 0;
    for (std::size_t k = 0; k < n; ++k) {
        w |= std::uint64_t{static_cast<unsigned char>(p[k])} << (8 * k);
    }
    return w;
}

void storeShort(char* p, std::uint64_t w, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) p[k] = static_cast<char>(w >> (8 * k));
}

// The high bit of every byte of x that is zero, and no other bit.
std::uint64_t zeroBytes(std::uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); }

// The high bits of the bytes of a word gathered into eight bits, byte 0's in bit 0: each
// partial product lands on its own bit, those of other bytes below bit 56 or past bit 63.
unsigned gatherHighBits(std::uint64_t highBits) {
    return static_cast<unsigned>((highBits * 0x0002040810204081u) >> 56);
}

// One bit per byte of a part of at most 64 * kWords bytes, bit i of word i / 64 for byte i.
template <std::size_t kWords>
struct ByteBits {
    std::uint64_t words[kWords + 1];  // the last stays zero: what follows the part
    void put(std::size_t at, std::uint64_t bits) {
        if constexpr (kWords == 1) {
            words[0] |= bits << at;  // a window of a part that fits one word
        } else {
            const std::size_t shift = at % 64;
            words[at / 64] |= bits << shift;
            if (shift != 0) words[at / 64 + 1] |= bits >> (64 - shift);
        }
    }
    // Bits of the previous byte and of the next one, across the words.
    std::uint64_t before(std::size_t w) const {
        return (words[w] << 1) | (w > 0 ? words[w - 1] >> 63 : 0);
    }
    std::uint64_t after(std::size_t w) const { return (words[w] >> 1) | (words[w + 1] << 63); }
};

// True when a component is empty, "." or "..": components run between the separators and the
// part's ends, and the one after a trailing separator may be empty.
template <std::size_t kWords>
bool specialComponent(const ByteBits<kWords>& separators, const ByteBits<kWords>& dots,
                      std::size_t length) {
    ByteBits<kWords> left{};   // the byte begins a component
    ByteBits<kWords> right{};  // the byte ends a component
    for (std::size_t w = 0; w < kWords; ++w) {
        left.words[w] = separators.before(w);
        right.words[w] = separators.after(w);
    }
    left.words[0] |= 1;
    right.put(length - 1, 1);
    std::uint64_t special = 0;
    for (std::size_t w = 0; w < kWords; ++w) {
        const std::uint64_t pairs = dots.words[w] & dots.after(w) & right.after(w);
        special |= (separators.words[w] & left.words[w]) |
                   (dots.words[w] & left.words[w] & (right.words[w] | pairs));
    }
    return special != 0;
}

// The scan of one part: its bytes checked and converted into out, window by window.
template <std::size_t kWords>
class PartScan {
public:
    PartScan(const char* part, std::size_t length, char* out, char watch)
        : m_part(part), m_length(length), m_out(out), m_watch(watch) {}

    // The whole part in windows of sixteen bytes with SSE2, else of eight, a shorter part in
    // words or in bytes. Where its length is not a whole number of windows, the window at its
    // start overlaps the next and is taken first; the others follow it end to end up to the
    // part's end, so that every word hashKey reads back from the end of the key lies inside one
    // store made here. A byte taken twice is checked and converted twice alike.
    bool run() {
#if defined(__SSE2__)
        if (m_length >= 16) return windows<16>([this](std::size_t at) { return wide(at); });
#endif
        if (m_length >= 8) {
            return windows<8>([this](std::size_t at) {
                return word(at, loadWord(m_part + at), ~std::uint64_t{0});
            });
        }
        return word(0, loadShort(m_part, m_length), ~std::uint64_t{0} >> (8 * (8 - m_length)));
    }

    bool special() const { return specialComponent(m_separators, m_dots, m_length); }
    bool found() const { return m_found; }

private:
    template <std::size_t kWindow, class Take>
    bool windows(Take take) {
        const std::size_t first = m_length % kWindow;
        if (first != 0 && !take(0)) return false;
        for (std::size_t at = first; at < m_length; at += kWindow) {
            if (!take(at)) return false;
        }
        return true;
    }

    // The bytes of w in 'used' at 'at': false when one is not printable ASCII.
    bool word(std::size_t at, std::uint64_t w, std::uint64_t used) {
        // A byte below 0x20 borrows only into the bytes above it, which it flags already.
        if ((((w - kOnes * 0x20) | w) & kHigh & used) != 0) return false;
        const std::uint64_t separator =
            (zeroBytes(w ^ (kOnes * '/')) | zeroBytes(w ^ (kOnes * '\\'))) & used;
        const std::uint64_t fill = (separator >> 7) * 0xFF;
        const std::uint64_t converted = (w & ~fill) | ((kOnes * '\\') & fill);
        if (used == ~std::uint64_t{0}) {
            storeWord(m_out + at, converted);
        } else {
            storeShort(m_out + at, converted, m_length);
        }
        const std::uint64_t watched = kOnes * static_cast<unsigned char>(m_watch);
        m_found = m_found || (zeroBytes(converted ^ watched) & used) != 0;
        m_separators.put(at, gatherHighBits(separator));
        m_dots.put(at, gatherHighBits(zeroBytes(w ^ (kOnes * '.')) & used));
        return true;
    }

#if defined(__SSE2__)
    bool wide(std::size_t at) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_part + at));
        // Compared as signed bytes, those from 0x80 on are below 0x20 too.
        if (_mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(0x20))) != 0) return false;
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i separator =
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')), _mm_cmpeq_epi8(v, backslash));
        const __m128i converted =
            _mm_or_si128(_mm_andnot_si128(separator, v), _mm_and_si128(separator, backslash));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_out + at), converted);
        m_found =
            m_found || _mm_movemask_epi8(_mm_cmpeq_epi8(converted, _mm_set1_epi8(m_watch))) != 0;
        m_separators.put(at, static_cast<std::uint64_t>(_mm_movemask_epi8(separator)));
        m_dots.put(at, static_cast<std::uint64_t>(
                           _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.')))));
        return true;
    }
#endif

    const char* m_part;
    std::size_t m_length;
    char* m_out;
    char m_watch;
    bool m_found = false;
    ByteBits<kWords> m_separators{};
    ByteBits<kWords> m_dots{};
};

template <std::size_t kWords>
bool scanPart(const char* part, std::size_t length, char* out, char watch, bool* seen) {
    PartScan<kWords> scan(part, length, out, watch);
    if (!scan.run() || scan.special()) return false;
    *seen = scan.found();
    return true;
}

}  // namespace

bool convertPart(const char* part, std::size_t length, char* out, char watch, bool* seen) {
    if (length == 0 || length > 255) return false;
    if (length <= 64) return scanPart<1>(part, length, out, watch, seen);
    return scanPart<4>(part, length, out, watch, seen);
}

std::uint64_t hashKey(const char* text, std::size_t length) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15u;
    constexpr std::uint64_t kFinal = 0xD6E8FEB86659FD93u;
    const auto step = [](std::uint64_t h, std::uint64_t w) {
        h = (h ^ w) * kMultiplier;
        return h ^ (h >> 32);
    };
    std::uint64_t h = (length + 1) * kMultiplier;
    std::size_t at = length;
    while (at >= 8) {
        at -= 8;
        h = step(h, loadWord(text + at));
    }
    if (at > 0) {
        h = step(h, length >= 8 ? loadWord(text) & (~std::uint64_t{0} >> (8 * (8 - at)))
                                : loadShort(text, at));
    }
    h = (h ^ (h >> 31)) * kFinal;
    return h ^ (h >> 29);
}

}  // namespace vantor::pak_text
