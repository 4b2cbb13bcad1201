// The draw executor's private parts: its compiled programs and the GLSL it wraps around the
// generated bodies. Only the executor's .cpp files include this.
#pragma once

#include <epoxy/gl.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/d3d9/raster.h"
#include "platform/gl/executor.h"
#include "platform/gl/glsl_interface.h"

namespace gl::detail {

// A linked program and the locations the executor sets (-1: optimised away).
struct ExecProgram {
    GLuint program = 0;  // 0: the combination draws nothing (or failed)
    GLint world = -1, view = -1, projection = -1, textureFactor = -1, fog = -1, fogColor = -1;
    GLint vsI = -1, vsB = -1, psI = -1, psB = -1;
    GLint sampB = -1, border = -1;
    GLint screen = -1, alphaRef = -1;
    GLint fetch = -1;
    // The values last set per uniform (a program keeps its uniforms): set again only when they
    // differ.
    enum Held {
        kVsI,
        kPsI,
        kVsB,
        kPsB,
        kWorld,
        kView,
        kProjection,
        kTextureFactor,
        kFog,
        kFogColor,
        kAlphaRef,
        kScreen,
        kSampB,
        kBorder,
        kFetch,
        kHeldCount
    };
    std::vector<std::uint8_t> held[kHeldCount];
};

// What the pixel main() does after the body, compiled in: the alpha test's function (0: off;
// NEVER..ALWAYS; the reference byte is a uniform), the sRGB write, and the table fog.
struct ExecPixelTail {
    d3d9::DWORD alphaFunc = 0;
    bool srgbWrite = false;
    bool fog = false;
};

// The program for the draw's shading and tail; pretransformed: the declaration has POSITIONT
// (the vertex stage is skipped). program 0 when the software would draw nothing with this
// shading, or when compiling failed (error set, once per combination).
ExecProgram& execProgramFor(std::map<std::string, ExecProgram>& cache,
                            const d3d9::raster::Shading& shading, bool pretransformed,
                            const BodyOptions& options, const ExecPixelTail& tail,
                            const std::string& pixelSuffix, std::string& error);
void execDeletePrograms(std::map<std::string, ExecProgram>& cache);
// The sampler object of a sampler's addressing, filters and border colour (made on first use);
// bodies that read the unit with texelFetch ignore it.
GLuint execSamplerObject(Executor::Impl& m, const d3d9::raster::Sampler& sampler);
// Compiles and links a vertex and a pixel shader's full sources; 0 with error set on failure.
GLuint execLink(const std::string& vs, const std::string& ps, std::string& error);
// The declarations a vertex body is compiled after: the #version line, the uniforms and the
// vertex inputs and outputs of glsl_interface.h.
std::string execVertexDeclarations();

// A resident target's identity: its bits, size and format.
struct ResidentKey {
    const std::uint8_t* bits = nullptr;
    d3d9::UINT width = 0, height = 0;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_UNKNOWN;
    bool operator<(const ResidentKey& o) const {
        return std::tie(bits, width, height, format) <
               std::tie(o.bits, o.width, o.height, o.format);
    }
};

// A clear of a whole resident copy not yet done in GL: done by the next draw into the copy
// (with the draw's own framebuffer, so that the driver clears as it draws), or before anything
// else reads or writes the copy.
struct ResidentClear {
    bool held = false;
    GLfloat colour[4] = {};  // a colour copy's, as stored (X8R8G8B8: alpha inverted)
    GLdouble depth = 0.0;    // a depth copy's depth and (D24S8) stencil, both cleared
    GLint stencil = 0;
};

// A resident copy: its GL texture, the image it mirrors (to read it back) and its clear.
struct ResidentCopy {
    GLuint name = 0;
    d3d9::raster::Image image;
    ResidentClear clear;
};

// How an X8R8G8B8 target's alpha byte lives in GL: mirrored draws hold 255 there (blending
// reads 1); a resident copy holds 255 minus the stored byte, so that a draw writing 0 through
// its alpha blend stores 255 as the software does, and a clear can still store any byte. A
// resident X8R8G8B8 copy samples alpha as 1 (its swizzle), as decodeTexel reads the format.
enum class ExecAlpha { kStored, kOpaque, kInverted };

// into: the texture has the storage already (an immutable one; texSubImage), else it is made.
void execUploadColour(GLuint name, const d3d9::raster::Image& img, ExecAlpha alpha,
                      bool into = false);
// Colour copies draws may sample (resident targets, textures, snapshots) and their sRGB views:
// with views, a copy's storage is immutable (glTexStorage2D) so that an SRGB8_ALPHA8 view of
// it can be made; a copy made anew (name 0 or renewed) has storage of the size and levels.
void execColourStorage(Executor::Impl& m, GLuint& name, GLsizei width, GLsizei height,
                       GLsizei levels, bool renew);
// Deletes a colour copy and its view.
void execDeleteColour(Executor::Impl& m, GLuint& name);
// The SRGB8_ALPHA8 view of a copy of these levels (made on first use, its alpha swizzle
// the copy's).
GLuint execSrgbView(Executor::Impl& m, GLuint name, int levels);
void execUploadDepth(GLuint name, const d3d9::raster::Image& img, bool d24);
// The resident copy of a target (made and uploaded on first use; made without uploading when
// the caller replaces every texel next); 0 when the image is no colour (A8R8G8B8, X8R8G8B8) or
// depth (D24S8, D16) target.
GLuint execResident(Executor::Impl& m, const d3d9::raster::Image& img, bool upload = true);
// Copies a resident copy into its image's bits, keeping the copy (its clear done first).
void execReadResident(Executor::Impl& m, ResidentCopy& copy);
// The resident copy of an image (null: none).
ResidentCopy* execFindResident(Executor::Impl& m, const d3d9::raster::Image& img);
// Does the copy's held clear now, through a framebuffer of its own (the draw framebuffer is
// left unbound).
void execSettleClear(Executor::Impl& m, ResidentCopy& copy);
// Does the held clears of the copies at these bits (of any size or format).
void execSettleClears(Executor::Impl& m, const std::uint8_t* bits);
// Does a held clear as part of a draw: the copy attached to the bound draw framebuffer at
// colour draw buffer t (or, t < 0, as its depth-stencil), the framebuffer of the copy's size.
// Leaves the scissor test off and the cleared buffer's write masks on.
void execFuseClear(ResidentCopy& copy, int t);
void execForgetAll(Executor::Impl& m);
// Does a resident draw that moves one texel per pixel of a texture unchanged into its target as
// a copy of the texels (executor_copy.cpp); drawn: the rectangle the draw may write. False: the
// draw is no such copy, and nothing was done.
bool execCopyDraw(Executor::Impl& m, const d3d9::raster::DrawState& state,
                  const d3d9::raster::DrawCall& call, bool pretransformed, const d3d9::RECT& drawn);

// A cached texture's identity: its level 0 bits, format, level 0 size and level count.
struct TextureKey {
    const std::uint8_t* bits = nullptr;
    d3d9::D3DFORMAT format = d3d9::D3DFMT_UNKNOWN;
    d3d9::UINT width = 0, height = 0, levelCount = 0;
    bool operator<(const TextureKey& o) const {
        return std::tie(bits, format, width, height, levelCount) <
               std::tie(o.bits, o.format, o.width, o.height, o.levelCount);
    }
};
// A texture's GL copy, decoded to RGBA8, and what it was made from.
struct CachedTexture {
    GLuint name = 0;
    std::uint64_t version = 0;
    int levels = 0;
    d3d9::raster::TextureLevel from[d3d9::raster::kMaxLevels];
    std::size_t bytes = 0;
    std::uint64_t lastUse = 0;
};

// The GL texture one of a draw's samplers reads, by the software's rules, and its levels (0:
// absent). attached: the draw's colour attachments (a copy sampled while drawn into is read
// from a snapshot taken before the draw). Needs the draw's framebuffer (fbo) bound and the
// unit active; leaves both so.
struct ExecBound {
    GLuint name = 0;
    int levels = 0;
};
ExecBound execTextureFor(Executor::Impl& m, unsigned unit, const d3d9::raster::Texture& t,
                         const GLuint attached[4]);
// Drops the cached textures with a level at these bits; true when there was one.
bool execDropTextures(Executor::Impl& m, const std::uint8_t* bits);
void execForgetTextures(Executor::Impl& m);

// A device buffer's GL copy and what it was made from.
struct ExecBuffer {
    GLuint name = 0;
    std::uint64_t version = 0;
    std::size_t size = 0;
};

// One fetch slot as GL fetches it natively (stride 0: every vertex reads the first element).
struct ExecNativeAttrib {
    bool present = false;
    d3d9::UINT stream = 0;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
    int components = 0;  // the type gives; the rest take the slot's absent values
    std::size_t offset = 0;
    GLsizei stride = 0;
};
struct ExecNativePlan {
    ExecNativeAttrib attribs[d3d9::raster::kFetchSlots];
    GLint fetch[12] = {};  // per attribute location 0..11, the components given (u_fetch)
    GLenum mode = GL_TRIANGLES;
    GLsizei count = 0;
};
// What the native vertex array has set for a slot.
struct ExecAttribState {
    bool enabled = false;
    GLuint buffer = 0;
    GLint size = 0;
    GLenum type = 0;
    GLboolean normalised = GL_FALSE;
    GLsizei stride = 0;
    std::size_t offset = 0;
    GLuint divisor = 0;
};

// Whether GL draws exactly the primitives the software would from the device's buffers: a
// primitive type GL has, every type fetched as the software converts it, every vertex read
// inside its stream, the indices inside the index buffer, no negative vertex number, and not
// the same-vertex rule's case. Reads the indices (their range); no GL call.
bool execPlanNative(const Executor::Impl& m, const d3d9::raster::DrawState& state,
                    const d3d9::raster::DrawCall& call, const d3d9::raster::FetchLayout& layout,
                    ExecNativePlan& plan);
// Uploads the streams and indices whose copies are older and draws the plan (the program and
// the rest of the draw's state set).
void execDrawNative(Executor::Impl& m, const d3d9::raster::DrawState& state,
                    const d3d9::raster::DrawCall& call, const d3d9::raster::FetchLayout& layout,
                    const ExecNativePlan& plan);
bool execForgetBuffer(Executor::Impl& m, std::uint64_t buffer);
void execForgetBuffers(Executor::Impl& m);

}  // namespace gl::detail

