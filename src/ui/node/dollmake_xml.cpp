// Attributes of XML elements read over defaults.
#include "ui/node/dollmake_xml.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vantor {
namespace {

Vector4 readXmlComponents(const tinyxml2::XMLElement* element, const char* name,
                          const Vector4& defaultValue, bool withW) {
    Vector4 v = defaultValue;
    const char* text = readXmlAttribute(element, name);
    if (text == nullptr) return v;
    if (withW) {
        std::sscanf(text, "%f,%f,%f,%f", &v.x, &v.y, &v.z, &v.w);
    } else {
        std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
    }
    return v;
}

}  // namespace

const char* readXmlAttribute(const tinyxml2::XMLElement* element, const char* name) {
    if (element == nullptr || name == nullptr) return nullptr;
    return element->Attribute(name);
}

float readXmlFloat(const tinyxml2::XMLElement* element, const char* name, float defaultValue) {
    const char* text = readXmlAttribute(element, name);
    if (text == nullptr) return defaultValue;
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    return end != text ? value : defaultValue;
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
    return readXmlComponents(element, name, defaultValue, true);
}

Vector4 readXmlVector3(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue) {
    return readXmlComponents(element, name, defaultValue, false);
}

Vector4 scaleVector100(const Vector4& v) { return {v.x * 100.0f, v.y * 100.0f, v.z * 100.0f, v.w}; }

}  // namespace vantor
