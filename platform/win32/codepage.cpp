// Code page conversions between Shift-JIS / UTF-8 bytes and UTF-16 units, through iconv (code
// page 932 to UTF-16 and UTF-16 to UTF-8 through the table paths where they can answer).
#include <iconv.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "platform/win32/codepage_table.h"
#include "platform/win32/native_path.h"

namespace win32 {
namespace {

const char* charsetOf(UINT codePage) {
    switch (codePage) {
        case CP_ACP:
        case CP_SHIFT_JIS:
            return "CP932";
        case CP_UTF8:
            return "UTF-8";
        default:
            return nullptr;
    }
}

// Open conversion descriptors of this thread, one per pair of charsets, reset before each use
// (opening one loads the charset's module: far dearer than a conversion).
class Converters {
public:
    Converters() = default;
    Converters(const Converters&) = delete;
    Converters& operator=(const Converters&) = delete;
    ~Converters() {
        for (std::size_t i = 0; i < m_count; ++i) iconv_close(m_open[i].cd);
    }
    // A reset descriptor from 'from' to 'to', or -1 when iconv has none.
    iconv_t get(const char* to, const char* from) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (std::strcmp(m_open[i].to, to) == 0 && std::strcmp(m_open[i].from, from) == 0) {
                iconv(m_open[i].cd, nullptr, nullptr, nullptr, nullptr);
                return m_open[i].cd;
            }
        }
        iconv_t cd = iconv_open(to, from);
        if (cd == kNone || m_count == kSlots) return cd;
        m_open[m_count++] = {to, from, cd};
        return cd;
    }
    // Closes a descriptor that get() did not keep.
    void done(iconv_t cd) {
        for (std::size_t i = 0; i < m_count; ++i) {
            if (m_open[i].cd == cd) return;
        }
        iconv_close(cd);
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

private:
    struct Open {
        const char* to;
        const char* from;
        iconv_t cd;
    };
    static constexpr std::size_t kSlots = 8;  // every pair this file converts
    Open m_open[kSlots] = {};
    std::size_t m_count = 0;
};

// Converts all of 'in' or fails: invalid or incomplete input, and characters the target
// cannot hold, answer false.
bool convert(const char* to, const char* from, const char* in, std::size_t inLength,
             std::string& out) {
    thread_local Converters converters;
    iconv_t cd = converters.get(to, from);
    if (cd == Converters::kNone) return false;
    out.assign(inLength * 4 + 16, '\0');  // 4 bytes per input byte covers every pair here
    char* src = const_cast<char*>(in);
    std::size_t srcLeft = inLength;
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1) &&
              srcLeft == 0 &&
              iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    converters.done(cd);
    if (!ok) return false;
    out.resize(out.size() - dstLeft);
    return true;
}

// Win32 length rules, shared by both directions: answers the units written or needed.
template <typename Unit>
int deliver(const std::basic_string<Unit>& units, Unit* dest, int destLength) {
    if (units.size() > static_cast<std::size_t>(INT_MAX)) return 0;
    int count = static_cast<int>(units.size());
    if (destLength == 0) return count;
    if (count > destLength) return 0;
    std::memcpy(dest, units.data(), units.size() * sizeof(Unit));
    return count;
}

bool validArguments(const void* source, int sourceLength, const void* dest, int destLength) {
    return source != nullptr && sourceLength != 0 && sourceLength >= -1 && destLength >= 0 &&
           (destLength == 0 || dest != nullptr);
}

// A table path's answer by the Win32 length rules; -1 when the path could not tell.
template <typename Unit, typename Convert>
int deliverFromTable(Convert convert, Unit* dest, int destLength) {
    std::size_t count = 0;
    switch (convert(static_cast<Unit*>(nullptr), &count)) {
        case detail::TableAnswer::kInvalid:
            return 0;
        case detail::TableAnswer::kUnknown:
            return -1;
        case detail::TableAnswer::kDone:
            break;
    }
    if (count > static_cast<std::size_t>(INT_MAX)) return 0;
    if (destLength == 0) return static_cast<int>(count);
    if (count > static_cast<std::size_t>(destLength)) return 0;
    convert(dest, &count);
    return static_cast<int>(count);
}

bool isAscii(const std::string& text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

namespace detail {

bool nativeFromHost(const std::string& host, std::string& native) {
    if (isAscii(host)) {
        native = host;
        return true;
    }
    return convert("CP932", "UTF-8", host.data(), host.size(), native);
}

bool hostFromNative(const std::string& native, std::string& host) {
    if (isAscii(native)) {
        host = native;
        return true;
    }
    return convert("UTF-8", "CP932", native.data(), native.size(), host);
}

}  // namespace detail

UINT GetACP() { return CP_SHIFT_JIS; }

int MultiByteToWideChar(UINT codePage, const char* source, int sourceLength, char16_t* dest,
                        int destLength) {
    const char* charset = charsetOf(codePage);
    if (charset == nullptr || !validArguments(source, sourceLength, dest, destLength)) return 0;
    std::size_t length =
        sourceLength == -1 ? std::strlen(source) + 1 : static_cast<std::size_t>(sourceLength);
    if (codePage == CP_ACP || codePage == CP_SHIFT_JIS) {
        const int answer = deliverFromTable<char16_t>(
            [&](char16_t* out, std::size_t* count) {
                return detail::decodeCp932(source, length, out, count);
            },
            dest, destLength);
        if (answer >= 0) return answer;
    }
    std::string bytes;
    if (!convert("UTF-16LE", charset, source, length, bytes)) return 0;
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return deliver(units, dest, destLength);
}

int WideCharToMultiByte(UINT codePage, const char16_t* source, int sourceLength, char* dest,
                        int destLength) {
    const char* charset = charsetOf(codePage);
    if (charset == nullptr || !validArguments(source, sourceLength, dest, destLength)) return 0;
    std::size_t length = static_cast<std::size_t>(sourceLength);
    if (sourceLength == -1) {
        length = 0;
        while (source[length] != u'\0') ++length;
        ++length;
    }
    if (codePage == CP_UTF8) {
        const int answer = deliverFromTable<char>(
            [&](char* out, std::size_t* count) {
                return detail::encodeUtf8(source, length, out, count);
            },
            dest, destLength);
        if (answer >= 0) return answer;
    }
    std::string bytes(length * 2, '\0');
    for (std::size_t i = 0; i < length; ++i) {
        bytes[2 * i] = static_cast<char>(source[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(source[i] >> 8);
    }
    std::string out;
    if (!convert(charset, "UTF-16LE", bytes.data(), bytes.size(), out)) return 0;
    return deliver(out, dest, destLength);
}

}  // namespace win32
