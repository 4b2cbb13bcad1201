// Writing and reading A8R8G8B8 images as 8-bit PNG files, for frame snapshots and golden images.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

// Writes width x height pixels of A8R8G8B8 memory (bytes B, G, R, A per pixel; rows pitch bytes
// apart, pitch >= 4 * width) as an 8-bit non-interlaced PNG: RGBA when withAlpha, else RGB with
// the alpha bytes dropped. The output depends on the pixels only: compression level 9 with all
// row filters, and no time, text, gamma or colour-space chunks. The file is written under a
// temporary name in the same folder and renamed over the path once complete, so a failure leaves
// neither a partial file nor a changed old one. Answers false on any failure (null or empty
// arguments, short pitch, a folder that is missing or not writable, a libpng or disk error).
// Safe to call from several threads on different paths.
bool writePng(const char* path, UINT width, UINT height, const std::uint8_t* bgra, UINT pitch,
              bool withAlpha);

// Reads an 8-bit RGB or RGBA PNG (interlaced or not) into tightly packed A8R8G8B8 memory
// (bytes B, G, R, A per pixel, 4 * width bytes a row; alpha 255 for RGB). Any other kind of PNG
// (palette, grey, 16-bit), a file that is not a PNG, a damaged or truncated one, or one wider or
// taller than 8192 pixels answers false, with width and height 0 and bgra empty.
bool readPng(const char* path, UINT& width, UINT& height, std::vector<std::uint8_t>& bgra);

}  // namespace d3d9
