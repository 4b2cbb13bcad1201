// The draw executor: one rasteriser draw through OpenGL, its targets mirrored from and back to
// their Image bits.
//
// Where GL cannot do exactly what the software does (beside the shader notes in
// executor_shaders.cpp):
// - Coverage: GL snaps to its own sub-pixel grid (llvmpipe: 1/256 pixel, like the software) and
//   breaks ties on edges through pixel centres by its own rule; only pixels whose centre lies
//   exactly on an edge can differ.
// - Lines follow GL's diamond-exit rule, never drawing the last pixel, where the software
//   steps along the major axis from end pixel to end pixel (D3DRS_LASTPIXEL draws the last);
//   a line's ends can differ by a pixel.
// - Depth: GL turns the interpolated float depth into the stored integer by its own rounding
//   (the software rounds z * (2^n - 1) to nearest, in double); a stored value can be one unit
//   off, which only an EQUAL or NOT-EQUAL test on such values shows.
// - An X8R8G8B8 target's alpha is uploaded as 255 (so blending reads 1) and never written; on
//   reading back, a pixel whose colour changed takes alpha 255 as the software writes it, an
//   unchanged one keeps its stored alpha (a pixel written with its own colour keeps it too).
//   Resident copies keep that byte exactly instead (executor_impl.h); with targets of both
//   kinds bound, that needs per-target blending (GL 4.0 or ARB_draw_buffers_blend).
#include "platform/gl/executor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/gl/executor_impl.h"
#include "platform/gl/glsl_interface.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl {

using d3d9::raster::DrawCall;
using d3d9::raster::DrawState;
using d3d9::raster::Image;
using d3d9::raster::VertexInput;
using detail::ExecProgram;
using namespace d3d9;

namespace {

// How a colour slot takes part in a draw. kNone slots are neither attached nor counted in the
// drawn rectangle; the other two differ in how alpha is stored and blended.
enum class ExecTarget { kNone, kArgb, kXrgb };

// A row must have room for width pixels of 4 bytes: a 64-pixel target needs a pitch of at least
// 256. An image that fails this, is empty or has another format counts as no target, without an
// error.
ExecTarget execTargetKind(const Image& img) {
    if (img.bits == nullptr || img.width == 0 || img.height == 0 || img.pitch / 4 < img.width)
        return ExecTarget::kNone;
    if (img.format == D3DFMT_A8R8G8B8) return ExecTarget::kArgb;
    if (img.format == D3DFMT_X8R8G8B8) return ExecTarget::kXrgb;
    return ExecTarget::kNone;
}

GLenum execCompare(DWORD f) {
    switch (f) {
        case D3DCMP_NEVER:
            return GL_NEVER;
        case D3DCMP_LESS:
            return GL_LESS;
        case D3DCMP_EQUAL:
            return GL_EQUAL;
        case D3DCMP_LESSEQUAL:
            return GL_LEQUAL;
        case D3DCMP_GREATER:
            return GL_GREATER;
        case D3DCMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL:
            return GL_GEQUAL;
        // Takes in ALWAYS itself and unknown values such as 9.
        default:
            return GL_ALWAYS;
    }
}

GLenum execStencilOp(DWORD op) {
    switch (op) {
        case D3DSTENCILOP_ZERO:
            return GL_ZERO;
        case D3DSTENCILOP_REPLACE:
            return GL_REPLACE;
        case D3DSTENCILOP_INCRSAT:
            // The names cross over: GL_INCR and GL_DECR stop at the ends of the range, as the SAT
            // operations do, while Direct3D's plain INCR and DECR wrap. A stencil of 0xFF stays
            // 0xFF with INCRSAT and becomes 0 with INCR.
            return GL_INCR;
        case D3DSTENCILOP_DECRSAT:
            return GL_DECR;
        case D3DSTENCILOP_INVERT:
            return GL_INVERT;
        case D3DSTENCILOP_INCR:
            return GL_INCR_WRAP;
        case D3DSTENCILOP_DECR:
            return GL_DECR_WRAP;
        default:
            return GL_KEEP;
    }
}

// An unknown factor is ONE for the source, ZERO for the destination, as in the software.
GLenum execBlendFactor(DWORD f, GLenum fallback) {
    switch (f) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        default:
            return fallback;
    }
}

GLenum execBlendOp(DWORD op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// A factor on an X8R8G8B8 target, whose destination alpha the software reads as 1.
GLenum execOpaqueDestination(GLenum f) {
    switch (f) {
        case GL_DST_ALPHA:
            return GL_ONE;
        case GL_ONE_MINUS_DST_ALPHA:
        case GL_SRC_ALPHA_SATURATE:  // min(source alpha, 1 - 1)
            return GL_ZERO;
        default:
            return f;
    }
}

// From packed A, R, G, B to floats in the order R, G, B, A: 0xFF004080 gives 0, 0.251, 0.502 and
// 1.
void execColour4(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Reads colour attachment t of the framebuffer bound at the call and writes it over the image's
// bits. GL's row 0 is the image's row 0, as nothing is flipped, and BGRA bytes are the order of a
// little-endian A8R8G8B8 pixel. Padding beyond width in a row is left alone.
void execReadColour(int t, const Image& img, bool xrgb) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(img.width) * img.height * 4);
    glReadBuffer(GL_COLOR_ATTACHMENT0 + t);
    glReadPixels(0, 0, static_cast<GLsizei>(img.width), static_cast<GLsizei>(img.height), GL_BGRA,
                 GL_UNSIGNED_BYTE, rows.data());
    for (UINT y = 0; y < img.height; ++y) {
        const std::uint8_t* row = &rows[static_cast<std::size_t>(y) * img.width * 4];
        std::uint8_t* out = img.bits + static_cast<std::size_t>(y) * img.pitch;
        for (UINT x = 0; x < img.width; ++x) {
            const std::uint8_t* s = row + 4 * x;
            std::uint8_t* d = out + 4 * x;
            if (xrgb) {
                // Only blue, green and red are compared. A stored 0x10306090 whose colour comes
                // back the same keeps its alpha 0x10; if any of the three differs, the pixel takes
                // the new colour and alpha 0xFF.
                if (std::memcmp(s, d, 3) != 0) {
                    std::memcpy(d, s, 3);
                    d[3] = 255;
                }
            } else {
                std::memcpy(d, s, 4);
            }
        }
    }
}

