// Attributes of XML elements read over defaults.
#include "ui/node/dollmake_xml.h"

#include <tinyxml2.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace vantor {
namespace {

bool cIsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool cIsDigit(char c) { return c >= '0' && c <= '9'; }
bool cIsHexDigit(char c) {
    const char lower = static_cast<char>(c | 0x20);
    return cIsDigit(c) || (lower >= 'a' && lower <= 'f');
}

// The magnitude of a number from_chars found out of the float range: infinity when it is too
// large, zero when it is too small.
float cOutOfRange(const char* begin, const char* end, std::chars_format format) {
    double wide = 0.0;
    if (std::from_chars(begin, end, wide, format).ec == std::errc())
        return std::fabs(wide) > static_cast<double>(FLT_MAX) ? HUGE_VALF : 0.0f;
    // Out of the double range as well: the sign of the exponent tells, else whether a digit
    // other than 0 stands before the point.
    const char mark = format == std::chars_format::hex ? 'p' : 'e';
    for (const char* p = begin; p < end; ++p) {
        if ((*p | 0x20) == mark) return p + 1 < end && p[1] == '-' ? 0.0f : HUGE_VALF;
    }
    for (const char* p = begin; p < end && *p != '.'; ++p) {
        if (*p >= '1' && *p <= '9') return HUGE_VALF;
    }
    return 0.0f;
}

Vector4 readXmlComponents(const tinyxml2::XMLElement* element, const char* name,
                          const Vector4& defaultValue, int count) {
    Vector4 v = defaultValue;
    const char* text = readXmlAttribute(element, name);
    float* out[4] = {&v.x, &v.y, &v.z, &v.w};
    for (int i = 0; i < count && text != nullptr; ++i) {
        if (i > 0) {
            if (*text != ',') break;
            ++text;
        }
        text = parseCFloat(text, *out[i]);
    }
    return v;
}

}  // namespace

const char* parseCFloat(const char* text, float& out) {
    if (text == nullptr) return nullptr;
    const char* p = text;
    while (cIsSpace(*p)) ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    // from_chars takes no sign of its own here: a second one is no number.
    if (*p == '-' || *p == '+') return nullptr;
    const char* last = p + std::strlen(p);
    std::chars_format format = std::chars_format::general;
    const char* begin = p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        format = std::chars_format::hex;
        begin = p + 2;
        // "0x" without a hexadecimal number after it is the number 0.
        if (!cIsHexDigit(begin[0]) && !(begin[0] == '.' && cIsHexDigit(begin[1]))) {
            out = negative ? -0.0f : 0.0f;
            return p + 1;
        }
    }
    float value = 0.0f;
    const std::from_chars_result r = std::from_chars(begin, last, value, format);
    if (r.ec == std::errc::invalid_argument) return nullptr;
    if (r.ec == std::errc::result_out_of_range) value = cOutOfRange(begin, r.ptr, format);
    out = negative ? -value : value;
    return r.ptr;
}

const char* readXmlAttribute(const tinyxml2::XMLElement* element, const char* name) {
    if (element == nullptr || name == nullptr) return nullptr;
    return element->Attribute(name);
}

float readXmlFloat(const tinyxml2::XMLElement* element, const char* name, float defaultValue) {
    float value = defaultValue;
    parseCFloat(readXmlAttribute(element, name), value);
    return value;
}

float readXmlCFloat(const tinyxml2::XMLElement* element, const char* name, float defaultValue) {
    const char* text = readXmlAttribute(element, name);
    if (text == nullptr) return defaultValue;
    float value = 0.0f;
    parseCFloat(text, value);
    return value;
}

std::int32_t readXmlInt(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t defaultValue) {
    const char* text = readXmlAttribute(element, name);
    if (text == nullptr) return defaultValue;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text) return defaultValue;
    if (value < INT32_MIN) return INT32_MIN;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

const char* readXmlString(const tinyxml2::XMLElement* element, const char* name,
                          const char* defaultValue) {
    const char* text = readXmlAttribute(element, name);
    return text != nullptr ? text : defaultValue;
}

Vector4 readXmlVector4(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue) {
    return readXmlComponents(element, name, defaultValue, 4);
}

Vector4 readXmlVector3(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue) {
    return readXmlComponents(element, name, defaultValue, 3);
}

Vector4 scaleVector100(const Vector4& v) { return {v.x * 100.0f, v.y * 100.0f, v.z * 100.0f, v.w}; }

}  // namespace vantor
