// For tests of debug drawing on the Direct3D stand-in: a font for the debug text printer, and
// the quads and lines of the device's immediate batch, read back from the call log and the
// bytes of the vertex buffer bound as stream 0.
//
// Header only: it builds on the device library, which the test programs that include it link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/debug_text_printer.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"

namespace z64test {

// A 128 x 128 texture in a one-texture context, as the printer's font.
struct DebugPrinterFont {
    // Makes both on the device and sets the printer up at (0, 0) with them; false when either
    // cannot be made (the printer is then not set up).
    bool attach(mgfx::CDX9GraphicsDevice* device, mgfx::CDebugTextPrinter& printer,
                std::uint32_t columns, std::uint32_t lineHeight) {
        texture = device->createTextureObject(128, 128, 1, 1, 0);
        if (texture == nullptr) return false;
        context = device->createTexContext(1, nullptr);
        if (context == nullptr) return false;
        context->m_textures[0] = &texture->m_record;
        printer.setup(device, 0, 0, columns, lineHeight, context, 0);
        return true;
    }
    // Lets the printer go of the context, then releases what attach made.
    void release(mgfx::CDebugTextPrinter& printer) {
        printer.setup(nullptr, 0, 0, 64, 8, nullptr, 0);
        if (context) context->release();
        if (texture) texture->release();
        context = nullptr;
        texture = nullptr;
    }

    mgfx::CDX9Texture* texture = nullptr;
    mgfx::CDX9TexContext* context = nullptr;
};

// A "DrawIndexedPrimitive(type,base,minIndex,count,start,primitives)" line of the call log.
struct IndexedDraw {
    unsigned type = 0;
    int baseVertex = 0;
    unsigned minIndex = 0, vertexCount = 0, startIndex = 0, primitives = 0;
};
inline bool parseIndexedDraw(const std::string& line, IndexedDraw& draw) {
    return std::sscanf(line.c_str(), "DrawIndexedPrimitive(%u,%d,%u,%u,%u,%u)", &draw.type,
                       &draw.baseVertex, &draw.minIndex, &draw.vertexCount, &draw.startIndex,
                       &draw.primitives) == 6;
}

// One 28-byte vertex of the batch: the transformed position, the colour word, u, v.
struct ImmediateVertex {
    float x = 0, y = 0, z = 0, rhw = 0;
    std::uint32_t color = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(ImmediateVertex) == 28);

// A quad of a triangle list (four vertices): its first (top-left) and last (bottom-right)
// vertex. A line of a line list: its two ends.
struct ImmediateQuad {
    ImmediateVertex topLeft, bottomRight;
};
struct ImmediateLine {
    ImmediateVertex from, to;
};

struct ImmediateDraws {
    std::vector<ImmediateQuad> quads;
    std::vector<ImmediateLine> lines;
    // Stream 0 was bound, every draw line parsed and every vertex lay inside the buffer.
    bool complete = true;
};

// The draws of the log's "DrawIndexedPrimitive(" lines, in order, read from the vertex buffer
// stream 0 holds now.
inline ImmediateDraws readImmediateDraws(d3d9::IDirect3DDevice9* d3d,
                                         const std::vector<std::string>& log) {
    ImmediateDraws out;
    d3d9::IDirect3DVertexBuffer9* buffer = nullptr;
    d3d9::UINT offset = 0, stride = 0;
    if (d3d->GetStreamSource(0, &buffer, &offset, &stride) != d3d9::D3D_OK || buffer == nullptr) {
        out.complete = false;
        return out;
    }
    const std::uint8_t* bytes = buffer->bytes();
    const std::size_t vertices = buffer->size() / sizeof(ImmediateVertex);
    auto vertex = [bytes](unsigned i) {
        ImmediateVertex v;
        std::memcpy(&v, bytes + std::size_t{i} * sizeof v, sizeof v);
        return v;
    };
    for (const std::string& line : log) {
        if (line.rfind("DrawIndexedPrimitive(", 0) != 0) continue;
        IndexedDraw draw;
        if (!parseIndexedDraw(line, draw)) {
            out.complete = false;
            continue;
        }
        const unsigned end = draw.minIndex + draw.vertexCount;
        if (end > vertices || end < draw.minIndex) {
            out.complete = false;
            continue;
        }
        if (draw.type == d3d9::D3DPT_TRIANGLELIST) {
            for (unsigned v = draw.minIndex; v + 3 < end; v += 4)
                out.quads.push_back({vertex(v), vertex(v + 3)});
        } else if (draw.type == d3d9::D3DPT_LINELIST) {
            for (unsigned v = draw.minIndex; v + 1 < end; v += 2)
                out.lines.push_back({vertex(v), vertex(v + 1)});
        }
    }
    buffer->Release();
    return out;
}

// A colour word with red and blue exchanged: the batch's word back in the order the printer was
// given it.
inline std::uint32_t swapRedBlue(std::uint32_t c) {
    return (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
}

// The character of a printer glyph: row x 16 + column of the font's 16 x 8 grid at the quad's
// texture position.
inline int glyphCode(const ImmediateQuad& quad) {
    const int column = static_cast<int>(quad.topLeft.u * 16.0f + 0.5f);
    const int row = static_cast<int>(quad.topLeft.v * 8.0f + 0.5f);
    return row * 16 + column;
}

}  // namespace z64test
