// The OpenGL back end's draw executor: draws one rasteriser draw (raster::DrawState and
// DrawCall) through OpenGL with the software rasteriser's semantics.
//
// Mirror mode: the draw's bound colour targets (A8R8G8B8, X8R8G8B8) and depth-stencil surface
// (D24S8, D16) are uploaded from their Image bits into framebuffer objects of the same size,
// drawn, and read back into the same bits; targets of other formats are neither read nor
// written, as the software does. Programs are generated (glsl_interface.h), compiled once per
// combination and cached; a program that fails to compile or link is reported once through
// lastError() and its draws draw nothing.
// One executor per context; every call on the thread the context is current on.
#pragma once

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
