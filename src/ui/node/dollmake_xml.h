// Attributes of XML elements read over defaults (text, numbers and vectors): the attribute
// readers of the game's XML tables. Numbers are read in the C locale's form whatever the
// process locale is. No state; any thread.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

// The leading number of the text as the C library's atof reads it in the C locale: white space
// skipped, a sign, then a decimal or "0x" hexadecimal float, "inf" or "nan"; out of the float
// range it gives the infinity or zero of its sign. Answers the end of the number, or null (out
// untouched) when the text does not begin with one.
const char* parseCFloat(const char* text, float& out);

// The attribute's text; null when the element or the attribute is absent.
const char* readXmlAttribute(const tinyxml2::XMLElement* element, const char* name);
// The attribute as a number, leading spaces skipped and anything after the number ignored; the
// default when the attribute is absent or does not begin with a number. An integer beyond the
// 32-bit range is held at its nearest end.
float readXmlFloat(const tinyxml2::XMLElement* element, const char* name, float defaultValue);
std::int32_t readXmlInt(const tinyxml2::XMLElement* element, const char* name,
                        std::int32_t defaultValue);
// The attribute as atof reads it: the default only when it is absent; a present text that does
// not begin with a number reads 0.
float readXmlCFloat(const tinyxml2::XMLElement* element, const char* name, float defaultValue);
// The attribute's text, or the default (which may be null) when it is absent. The text lives as
// long as the element's document.
const char* readXmlString(const tinyxml2::XMLElement* element, const char* name,
                          const char* defaultValue);

// The attribute as "x,y,z,w", each number read as by scanf's %f (leading white space skipped)
// and each comma matched exactly; components the text does not give (or cannot be read) keep
// the default's, and an absent attribute gives the whole default.
Vector4 readXmlVector4(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue);
// The same with "x,y,z"; w is always the default's.
Vector4 readXmlVector3(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue);

// x, y and z multiplied by 100; w unchanged.
Vector4 scaleVector100(const Vector4& v);

}  // namespace vantor
