// Vector attributes of XML elements, read over defaults.
#pragma once

#include "gfx/model/gfx_math.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

// The attribute as "x,y,z,w"; components the text does not give (or cannot be read) keep the
// default's, and an absent attribute gives the whole default.
Vector4 readXmlVector4(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue);
// The same with "x,y,z"; w is always the default's.
Vector4 readXmlVector3(const tinyxml2::XMLElement* element, const char* name,
                       const Vector4& defaultValue);

}  // namespace vantor
