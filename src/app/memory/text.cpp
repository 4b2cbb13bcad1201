// Code-page conversion, formatting, the two-path comparison and length, and in-place edits.
#include "app/memory/text.h"

#include <nmmintrin.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/memory/cpu_info.h"
#include "platform/win32/win32.h"

#if defined(Z64_ASAN)
#include <sanitizer/asan_interface.h>
#endif

std::string format_string(const char* format, ...) {
    char buffer[512] = {};
    va_list args;
    va_start(args, format);
    const int count = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (count < 0) {
        return std::string();
    }
    return std::string(buffer);
}

// The block paths load whole aligned blocks that may run past a string's terminator (never
// past its page). The address sanitiser is told about each block before it is loaded; the
// thread sanitiser cannot be, so it does not watch these loads.
#if defined(Z64_TSAN)
#define Z64_SSE42_BLOCKS __attribute__((target("sse4.2"), no_sanitize_thread))
#else
#define Z64_SSE42_BLOCKS __attribute__((target("sse4.2")))
#endif

namespace vantor {

namespace {

// source code page -> UTF-16 -> target code page, one call per step into room for the longest
// result: a UTF-16 unit takes at least one source byte and at most three target bytes.
std::string convert(win32::UINT from, win32::UINT to, const char* text) {
    if (!text) {
        return std::string();
    }
    const std::size_t length = std::strlen(text) + 1;  // with the terminator
    // The Win32 calls count in int: a text beyond that fails, as it would there.
    if (length > static_cast<std::size_t>(INT_MAX) / 3) {
        return std::string();
    }
    std::vector<char16_t> wide(length);
    const int units =
        win32::MultiByteToWideChar(from, text, -1, wide.data(), static_cast<int>(length));
    if (units <= 0) {
        return std::string();
    }
    std::string out(static_cast<std::size_t>(units) * 3, '\0');
    const int bytes =
        win32::WideCharToMultiByte(to, wide.data(), -1, out.data(), static_cast<int>(out.size()));
    if (bytes <= 0) {
        return std::string();
    }
    out.resize(static_cast<std::size_t>(bytes) - 1);  // the converted terminator
    return out;
}

int signOfDifference(unsigned char a, unsigned char b) { return a < b ? -1 : 1; }

constexpr std::uintptr_t kPageSize = 4096;

bool isAligned16(const void* p) { return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0; }

// Whether 16 bytes from p may be loaded: the bytes stay in one page, and under the sanitiser
// none of them is poisoned (outside a live object).
bool canLoad16(const char* p) {
    if ((reinterpret_cast<std::uintptr_t>(p) & (kPageSize - 1)) > kPageSize - 16) {
        return false;
    }
#if defined(Z64_ASAN)
    if (__asan_region_is_poisoned(const_cast<char*>(p), 16) != nullptr) {
        return false;
    }
#endif
    return true;
}

// Byte comparison of at most 'count' bytes: 2 = undecided (no difference, no terminator).
int compareBlockBytes(const unsigned char* a, const unsigned char* b, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) {
        if (a[k] != b[k]) {
            return signOfDifference(a[k], b[k]);
        }
        if (a[k] == 0) {
            return 0;
        }
    }
    return 2;
}

constexpr int kCompareMode =
    _SIDD_UBYTE_OPS | _SIDD_CMP_EQUAL_EACH | _SIDD_NEGATIVE_POLARITY | _SIDD_LEAST_SIGNIFICANT;
constexpr int kFindZeroMode = _SIDD_UBYTE_OPS | _SIDD_CMP_EQUAL_EACH | _SIDD_LEAST_SIGNIFICANT;

}  // namespace

std::string shiftJisToUtf8(const char* text) {
    return convert(win32::CP_SHIFT_JIS, win32::CP_UTF8, text);
}

std::string utf8ToShiftJis(const char* text) {
    return convert(win32::CP_UTF8, win32::CP_SHIFT_JIS, text);
}

std::string ansiToUtf8(const char* text) {
    if (!text) {
        return std::string();
    }
    char16_t wide[2048];
    char bytes[2048];
    if (win32::MultiByteToWideChar(win32::CP_ACP, text, -1, wide, 2048) == 0) {
        return std::string();
    }
    if (win32::WideCharToMultiByte(win32::CP_UTF8, wide, -1, bytes, 2048) == 0) {
        return std::string();
    }
    return std::string(bytes);
}

std::string toFullWidthDigits(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
            const std::size_t width = std::min<std::size_t>(2, text.size() - i);
            out.append(text.substr(i, width));
            i += width;
            continue;
        }
        if (byte >= '0' && byte <= '9') {
            out += '\x82';
            out += static_cast<char>(0x4F + (byte - '0'));
        } else if (byte == '.') {
            out += "\x81\x44";
        } else if (byte == '+') {
            out += "\x81\x7B";
        } else if (byte == '-') {
            out += "\x81\x7C";
        } else {
            out += static_cast<char>(byte);
        }
        ++i;
    }
    return out;
}

