// Tests of the executor's resident targets: sequences of draws and clears kept in GL agree with
// the software on its own copy once read back, and nothing reaches the bits before that.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/d3d9/pixels.h"
#include "platform/gl/gl_test_support.h"

namespace gl_executor_resident_test {
namespace {

using gl::testing::DrawScene;
using gl::testing::OwnedImage;
using namespace d3d9;

class Resident : public gl::testing::GlTest {
protected:
    void SetUp() override {
        gl::testing::GlTest::SetUp();
        if (!IsSkipped()) executor().setResident(true);
    }
    void TearDown() override {
        if (gl::testing::sharedContext().executor) executor().setResident(false);
    }
};

// One step of a sequence: a draw (its setup applied to the scene first) or a clear.
struct Step {
    enum Kind { kDraw, kClearColour, kClearDepth } kind = kDraw;
    std::function<void(DrawScene&)> setup;
    D3DCOLOR colour = 0;
    float z = 0.0f;
    DWORD stencil = 0;
    bool depth = false, stencilToo = false;
    bool hasRect = false;
    RECT rect{};
};

Step drawStep(std::function<void(DrawScene&)> setup) {
    Step s;
    s.setup = std::move(setup);
    return s;
}
Step colourClear(D3DCOLOR c, const RECT* r) {
    Step s;
    s.kind = Step::kClearColour;
    s.colour = c;
    if (r != nullptr) s.hasRect = true, s.rect = *r;
    return s;
}
Step depthClear(bool depth, float z, bool stencilToo, DWORD stencil, const RECT* r) {
    Step s;
    s.kind = Step::kClearDepth;
    s.depth = depth;
    s.z = z;
    s.stencilToo = stencilToo;
    s.stencil = stencil;
    if (r != nullptr) s.hasRect = true, s.rect = *r;
    return s;
}

// A quad of the vertex colour (stage 0 disabled) over [x0, x1) x [y0, y1) at depth z.
void quad(DrawScene& s, float x0, float y0, float x1, float y1, float z, D3DCOLOR c) {
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.setVertices(gl::testing::quadT(x0, y0, x1, y1, z, c), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
}

// The rectangle clipped to the image, as the device's Clear clips it.
bool clipTo(const OwnedImage& img, const Step& step, RECT& r) {
    r = {0, 0, static_cast<std::int32_t>(img.width), static_cast<std::int32_t>(img.height)};
    if (step.hasRect) {
        r.left = std::max(r.left, step.rect.left);
        r.top = std::max(r.top, step.rect.top);
        r.right = std::min(r.right, step.rect.right);
        r.bottom = std::min(r.bottom, step.rect.bottom);
    }
    return r.left < r.right && r.top < r.bottom;
}

// Applies the step to the software's scene through the rasteriser and the device's fills.
void stepSoftware(DrawScene& soft, const Step& step) {
    RECT r;
    if (step.kind == Step::kDraw) {
        step.setup(soft);
        d3d9::raster::draw(soft.state(), soft.call);
    } else if (step.kind == Step::kClearColour) {
        if (clipTo(soft.colour[0], step, r))
            fillColor(soft.colour[0].bits.data(), soft.colour[0].pitch, soft.colour[0].format, r,
                      step.colour);
    } else if (clipTo(soft.depth, step, r)) {
        const DWORD flags =
            (step.depth ? D3DCLEAR_ZBUFFER : 0u) | (step.stencilToo ? D3DCLEAR_STENCIL : 0u);
        fillDepth(soft.depth.bits.data(), soft.depth.pitch, soft.depth.format, r, flags, step.z,
                  step.stencil);
    }
}

// Applies the step to the GL scene through the resident executor.
::testing::AssertionResult stepGl(gl::Executor& ex, DrawScene& scene, const Step& step) {
    const RECT* r = step.hasRect ? &step.rect : nullptr;
    bool ok = true;
    if (step.kind == Step::kDraw) {
        step.setup(scene);
        ok = ex.draw(scene.state(), scene.call);
    } else if (step.kind == Step::kClearColour) {
        ok = ex.clearColour(scene.colour[0].image(), step.colour, r);
    } else {
        ok = ex.clearDepth(scene.depth.image(), step.z, step.stencil, step.depth, step.stencilToo,
                           r);
    }
    if (!ok) return ::testing::AssertionFailure() << "the step failed: " << ex.lastError();
    return ::testing::AssertionSuccess();
}

// Reads every target of the GL scene back; false when one had no resident copy.
bool readBackAll(gl::Executor& ex, DrawScene& scene) {
    bool ok = ex.readBack(scene.colour[0].image());
    if (!scene.depth.bits.empty()) ok = ex.readBack(scene.depth.image()) && ok;
    return ok;
}

std::size_t alphaBytesDiffering(const OwnedImage& a, const OwnedImage& b) {
    std::size_t n = 0;
    for (std::size_t i = 3; i < a.bits.size(); i += 4) n += a.bits[i] != b.bits[i] ? 1 : 0;
    return n;
}

// Clears and draws touching every resident path: partial and clipped clears, depth-only and
// stencil-only clears, depth and stencil tests against cleared values, blending that reads the
// destination's colour and alpha, a colour write mask without alpha.
std::vector<Step> mixedSequence() {
    const RECT upper{0, 0, 64, 48}, clipped{30, -5, 80, 20}, middle{10, 10, 50, 50},
        lower{0, 32, 64, 64};
    return {
        colourClear(0x40336699u, &upper),  // the rows below keep the uploaded bits
        depthClear(true, 1.0f, true, 0, nullptr),
        drawStep([](DrawScene& s) {
            quad(s, 4, 4, 40, 40, 0.5f, 0x80FF0000u);
            s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
            s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
            s.states[D3DRS_ALPHABLENDENABLE] = 1;
            s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
            s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
        }),
        colourClear(0xC000FF00u, &clipped),
        depthClear(false, 0.0f, true, 5, &middle),
        drawStep([](DrawScene& s) {
            quad(s, 0, 0, 64, 64, 0.3f, 0x6000FFFFu);
            s.states[D3DRS_STENCILENABLE] = 1;
            s.states[D3DRS_STENCILFUNC] = D3DCMP_EQUAL;
            s.states[D3DRS_STENCILREF] = 5;
            s.states[D3DRS_STENCILPASS] = D3DSTENCILOP_INCR;
            s.states[D3DRS_SRCBLEND] = D3DBLEND_DESTALPHA;
            s.states[D3DRS_DESTBLEND] = D3DBLEND_INVDESTALPHA;
        }),
        depthClear(true, 0.2f, false, 0, &lower),
        drawStep([](DrawScene& s) {
            quad(s, 20, 20, 60, 60, 0.25f, 0xFF101080u);
            s.states[D3DRS_STENCILENABLE] = 0;
            s.states[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
            s.states[D3DRS_ALPHABLENDENABLE] = 0;
            s.states[D3DRS_COLORWRITEENABLE] = 0x7;
        }),
    };
}

struct TargetCase {
    const char* name;
    D3DFORMAT colour, depth;
};

TEST_F(Resident, SequenceOfDrawsAndClearsAgreesOnceReadBack) {
    const TargetCase cases[] = {
        {"A8R8G8B8 and D24S8", D3DFMT_A8R8G8B8, D3DFMT_D24S8},
        {"X8R8G8B8 and D24S8", D3DFMT_X8R8G8B8, D3DFMT_D24S8},
        {"A8R8G8B8 and D16", D3DFMT_A8R8G8B8, D3DFMT_D16},
        {"X8R8G8B8 and D16", D3DFMT_X8R8G8B8, D3DFMT_D16},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene soft, gl;
        for (DrawScene* s : {&soft, &gl}) {
            s->setColour(0, c.colour, 64, 64, 0x11223344u);
            s->setDepth(c.depth, 64, 64, c.depth == D3DFMT_D16 ? 0x8000u : 0x80000000u);
        }
        const OwnedImage colourBefore = gl.colour[0], depthBefore = gl.depth;
        for (const Step& step : mixedSequence()) {
            stepSoftware(soft, step);
            ASSERT_TRUE(stepGl(executor(), gl, step));
        }
        EXPECT_EQ(executor().residentCount(), 2u);
        // Nothing reaches the bits before readBack.
        EXPECT_EQ(gl.colour[0].bits, colourBefore.bits);
        EXPECT_EQ(gl.depth.bits, depthBefore.bits);
        ASSERT_TRUE(readBackAll(executor(), gl));
        EXPECT_NE(soft.colour[0].bits, colourBefore.bits);
        EXPECT_EQ(gl::testing::targetDifferences(soft.colour, gl.colour, soft.depth, gl.depth, {}),
                  "");
        // On X8R8G8B8 clears store the colour's alpha byte and draws 255: both exactly.
        if (c.colour == D3DFMT_X8R8G8B8) {
            EXPECT_EQ(alphaBytesDiffering(soft.colour[0], gl.colour[0]), 0u);
        }
        executor().forgetAll();
    }
}

TEST_F(Resident, ASoftwareChangeUploadedIsDrawnOver) {
    for (const bool uploaded : {true, false}) {
        SCOPED_TRACE(uploaded ? "uploaded" : "not uploaded");
        DrawScene soft, gl;
        const auto first = [](DrawScene& s) { quad(s, 0, 0, 64, 64, 0.5f, 0xFF204060u); };
        const auto second = [](DrawScene& s) {
            quad(s, 16, 0, 48, 64, 0.5f, 0x80FFFFFFu);
            s.states[D3DRS_ALPHABLENDENABLE] = 1;
            s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
            s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
        };
        first(soft);
        d3d9::raster::draw(soft.state(), soft.call);
        first(gl);
        ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
        // The software writes a band of rows into both copies' bits (a clear the executor did
        // not do); the GL copy learns of it only through upload().
        const RECT band{0, 24, 64, 40};
        fillColor(soft.colour[0].bits.data(), soft.colour[0].pitch, D3DFMT_A8R8G8B8, band,
                  0xFFC00000u);
        ASSERT_TRUE(executor().readBack(gl.colour[0].image()));
        fillColor(gl.colour[0].bits.data(), gl.colour[0].pitch, D3DFMT_A8R8G8B8, band, 0xFFC00000u);
        if (uploaded) {
            EXPECT_TRUE(executor().upload(gl.colour[0].image()));
        }
        second(soft);
        d3d9::raster::draw(soft.state(), soft.call);
        second(gl);
        ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
        ASSERT_TRUE(executor().readBack(gl.colour[0].image()));
        const std::string differences =
            gl::testing::targetDifferences(soft.colour, gl.colour, soft.depth, gl.depth, {});
        if (uploaded) {
            EXPECT_EQ(differences, "");
        } else {
            EXPECT_NE(differences, "") << "the band reached GL without an upload";
        }
        executor().forgetAll();
    }
}

TEST_F(Resident, ForgetDropsTheCopyAndTheNextDrawStartsFromTheBits) {
    DrawScene soft, gl;
    soft.setDepth(D3DFMT_D24S8, 64, 64, 0xFFFFFF00u);
    gl.setDepth(D3DFMT_D24S8, 64, 64, 0xFFFFFF00u);
    quad(gl, 0, 0, 32, 64, 0.5f, 0xFFFF0000u);
    ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
    EXPECT_EQ(executor().residentCount(), 2u);
    EXPECT_TRUE(executor().forget(gl.colour[0].image()));
    EXPECT_FALSE(executor().forget(gl.colour[0].image()));
    EXPECT_FALSE(executor().readBack(gl.colour[0].image()));
    EXPECT_EQ(executor().residentCount(), 1u);
    // The software's equivalent: the first quad's colour is lost with its copy, its depth stays.
    quad(soft, 0, 0, 32, 64, 0.5f, 0xFFFF0000u);
    const OwnedImage untouched = soft.colour[0];
    d3d9::raster::draw(soft.state(), soft.call);
    soft.colour[0] = untouched;
    const auto second = [](DrawScene& s) {
        quad(s, 16, 16, 48, 48, 0.7f, 0xFF00FF00u);
        s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
        s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
    };
    second(soft);
    d3d9::raster::draw(soft.state(), soft.call);
    second(gl);
    ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
    EXPECT_EQ(executor().residentCount(), 2u);
    ASSERT_TRUE(readBackAll(executor(), gl));
    EXPECT_EQ(gl::testing::targetDifferences(soft.colour, gl.colour, soft.depth, gl.depth, {}), "");
    executor().forgetAll();
    EXPECT_EQ(executor().residentCount(), 0u);
    EXPECT_FALSE(executor().readBack(gl.depth.image()));
}

TEST_F(Resident, CallsOutsideResidentModeOrOnOtherFormatsRefuse) {
    DrawScene s;
    s.setColour(1, D3DFMT_A8R8G8B8, 8, 8, 0);
    s.colour[1].format = D3DFMT_R5G6B5;
    EXPECT_FALSE(executor().upload(s.colour[1].image()));
    EXPECT_FALSE(executor().clearColour(s.colour[1].image(), 0, nullptr));
    EXPECT_FALSE(executor().clearDepth(s.colour[0].image(), 1.0f, 0, true, true, nullptr));
    EXPECT_TRUE(executor().clearColour(s.colour[0].image(), 0xFF0000FFu, nullptr));
    EXPECT_EQ(executor().residentCount(), 1u);
    executor().setResident(false);
    EXPECT_EQ(executor().residentCount(), 0u);
    EXPECT_FALSE(executor().upload(s.colour[0].image()));
    EXPECT_FALSE(executor().clearColour(s.colour[0].image(), 0, nullptr));
}

}  // namespace
}  // namespace gl_executor_resident_test
