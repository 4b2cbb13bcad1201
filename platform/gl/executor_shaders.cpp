// The executor's GLSL: the prelude of glsl_interface.h's attributes and uniforms, the vertex and
// pixel main()s around the generated bodies, and the compiled-program cache.
//
// Where GL cannot do exactly what the software does:
// - Level choice: the pixel body gets dFdx/dFdy of the interpolated coordinates, which GL
//   takes over a 2 x 2 pixel quad (coarse differences), while the software differentiates the
//   plane equations at each pixel; at a quad's level boundary a pixel can pick the neighbouring
//   level.
// - sRGB encoding runs in float (the software uses a double pow): within a small fraction of a
//   byte, so a byte can differ by one where it sits on a rounding boundary.
#include <string>

#include "platform/gl/executor_impl.h"
#include "platform/gl/glsl_interface.h"

namespace gl::detail {

namespace {

// Both stages start with this text, and #version has to stay its first line because GLSL allows
// nothing but comments and white space before it. A uniform declared in both stages is one uniform
// of the linked program, so one location serves both. Each block holds 1024 vec4s of 16 bytes,
// 16384 bytes in all, which is the largest block size GL 3.3 guarantees.
constexpr const char* kExecPrelude = R"(#version 330 core
layout(std140) uniform VertexF { vec4 vsF[1024]; };
layout(std140) uniform PixelF { vec4 psF[1024]; };
uniform ivec4 vsI[32];
uniform int vsB[32];
uniform ivec4 psI[32];
uniform int psB[32];
uniform mat4 u_world, u_view, u_projection;
uniform vec4 u_textureFactor;
uniform vec4 u_fog;
uniform vec4 u_fogColor;
uniform sampler2D s_tex0, s_tex1, s_tex2, s_tex3, s_tex4, s_tex5, s_tex6, s_tex7;
uniform sampler2D s_tex8, s_tex9, s_tex10, s_tex11, s_tex12, s_tex13, s_tex14, s_tex15;
uniform ivec4 u_sampB[16];
uniform vec4 u_border[16];
)";

// The locations 0..11 are also the indices into u_fetch, so the two must be renumbered together.
// The a_ globals are undefined until z64x_fetch() runs, which is why both main()s call it first.
// Example: a tex0 stream of two components has u_fetch[3] = 2, so x and y come from the stream and
// z, w become 0, 1; a color0 with count 0 becomes opaque white.
constexpr const char* kExecVertexInputs = R"(layout(location = 0) in vec4 z64in_position;
layout(location = 1) in vec4 z64in_color0;
layout(location = 2) in vec4 z64in_color1;
layout(location = 3) in vec4 z64in_tex0;
layout(location = 4) in vec4 z64in_tex1;
layout(location = 5) in vec4 z64in_instance0;
layout(location = 6) in vec4 z64in_instance1;
layout(location = 7) in vec4 z64in_instance2;
layout(location = 8) in vec4 z64in_instance3;
layout(location = 9) in vec4 z64in_normal;
layout(location = 10) in vec4 z64in_blendIndices;
layout(location = 11) in vec4 z64in_blendWeights;
layout(location = 12) in float a_weightCount;
// Per location 0..11, the components its stream's type gives (4: all); GL fills the others with
// (0, 0, 0, 1), the software with the slot's absent values.
uniform int u_fetch[12];
vec4 a_position, a_color0, a_color1, a_tex0, a_tex1, a_instance0, a_instance1, a_instance2,
    a_instance3, a_normal, a_blendIndices, a_blendWeights;
vec4 z64x_fill(vec4 v, int n, vec4 absent) {
    return vec4(n > 0 ? v.x : absent.x, n > 1 ? v.y : absent.y, n > 2 ? v.z : absent.z,
                n > 3 ? v.w : absent.w);
}
void z64x_fetch() {
    a_position = z64x_fill(z64in_position, u_fetch[0], vec4(0.0, 0.0, 0.0, 1.0));
    a_color0 = z64x_fill(z64in_color0, u_fetch[1], vec4(1.0));
    a_color1 = z64x_fill(z64in_color1, u_fetch[2], vec4(0.0));
    a_tex0 = z64x_fill(z64in_tex0, u_fetch[3], vec4(0.0, 0.0, 0.0, 1.0));
    a_tex1 = z64x_fill(z64in_tex1, u_fetch[4], vec4(0.0, 0.0, 0.0, 1.0));
    a_instance0 = z64x_fill(z64in_instance0, u_fetch[5], vec4(0.0));
    a_instance1 = z64x_fill(z64in_instance1, u_fetch[6], vec4(0.0));
    a_instance2 = z64x_fill(z64in_instance2, u_fetch[7], vec4(0.0));
    a_instance3 = z64x_fill(z64in_instance3, u_fetch[8], vec4(0.0));
    a_normal = z64x_fill(z64in_normal, u_fetch[9], vec4(0.0));
    a_blendIndices = z64x_fill(z64in_blendIndices, u_fetch[10], vec4(0.0));
    a_blendWeights = z64x_fill(z64in_blendWeights, u_fetch[11], vec4(0.0));
}
out vec4 v_c0, v_c1, v_t0, v_t1;
out float v_viewDepth;
// Programs: clip x' = x * s.x + w * s.y, y' = y * s.z + w * s.w, so that GL's pixel centre
// (i + 0.5) lands on the software's screen point i of the viewport mapping (y downwards; the
// framebuffer's row 0 is the image's row 0). Pre-transformed: pixel x to GL's x the same way.
uniform vec4 u_screen;
)";

