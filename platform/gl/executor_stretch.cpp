// The draw executor's stretch: StretchRect's nearest-texel copy between resident colour targets.
// A copy of one texel per pixel is a framebuffer blit; a scaled one is a draw that picks each
// source texel in integer arithmetic, as the device's rule does, where a blit's floating-point
// sample positions could round the other way on a texel edge.
#include <epoxy/gl.h>

#include <cstdint>
#include <string>

#include "platform/gl/executor.h"
#include "platform/gl/executor_impl.h"

namespace gl {

using d3d9::RECT;
using d3d9::UINT;
using d3d9::raster::Image;

namespace {

constexpr const char* kStretchVertex = R"(#version 330 core
void main() {
    // One triangle over the whole viewport.
    gl_Position = vec4(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1), 0.0,
                       1.0);
}
)";

constexpr const char* kStretchPixel = R"(#version 330 core
uniform sampler2D u_source;
uniform ivec4 u_from;  // source left, top, width, height
uniform ivec4 u_to;    // destination left, top, width, height
out vec4 o_colour;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy) - u_to.xy;
    ivec2 s = u_from.xy + ((2 * p + 1) * u_from.zw) / (2 * u_to.zw);
    o_colour = texelFetch(u_source, s, 0);
}
)";

bool stretchRectIn(const RECT& r, const Image& img) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<UINT>(r.right) <= img.width && static_cast<UINT>(r.bottom) <= img.height;
}

bool stretchColour(const Image& img) {
    return img.bits != nullptr && img.width != 0 && img.height != 0 && img.pitch / 4 >= img.width &&
           (img.format == d3d9::D3DFMT_A8R8G8B8 || img.format == d3d9::D3DFMT_X8R8G8B8);
}

// The copy's program, compiled on first use; false when it cannot be had.
bool stretchProgram(Executor::Impl& m) {
    if (m.stretchProgram != 0) return true;
    if (m.stretchFailed) return false;
    std::string error;
    m.stretchProgram = detail::execLink(kStretchVertex, kStretchPixel, error);
    if (m.stretchProgram == 0) {
        m.stretchFailed = true;
        return false;
    }
    m.stretchFrom = glGetUniformLocation(m.stretchProgram, "u_from");
    m.stretchTo = glGetUniformLocation(m.stretchProgram, "u_to");
    glUseProgram(m.stretchProgram);
    glUniform1i(glGetUniformLocation(m.stretchProgram, "u_source"), 0);
    glGenVertexArrays(1, &m.stretchVao);
    return true;
}

}  // namespace

bool Executor::stretch(const Image& source, const RECT& s, const Image& dest, const RECT& d) {
    Impl& m = *impl_;
    if (!m.resident || !stretchColour(source) || !stretchColour(dest) ||
        source.format != dest.format || source.bits == dest.bits || !stretchRectIn(s, source) ||
        !stretchRectIn(d, dest))
        return false;
    const std::int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const std::int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    const bool scaled = sw != dw || sh != dh;
    // (2x + 1) * sw must fit the shader's integers.
    if (scaled && (2 * dw * sw > INT32_MAX || 2 * dh * sh > INT32_MAX)) return false;
    if (scaled && !stretchProgram(m)) return false;
    const GLuint from = detail::execResident(m, source);
    const bool whole = d.left == 0 && d.top == 0 && static_cast<UINT>(d.right) == dest.width &&
                       static_cast<UINT>(d.bottom) == dest.height;
    const GLuint to = detail::execResident(m, dest, !whole);
    // Clears held for the copies are done first (whole: the copy replaces the destination's).
    detail::execSettleClear(m, *detail::execFindResident(m, source));
    detail::ResidentCopy& target = *detail::execFindResident(m, dest);
    if (whole)
        target.clear.held = false;
    else
        detail::execSettleClear(m, target);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m.writeFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, to, 0);
    if (!scaled) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.readFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, from, 0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    } else {
        glViewport(0, 0, static_cast<GLsizei>(dest.width), static_cast<GLsizei>(dest.height));
        glEnable(GL_SCISSOR_TEST);
        glScissor(d.left, d.top, static_cast<GLsizei>(dw), static_cast<GLsizei>(dh));
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(m.stretchProgram);
        glUniform4i(m.stretchFrom, s.left, s.top, static_cast<GLint>(sw), static_cast<GLint>(sh));
        glUniform4i(m.stretchTo, d.left, d.top, static_cast<GLint>(dw), static_cast<GLint>(dh));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, from);
        // The stored alpha byte as it is (an X8R8G8B8 copy samples 1 there otherwise).
        const bool xrgb = source.format == d3d9::D3DFMT_X8R8G8B8;
        if (xrgb) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
        glBindVertexArray(m.stretchVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        if (xrgb) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (lastError_.empty()) lastError_ = "GL error " + std::to_string(err) + " in a stretch";
        return false;
    }
    return true;
}

}  // namespace gl
