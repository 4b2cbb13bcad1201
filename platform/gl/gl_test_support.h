// Test helpers of the OpenGL back end: a fixture that gets the headless context (or skips with
// the reason), a draw scene that owns everything one rasteriser draw reads and writes, and a
// comparison that runs a scene through the software rasteriser and the executor on two copies of
// its targets and checks that they agree within the stated tolerance.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d9/raster.h"
#include "platform/gl/executor.h"
#include "platform/gl/gl_context.h"

namespace gl::testing {

// The stand-in's Direct3D names, unqualified as the d3d9 tests write them.
using namespace d3d9;

// The one context of the test program, made on the first use on the main thread.
struct SharedContext {
    std::unique_ptr<Context> context;
    std::unique_ptr<Executor> executor;
    std::string why;
    ~SharedContext() {
        executor.reset();
        context.reset();
    }
};
inline SharedContext& sharedContext() {
    static SharedContext shared;
    static const bool made = [] {
        shared.context = Context::createHeadless(&shared.why);
        if (shared.context) shared.executor = std::make_unique<Executor>();
        return true;
    }();
    (void)made;
    return shared;
}

// A test of the back end: skipped, saying why, where no OpenGL 3.3 context can be had.
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        SharedContext& s = sharedContext();
        if (!s.context) GTEST_SKIP() << "no headless OpenGL 3.3 context: " << s.why;
        s.context->makeCurrent();
    }
    Executor& executor() { return *sharedContext().executor; }
};

// A surface the scene owns: bits of pitch width * bytes per pixel.
struct OwnedImage {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    UINT width = 0, height = 0, pitch = 0;
    std::vector<std::uint8_t> bits;
    d3d9::raster::Image image() {
        d3d9::raster::Image i;
        if (bits.empty()) return i;
        i.bits = bits.data();
        i.pitch = pitch;
        i.width = width;
        i.height = height;
        i.format = format;
        return i;
    }
};

// A texture the scene owns: levels of bytes in the texture's format.
struct OwnedTexture {
    D3DFORMAT format = D3DFMT_UNKNOWN;
    struct Level {
        UINT width = 0, height = 0, pitch = 0;
        std::vector<std::uint8_t> bits;
    };
    std::vector<Level> levels;
    std::uint64_t version = 0;  // 0: the executor reads the texels every draw
    d3d9::raster::Texture texture;
    const d3d9::raster::Texture* bind() {
        texture = {};
        texture.format = format;
        texture.version = version;
        texture.levelCount = static_cast<UINT>(std::min<std::size_t>(levels.size(), 16));
        for (UINT l = 0; l < texture.levelCount; ++l)
            texture.levels[l] = {levels[l].bits.data(), levels[l].pitch, levels[l].width,
                                 levels[l].height};
        return &texture;
    }
};

// Everything one draw reads and writes. Fill it, then run it through compareWithSoftware.
// Defaults: Direct3D's render states, a 64 x 64 A8R8G8B8 target 0 filled with opaque dark grey,
// no depth surface, the viewport over the whole target with depth 0..1, the fixed-function
// stage with identity matrices, zeroed register files.
struct DrawScene {
    DWORD states[D3DRS_COUNT];
    D3DVIEWPORT9 viewport{0, 0, 64, 64, 0.0f, 1.0f};
    RECT scissor{0, 0, 64, 64};
    OwnedImage colour[4];
    OwnedImage depth;
    std::vector<D3DVERTEXELEMENT9> elements;
    std::vector<std::uint8_t> streams[d3d9::raster::kStreams];
    UINT strides[d3d9::raster::kStreams] = {};
    UINT offsets[d3d9::raster::kStreams] = {};
    // The buffers' names and versions a back end keeps copies by (0: none, unknown).
    std::uint64_t streamBuffers[d3d9::raster::kStreams] = {};
    std::uint64_t streamVersions[d3d9::raster::kStreams] = {};
    std::vector<std::uint8_t> indices;
    bool index32 = false;
    std::uint64_t indexBuffer = 0, indexVersion = 0;
    std::vector<DWORD> vertexProgram, pixelProgram;  // empty: the fixed-function stage
    std::vector<float> vertexF = std::vector<float>(4096, 0.0f);
    std::vector<float> pixelF = std::vector<float>(4096, 0.0f);
    std::vector<int> vertexI = std::vector<int>(128, 0);
    std::vector<int> pixelI = std::vector<int>(128, 0);
    std::vector<BOOL> vertexB = std::vector<BOOL>(32, 0);
    std::vector<BOOL> pixelB = std::vector<BOOL>(32, 0);
    // The fixed-function part of the shading (matrices, stages, texture factor, fog, samplers);
    // its pointers are set by state().
    d3d9::raster::Shading shading;
    OwnedTexture textures[d3d9::raster::kSamplers];  // no levels: none bound
    d3d9::raster::DrawCall call;

