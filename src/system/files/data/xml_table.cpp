// The XML table reader: column reads by kind.
#include "system/files/data/xml_table.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <system_error>

namespace vantor {
namespace {

std::size_t fieldBytes(std::int32_t kind) {
    switch (kind) {
        case XML_FIELD_BOOL:
            return 1;
        case XML_FIELD_INT:
        case XML_FIELD_INT_OR_MINUS_ONE:
            return sizeof(std::int32_t);
        case XML_FIELD_FLOAT:
        case XML_FIELD_FLOAT_OR_MAX:
            return sizeof(float);
        case XML_FIELD_VECTOR3:
        case XML_FIELD_VECTOR4:
            return sizeof(VNXMLVector);
        case XML_FIELD_STRING:
            return sizeof(std::string);
        default:
            return 0;
    }
}

bool xmlIsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the plain decimal ([-] digits [. digits]) that the text starts with, or null.
// strtof and from_chars give the same float for such a text.
const char* xmlPlainDecimalEnd(const char* p) {
    if (*p == '-') ++p;
    if (!xmlIsDigit(*p)) return nullptr;
    while (xmlIsDigit(*p)) ++p;
    if (*p == '.') {
        ++p;
        if (!xmlIsDigit(*p)) return nullptr;
        while (xmlIsDigit(*p)) ++p;
    }
    return p;
}

// The plain decimal [p, end) as a float; false when it is out of the float range.
bool xmlPlainFloat(const char* p, const char* end, float* out) {
    // Up to 2^24 over a power of ten up to 10^9: both exact floats, so the one division rounds
    // the decimal correctly, as strtof does; a whole number needs no division at all.
    static constexpr float kPowers[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f};
    const bool negative = *p == '-';
    const char* q = negative ? p + 1 : p;
    // Past nine digits the sum wraps, and the count sends the text to from_chars.
    std::uint32_t mantissa = 0;
    const char* r = q;
    for (; r < end && *r != '.'; ++r)
        mantissa = mantissa * 10 + static_cast<std::uint32_t>(*r - '0');
    std::ptrdiff_t digits = r - q;
    std::ptrdiff_t decimals = 0;
    if (r < end) {
        // Trailing zeros of the fraction change nothing; the point stops the walk back.
        const char* last = end;
        while (last[-1] == '0') --last;
        for (const char* d = r + 1; d < last; ++d)
            mantissa = mantissa * 10 + static_cast<std::uint32_t>(*d - '0');
        decimals = last > r + 1 ? last - (r + 1) : 0;
        digits += decimals;
    }
    if (digits <= 9 && mantissa <= (1u << 24)) {
        const auto whole = static_cast<float>(mantissa);
        const float value = decimals == 0 ? whole : whole / kPowers[decimals];
        *out = negative ? -value : value;
        return true;
    }
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(p, end, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != end) return false;
    *out = value;
    return true;
}

// atoi's leading number; out of range saturates instead of wrapping.
std::int32_t toInt(const char* text) {
    // Up to nine digits and nothing else: no overflow, no white space or sign rules.
    const char* p = text[0] == '-' ? text + 1 : text;
    std::int32_t value = 0;
    int digits = 0;
    while (digits < 9 && xmlIsDigit(p[digits])) value = value * 10 + (p[digits++] - '0');
    if (digits > 0 && p[digits] == '\0') return p != text ? -value : value;
    const long long wide = std::strtoll(text, nullptr, 10);
    if (wide > INT32_MAX) return INT32_MAX;
    if (wide < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(wide);
}

// atof's leading number, converted without leaving the float range undefined.
float toFloat(const char* text) {
    const char* end = xmlPlainDecimalEnd(text);
    float value;
    if (end != nullptr && *end == '\0' && xmlPlainFloat(text, end, &value)) return value;
    return std::strtof(text, nullptr);
}

// strcasecmp(text, "false") == 0 in the C locale.
bool xmlIsFalseText(const char* text) {
    static constexpr char kFalse[] = "false";
    for (std::size_t i = 0; i < 5; ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kFalse[i]) return false;
    }
    return text[5] == '\0';
}

template <class T>
void put(std::uint8_t* at, T value) {
    std::memcpy(at, &value, sizeof value);
}

// sscanf(text, "%f,%f,%f[,%f]") into the first 'count' components of the vector at 'at'. Texts
// of plain decimals joined by single commas are converted directly, with what scanf's %f gives
// for them; any other text goes to sscanf itself. Components are stored one by one: a wide
// reload of the vector right after narrow stores would wait on each of them.
void xmlScanVector(const char* text, int count, std::uint8_t* at) {
    float parts[4];
    int done = 0;
    const char* p = text;
    while (done < count) {
        const char* end = xmlPlainDecimalEnd(p);
        if (end == nullptr || (*end != ',' && *end != '\0') || !xmlPlainFloat(p, end, &parts[done]))
            break;
        ++done;
        if (*end == '\0' || done == count) {
            // Ends here: the components read are all the scan would give.
            for (int i = 0; i < done; ++i) put(at + i * sizeof(float), parts[i]);
            return;
        }
        p = end + 1;
    }
    VNXMLVector v;
    std::memcpy(&v, at, sizeof v);
    if (count == 3) {
        std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
    } else {
        std::sscanf(text, "%f,%f,%f,%f", &v.x, &v.y, &v.z, &v.w);
    }
    std::memcpy(at, &v, sizeof v);
}

}  // namespace

void VNXMLFieldDesc::setTarget(void* record, std::size_t recordSize) {
    m_target = record;
    m_targetSize = record != nullptr ? recordSize : 0;
}

void VNXMLFieldDesc::read(const tinyxml2::XMLElement& element) const {
    write(m_target, m_targetSize, element.Attribute(m_name.c_str()));
}

void VNXMLFieldDesc::write(void* record, std::size_t recordSize, const char* text) const {
    // The list built this column from a member of the record's type; the checks below only
    // guard that promise.
    const std::size_t bytes = m_kind == XML_FIELD_TEXT ? m_size : fieldBytes(m_kind);
    if (record == nullptr || bytes == 0 || bytes != m_size || m_offset > recordSize ||
        bytes > recordSize - m_offset)
        return;
    std::uint8_t* at = static_cast<std::uint8_t*>(record) + m_offset;
    switch (m_kind) {
        case XML_FIELD_BOOL:
            put<std::uint8_t>(at, text != nullptr && !xmlIsFalseText(text));
            break;
        case XML_FIELD_INT:
            put(at, text != nullptr ? toInt(text) : 0);
            break;
        case XML_FIELD_INT_OR_MINUS_ONE:
            put(at, text != nullptr ? toInt(text) : -1);
            break;
        case XML_FIELD_FLOAT:
            put(at, text != nullptr ? toFloat(text) : 0.0f);
            break;
        case XML_FIELD_FLOAT_OR_MAX:
            put(at, text != nullptr ? toFloat(text) : FLT_MAX);
            break;
        case XML_FIELD_VECTOR3:
            if (text == nullptr) break;
            xmlScanVector(text, 3, at);
            put(at + offsetof(VNXMLVector, w), 0.0f);
            break;
        case XML_FIELD_VECTOR4:
            if (text != nullptr) xmlScanVector(text, 4, at);
            break;
        case XML_FIELD_STRING:
            if (m_offset % alignof(std::string) != 0) break;
            *std::launder(reinterpret_cast<std::string*>(at)) = text != nullptr ? text : "";
            break;
        case XML_FIELD_TEXT: {
            // At most N - 1 bytes, the rest of the array zero: always terminated.
            const std::size_t length = text != nullptr ? strnlen(text, bytes - 1) : 0;
            if (length > 0) std::memcpy(at, text, length);
            std::memset(at + length, 0, bytes - length);
            break;
        }
        default:
            break;
    }
}

}  // namespace vantor
