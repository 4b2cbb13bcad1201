// Writing cleared colours and depth values into surface bytes of the Direct3D 9 stand-in.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// Writes an A8R8G8B8 colour, converted to the format, into every pixel of the rectangle.
// The rectangle must lie inside the image; block-compressed formats are left alone.
void fillColor(std::uint8_t* bits, UINT pitch, D3DFORMAT format, const RECT& rect, D3DCOLOR color);
// Writes depth (ZBUFFER) and stencil (STENCIL) into the rectangle of a depth surface.
void fillDepth(std::uint8_t* bits, UINT pitch, D3DFORMAT format, const RECT& rect, DWORD flags,
               float z, DWORD stencil);
// The 16-bit half float nearest below the value (finite values in half range).
std::uint16_t toHalf(float value);

}  // namespace d3d9