// The 24_8 type packs depth into the upper 24 bits and stencil into the low byte, the same word as
// D24S8. Rows are packed without padding, so the pack alignment must be 1: a D16 row 5 pixels wide
// is 10 bytes, and GL's default alignment of 4 would write 12, past the end of the buffer.
void execReadDepth(const Image& img, bool d24) {
    const std::size_t bpp = d24 ? 4 : 2;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(img.width) * img.height * bpp);
    glReadPixels(0, 0, static_cast<GLsizei>(img.width), static_cast<GLsizei>(img.height),
                 d24 ? GL_DEPTH_STENCIL : GL_DEPTH_COMPONENT,
                 d24 ? GL_UNSIGNED_INT_24_8 : GL_UNSIGNED_SHORT, rows.data());
    for (UINT y = 0; y < img.height; ++y)
        std::memcpy(img.bits + static_cast<std::size_t>(y) * img.pitch, &rows[y * img.width * bpp],
                    img.width * bpp);
}

}  // namespace

namespace detail {

// Copies the rows together without the pitch's padding and rewrites alpha on the way: kOpaque
// stores 255, kInverted stores 255 minus the byte (255 becomes 0), and any other value keeps it.
// The image's own bits are not changed. With into set the texture must already have storage of at
// least this size; otherwise storage is made. The texture stays bound on the active unit.
void execUploadColour(GLuint name, const Image& img, detail::ExecAlpha alpha, bool into) {
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(img.width) * img.height * 4);
    for (UINT y = 0; y < img.height; ++y) {
        std::uint8_t* row = &rows[static_cast<std::size_t>(y) * img.width * 4];
        std::memcpy(row, img.bits + static_cast<std::size_t>(y) * img.pitch,
                    static_cast<std::size_t>(img.width) * 4);
        if (alpha == detail::ExecAlpha::kOpaque)
            for (UINT x = 0; x < img.width; ++x) row[4 * x + 3] = 255;
        else if (alpha == detail::ExecAlpha::kInverted)
            for (UINT x = 0; x < img.width; ++x)
                row[4 * x + 3] = static_cast<std::uint8_t>(255 - row[4 * x + 3]);
    }
    glBindTexture(GL_TEXTURE_2D, name);
    const auto w = static_cast<GLsizei>(img.width), h = static_cast<GLsizei>(img.height);
    if (into) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        return;
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // There is only level 0; with GL's default maximum level a mipmapping filter would find the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
}

// Like the colour upload, but each call makes new storage, and depth and stencil bits go over
// unchanged. It relies on an unpack alignment of 1 for D16 rows of odd width.
void execUploadDepth(GLuint name, const Image& img, bool d24) {
    const std::size_t bpp = d24 ? 4 : 2;
    std::vector<std::uint8_t> rows(static_cast<std::size_t>(img.width) * img.height * bpp);
    for (UINT y = 0; y < img.height; ++y)
        std::memcpy(&rows[y * img.width * bpp], img.bits + static_cast<std::size_t>(y) * img.pitch,
                    img.width * bpp);
    glBindTexture(GL_TEXTURE_2D, name);
    if (d24)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(img.width),
                     static_cast<GLsizei>(img.height), 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                     rows.data());
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, static_cast<GLsizei>(img.width),
                     static_cast<GLsizei>(img.height), 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     rows.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
}

}  // namespace detail

// Needs a current context, as it asks for the version and creates objects at once. It sets up what
// each draw reuses: the framebuffers, the mirror textures, the two register blocks and the vertex
// layout for assembled vertices. Programs and samplers come later, as draws need them.
Executor::Executor() : impl_(new Impl) {
    impl_->blendPerBuffer =
        epoxy_gl_version() >= 40 || epoxy_has_gl_extension("GL_ARB_draw_buffers_blend");
    // GL 4.2 changed how signed normalised integers turn into floats: from then on a stored 0
    // gives exactly 0, where vertex attributes before used (2c + 1) / (2^b - 1).
    impl_->snormRule = epoxy_gl_version() >= 42;
    impl_->copyImage = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
    // The extension route needs both, because a texture view can only be made of a texture with
    // immutable storage.
    impl_->views = epoxy_gl_version() >= 43 || (epoxy_has_gl_extension("GL_ARB_texture_view") &&
                                                epoxy_has_gl_extension("GL_ARB_texture_storage"));
    glGenVertexArrays(1, &impl_->vao);
    glGenBuffers(1, &impl_->vbo);
    glGenFramebuffers(1, &impl_->fbo);
    glGenBuffers(2, impl_->ubo);
    glGenFramebuffers(1, &impl_->readFbo);
    glGenFramebuffers(1, &impl_->writeFbo);
    glGenFramebuffers(1, &impl_->depthFbo);
    // A framebuffer that holds only depth must name no colour buffer to draw or read, or some GL
    // versions report it as incomplete. The setting belongs to the framebuffer object, so once is
    // enough.
    glBindFramebuffer(GL_FRAMEBUFFER, impl_->depthFbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGenTextures(4, impl_->mirrorColour);
    glGenTextures(1, &impl_->mirrorDepth);
    // 16384 bytes are 4096 floats, or 1024 registers of four: the size that draw() compares and
    // uploads for a block.
    for (GLuint b : impl_->ubo) {
        glBindBuffer(GL_UNIFORM_BUFFER, b);
        glBufferData(GL_UNIFORM_BUFFER, 16384, nullptr, GL_DYNAMIC_DRAW);
    }
    // Clears and draws store exact bytes.
    glDisable(GL_DITHER);
    glBindVertexArray(impl_->vao);
    // Each attribute pointer remembers the buffer bound when it is set, so the buffer is bound
    // before them. draw() later gives the same buffer name new storage, which leaves these
    // pointers valid.
    glBindBuffer(GL_ARRAY_BUFFER, impl_->vbo);
    const GLsizei stride = sizeof(VertexInput);
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(VertexInput, position)));
    // Four consecutive vec4 fields, 16 bytes apart: location 3 reads varyings at byte 32. The
    // instance data follows in the same way at locations 5 to 8.
    for (int v = 0; v < 4; ++v)
        glVertexAttribPointer(static_cast<GLuint>(1 + v), 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(VertexInput, varyings) + 16 * v));
    for (int v = 0; v < 4; ++v)
        glVertexAttribPointer(static_cast<GLuint>(5 + v), 4, GL_FLOAT, GL_FALSE, stride,
                              at(offsetof(VertexInput, instance) + 16 * v));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(VertexInput, normal)));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(VertexInput, blendIndices)));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                          at(offsetof(VertexInput, blendWeights)));
    // The one integer field. This call, unlike its integer variant, hands the shader the value
    // converted to float.
    glVertexAttribPointer(12, 1, GL_INT, GL_FALSE, stride, at(offsetof(VertexInput, weightCount)));
    for (GLuint i = 0; i < static_cast<GLuint>(kAttributeCount); ++i) glEnableVertexAttribArray(i);
    glBindVertexArray(0);
}

