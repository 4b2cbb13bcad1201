// The value forms of layout attributes that nodes, commands and kinds share.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"
#include "ui/style/ui_style.h"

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

// Scalar attributes; an absent attribute keeps the value and answers false. A boolean is false
// exactly for "false" in any case. Numbers are read as the C runtime reads decimal text (the
// leading number, else 0); integers are held to the 32-bit range.
bool uiReadBool(const tinyxml2::XMLElement* element, const char* name, bool& value);
bool uiReadFloat(const tinyxml2::XMLElement* element, const char* name, float& value);
bool uiReadInt(const tinyxml2::XMLElement* element, const char* name, std::int32_t& value);

// The colour rule of style, image and animation values: the integer part of value + 0.5 kept
// in its low byte (256 gives 0, -2 gives 255); 0 for what no 64-bit integer holds.
std::uint8_t uiWrappedColorByte(float value);
// The attribute "r,g,b,a" over the colour (components not given stay), each byte by
// uiWrappedColorByte; absent keeps the colour.
void uiReadStyleColor(const tinyxml2::XMLElement* element, const char* name, UIStyleColor& color);

}  // namespace vantor
