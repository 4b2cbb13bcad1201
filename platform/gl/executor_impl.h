// The draw executor's private parts: its compiled programs and the GLSL it wraps around the
// generated bodies. Only the executor's .cpp files include this.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>
#include <tuple>

#include "platform/d3d9/raster.h"
#include "platform/gl/executor.h"

namespace gl::detail {

// A linked program and the locations the executor sets (-1: optimised away).
struct ExecProgram {
    GLuint program = 0;  // 0: the combination draws nothing (or failed)
    GLint world = -1, view = -1, projection = -1, textureFactor = -1, fog = -1, fogColor = -1;
    GLint vsI = -1, vsB = -1, psI = -1, psB = -1;
    GLint sampA = -1, sampB = -1, border = -1;
    GLint screen = -1, alphaTest = -1, srgbWrite = -1, fogOn = -1;
};

// The program for the draw's shading; pretransformed: the declaration has POSITIONT (the vertex
// stage is skipped). program 0 when the software would draw nothing with this shading, or when
// compiling failed (error set, once per combination).
const ExecProgram& execProgramFor(std::map<std::string, ExecProgram>& cache,
                                  const d3d9::raster::Shading& shading, bool pretransformed,
                                  const std::string& pixelSuffix, std::string& error);
void execDeletePrograms(std::map<std::string, ExecProgram>& cache);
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

// How an X8R8G8B8 target's alpha byte lives in GL: mirrored draws hold 255 there (blending
// reads 1); a resident copy holds 255 minus the stored byte, so that a draw writing 0 through
// its alpha blend stores 255 as the software does, and a clear can still store any byte.
enum class ExecAlpha { kStored, kOpaque, kInverted };

void execUploadColour(GLuint name, const d3d9::raster::Image& img, ExecAlpha alpha);
void execUploadDepth(GLuint name, const d3d9::raster::Image& img, bool d24);
// The resident copy of a target (made and uploaded on first use); 0 when the image is no
// colour (A8R8G8B8, X8R8G8B8) or depth (D24S8, D16) target.
GLuint execResident(Executor::Impl& m, const d3d9::raster::Image& img);
void execForgetAll(Executor::Impl& m);

}  // namespace gl::detail

namespace gl {

struct Executor::Impl {
    GLuint vao = 0, vbo = 0, fbo = 0, ubo[2] = {};
    GLuint textures[d3d9::raster::kSamplers] = {};
    std::map<std::string, detail::ExecProgram> programs;
    std::string pixelSuffix;  // the test hook's text
    d3d9::raster::AssembledVertices assembled;
    bool blendPerBuffer = false;  // glBlendFuncSeparatei (GL 4.0 or ARB_draw_buffers_blend)
    bool resident = false;
    std::map<detail::ResidentKey, GLuint> residents;
};

}  // namespace gl
