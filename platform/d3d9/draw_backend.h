// A back end that draws the device's draws in place of the software rasteriser (the desktop
// window's OpenGL one); none by default.
//
// Contract:
// - A device takes the process's back end when it is made (setDrawBackend before CreateDevice)
//   and keeps it until it goes. Every call comes from inside one of the device's calls, on the
//   calling thread, under the device's guard.
// - Surfaces keep their bytes as the reference copy. A back end may hold copies of colour
//   (A8R8G8B8, X8R8G8B8) and depth (D24S8, D16) surfaces, keyed by the Image (bits, size,
//   format), that are newer than the bytes: the device tracks which, asks fetch before the
//   bytes are read, and drop before they are written or freed. Surfaces of other formats are
//   never handed over.
// - draw, clearColour, clearDepth and stretch answer false when they did nothing; the device
//   then does the work on the bytes itself (after fetching what the back end held), so a back
//   end may refuse any call at any time.
// - A draw's textures: a level the back end holds a newer copy of is read from that copy; the
//   others come from their bytes, with Texture::version telling when they changed.
// - Vertex and index buffers come as bytes with their buffer's name and version (raster::Stream);
//   a back end may keep copies by name, and is told through dropBuffer when a buffer goes.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/raster.h"

namespace d3d9 {

class DrawBackend {
public:
    // Draws the call into the state's targets (raster::draw's semantics).
    virtual bool draw(const raster::DrawState& state, const raster::DrawCall& call) = 0;
    // Clear's writes: the rectangle (null: the whole) clipped to the image; a colour stored as
    // A8R8G8B8 bytes; depth rounded to the format, stencil on D24S8 only.
    virtual bool clearColour(const raster::Image& image, D3DCOLOR colour, const RECT* rect) = 0;
    virtual bool clearDepth(const raster::Image& image, float z, DWORD stencil, bool depth,
                            bool stencilToo, const RECT* rect) = 0;
    // StretchRect's copy between two colour images of one format: destination pixel (x, y) of
    // the rectangle d takes source pixel (s.left + (2x + 1) * sw / (2 dw), likewise y).
    virtual bool stretch(const raster::Image& source, const RECT& s, const raster::Image& dest,
                         const RECT& d) = 0;
    // Copies the back end's copy of the image into its bits, keeping the copy; false when it
    // holds none or cannot read it (the bits are then left as they were).
    virtual bool fetch(const raster::Image& image) = 0;
    // Forgets any copy of the image, of a texture level with its bits included; safe from any
    // thread (a surface may go anywhere).
    virtual void drop(const raster::Image& image) = 0;
    // A frame was presented (after its back buffer was fetched).
    virtual void presented() = 0;
    // Forgets any copy of a vertex or index buffer (raster::Stream::buffer) that is being freed;
    // safe from any thread.
    virtual void dropBuffer(std::uint64_t /*buffer*/) {}

protected:
    ~DrawBackend() = default;
};

// Null removes it; devices made from now on take the new one.
void setDrawBackend(DrawBackend* backend);
DrawBackend* drawBackend();

}  // namespace d3d9