// Pre-transformed vertices: x, y in pixels, z the depth (depth clamp on, range 0..1), w = 1/w;
// a reciprocal that is not a positive finite number interpolates as 1, as the software does.
constexpr const char* kExecVertexMainT = R"(void main() {
    z64x_fetch();
    float invW = a_position.w;
    if (!(invW > 0.0) || isinf(invW)) invW = 1.0;
    float w = 1.0 / invW;
    gl_Position = vec4((a_position.x * u_screen.x + u_screen.y) * w,
                       (a_position.y * u_screen.z + u_screen.w) * w,
                       (2.0 * a_position.z - 1.0) * w, w);
    v_c0 = a_color0;
    v_c1 = a_color1;
    v_t0 = a_tex0;
    v_t1 = a_tex1;
    v_viewDepth = 0.0;
}
)";

// Programs and the fixed-function stage: z in 0..w becomes GL's -w..w, mapped by glDepthRange
// to MinZ..MaxZ.
constexpr const char* kExecVertexMain = R"(void main() {
    z64x_fetch();
    vec4 clip;
    z64_vertex(clip, v_c0, v_c1, v_t0, v_t1, v_viewDepth);
    gl_Position = vec4(clip.x * u_screen.x + clip.w * u_screen.y,
                       clip.y * u_screen.z + clip.w * u_screen.w, 2.0 * clip.z - clip.w, clip.w);
}
)";

// The v_ names and types must match the vertex stage's outputs, or the program does not link.
constexpr const char* kExecPixelInputs = R"(in vec4 v_c0, v_c1, v_t0, v_t1;
in float v_viewDepth;
layout(location = 0) out vec4 o_colour0;
layout(location = 1) out vec4 o_colour1;
layout(location = 2) out vec4 o_colour2;
layout(location = 3) out vec4 o_colour3;
uniform int u_alphaRef;  // the alpha test's reference byte
)";

constexpr const char* kExecSrgb = R"(float z64x_srgb(float c) {
    return c <= 0.0031308 ? c * 12.92 : 1.055 * pow(c, 1.0 / 2.4) - 0.055;
}
)";

