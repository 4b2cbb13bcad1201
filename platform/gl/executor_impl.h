// The draw executor's private parts: its compiled programs and the GLSL it wraps around the
// generated bodies. Only the executor's .cpp files include this.
#pragma once

#include <epoxy/gl.h>

#include <map>
#include <string>

#include "platform/d3d9/raster.h"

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

}  // namespace gl::detail