    DrawScene() {
        d3d9::raster::defaultRenderStates(states);
        setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF202020u);
        D3DMATRIX identity{};
        for (int i = 0; i < 4; ++i) identity.m[i][i] = 1.0f;
        shading.world = shading.view = shading.projection = identity;
        for (UINT s = 1; s < d3d9::raster::kStages; ++s) {
            shading.stages[s].colorOp = D3DTOP_DISABLE;
            shading.stages[s].alphaOp = D3DTOP_DISABLE;
        }
    }

    // Colour target t of the format and size, every pixel the value (B, G, R, A in memory).
    void setColour(int t, D3DFORMAT format, UINT width, UINT height, D3DCOLOR fill) {
        OwnedImage& c = colour[t];
        c.format = format;
        c.width = width;
        c.height = height;
        c.pitch = width * 4;
        c.bits.resize(static_cast<std::size_t>(c.pitch) * height);
        for (std::size_t i = 0; i < c.bits.size(); i += 4) std::memcpy(&c.bits[i], &fill, 4);
    }
    // A depth surface of D24S8 or D16 of the size, every texel the stored value (D24S8: depth in
    // the high 24 bits, stencil in the low 8).
    void setDepth(D3DFORMAT format, UINT width, UINT height, std::uint32_t fill) {
        depth.format = format;
        depth.width = width;
        depth.height = height;
        const UINT bpp = format == D3DFMT_D16 ? 2 : 4;
        depth.pitch = width * bpp;
        depth.bits.resize(static_cast<std::size_t>(depth.pitch) * height);
        for (std::size_t i = 0; i < depth.bits.size(); i += bpp)
            std::memcpy(&depth.bits[i], &fill, bpp);
    }
    // Vertices on stream 0 from an array of records, with the declaration (end marker left out).
    template <class V>
    void setVertices(const std::vector<V>& vertices, std::vector<D3DVERTEXELEMENT9> decl) {
        elements = std::move(decl);
        streams[0].resize(vertices.size() * sizeof(V));
        if (!vertices.empty()) std::memcpy(streams[0].data(), vertices.data(), streams[0].size());
        strides[0] = sizeof(V);
        offsets[0] = 0;
    }
    void setIndices16(const std::vector<std::uint16_t>& list) {
        indices.resize(list.size() * 2);
        if (!list.empty()) std::memcpy(indices.data(), list.data(), indices.size());
        index32 = false;
    }
    // A texture of one level (or more: levels halve down to 1 x 1 and repeat texel(x, y, level))
    // on unit s, each texel given as A8R8G8B8 by texel(x, y, level) and stored as A8R8G8B8.
    void setTexture(int s, UINT width, UINT height, UINT levelCount,
                    const std::function<D3DCOLOR(UINT, UINT, UINT)>& texel) {
        OwnedTexture& t = textures[s];
        t.format = D3DFMT_A8R8G8B8;
        t.levels.clear();
        for (UINT l = 0; l < levelCount; ++l) {
            OwnedTexture::Level level;
            level.width = std::max(1u, width >> l);
            level.height = std::max(1u, height >> l);
            level.pitch = level.width * 4;
            level.bits.resize(static_cast<std::size_t>(level.pitch) * level.height);
            for (UINT y = 0; y < level.height; ++y)
                for (UINT x = 0; x < level.width; ++x) {
                    const D3DCOLOR c = texel(x, y, l);
                    std::memcpy(&level.bits[y * level.pitch + x * 4], &c, 4);
                }
            t.levels.push_back(std::move(level));
        }
    }

    // The raster state pointing into this scene (valid while the scene lives unchanged).
    d3d9::raster::DrawState state() {
        d3d9::raster::DrawState s;
        s.renderStates = states;
        s.viewport = viewport;
        s.scissor = scissor;
        for (int t = 0; t < 4; ++t) s.colour[t] = colour[t].image();
        s.depth = depth.image();
        s.elements = elements.empty() ? nullptr : elements.data();
        s.elementCount = elements.size();
        for (UINT i = 0; i < d3d9::raster::kStreams; ++i) {
            if (streams[i].empty()) continue;
            s.streams[i] = {streams[i].data(), streams[i].size(), offsets[i],
                            strides[i],        streamBuffers[i],  streamVersions[i]};
        }
        s.indices = indices.empty() ? nullptr : indices.data();
        s.indexBytes = indices.size();
        s.index32 = index32;
        s.indexBuffer = indexBuffer;
        s.indexVersion = indexVersion;
        s.shading = shading;
        s.shading.vertexProgram = vertexProgram.empty() ? nullptr : vertexProgram.data();
        s.shading.vertexProgramWords = vertexProgram.size();
        s.shading.pixelProgram = pixelProgram.empty() ? nullptr : pixelProgram.data();
        s.shading.pixelProgramWords = pixelProgram.size();
        s.shading.vertexF = vertexF.data();
        s.shading.vertexI = vertexI.data();
        s.shading.vertexB = vertexB.data();
        s.shading.pixelF = pixelF.data();
        s.shading.pixelI = pixelI.data();
        s.shading.pixelB = pixelB.data();
        for (UINT i = 0; i < d3d9::raster::kSamplers; ++i)
            s.shading.textures[i] = textures[i].levels.empty() ? nullptr : textures[i].bind();
        return s;
    }
};