// The pixel main(): the body, then what the tail compiles in.
std::string execPixelMain(const ExecPixelTail& tail) {
    // The helper goes ahead of main() because GLSL needs a function declared before its call;
    // without the sRGB write nothing calls it.
    std::string s = tail.srgbWrite ? kExecSrgb : "";
    // The derivatives are taken here, in main()'s unconditional flow, and passed in, since GLSL
    // leaves them undefined inside non-uniform branches.
    s += R"(void main() {
    vec4 color;
    if (!z64_pixel(v_c0, v_c1, v_t0, v_t1, dFdx(v_t0.xy), dFdy(v_t0.xy), dFdx(v_t1.xy),
                   dFdy(v_t1.xy), gl_FrontFacing, color))
        discard;
)";
    // Fog works on the unclamped colour, so it has to come before the clamp and the alpha test.
    if (tail.fog) s += "    color = z64_fog(color, v_viewDepth);\n";
    // The boolean mix picks per component and ignores the side not picked. NaN > 0 is false, so
    // NaN takes the 0 whatever min() made of it; -0.2 also gives 0, and 1.7 gives 1.
    s += R"(    // Clamped to 0..1 with NaN to 0, as the software clamps.
    vec4 s = mix(vec4(0.0), min(color, vec4(1.0)), greaterThan(color, vec4(0.0)));
)";
    // The byte compared with the reference, as the software compares (D3DCMP_NEVER..GREATEREQUAL;
    // ALWAYS passes).
    static const char* const kPass[] = {"", "false", "<", "==", "<=", ">", "!=", ">="};
    // Functions 0, 8 and anything out of range match neither branch and emit no test.
    if (tail.alphaFunc == 1) {
        s += "    discard;\n";
    } else if (tail.alphaFunc >= 2 && tail.alphaFunc <= 7) {
        // For function 7 this emits "if (!(int(s.a * 255.0 + 0.5) >= u_alphaRef)) discard;". Alpha
        // 0.5 becomes byte 128, which passes against a reference of 128 and fails against 129. The
        // reference is a uniform, so changing it needs no new program.
        s += std::string("    if (!(int(s.a * 255.0 + 0.5) ") + kPass[tail.alphaFunc] +
             " u_alphaRef)) discard;\n";
    }
    // Only the colour is encoded; alpha stays linear. This must follow the clamp, which keeps
    // pow()'s input in range.
    if (tail.srgbWrite) s += "    s.rgb = vec3(z64x_srgb(s.r), z64x_srgb(s.g), z64x_srgb(s.b));\n";
    return s + R"(    o_colour0 = s;
    o_colour1 = s;
    o_colour2 = s;
    o_colour3 = s;
}
)";
}

// Returns a shader the caller must delete, or 0 with the stage and GL's log in error. On success
// error is left as it was.
GLuint execCompile(GLenum kind, const std::string& source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "pixel") +
                " shader did not compile: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// A uniform the linker dropped gets location -1, which glUniform calls silently ignore, so the