namespace gl {

struct Executor::Impl {
    GLuint vao = 0, vbo = 0, fbo = 0, ubo[2] = {};
    // Read and draw framebuffers of copies and colour clears; one for depth clears.
    GLuint readFbo = 0, writeFbo = 0, depthFbo = 0;
    GLuint mirrorColour[4] = {}, mirrorDepth = 0;  // mirror mode's targets, reused per draw
    GLuint snapshots[d3d9::raster::kSamplers] = {};
    // What the draw framebuffer (fbo) has attached; fboKnown false: unknown (a copy it may hold
    // was deleted), attach everything again.
    GLuint fboColour[4] = {}, fboDepth = 0;
    GLenum fboDrawBuffers[4] = {};
    bool fboDepthStencil = false, fboKnown = false;
    std::map<std::string, detail::ExecProgram> programs;
    std::map<std::tuple<d3d9::DWORD, d3d9::DWORD, bool, bool, d3d9::D3DCOLOR>, GLuint> samplers;
    std::string pixelSuffix;  // the test hook's text
    d3d9::raster::AssembledVertices assembled;
    bool blendPerBuffer = false;  // glBlendFuncSeparatei (GL 4.0 or ARB_draw_buffers_blend)
    // Texture views of immutable storage (GL 4.3, or ARB_texture_view and ARB_texture_storage).
    bool views = false;
    std::map<GLuint, GLuint> srgbViews;  // a colour copy's sRGB view
    d3d9::UINT snapshotSize[d3d9::raster::kSamplers][2] = {};
    bool resident = false;
    std::map<detail::ResidentKey, detail::ResidentCopy> residents;
    std::map<detail::TextureKey, detail::CachedTexture> textures;
    std::size_t textureBytes = 0;
    std::uint64_t drawClock = 0;
    std::vector<std::uint32_t> decoded;  // a level's texels on their way to GL
    // What the register blocks hold, to upload them only when they change.
    std::vector<float> blocks[2];
    bool blocksBound = false;  // the blocks' buffers at their binding points
    // What units 1.. have bound (unit 0 is also used outside draws): a texture and a sampler.
    GLuint unitTexture[d3d9::raster::kSamplers] = {}, unitSampler[d3d9::raster::kSamplers] = {};
    // Native vertices: the device's buffers by name, scratch buffers of streams (and, last, of
    // indices) whose buffer or version is unknown, and what the native vertex array holds.
    std::map<std::uint64_t, detail::ExecBuffer> buffers;
    GLuint scratch[d3d9::raster::kStreams + 1] = {};
    GLuint nativeVao = 0, boundIndices = 0;
    detail::ExecAttribState attribs[d3d9::raster::kFetchSlots];
    bool snormRule = false;  // GL 4.2's signed normalised rule (the software's)
    std::size_t nativeDraws = 0, bufferUploads = 0;
    GLuint stretchProgram = 0, stretchVao = 0;
    GLint stretchFrom = -1, stretchTo = -1;  // the copy program's rectangles
    bool stretchFailed = false;
    bool copyImage = false;  // glCopyImageSubData (GL 4.3 or ARB_copy_image)
    std::size_t copyDraws = 0;
};

}  // namespace gl
