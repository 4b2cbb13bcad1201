// The OpenGL back end's draw executor: draws one rasteriser draw (raster::DrawState and
// DrawCall) through OpenGL with the software rasteriser's semantics.
//
// Mirror mode: the draw's bound colour targets (A8R8G8B8, X8R8G8B8) and depth-stencil surface
// (D24S8, D16) are uploaded from their Image bits into framebuffer objects of the same size,
// drawn, and read back into the same bits; targets of other formats are neither read nor
// written, as the software does. Programs are generated (glsl_interface.h), compiled once per
// combination and cached; a program that fails to compile or link is reported once through
// lastError() and its draws draw nothing.
//
// Textures a draw samples are decoded to RGBA8 once and kept (keyed by their level 0 bits,
// format, level 0 size and level count) with their Texture::version: a copy is uploaded again
// only when the version differs or is 0 (unknown), or its levels' bits moved, or a mirrored
// draw wrote those bits. The bits behind a version must not change without a new version. The
// least recently drawn copies go beyond 256 MiB (they come back from their bits).
//
// Resident mode (setResident(true)): a target (keyed by its bits pointer, width, height and
// format) is uploaded the first time a draw, clear or stretch uses it and then stays in GL (a
// clear of all its channels or a stretch over the whole target makes it without uploading);
// draws render into the GL copies and read nothing back until readBack(). A clear of a whole copy
// is held and done by the next draw into it, in the draw's own framebuffer where that is of the
// copy's size (the driver then clears as it draws), or before anything else uses the copy.
// upload() refreshes a copy from bits the software wrote; forget() drops a copy (the surface
// released). Turning resident mode off forgets every copy without reading it back. A texture
// whose level 0 is a resident colour target of its format and size, and that has no other
// level, is sampled from the copy itself (one the draw also renders into from a snapshot of it
// before the draw); a texture with any other level held in GL has those copies read back into
// their bits first. A resident draw that only moves one texel per pixel of a one-level A8R8G8B8
// texture (a resident target or not) unchanged into an A8R8G8B8 target is done as a copy of the
// texels (executor_copy.cpp says when), giving the software's bytes.
//
// Vertices: a draw whose streams and indices GL can read as the software reads them (see
// execPlanNative) is drawn from GL copies of its buffers, kept per Stream::buffer and version
// (uploaded again when the version differs; none named or version 0: uploaded for the draw);
// others are assembled by the software's rules and uploaded. The bytes behind a buffer's
// version must not change without a new version; forgetBuffer drops a copy.
// One executor per context; every call on the thread the context is current on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/d3d9/raster.h"

namespace gl {

class Executor {
public:
    // Needs the context current on the calling thread.
    Executor();
    ~Executor();
    Executor(const Executor&) = delete;
    Executor& operator=(const Executor&) = delete;

    // Draws the call into the state's targets. False when the draw could not be drawn through
    // GL (a program that does not compile, a GL error); lastError() then says why.
    bool draw(const d3d9::raster::DrawState& state, const d3d9::raster::DrawCall& call);
    // Resident mode (see above); off by default.
    void setResident(bool on);
    bool resident() const;
    // Copies a resident target's GL contents into its bits. False when the image has no
    // resident copy.
    bool readBack(const d3d9::raster::Image& img);
    // Refreshes a target's copy from its bits (making it resident). False for an image that is
    // no colour (A8R8G8B8, X8R8G8B8) or depth (D24S8, D16) target, or outside resident mode.
    bool upload(const d3d9::raster::Image& img);
    // Clear the target's copy (made resident first) as the device's Clear clears the bits: the
    // rectangle (nullptr: the whole) clipped to the target; a colour stored as A8R8G8B8 bytes,
    // alpha included on X8R8G8B8; depth rounded to 24 or 16 bits, stencil on D24S8 only.
    bool clearColour(const d3d9::raster::Image& img, d3d9::D3DCOLOR colour, const d3d9::RECT* rect);
    bool clearDepth(const d3d9::raster::Image& img, float z, d3d9::DWORD stencil, bool depth,
                    bool stencilToo, const d3d9::RECT* rect);
    // StretchRect's copy between two resident colour targets of one format (A8R8G8B8 or
    // X8R8G8B8; made resident first): destination pixel (x, y) of d takes source pixel
    // (s.left + (2x + 1) * sw / (2 dw), likewise y), all four bytes. False outside resident
    // mode, for other formats, the same bits, or a rectangle not inside its image.
    bool stretch(const d3d9::raster::Image& source, const d3d9::RECT& s,
                 const d3d9::raster::Image& dest, const d3d9::RECT& d);
    // Drops every copy made of these bits (true: there was one): resident copies of any size or
    // format, and textures with a level at them; forgetAll drops every copy. Nothing is read
    // back. Call it before the bits are freed, so that memory reused at the same address is
    // never taken for the old contents.
    bool forget(const d3d9::raster::Image& img);
    void forgetAll();
    // Drops the copy of a vertex or index buffer (DrawState's Stream::buffer, indexBuffer);
    // true: there was one.
    bool forgetBuffer(std::uint64_t buffer);
    // Resident copies held (for tests).
    std::size_t residentCount() const;
    // Buffer copies held, draws drawn from GL copies of the streams (not assembled), and
    // buffers uploaded so far (for tests).
    std::size_t bufferCount() const;
    std::size_t nativeDrawCount() const;
    std::size_t bufferUploadCount() const;
    // Resident draws done as a copy of texels (one texel per pixel moved unchanged; for tests).
    std::size_t copyDrawCount() const;
    // The first error met (empty: none); each distinct error is recorded once.
    const std::string& lastError() const { return lastError_; }
    // Programs compiled so far (for tests of the cache).
    std::size_t programCount() const;
    // Test hook: text appended to every pixel shader compiled from now on (to break them).
    void appendToPixelShadersForTest(const std::string& text);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    std::string lastError_;
};

}  // namespace gl
