// Format sizes and pitches of the Direct3D 9 stand-in.
#include <cstdio>

#include "platform/d3d9/device_state.h"

namespace d3d9 {

// Works out how surface formats are laid out in memory: bits per pixel, bytes per row and stored
// rows, and also makes printable object names. The size 0 marks an unknown format, which the
// factory's checks turn into an invalid call. Block-compressed formats are stored as 4x4 blocks,
// so rowPitch and rowCount count blocks for them; DXT1's 4 bits per pixel make 8 bytes a block.
UINT formatBits(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_DXT1:
            return 4;
        case D3DFMT_DXT3:
        case D3DFMT_DXT5:
        case D3DFMT_A8:
        case D3DFMT_L8:
            return 8;
        case D3DFMT_R5G6B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
        case D3DFMT_A8L8:
        case D3DFMT_D16:
        case D3DFMT_R16F:
        case D3DFMT_INDEX16:
            return 16;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
        case D3DFMT_A2B10G10R10:
        case D3DFMT_G16R16:
        case D3DFMT_D24S8:
        case D3DFMT_D24FS8:
        case D3DFMT_G16R16F:
        case D3DFMT_R32F:
        case D3DFMT_INDEX32:
            return 32;
        case D3DFMT_A16B16G16R16:
        case D3DFMT_A16B16G16R16F:
        case D3DFMT_G32R32F:
            return 64;
        case D3DFMT_A32B32G32R32F:
            return 128;
        case D3DFMT_UNKNOWN:
            break;
    }
    return 0;
}

bool isBlockCompressed(D3DFORMAT format) {
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

bool isDepthFormat(D3DFORMAT format) {
    return format == D3DFMT_D24S8 || format == D3DFMT_D24FS8 || format == D3DFMT_D16;
}

// For compressed formats this is the size of a row of blocks: width 5 in DXT1 takes 2 blocks, 16
// bytes. Other rows are padded to a multiple of four bytes: width 3 in R5G6B5 is 6 bytes, padded
// to 8.
UINT rowPitch(D3DFORMAT format, UINT width) {
    if (isBlockCompressed(format)) {
        UINT blocks = (width + 3) / 4;
        if (blocks == 0) blocks = 1;
        return blocks * (format == D3DFMT_DXT1 ? 8u : 16u);
    }
    UINT bytes = (width * formatBits(format) + 7) / 8;
    return (bytes + 3) & ~3u;
}

// Counts the rows that rowPitch measures: height 5 in a compressed format is 2 block rows, and
// height 0 still counts as one.
UINT rowCount(D3DFORMAT format, UINT height) {
    if (isBlockCompressed(format)) {
        UINT rows = (height + 3) / 4;
        return rows == 0 ? 1 : rows;
    }
    return height;
}

ObjectName objectName(const IUnknown* object) {
    ObjectName name;
    if (object)
        std::snprintf(name.text, sizeof name.text, "#%u", object->id());
    else
        std::snprintf(name.text, sizeof name.text, "null");
    return name;
}

}  // namespace d3d9
