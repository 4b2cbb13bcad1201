// The value forms of layout attributes that nodes, commands and kinds share.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

// Rotations are degrees in layout files and radians in nodes.
inline constexpr float kUIRadiansToDegrees = 57.29578f;
inline constexpr float kUIDegreesToRadians = 0.017453292f;

// The attribute "x,y,z" over v's x, y and z (components not given keep their values); w
// becomes 0. False, with v untouched, when the attribute is absent.
bool uiReadTriple(const tinyxml2::XMLElement* element, const char* name, Vector4& v);
// The attribute "r,g,b,a" on 0..255 over the colour (components not given stay); each is
// rounded to the nearest byte, values outside the range held at its ends.
void uiReadColor(const tinyxml2::XMLElement* element, const char* name, UIColor& color);

}  // namespace vantor