// The context must be current on the calling thread, as everything here deletes GL objects;
// DeviceBackend lets go of the executor without destroying it when it cannot arrange that.
Executor::~Executor() {
    detail::execForgetAll(*impl_);
    detail::execForgetBuffers(*impl_);
    detail::execDeletePrograms(impl_->programs);
    for (const auto& [key, name] : impl_->samplers) glDeleteSamplers(1, &name);
    if (impl_->stretchProgram != 0) glDeleteProgram(impl_->stretchProgram);
    if (impl_->stretchVao != 0) glDeleteVertexArrays(1, &impl_->stretchVao);
    for (GLuint& name : impl_->snapshots)
        if (name != 0) detail::execDeleteColour(*impl_, name);
    glDeleteTextures(4, impl_->mirrorColour);
    glDeleteTextures(1, &impl_->mirrorDepth);
    glDeleteFramebuffers(1, &impl_->readFbo);
    glDeleteFramebuffers(1, &impl_->writeFbo);
    glDeleteFramebuffers(1, &impl_->depthFbo);
    glDeleteBuffers(2, impl_->ubo);
    glDeleteFramebuffers(1, &impl_->fbo);
    glDeleteBuffers(1, &impl_->vbo);
    glDeleteVertexArrays(1, &impl_->vao);
}

void Executor::appendToPixelShadersForTest(const std::string& text) { impl_->pixelSuffix = text; }

std::size_t Executor::copyDrawCount() const { return impl_->copyDraws; }

// Entries with program 0 are not counted: the cache also keeps shadings that draw nothing or whose
// program failed.
std::size_t Executor::programCount() const {
    std::size_t n = 0;
    for (const auto& [key, e] : impl_->programs)
        if (e.program != 0) ++n;
    return n;
}