// Pre-transformed vertices (POSITIONT x, y pixels, z depth, rhw; COLOR 0; TEXCOORD 0).
struct VertexT {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};
inline std::vector<D3DVERTEXELEMENT9> vertexTDecl() {
    return {{0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITIONT, 0},
            {0, 16, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 20, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0}};
}
// Vertices to transform (POSITION x, y, z; COLOR 0; TEXCOORD 0 and 1).
struct Vertex3 {
    float x, y, z;
    D3DCOLOR colour;
    float u0, v0, u1, v1;
};
inline std::vector<D3DVERTEXELEMENT9> vertex3Decl() {
    return {{0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 16, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 24, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1}};
}
// Two pre-transformed triangles covering the pixels [x0, x1) x [y0, y1) exactly (corners
// shifted by -0.5), at depth z, the colour at every corner, texture coordinates 0..1.
inline std::vector<VertexT> quadT(float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
    const VertexT a{x0 - 0.5f, y0 - 0.5f, z, 1.0f, c, 0.0f, 0.0f};
    const VertexT b{x1 - 0.5f, y0 - 0.5f, z, 1.0f, c, 1.0f, 0.0f};
    const VertexT d{x0 - 0.5f, y1 - 0.5f, z, 1.0f, c, 0.0f, 1.0f};
    const VertexT e{x1 - 0.5f, y1 - 0.5f, z, 1.0f, c, 1.0f, 1.0f};
    return {a, b, d, b, e, d};
}

// The agreement the differential tests ask for: per colour target, the mean absolute
// difference of each channel at most meanPerChannel (in 0..1) and at most farFraction of the
// pixels with a channel more than farDifference off; depth values within depthDifference (of
// the full range) and stencil bytes equal, but for at most farFraction of the pixels.
struct Tolerance {
    double meanPerChannel = 1.0 / 255.0;
    double farDifference = 8.0 / 255.0;
    double farFraction = 0.005;
    double depthDifference = 1.0 / 4096.0;
};

