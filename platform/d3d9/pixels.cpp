// Colour and depth conversion for Clear in the Direct3D 9 stand-in.
#include "platform/d3d9/pixels.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace d3d9 {

// Converts a clear colour or depth value to a surface format and writes it over a rectangle, which
// neither fill clips to the image. fillColor has encode build one pixel and then copies it about,
// while fillDepth merges depth and stencil into each stored value. toHalf serves encode's half
// float formats by moving the exponent bias from 127 to 15 and cutting the mantissa to 10 bits, so
// 1.0f becomes 0x3C00.
std::uint16_t toHalf(float value) {
    std::uint32_t f;
    std::memcpy(&f, &value, sizeof f);
    std::uint16_t sign = static_cast<std::uint16_t>((f >> 16) & 0x8000u);
    int exponent = static_cast<int>((f >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = f & 0x7FFFFFu;
    // Magnitudes below 2^-14 end here, since no subnormal halves are made. The sign is kept.
    if (exponent <= 0) return sign;  // too small: zero
    // Magnitudes of 65536 and above become infinity with the same sign.
    if (exponent >= 31) return static_cast<std::uint16_t>(sign | 0x7C00u);
    // The 13 low mantissa bits are dropped without rounding, so the result moves towards zero.
    return static_cast<std::uint16_t>(sign | (exponent << 10) | (mantissa >> 13));
}

namespace {
// Encodes the colour for one pixel; answers the byte count.
std::size_t encode(D3DFORMAT format, D3DCOLOR color, std::uint8_t* out) {
    const std::uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF,
                        b = color & 0xFF;
    // Copies n bytes to out and passes n on as the byte count, so out needs room for the widest
    // format, 16 bytes.
    auto put = [out](const void* data, std::size_t n) {
        std::memcpy(out, data, n);
        return n;
    };
    auto unit = [](std::uint32_t c) { return static_cast<float>(c) / 255.0f; };
    switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return put(&color, 4);
        case D3DFMT_A8B8G8R8: {
            std::uint32_t v = (a << 24) | (b << 16) | (g << 8) | r;
            return put(&v, 4);
        }
        case D3DFMT_A2B10G10R10: {
            // Adding 127, about half the divisor, rounds to the nearest step: 128 gives 131071 /
            // 255 = 514, and 255 gives 1023.
            auto ten = [](std::uint32_t c) { return (c * 1023 + 127) / 255; };
            std::uint32_t v = ((a >> 6) << 30) | (ten(b) << 20) | (ten(g) << 10) | ten(r);
            return put(&v, 4);
        }
        case D3DFMT_G16R16: {
            // Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 0xFF
            // reaches the full 0xFFFF.
            std::uint32_t v = ((g * 257) << 16) | (r * 257);
            return put(&v, 4);
        }
        case D3DFMT_A16B16G16R16: {
            std::uint16_t v[4] = {
                static_cast<std::uint16_t>(r * 257), static_cast<std::uint16_t>(g * 257),
                static_cast<std::uint16_t>(b * 257), static_cast<std::uint16_t>(a * 257)};
            return put(v, 8);
        }
        case D3DFMT_R5G6B5: {
            // The narrow formats simply drop the low bits, with no rounding.
            auto v = static_cast<std::uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
            return put(&v, 2);
        }
        case D3DFMT_A1R5G5B5: {
            // Alpha keeps its top bit only: 0x80 and above sets it, 0x7F and below clears it.
            auto v = static_cast<std::uint16_t>(((a >> 7) << 15) | ((r >> 3) << 10) |
                                                ((g >> 3) << 5) | (b >> 3));
            return put(&v, 2);
        }
        case D3DFMT_A4R4G4B4: {
            auto v = static_cast<std::uint16_t>(((a >> 4) << 12) | ((r >> 4) << 8) |
                                                ((g >> 4) << 4) | (b >> 4));
            return put(&v, 2);
        }
        case D3DFMT_A8:
            out[0] = static_cast<std::uint8_t>(a);
            return 1;
        case D3DFMT_R32F: {
            float v = unit(r);
            return put(&v, 4);
        }
        case D3DFMT_G32R32F: {
            float v[2] = {unit(r), unit(g)};
            return put(v, 8);
        }
        case D3DFMT_A32B32G32R32F: {
            float v[4] = {unit(r), unit(g), unit(b), unit(a)};
            return put(v, 16);
        }
        case D3DFMT_R16F: {
            std::uint16_t v = toHalf(unit(r));
            return put(&v, 2);
        }
        case D3DFMT_G16R16F: {
            std::uint16_t v[2] = {toHalf(unit(r)), toHalf(unit(g))};
            return put(v, 4);
        }
        case D3DFMT_A16B16G16R16F: {
            std::uint16_t v[4] = {toHalf(unit(r)), toHalf(unit(g)), toHalf(unit(b)),
                                  toHalf(unit(a))};
            return put(v, 8);
        }
        // Compressed, depth and other unlisted formats answer 0, which makes fillColor return
        // without writing.
        default:
            return 0;
    }
}
}  // namespace

void fillColor(std::uint8_t* bits, UINT pitch, D3DFORMAT format, const RECT& rect, D3DCOLOR color) {
    std::uint8_t pixel[16];
    const std::size_t n = encode(format, color, pixel);
    // An empty or inverted rectangle must stop here, because a negative width would turn into a
    // huge size below.
    if (n == 0 || rect.left >= rect.right || rect.top >= rect.bottom) return;
    // The first row of the rectangle by doubling, then that row into the others.
    const std::size_t rowBytes = static_cast<std::size_t>(rect.right - rect.left) * n;
    std::uint8_t* first =
        bits + static_cast<std::size_t>(rect.top) * pitch + static_cast<std::size_t>(rect.left) * n;
    std::memcpy(first, pixel, n);
    // Each pass copies what is already filled, and chunk never exceeds done, so source and
    // destination do not overlap. Five 4-byte pixels grow as 4, 8, 16 and then 20 bytes.
    for (std::size_t done = n; done < rowBytes;) {
        const std::size_t chunk = std::min(done, rowBytes - done);
        std::memcpy(first + done, first, chunk);
        done += chunk;
    }
    // Only rowBytes are copied per row, so pixels beside the rectangle and the pitch padding stay
    // untouched.
    for (std::int32_t y = rect.top + 1; y < rect.bottom; ++y)
        std::memcpy(first + static_cast<std::size_t>(y - rect.top) * pitch, first, rowBytes);
}

// Expects z between 0 and 1, as nothing here clamps it. The 32-bit layout keeps depth in the upper
// 24 bits and stencil in the low 8.
void fillDepth(std::uint8_t* bits, UINT pitch, D3DFORMAT format, const RECT& rect, DWORD flags,
               float z, DWORD stencil) {
    for (std::int32_t y = rect.top; y < rect.bottom; ++y) {
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * pitch;
        for (std::int32_t x = rect.left; x < rect.right; ++x) {
            if (format == D3DFMT_D16) {
                // D16 has no stencil bits, so a stencil-only clear leaves it unchanged.
                if (!(flags & D3DCLEAR_ZBUFFER)) continue;
                // lround rounds halves away from zero: z of 0.5 gives 32767.5, stored as 32768.
                auto v = static_cast<std::uint16_t>(std::lround(z * 65535.0f));
                std::memcpy(row + static_cast<std::size_t>(x) * 2, &v, 2);
                continue;
            }
            std::uint32_t v;
            std::uint8_t* p = row + static_cast<std::size_t>(x) * 4;
            // The stored value is read first so that the part not named in flags survives.
            // Clearing only depth to 1.0 over a stencil of 5 leaves 0xFFFFFF05.
            std::memcpy(&v, p, 4);
            if (flags & D3DCLEAR_ZBUFFER)
                v = (v & 0xFFu) | (static_cast<std::uint32_t>(std::lround(z * 16777215.0f)) << 8);
            if (flags & D3DCLEAR_STENCIL) v = (v & ~0xFFu) | (stencil & 0xFFu);
            std::memcpy(p, &v, 4);
        }
    }
}

}  // namespace d3d9