// True means that the draw is finished, including the many cases where nothing could be drawn;
// false means a failure, with the first one kept in lastError_. Rectangle, vertices and program
// are settled first, so an empty or refused draw leaves before the framebuffer is touched. Then
// come the targets, the fixed state, the uniforms and textures, the draw itself and, outside
// resident mode, the copy back into the images.
bool Executor::draw(const DrawState& state, const DrawCall& call) {
    DWORD defaults[D3DRS_COUNT];
    if (state.renderStates == nullptr) d3d9::raster::defaultRenderStates(defaults);
    const DWORD* rs = state.renderStates != nullptr ? state.renderStates : defaults;
    // The four write-mask states are not consecutive numbers, so they are listed and not computed
    // from the first.
    static constexpr D3DRENDERSTATETYPE kMasks[4] = {
        D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2,
        D3DRS_COLORWRITEENABLE3};
    // The drawn rectangle and the targets, as the software decodes them.
    std::int64_t right = 1 << 20, bottom = 1 << 20;
    bool any = false;
    ExecTarget kinds[4];
    DWORD masks[4] = {};
    for (int t = 0; t < 4; ++t) {
        kinds[t] = execTargetKind(state.colour[t]);
        if (kinds[t] == ExecTarget::kNone) continue;
        masks[t] = rs[kMasks[t]] & 0xF;
        // Every usable target narrows the rectangle, even one whose write mask is 0.
        right = std::min<std::int64_t>(right, state.colour[t].width);
        bottom = std::min<std::int64_t>(bottom, state.colour[t].height);
        if (masks[t] != 0) any = true;
    }
    const Image& depth = state.depth;
    bool hasDepth = false, d24 = false;
    if (depth.bits != nullptr && depth.width != 0 && depth.height != 0) {
        d24 = depth.format == D3DFMT_D24S8 && depth.pitch / 4 >= depth.width;
        hasDepth = d24 || (depth.format == D3DFMT_D16 && depth.pitch / 2 >= depth.width);
        if (hasDepth) {
            right = std::min<std::int64_t>(right, depth.width);
            bottom = std::min<std::int64_t>(bottom, depth.height);
            // A depth target alone is reason enough to draw, whatever the colour masks are: depth
            // or stencil may still change.
            any = true;
        }
    }
    if (!any) return true;
    const D3DVIEWPORT9& vp = state.viewport;
    // Kept in 64 bits because the viewport's fields are unsigned 32-bit values: X = 0xFFFFFFF0 and
    // Width = 0x20 would wrap round to a right edge of 0x10.
    std::int64_t left = vp.X, top = vp.Y;
    right = std::min<std::int64_t>(right, static_cast<std::int64_t>(vp.X) + vp.Width);
    bottom = std::min<std::int64_t>(bottom, static_cast<std::int64_t>(vp.Y) + vp.Height);
    if (rs[D3DRS_SCISSORTESTENABLE] != 0) {
        left = std::max<std::int64_t>(left, state.scissor.left);
        top = std::max<std::int64_t>(top, state.scissor.top);
        right = std::min<std::int64_t>(right, state.scissor.right);
        bottom = std::min<std::int64_t>(bottom, state.scissor.bottom);
    }
    // An empty rectangle is a finished draw. It also has to stop here because glScissor refuses a
    // negative width or height.
    if (left >= right || top >= bottom) return true;

    Impl& m = *impl_;
    // Vertices: from GL copies of the device's buffers where GL reads them as the software
    // does, else as the software assembles them.
    const d3d9::raster::FetchLayout layout = d3d9::raster::fetchLayout(state);
    detail::ExecNativePlan plan;
    const bool native = detail::execPlanNative(m, state, call, layout, plan);
    // The assembled path already drops what yields no vertices, so an empty result ends the draw
    // as done.
    if (!native) {
        d3d9::raster::assembleVertices(state, call, m.assembled);
        if (m.assembled.vertices.empty()) return true;
    }
    const bool pretransformed = layout.pretransformed;
    std::string error;
    const d3d9::raster::Shading& sh = state.shading;
    detail::ExecPixelTail tail;
    // 0 is off; functions outside NEVER..ALWAYS act as ALWAYS.
    const DWORD alphaFunc = rs[D3DRS_ALPHATESTENABLE] != 0 ? rs[D3DRS_ALPHAFUNC] : 0;
    // ALWAYS, which is 8, and unknown functions such as 9 become 0, the same tail as with the
    // alpha test off. NEVER, 1, stays, as it has to discard every pixel.
    tail.alphaFunc = alphaFunc >= 1 && alphaFunc <= 7 ? alphaFunc : 0;
    tail.srgbWrite = rs[D3DRS_SRGBWRITEENABLE] != 0;
    // Fog is part of the fixed-function path alone: a vertex or pixel program, or pre-transformed
    // vertices, switch it off here.
    tail.fog = sh.fog.active() && !pretransformed && sh.vertexProgram == nullptr &&
               sh.pixelProgram == nullptr;
    BodyOptions options;
    // The same options are used further down to choose the texture views, so the shader's way of
    // decoding sRGB and the view bound for it agree.
    options.srgbViews = m.views;
    ExecProgram& prog =
        detail::execProgramFor(m.programs, sh, pretransformed, options, tail, m.pixelSuffix, error);
    if (!error.empty()) {
        // Only the first error is kept. A later draw with the same failed shading finds program 0
        // and no new error, and lastError_ then tells it apart from a shading that draws nothing.
        if (lastError_.empty()) lastError_ = error;
        return false;
    }
    if (prog.program == 0) {
        // Either the software draws nothing with this shading, or its program failed before.
        return lastError_.empty();
    }

    // The framebuffer: every target at its own size; GL draws where all of them are.
    GLsizei frameW = 1 << 20, frameH = 1 << 20;
    for (int t = 0; t < 4; ++t)
        if (kinds[t] != ExecTarget::kNone) {
            // The smallest target decides: a 64 by 32 colour target with a 128 by 64 depth buffer
            // gives a frame of 64 by 32. The viewport and the screen uniform are worked out from
            // this size.
            frameW = std::min<GLsizei>(frameW, static_cast<GLsizei>(state.colour[t].width));
            frameH = std::min<GLsizei>(frameH, static_cast<GLsizei>(state.colour[t].height));
        }
    if (hasDepth) {
        frameW = std::min<GLsizei>(frameW, static_cast<GLsizei>(depth.width));
        frameH = std::min<GLsizei>(frameH, static_cast<GLsizei>(depth.height));
    }
    // Held clears (executor_impl.h): of copies the draw samples, done now; of its targets, done
    // with the draw where the framebuffer is of their size, else now.
    if (m.resident) {
        // A sampled texture may be a surface whose clear has been put off; without this the draw
        // would read the picture from before the clear. Each level has bits of its own and is
        // looked up by them.
        for (const d3d9::raster::Texture* tex : sh.textures)
            if (tex != nullptr)
                for (UINT l = 0; l < std::min(tex->levelCount, d3d9::raster::kMaxLevels); ++l)
                    if (tex->levels[l].bits != nullptr)
                        detail::execSettleClears(m, tex->levels[l].bits);
        // A clear done together with the draw reaches only the area common to all attachments. A
        // 128 by 64 depth buffer in a 64 by 32 frame would be cleared in one corner only, so its
        // clear is done by itself beforehand.
        const auto settleOther = [&](const Image& img) {
            detail::ResidentCopy* c = detail::execFindResident(m, img);
            if (c != nullptr && (static_cast<GLsizei>(img.width) != frameW ||
                                 static_cast<GLsizei>(img.height) != frameH))
                detail::execSettleClear(m, *c);
        };
        for (int t = 0; t < 4; ++t)
            if (kinds[t] != ExecTarget::kNone) settleOther(state.colour[t]);
        if (hasDepth) settleOther(depth);
    }
    ++m.drawClock;
    // A post pass's copy of one texel per pixel: the texels copied (executor_copy.cpp).
    if (m.resident && tail.alphaFunc == 0 && !tail.srgbWrite && !tail.fog) {
        // Copied texels never pass through the pixel shader, so an alpha test, an sRGB write or
        // fog rules the shortcut out. The remaining conditions are left to execCopyDraw; when it
        // returns false the draw goes on in the usual way below.
        const RECT drawn{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
        if (detail::execCopyDraw(m, state, call, pretransformed, drawn)) {
            const GLenum err = glGetError();
            if (err == GL_NO_ERROR) return true;
            if (lastError_.empty()) lastError_ = "GL error " + std::to_string(err) + " in a copy";
            return false;
        }
    }
    // Names of the colour textures this draw renders into, given to execTextureFor below. GL
    // leaves the result undefined when a draw samples the same texels that it renders to.
    GLuint attached[4] = {};
    glBindFramebuffer(GL_FRAMEBUFFER, m.fbo);
    // The uploads and read-backs use rows without padding, which for D16 need not be a multiple of
    // 4 bytes long.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Attachments are changed only where they differ from what the framebuffer holds: a change
    // ends the driver's batch of draws (a new frame of work for llvmpipe).
    const auto attach = [&m](GLenum point, GLuint name, GLuint& held) {
        if (m.fboKnown && held == name) return;
        glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, name, 0);
        held = name;
    };
    GLenum drawBuffers[4] = {GL_NONE, GL_NONE, GL_NONE, GL_NONE};
    for (int t = 0; t < 4; ++t) {
        if (kinds[t] == ExecTarget::kNone) {
            // An unused slot is detached, not just left undrawn: an old, smaller attachment would
            // still shrink the area that GL draws.
            attach(GL_COLOR_ATTACHMENT0 + t, 0, m.fboColour[t]);
            continue;
        }
        GLuint name = 0;
        // A resident copy stays in GL from draw to draw. A mirror is filled anew from the image's
        // bits for each draw, since those bits are the truth outside resident mode.
        if (m.resident) {
            name = detail::execResident(m, state.colour[t]);
        } else {
            name = m.mirrorColour[t];
            detail::execUploadColour(name, state.colour[t],
                                     kinds[t] == ExecTarget::kXrgb ? detail::ExecAlpha::kOpaque
                                                                   : detail::ExecAlpha::kStored);
        }
        attach(GL_COLOR_ATTACHMENT0 + t, name, m.fboColour[t]);
        // Slot t keeps its own number even when a lower slot is empty, so shader output t reaches
        // target t.
        drawBuffers[t] = GL_COLOR_ATTACHMENT0 + t;
        attached[t] = name;
    }
    GLuint depthName = 0;
    if (hasDepth) {
        if (m.resident) {
            depthName = detail::execResident(m, depth);
        } else {
            depthName = m.mirrorDepth;
            detail::execUploadDepth(depthName, depth, d24);
        }
    }
    if (!m.fboKnown || m.fboDepth != depthName || m.fboDepthStencil != d24) {
        // The combined point is emptied first. Going from D24S8 to D16 attaches depth alone, and
        // the old stencil would otherwise stay attached beside it.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        if (hasDepth)
            glFramebufferTexture2D(GL_FRAMEBUFFER,
                                   d24 ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                   GL_TEXTURE_2D, depthName, 0);
        m.fboDepth = depthName;
        m.fboDepthStencil = d24;
    }
    if (!m.fboKnown || !std::equal(drawBuffers, drawBuffers + 4, m.fboDrawBuffers)) {
        glDrawBuffers(4, drawBuffers);
        std::copy(drawBuffers, drawBuffers + 4, m.fboDrawBuffers);
    }
    m.fboKnown = true;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        if (lastError_.empty()) lastError_ = "the draw's targets make no complete framebuffer";
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }

    // The targets' held clears, in this framebuffer: the driver clears as it draws.
    if (m.resident) {
        // Any clear still held here belongs to a copy of exactly the frame's size, as the others
        // were settled above. The second argument is the colour slot, or -1 for depth and stencil.
        for (int t = 0; t < 4; ++t)
            if (kinds[t] != ExecTarget::kNone)
                if (detail::ResidentCopy* c = detail::execFindResident(m, state.colour[t]))
                    detail::execFuseClear(*c, t);
        if (hasDepth)
            if (detail::ResidentCopy* c = detail::execFindResident(m, depth))
                detail::execFuseClear(*c, -1);
    }

    // Fixed state: the whole framebuffer as GL's viewport, the drawn rectangle as its scissor.
    glViewport(0, 0, frameW, frameH);
    glEnable(GL_SCISSOR_TEST);
    // Row 0 is the top row in the copies too, so top is used without a flip. Edges of 10 and 41
    // give a width of 31.
    glScissor(static_cast<GLint>(left), static_cast<GLint>(top), static_cast<GLsizei>(right - left),
              static_cast<GLsizei>(bottom - top));
    if (pretransformed) {
        // The depth of pre-transformed vertices is final. Clamping keeps GL from clipping a
        // triangle whose z leaves 0 to 1, and the full range keeps the viewport's MinZ and MaxZ
        // from being applied to it.
        glEnable(GL_DEPTH_CLAMP);
        glDepthRange(0.0, 1.0);
    } else {
        glDisable(GL_DEPTH_CLAMP);
        glDepthRange(vp.MinZ, vp.MaxZ);
    }
    // Software-clockwise is counter-clockwise in GL's window coordinates (y not flipped).
    glFrontFace(GL_CCW);
    // The Direct3D mode names the winding that is removed. Clockwise there is GL's front face
    // under the setting above, so CW culls the front and CCW the back.
    if (rs[D3DRS_CULLMODE] == D3DCULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else if (rs[D3DRS_CULLMODE] == D3DCULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else {
        glDisable(GL_CULL_FACE);
    }
    // Without a depth target ZENABLE has no effect. Values other than D3DZB_FALSE, D3DZB_USEW
    // among them, all count as on.
    const bool depthTest = hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE;
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(execCompare(rs[D3DRS_ZFUNC]));
        glDepthMask(rs[D3DRS_ZWRITEENABLE] != 0 ? GL_TRUE : GL_FALSE);
    } else {
        glDisable(GL_DEPTH_TEST);
        // No depth is written with the test off, whatever ZWRITEENABLE says.
        glDepthMask(GL_FALSE);
    }
    // Independent of ZENABLE, but it needs D24S8, since D16 has no stencil. The reference is cut
    // to its low byte here because GL would clamp it instead: 0x160 has to act as 0x60, not as
    // 0xFF.
    if (hasDepth && d24 && rs[D3DRS_STENCILENABLE] != 0) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(execCompare(rs[D3DRS_STENCILFUNC]),
                      static_cast<GLint>(rs[D3DRS_STENCILREF] & 0xFF),
                      static_cast<GLuint>(rs[D3DRS_STENCILMASK] & 0xFF));
        glStencilOp(execStencilOp(rs[D3DRS_STENCILFAIL]), execStencilOp(rs[D3DRS_STENCILZFAIL]),
                    execStencilOp(rs[D3DRS_STENCILPASS]));
        glStencilMask(static_cast<GLuint>(rs[D3DRS_STENCILWRITEMASK] & 0xFF));
    } else {
        glDisable(GL_STENCIL_TEST);
    }
    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    // One resident X8R8G8B8 target is enough to leave the shared blend state, even with blending
    // off, because its alpha has to be forced by blending.
    bool residentXrgb = false;
    for (int t = 0; t < 4; ++t)
        if (m.resident && kinds[t] == ExecTarget::kXrgb) residentXrgb = true;
    if (blend && !residentXrgb) {
        // Without the separate-alpha state, alpha uses the colour factors and operation. An
        // X8R8G8B8 mirror needs nothing special here: it was uploaded with alpha 255, so
        // destination alpha reads as 1.
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        const DWORD sa = separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND];
        const DWORD da = separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND];
        const DWORD oa = separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP];
        glEnable(GL_BLEND);
        glBlendFuncSeparate(execBlendFactor(rs[D3DRS_SRCBLEND], GL_ONE),
                            execBlendFactor(rs[D3DRS_DESTBLEND], GL_ZERO),
                            execBlendFactor(sa, GL_ONE), execBlendFactor(da, GL_ZERO));
        glBlendEquationSeparate(execBlendOp(rs[D3DRS_BLENDOP]), execBlendOp(oa));
    } else if (residentXrgb) {
        // Per target: an X8R8G8B8 copy holds 255 minus the stored alpha (executor_impl.h), so
        // its alpha blends to 0 (stored 255) and its destination alpha reads as 1.
        glEnable(GL_BLEND);
        const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        for (int t = 0; t < 4; ++t) {
            if (kinds[t] == ExecTarget::kNone) continue;
            const auto buffer = static_cast<GLuint>(t);
            const bool x = kinds[t] == ExecTarget::kXrgb;
            // ONE, ZERO and ADD write the source unchanged, so with blending off an A8R8G8B8
            // target beside the X8R8G8B8 one gets the same result as if GL's blending were
            // disabled.
            GLenum src = GL_ONE, dst = GL_ZERO, srcA = GL_ONE, dstA = GL_ZERO;
            GLenum op = GL_FUNC_ADD, opA = GL_FUNC_ADD;
            if (blend) {
                src = execBlendFactor(rs[D3DRS_SRCBLEND], GL_ONE);
                dst = execBlendFactor(rs[D3DRS_DESTBLEND], GL_ZERO);
                srcA = execBlendFactor(separate ? rs[D3DRS_SRCBLENDALPHA] : rs[D3DRS_SRCBLEND],
                                       GL_ONE);
                dstA = execBlendFactor(separate ? rs[D3DRS_DESTBLENDALPHA] : rs[D3DRS_DESTBLEND],
                                       GL_ZERO);
                op = execBlendOp(rs[D3DRS_BLENDOP]);
                opA = execBlendOp(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]);
            }
            // Destination alpha in the copy is the inverted byte, so factors that read it are
            // replaced by what they give for 1: DESTALPHA becomes ONE, INVDESTALPHA becomes ZERO.
            // With both alpha factors ZERO the result is 0, which stands for a stored 255. The
            // alpha operation has to be ADD, since MIN and MAX ignore the factors.
            if (x) {
                src = execOpaqueDestination(src);
                dst = execOpaqueDestination(dst);
                srcA = dstA = GL_ZERO;
                opA = GL_FUNC_ADD;
            }
            if (m.blendPerBuffer) {
                glBlendFuncSeparatei(buffer, src, dst, srcA, dstA);
                glBlendEquationSeparatei(buffer, op, opA);
            } else {
                // Without per-target blending the last target's state holds for all.
                glBlendFuncSeparate(src, dst, srcA, dstA);
                glBlendEquationSeparate(op, opA);
            }
        }
    } else {
        glDisable(GL_BLEND);
    }
    for (int t = 0; t < 4; ++t) {
        // Bits 1, 2, 4 and 8 are red, green, blue and alpha; an absent target has 0 and writes
        // nothing. A mask of 1 on a resident X8R8G8B8 target opens red and alpha. Outside resident
        // mode that format's alpha stays closed, and execReadColour sets it afterwards.
        const DWORD mk = masks[t];
        // A resident X8R8G8B8 target stores alpha 255 wherever it is written, as the software.
        const bool alpha = kinds[t] == ExecTarget::kArgb
                               ? (mk & 8) != 0
                               : m.resident && kinds[t] == ExecTarget::kXrgb && mk != 0;
        glColorMaski(static_cast<GLuint>(t), (mk & 1) != 0, (mk & 2) != 0, (mk & 4) != 0, alpha);
    }

    // Program and uniforms.
    glUseProgram(prog.program);
    // A register block is uploaded when it differs from what its buffer holds (into new storage,
    // so that no draw still reading the old is waited for).
    const auto uploadBlock = [&m](int block, const float* values) {
        static const float kZero[4096] = {};
        const float* v = values != nullptr ? values : kZero;
        std::vector<float>& held = m.blocks[block];
        if (held.empty() || std::memcmp(held.data(), v, 16384) != 0) {
            glBindBuffer(GL_UNIFORM_BUFFER, m.ubo[block]);
            glBufferData(GL_UNIFORM_BUFFER, 16384, v, GL_DYNAMIC_DRAW);
            held.assign(v, v + 4096);
        }
    };
    uploadBlock(0, sh.vertexF);
    uploadBlock(1, sh.pixelF);
    // Once is enough: giving a buffer new storage keeps its name, and the block binding points
    // refer to the name.
    if (!m.blocksBound) {
        glBindBufferBase(GL_UNIFORM_BUFFER, 0, m.ubo[0]);
        glBindBufferBase(GL_UNIFORM_BUFFER, 1, m.ubo[1]);
        m.blocksBound = true;
    }
    // Uniforms are set where they differ from what the program holds.
    const auto changed = [&prog](ExecProgram::Held slot, GLint at, const void* data,
                                 std::size_t bytes) {
        if (at < 0) return false;
        std::vector<std::uint8_t>& held = prog.held[slot];
        if (held.size() == bytes && std::memcmp(held.data(), data, bytes) == 0) return false;
        const auto* p = static_cast<const std::uint8_t*>(data);
        held.assign(p, p + bytes);
        return true;
    };
    // Stands in for missing registers: 128 ints serve the 32 integer vectors, and the first 32 of
    // them the booleans, which are 32 bits wide each.
    static const int kZeroInts[128] = {};
    const int* vsI = sh.vertexI != nullptr ? sh.vertexI : kZeroInts;
    const int* psI = sh.pixelI != nullptr ? sh.pixelI : kZeroInts;
    const auto* vsB =
        sh.vertexB != nullptr ? reinterpret_cast<const GLint*>(sh.vertexB) : kZeroInts;
    const auto* psB = sh.pixelB != nullptr ? reinterpret_cast<const GLint*>(sh.pixelB) : kZeroInts;
    if (changed(ExecProgram::kVsI, prog.vsI, vsI, 128 * sizeof(int)))
        glUniform4iv(prog.vsI, 32, vsI);
    if (changed(ExecProgram::kPsI, prog.psI, psI, 128 * sizeof(int)))
        glUniform4iv(prog.psI, 32, psI);
    if (changed(ExecProgram::kVsB, prog.vsB, vsB, 32 * sizeof(GLint)))
        glUniform1iv(prog.vsB, 32, vsB);
    if (changed(ExecProgram::kPsB, prog.psB, psB, 32 * sizeof(GLint)))
        glUniform1iv(prog.psB, 32, psB);
    // Direct3D's rows are passed without transposing and so become GLSL's columns; matrix times
    // column vector in the shader then equals Direct3D's row vector times matrix. The view and
    // projection below go the same way.
    if (changed(ExecProgram::kWorld, prog.world, &sh.world, sizeof sh.world))
        glUniformMatrix4fv(prog.world, 1, GL_FALSE, &sh.world.m[0][0]);
    if (changed(ExecProgram::kView, prog.view, &sh.view, sizeof sh.view))
        glUniformMatrix4fv(prog.view, 1, GL_FALSE, &sh.view.m[0][0]);
    if (changed(ExecProgram::kProjection, prog.projection, &sh.projection, sizeof sh.projection))
        glUniformMatrix4fv(prog.projection, 1, GL_FALSE, &sh.projection.m[0][0]);
    float c4[4];
    execColour4(sh.textureFactor, c4);
    if (changed(ExecProgram::kTextureFactor, prog.textureFactor, c4, sizeof c4))
        glUniform4fv(prog.textureFactor, 1, c4);
    const float fog[4] = {sh.fog.start, sh.fog.end, sh.fog.density, 0.0f};
    if (changed(ExecProgram::kFog, prog.fog, fog, sizeof fog)) glUniform4fv(prog.fog, 1, fog);
    execColour4(sh.fog.color, c4);
    if (changed(ExecProgram::kFogColor, prog.fogColor, c4, sizeof c4))
        glUniform4fv(prog.fogColor, 1, c4);
    // Only the low byte counts: 0x180 compares as 0x80.
    const GLint alphaRef = static_cast<GLint>(rs[D3DRS_ALPHAREF] & 0xFF);
    if (changed(ExecProgram::kAlphaRef, prog.alphaRef, &alphaRef, sizeof alphaRef))
        glUniform1i(prog.alphaRef, alphaRef);
    // Scale and offset for x, then for y, from Direct3D positions to GL's -1 to 1.
    if (prog.screen >= 0) {
        const float tw = static_cast<float>(frameW), th = static_cast<float>(frameH);
        float screen[4];
        if (pretransformed) {
            // Direct3D 9 has pixel centres at whole coordinates, GL at halves; the 1 / tw adds the
            // half pixel. In a frame 64 wide, x = 0 becomes 1/64 - 1, which GL places at 0.5, the
            // centre of its first column.
            screen[0] = 2.0f / tw;
            screen[1] = 1.0f / tw - 1.0f;
            screen[2] = 2.0f / th;
            screen[3] = 1.0f / th - 1.0f;
        } else {
            // Maps clip space into the viewport inside the whole frame, with the same half pixel.
            // For X = 4, Width = 50 and a frame 64 wide, -1 lands at 4.5 and 1 at 54.5. The y
            // scale is negative because clip space points up while rows count down, so y = 1 lands
            // at Y + 0.5, the top.
            screen[0] = vp.Width / tw;
            screen[1] = (2.0f * vp.X + vp.Width + 1.0f) / tw - 1.0f;
            screen[2] = -(vp.Height / th);
            screen[3] = (2.0f * vp.Y + vp.Height + 1.0f) / th - 1.0f;
        }
        if (changed(ExecProgram::kScreen, prog.screen, screen, sizeof screen))
            glUniform4fv(prog.screen, 1, screen);
    }
    // Per sampler: maxMipLevel and the levels bound (0: absent) for the level choice, the border
    // colour for the emulation, and the sampler object GL's own sampling reads.
    GLint sampB[16 * 4] = {};
    // Stored as R, G, B, A: the shifts for k = 0 to 3 are 16, 8, 0 and 24. Alpha is never decoded
    // as sRGB.
    float border[16 * 4] = {};
    for (UINT s = 0; s < d3d9::raster::kSamplers; ++s) {
        const d3d9::raster::Sampler& smp = sh.samplers[s];
        sampB[4 * s + 0] = static_cast<GLint>(smp.mipFilter);
        // Limited so that the signed value stays positive: 0xFFFFFFFF would otherwise turn into
        // -1.
        sampB[4 * s + 1] = static_cast<GLint>(std::min<DWORD>(smp.maxMipLevel, 0x7FFFFFFF));
        sampB[4 * s + 2] = smp.srgb != 0 ? 1 : 0;
        // Decoded as the software decodes it, sRGB too.
        for (int k = 0; k < 4; ++k)
            border[4 * s + k] = detail::sampleDecode(smp.border >> (k == 3 ? 24 : 16 - 8 * k),
                                                     smp.srgb != 0 && k < 3);
        // A unit above 0 with nothing bound, and nothing to bind, is left as it is.
        if (sh.textures[s] == nullptr && s > 0 && m.unitTexture[s] == 0 && m.unitSampler[s] == 0)
            continue;
        // A unit skipped above keeps 0 in its fourth sampB value, which marks it as absent. Unit 0
        // is never skipped, because uploads may have bound another texture on it since the last
        // draw.
        glActiveTexture(GL_TEXTURE0 + s);
        detail::ExecBound bound;
        if (sh.textures[s] != nullptr)
            bound = detail::execTextureFor(m, s, *sh.textures[s], attached);
        // No levels means that nothing usable could be bound; the unit is then emptied so that an
        // earlier draw's texture does not stay on it.
        GLuint name = bound.levels > 0 ? bound.name : 0;
        // A sampler that decodes sRGB and that GL's own sampling reads reads the sRGB view.
        if (name != 0) {
            const detail::SampleState st = detail::sampleState(sh, s, options);
            if (st.srgb && detail::sampleNative(st, false))
                name = detail::execSrgbView(m, name, bound.levels);
        }
        glBindTexture(GL_TEXTURE_2D, name);
        const GLuint sampler = bound.levels > 0 ? detail::execSamplerObject(m, smp) : 0;
        glBindSampler(s, sampler);
        // Recorded so that a later draw without a texture here knows whether the unit still has
        // something to unbind.
        m.unitTexture[s] = name;
        m.unitSampler[s] = sampler;
        sampB[4 * s + 3] = bound.levels;
    }
    // Leaves unit 0 active, so that textures bound for uploading before the next draw disturb only
    // the unit that is always bound again.
    glActiveTexture(GL_TEXTURE0);
    // Set after the loop, since the number of levels is known only once each texture has been
    // looked up.
    if (changed(ExecProgram::kSampB, prog.sampB, sampB, sizeof sampB))
        glUniform4iv(prog.sampB, 16, sampB);
    if (changed(ExecProgram::kBorder, prog.border, border, sizeof border))
        glUniform4fv(prog.border, 16, border);

    // Components each location's type gives (glsl_interface.h); assembled vertices give all.
    static const GLint kAll[12] = {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    // Both arrays have twelve entries, one per vertex location, so the size of kAll serves for
    // either.
    const GLint* fetch = native ? plan.fetch : kAll;
    if (changed(ExecProgram::kFetch, prog.fetch, fetch, sizeof kAll))
        glUniform1iv(prog.fetch, 12, fetch);
    if (native) {
        detail::execDrawNative(m, state, call, layout, plan);
    } else {
        // Vertices, as the software assembles them.
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        // New storage for each draw, so GL need not wait for an earlier draw that still reads the
        // old vertices.
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m.assembled.vertices.size() * sizeof(VertexInput)),
                     m.assembled.vertices.data(), GL_STREAM_DRAW);
        // Assembled vertices are plain lists of triangles, lines or points, whatever primitive
        // type the call had, so the count of vertices is all that glDrawArrays needs.
        const GLenum mode = m.assembled.kind == d3d9::raster::PrimitiveKind::kTriangles
                                ? GL_TRIANGLES
                            : m.assembled.kind == d3d9::raster::PrimitiveKind::kLines ? GL_LINES
                                                                                      : GL_POINTS;
        glDrawArrays(mode, 0, static_cast<GLsizei>(m.assembled.vertices.size()));
        glBindVertexArray(0);
    }

    // Outside resident mode the images must be up to date when the draw returns, so the mirrors
    // are read back while the framebuffer is still bound. A resident draw leaves the result in its
    // copies, and the image's bits are old until they are read back.
    if (!m.resident) {
        // The bits changed under any texture copy made of them.
        for (int t = 0; t < 4; ++t)
            if (kinds[t] != ExecTarget::kNone && masks[t] != 0) {
                execReadColour(t, state.colour[t], kinds[t] == ExecTarget::kXrgb);
                // Texture copies are found by the address of the bits. One made of this target
                // before the draw would show the old picture when sampled, so it is dropped and
                // made again when next needed.
                detail::execDropTextures(m, state.colour[t].bits);
            }
        // Read back without asking whether depth or stencil writes were on, since either may have
        // changed the words.
        if (hasDepth) {
            execReadDepth(depth, d24);
            detail::execDropTextures(m, depth.bits);
        }
    }
    // The framebuffer stays bound: binding another ends the driver's batch.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        if (lastError_.empty()) lastError_ = "GL error " + std::to_string(err) + " in a draw";
        return false;
    }
    return true;
}

}  // namespace gl
