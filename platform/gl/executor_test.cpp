// Tests of the headless context and the draw executor's basics.
#include <gtest/gtest.h>

#include "platform/gl/gl_test_support.h"

namespace gl_executor_test {
namespace {

using gl::testing::DrawScene;
using namespace d3d9;

class Executor : public gl::testing::GlTest {};

D3DCOLOR pixelAt(const DrawScene& s, UINT x, UINT y) {
    D3DCOLOR c;
    std::memcpy(&c, &s.colour[0].bits[y * s.colour[0].pitch + x * 4], 4);
    return c;
}

// Stage 0 disabled: pixels take the vertex colour.
void diffuseOnly(DrawScene& s) {
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
}

TEST(GlContext, HeadlessContextIsCoreThreeThreeOrSaysWhyNot) {
    gl::testing::SharedContext& shared = gl::testing::sharedContext();
    if (!shared.context) GTEST_SKIP() << "no headless OpenGL 3.3 context: " << shared.why;
    EXPECT_FALSE(shared.context->renderer().empty());
    EXPECT_TRUE(shared.context->makeCurrent());
}

TEST_F(Executor, QuadFillsExactlyItsRectangle) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.setVertices(gl::testing::quadT(8, 4, 20, 30, 0.5f, 0xFF40C080u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const bool inside = x >= 8 && x < 20 && y >= 4 && y < 30;
            ASSERT_EQ(pixelAt(s, x, y), inside ? 0xFF40C080u : 0xFF202020u) << x << ", " << y;
        }
}

TEST_F(Executor, DepthTestKeepsTheNearerQuadAndWritesItsDepth) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
    s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
    // Stored depth 0.5 on the left half, 0.25 on the right; the quad at 0.375 wins on the left.
    s.setDepth(D3DFMT_D24S8, 64, 64, 0);
    for (UINT y = 0; y < 64; ++y)
        for (UINT x = 0; x < 64; ++x) {
            const std::uint32_t z = x < 32 ? 0x800000u : 0x400000u;
            const std::uint32_t word = (z << 8) | 0x5Au;
            std::memcpy(&s.depth.bits[y * s.depth.pitch + x * 4], &word, 4);
        }
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.375f, 0xFFFF0000u),
                  gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    EXPECT_EQ(pixelAt(s, 10, 10), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(s, 40, 10), 0xFF202020u);
    std::uint32_t left, rightWord;
    std::memcpy(&left, &s.depth.bits[10 * s.depth.pitch + 10 * 4], 4);
    std::memcpy(&rightWord, &s.depth.bits[10 * s.depth.pitch + 40 * 4], 4);
    EXPECT_NEAR(static_cast<double>(left >> 8), 0.375 * 16777215.0, 1.0);
    EXPECT_EQ(left & 0xFF, 0x5Au);  // stencil kept
    EXPECT_EQ(rightWord, (0x400000u << 8) | 0x5Au);
}

TEST_F(Executor, AlphaBlendMixesWithTheTarget) {
    DrawScene s;
    diffuseOnly(s);
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.states[D3DRS_ALPHABLENDENABLE] = 1;
    s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    s.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF0000FFu);
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.0f, 0x80FF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    const D3DCOLOR c = pixelAt(s, 5, 5);
    // 128/255 red over blue.
    EXPECT_NEAR(static_cast<int>((c >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(c & 0xFF), 127, 1);
}

TEST_F(Executor, ProgramsAreCompiledOncePerCombination) {
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFFFFFFu), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    ASSERT_TRUE(executor().draw(s.state(), s.call)) << executor().lastError();
    const std::size_t after = executor().programCount();
    ASSERT_TRUE(executor().draw(s.state(), s.call));
    EXPECT_EQ(executor().programCount(), after);
    EXPECT_GE(after, 1u);
}

// A pixel shader that does not compile: the draw reports it and draws nothing, and the error is
// kept once.
TEST_F(Executor, AShaderThatDoesNotCompileDrawsNothingAndSaysWhy) {
    gl::Executor broken;
    broken.appendToPixelShadersForTest("\nthis is not GLSL;\n");
    DrawScene s;
    diffuseOnly(s);
    s.setVertices(gl::testing::quadT(0, 0, 8, 8, 0.0f, 0xFFFF0000u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
    const D3DCOLOR before = pixelAt(s, 3, 3);
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    const std::string first = broken.lastError();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(pixelAt(s, 3, 3), before) << "a broken program drew";
    EXPECT_FALSE(broken.draw(s.state(), s.call));
    EXPECT_EQ(broken.lastError(), first);
    EXPECT_EQ(broken.programCount(), 0u);
}

}  // namespace
}  // namespace gl_executor_test