// stored locations need no check before use.
void execLocate(ExecProgram& e) {
    const GLuint p = e.program;
    e.world = glGetUniformLocation(p, "u_world");
    e.view = glGetUniformLocation(p, "u_view");
    e.projection = glGetUniformLocation(p, "u_projection");
    e.textureFactor = glGetUniformLocation(p, "u_textureFactor");
    e.fog = glGetUniformLocation(p, "u_fog");
    e.fogColor = glGetUniformLocation(p, "u_fogColor");
    e.vsI = glGetUniformLocation(p, "vsI");
    e.vsB = glGetUniformLocation(p, "vsB");
    e.psI = glGetUniformLocation(p, "psI");
    e.psB = glGetUniformLocation(p, "psB");
    e.sampB = glGetUniformLocation(p, "u_sampB");
    e.border = glGetUniformLocation(p, "u_border");
    e.screen = glGetUniformLocation(p, "u_screen");
    e.alphaRef = glGetUniformLocation(p, "u_alphaRef");
    e.fetch = glGetUniformLocation(p, "u_fetch");
    // The vertex constants are read from uniform buffer binding 0 and the pixel constants from
    // binding 1. A block that is not active has no index to bind.
    const GLuint vf = glGetUniformBlockIndex(p, "VertexF");
    if (vf != GL_INVALID_INDEX) glUniformBlockBinding(p, vf, 0);
    const GLuint pf = glGetUniformBlockIndex(p, "PixelF");
    if (pf != GL_INVALID_INDEX) glUniformBlockBinding(p, pf, 1);
    // glUniform1i writes to the current program, so p must be made current first; it is still
    // current on return.
    glUseProgram(p);
    // Sampler n reads texture unit n. The setting is stored in the program, so doing it once after
    // linking is enough.
    for (int unit = 0; unit < 16; ++unit) {
        const std::string name = "s_tex" + std::to_string(unit);
        const GLint at = glGetUniformLocation(p, name.c_str());
        if (at >= 0) glUniform1i(at, unit);
    }
}

}  // namespace

// Returns a program the caller owns, or 0 with the reason in error; each failure path frees what
// was created before it.
GLuint execLink(const std::string& vs, const std::string& ps, std::string& error) {
    const GLuint v = execCompile(GL_VERTEX_SHADER, vs, error);
    if (v == 0) return 0;
    const GLuint f = execCompile(GL_FRAGMENT_SHADER, ps, error);
    if (f == 0) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // An attached shader is only marked for deletion here and goes away with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("program did not link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

std::string execVertexDeclarations() { return std::string(kExecPrelude) + kExecVertexInputs; }

// The returned reference stays valid as later entries are added, since std::map does not move its
// nodes, but not past execDeletePrograms(). A program of 0 means there is nothing to draw with.
ExecProgram& execProgramFor(std::map<std::string, ExecProgram>& cache,
                            const d3d9::raster::Shading& shading, bool pretransformed,
                            const BodyOptions& options, const ExecPixelTail& tail,
                            const std::string& pixelSuffix, std::string& error) {
    // Choices that change the generated text belong in the key, or two different shaders would
    // share an entry. Example: untransformed vertices, alpha function 7, sRGB write and no fog end
    // the key with "|Va7s-".
    std::string key = shadingKey(shading, options) + (pretransformed ? "|T" : "|V");
    key += 'a';
    // Values above 8 share '0' because they generate the same text as 0, with no alpha test.
    key += static_cast<char>('0' + (tail.alphaFunc <= 8 ? tail.alphaFunc : 0));
    key += tail.srgbWrite ? 's' : '-';
    key += tail.fog ? 'f' : '-';
    const auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // The entry is made before anything is built, so a failure is remembered too: the next call
    // with this key returns program 0 at once, without compiling again or setting error.
    ExecProgram& e = cache[key];
    const std::string pixel = pixelBody(shading, options);
    const std::string vertex = pretransformed ? std::string() : vertexBody(shading);
    if (pixel.empty() || (!pretransformed && vertex.empty())) return e;  // draws nothing
    // The generated body sits between the declarations it may use and the main() that calls it.
    const std::string vs = std::string(kExecPrelude) + kExecVertexInputs + vertex +
                           (pretransformed ? kExecVertexMainT : kExecVertexMain);
    const std::string ps =
        std::string(kExecPrelude) + kExecPixelInputs + pixel + execPixelMain(tail) + pixelSuffix;
    e.program = execLink(vs, ps, error);
    if (e.program != 0) execLocate(e);
    return e;
}

// Needs the GL context that owns the programs to be current.
void execDeletePrograms(std::map<std::string, ExecProgram>& cache) {
    for (auto& [key, e] : cache)
        if (e.program != 0) glDeleteProgram(e.program);
    cache.clear();
}

}  // namespace gl::detail
