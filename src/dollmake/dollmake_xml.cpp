/*
 * Reads comma-separated floats from an XML attribute over a default vector; both public readers
 * share one helper and differ only in whether the text may set w.
 */
#include "dollmake/dollmake_xml.h"

#include <tinyxml2.h>

#include <cstdio>

namespace vantor {
namespace {

Vector4 readXmlComponents(const tinyxml2::XMLElement* element, const char* name,
                          const Vector4& defaultValue, bool withW) {
    // Starting from the default matters because sscanf stops at the first mismatch and leaves the
    // rest untouched: "9,x,7,6" sets only x.
    Vector4 v = defaultValue;
    if (element == nullptr || name == nullptr) return v;
    const char* text = element->Attribute(name);
    if (text == nullptr) return v;
    if (withW) {
        std::sscanf(text, "%f,%f,%f,%f", &v.x, &v.y, &v.z, &v.w);
    } else {
        std::sscanf(text, "%f,%f,%f", &v.x, &v.y, &v.z);
    }
    return v;
}

}  // namespace

Vector4 readXmlVector4(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue) {
    return readXmlComponents(element, name, defaultValue, true);
}

Vector4 readXmlVector3(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue) {
    return readXmlComponents(element, name, defaultValue, false);
}

}  // namespace vantor