int formatToBuffer256(char (&buffer)[256], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int count = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return count;
}

int formatToPathBuffer(char (&buffer)[260], const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int count = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return count;
}

namespace detail {

int compareStringsBytes(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;; p += 2, q += 2) {
        if (p[0] != q[0]) {
            return signOfDifference(p[0], q[0]);
        }
        if (p[0] == 0) {
            return 0;
        }
        if (p[1] != q[1]) {
            return signOfDifference(p[1], q[1]);
        }
        if (p[1] == 0) {
            return 0;
        }
    }
}

// Walks a to a 16-byte boundary; from there a's blocks are aligned (never crossing a page) and
// b's are loaded unaligned only when they stay in one page. A block that may not be loaded is
// compared byte by byte.
Z64_SSE42_BLOCKS int compareStringsSse42(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    while (!isAligned16(p)) {
        if (*p != *q) {
            return signOfDifference(*p, *q);
        }
        if (*p == 0) {
            return 0;
        }
        ++p;
        ++q;
    }
    for (;; p += 16, q += 16) {
        const char* pc = reinterpret_cast<const char*>(p);
        const char* qc = reinterpret_cast<const char*>(q);
        if (!canLoad16(pc) || !canLoad16(qc)) {
            const int r = compareBlockBytes(p, q, 16);
            if (r != 2) {
                return r;
            }
            continue;
        }
        const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        // First position where the bytes differ or exactly one string has ended.
        const int i = _mm_cmpistri(va, vb, kCompareMode);
        if (i < 16) {
            return signOfDifference(p[i], q[i]);
        }
        if (_mm_cmpistrz(va, vb, kCompareMode)) {
            return 0;  // both ended at the same place
        }
    }
}

std::size_t stringLengthBytes(const char* s) {
    std::size_t n = 0;
    while (s[n] != 0) {
        ++n;
    }
    return n;
}

// Walks to a 16-byte boundary, then reads aligned blocks, which never cross a page.
Z64_SSE42_BLOCKS std::size_t stringLengthSse42(const char* s) {
    const char* p = s;
    while (!isAligned16(p)) {
        if (*p == 0) {
            return static_cast<std::size_t>(p - s);
        }
        ++p;
    }
    const __m128i zero = _mm_setzero_si128();
    for (;; p += 16) {
        if (!canLoad16(p)) {
            for (int k = 0; k < 16; ++k) {
                if (p[k] == 0) {
                    return static_cast<std::size_t>(p - s) + static_cast<std::size_t>(k);
                }
            }
            continue;
        }
        const __m128i block = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        // Against an empty operand, the positions at and after the block's terminator match.
        const int i = _mm_cmpistri(zero, block, kFindZeroMode);
        if (i < 16) {
            return static_cast<std::size_t>(p - s) + static_cast<std::size_t>(i);
        }
    }
}

bool usesSse42() {
    const CpuInfo* info = getCpuInfo();
    return info != nullptr && info->hasSse42();
}

}  // namespace detail

int compareStrings(const char* a, const char* b) {
    return detail::usesSse42() ? detail::compareStringsSse42(a, b)
                               : detail::compareStringsBytes(a, b);
}

std::size_t stringLength(const char* s) {
    return detail::usesSse42() ? detail::stringLengthSse42(s) : detail::stringLengthBytes(s);
}

char* replaceAll(char* buffer, std::size_t bufferSize, const char* pattern,
                 const char* replacement) {
    if (!buffer || !pattern || !replacement || pattern[0] == 0) {
        return buffer;
    }
    std::size_t length = strnlen(buffer, bufferSize);
    if (length == bufferSize) {
        return buffer;  // no terminator inside the buffer
    }
    const std::size_t patternLength = std::strlen(pattern);
    const std::size_t replacementLength = std::strlen(replacement);
    char* position = buffer;
    while (char* hit = std::strstr(position, pattern)) {
        const std::size_t newLength = length - patternLength + replacementLength;
        if (newLength + 1 > bufferSize) {
            break;
        }
        char* tail = hit + patternLength;
        std::memmove(hit + replacementLength, tail,
                     length - static_cast<std::size_t>(tail - buffer) + 1);
        std::memcpy(hit, replacement, replacementLength);
        position = hit + replacementLength;
        length = newLength;
    }
    return buffer;
}

char* insertGap(char* s, std::size_t n) {
    std::memmove(s + n, s, std::strlen(s) + 1);
    return s + n;
}

int toUpperInPlace(char* s) {
    if (!s) {
        return -1;
    }
    for (; *s != 0; ++s) {
        if (std::islower(static_cast<unsigned char>(*s))) {
            *s = static_cast<char>(*s - 32);
        }
    }
    return 0;
}

}  // namespace vantor
