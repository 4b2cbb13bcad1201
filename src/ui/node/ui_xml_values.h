// The value forms of layout attributes that nodes, commands and kinds share.
#pragma once

#include <cstdint>

#include "ui/node/ui_node.h"

namespace vantor {

// Rotations are degrees in layout files and radians in nodes.
inline constexpr float kUIRadiansToDegrees = 57.29578f;
inline constexpr float kUIDegreesToRadians = 0.017453292f;

// "x,y,z" over x, y and z (components not given keep their values); false for no text.
bool uiParseTriple(const char* text, float& x, float& y, float& z);
// "r,g,b,a" on 0..255 over the colour (components not given stay); each is rounded to the
// nearest byte, values outside the range held at its ends.
void uiParseColor(const char* text, UIColor& color);

}  // namespace vantor