// The differences beyond the tolerance between targets the software drew (soft, depthSoft) and
// the same targets drawn through GL (empty: none).
inline std::string targetDifferences(const OwnedImage soft[4], const OwnedImage gl[4],
                                     const OwnedImage& depthSoft, const OwnedImage& depthGl,
                                     const Tolerance& tol) {
    char line[256];
    std::string report;
    for (int t = 0; t < 4; ++t) {
        const OwnedImage& s = soft[t];
        const OwnedImage& g = gl[t];
        if (s.bits.empty()) continue;
        double sum[4] = {};
        std::size_t far = 0, firstFar = SIZE_MAX;
        const std::size_t pixels = static_cast<std::size_t>(s.width) * s.height;
        for (std::size_t i = 0; i < pixels; ++i) {
            bool isFar = false;
            for (int ch = 0; ch < 4; ++ch) {
                const int d = std::abs(int(s.bits[4 * i + ch]) - int(g.bits[4 * i + ch]));
                sum[ch] += d / 255.0;
                if (d / 255.0 > tol.farDifference) isFar = true;
            }
            if (isFar) {
                ++far;
                if (firstFar == SIZE_MAX) firstFar = i;
            }
        }
        for (int ch = 0; ch < 4; ++ch) {
            const double mean = sum[ch] / static_cast<double>(pixels);
            if (mean > tol.meanPerChannel) {
                std::snprintf(line, sizeof line, "target %d channel %c: mean difference %.5f\n", t,
                              "BGRA"[ch], mean);
                report += line;
            }
        }
        if (static_cast<double>(far) > tol.farFraction * static_cast<double>(pixels)) {
            const std::size_t i = firstFar;
            std::uint32_t a, b;
            std::memcpy(&a, &s.bits[4 * i], 4);
            std::memcpy(&b, &g.bits[4 * i], 4);
            std::snprintf(line, sizeof line,
                          "target %d: %zu of %zu pixels far off; first (%zu, %zu): software "
                          "%08X, GL %08X\n",
                          t, far, pixels, i % s.width, i / s.width, a, b);
            report += line;
        }
    }
    if (!depthSoft.bits.empty()) {
        const bool d16 = depthSoft.format == D3DFMT_D16;
        const std::size_t pixels = static_cast<std::size_t>(depthSoft.width) * depthSoft.height;
        std::size_t far = 0, firstFar = SIZE_MAX;
        for (std::size_t i = 0; i < pixels; ++i) {
            double ds, dg;
            bool stencilDiffers = false;
            if (d16) {
                std::uint16_t a, b;
                std::memcpy(&a, &depthSoft.bits[2 * i], 2);
                std::memcpy(&b, &depthGl.bits[2 * i], 2);
                ds = a / 65535.0;
                dg = b / 65535.0;
            } else {
                std::uint32_t a, b;
                std::memcpy(&a, &depthSoft.bits[4 * i], 4);
                std::memcpy(&b, &depthGl.bits[4 * i], 4);
                ds = (a >> 8) / 16777215.0;
                dg = (b >> 8) / 16777215.0;
                stencilDiffers = (a & 0xFF) != (b & 0xFF);
            }
            if (std::fabs(ds - dg) > tol.depthDifference || stencilDiffers) {
                ++far;
                if (firstFar == SIZE_MAX) firstFar = i;
            }
        }
        if (static_cast<double>(far) > tol.farFraction * static_cast<double>(pixels)) {
            std::snprintf(line, sizeof line, "depth: %zu of %zu texels differ; first (%zu, %zu)\n",
                          far, pixels, firstFar % depthSoft.width, firstFar / depthSoft.width);
            report += line;
        }
    }
    return report;
}

// Runs the scene through raster::draw on one copy of its targets and the executor on another;
// the scene's own targets are left as the executor drew them. Also fails when the executor
// reports a failure, and (with expectDrawn) when the software drew nothing, so that a case
// cannot agree by both sides drawing nothing.
inline ::testing::AssertionResult compareWithSoftware(Executor& executor, DrawScene& scene,
                                                      const Tolerance& tol = {},
                                                      bool expectDrawn = true) {
    OwnedImage before[4], soft[4];
    OwnedImage depthBefore = scene.depth, depthSoft;
    for (int t = 0; t < 4; ++t) before[t] = scene.colour[t];
    d3d9::raster::draw(scene.state(), scene.call);
    for (int t = 0; t < 4; ++t) soft[t] = scene.colour[t];
    depthSoft = scene.depth;
    for (int t = 0; t < 4; ++t) scene.colour[t] = before[t];
    scene.depth = depthBefore;
    const bool ok = executor.draw(scene.state(), scene.call);
    if (!ok)
        return ::testing::AssertionFailure() << "the executor failed: " << executor.lastError();
    bool changed = false;
    for (int t = 0; t < 4; ++t)
        if (soft[t].bits != before[t].bits) changed = true;
    if (depthSoft.bits != depthBefore.bits) changed = true;
    std::string report = targetDifferences(soft, scene.colour, depthSoft, scene.depth, tol);
    if (expectDrawn && !changed) report += "the software drew nothing: the case tests nothing\n";
    if (!report.empty()) return ::testing::AssertionFailure() << report;
    return ::testing::AssertionSuccess();
}

// One case of a differential table: a name and how it sets up its scene (from the defaults).
struct DrawCase {
    const char* name;
    std::function<void(DrawScene&)> build;
    Tolerance tolerance = {};
};

// Runs every case through both paths; each failure names its case.
inline void expectCasesAgree(Executor& executor, const std::vector<DrawCase>& cases) {
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene scene;
        c.build(scene);
        EXPECT_TRUE(compareWithSoftware(executor, scene, c.tolerance)) << c.name;
    }
}

}  // namespace gl::testing
