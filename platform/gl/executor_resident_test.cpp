// Tests of the executor's resident targets: sequences of draws and clears kept in GL agree with
// the software on its own copy once read back, and nothing reaches the bits before that.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/d3d9/pixels.h"
#include "platform/gl/gl_test_support.h"

namespace gl_executor_resident_test {
namespace {

using gl::testing::DrawScene;
using gl::testing::OwnedImage;
using namespace d3d9;

// Turns resident mode on for each test of the fixture and off afterwards. Copies are keyed by
// address, so one left behind could be taken for the target of a later test that gets the same
// memory.
class Resident : public gl::testing::GlTest {
protected:
    void SetUp() override {
        gl::testing::GlTest::SetUp();
        // The base set-up may skip the test, and the executor is left alone in that case.
        if (!IsSkipped()) executor().setResident(true);
    }
    void TearDown() override {
        // gtest runs TearDown even after SetUp has skipped, so the executor is looked for before
        // it is used. Turning the mode off also forgets the copies.
        if (gl::testing::sharedContext().executor) executor().setResident(false);
    }
};

// One step of a sequence: a draw (its setup applied to the scene first) or a clear.
struct Step {
    // The kind decides which fields count: setup for draws, colour for colour clears, z, stencil
    // and the two flags for depth clears. rect counts only with hasRect set, since its default of
    // zeros would otherwise mean an empty rectangle.
    enum Kind { kDraw, kClearColour, kClearDepth } kind = kDraw;
    std::function<void(DrawScene&)> setup;
    D3DCOLOR colour = 0;
    float z = 0.0f;
    DWORD stencil = 0;
    bool depth = false, stencilToo = false;
    bool hasRect = false;
    RECT rect{};
};

// The setup is stored here and not run. stepSoftware and stepGl call it on their own scenes, so it
// must depend on nothing but the scene it is given.
Step drawStep(std::function<void(DrawScene&)> setup) {
    Step s;
    s.setup = std::move(setup);
    return s;
}
Step colourClear(D3DCOLOR c, const RECT* r) {
    Step s;
    s.kind = Step::kClearColour;
    s.colour = c;
    // The rectangle is copied because the steps outlive the locals of mixedSequence that r points
    // to.
    if (r != nullptr) s.hasRect = true, s.rect = *r;
    return s;
}
// A value whose flag is false has no effect: depthClear(false, 0.0f, true, 5, r) writes stencil 5
// and leaves the depth alone.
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
    // A scene keeps its states from one step to the next. Depth, stencil and blending are not set
    // here, so they stay as an earlier step left them unless the caller sets them after this call.
    s.shading.stages[0].colorOp = D3DTOP_DISABLE;
    s.shading.stages[0].alphaOp = D3DTOP_DISABLE;
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.setVertices(gl::testing::quadT(x0, y0, x1, y1, z, c), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
}

// The rectangle clipped to the image, as the device's Clear clips it.
bool clipTo(const OwnedImage& img, const Step& step, RECT& r) {
    // The software's fills receive the clipped result as their rectangle, whereas stepGl hands the
    // executor the raw one.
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
        // An empty clip leaves the bits alone, which matches the executor: it returns true there
        // without clearing.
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
    // Null stands for the whole target. A rectangle goes through unclipped, so one such as {30,
    // -5, 80, 20} exercises the executor's own clipping.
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
    // An ASSERT in a helper would return from the helper alone. Handing back an AssertionResult
    // lets the calling test stop, with the executor's message attached.
    if (!ok) return ::testing::AssertionFailure() << "the step failed: " << ex.lastError();
    return ::testing::AssertionSuccess();
}

// Reads every target of the GL scene back; false when one had no resident copy.
bool readBackAll(gl::Executor& ex, DrawScene& scene) {
    bool ok = ex.readBack(scene.colour[0].image());
    // readBack stands on the left of && so that the depth is read even when the colour had no
    // copy.
    if (!scene.depth.bits.empty()) ok = ex.readBack(scene.depth.image()) && ok;
    return ok;
}

std::size_t alphaBytesDiffering(const OwnedImage& a, const OwnedImage& b) {
    std::size_t n = 0;
    // Alpha is the top byte of a 32-bit pixel and lies at offset 3 in little-endian memory:
    // 0x40336699 is stored as 99 66 33 40.
    for (std::size_t i = 3; i < a.bits.size(); i += 4) n += a.bits[i] != b.bits[i] ? 1 : 0;
    return n;
}

// Clears and draws touching every resident path: partial and clipped clears, depth-only and
// stencil-only clears, depth and stencil tests against cleared values, blending that reads the
// destination's colour and alpha, a colour write mask without alpha.
std::vector<Step> mixedSequence() {
    // Right and bottom are exclusive. The second rectangle sticks out at the top and right of the
    // 64 x 64 targets and comes down to {30, 0, 64, 20}.
    const RECT upper{0, 0, 64, 48}, clipped{30, -5, 80, 20}, middle{10, 10, 50, 50},
        lower{0, 32, 64, 64};
    return {
        colourClear(0x40336699u, &upper),  // the rows below keep the uploaded bits
        depthClear(true, 1.0f, true, 0, nullptr),
        drawStep([](DrawScene& s) {
            // 0.5 is less than the 1.0 just cleared, so the quad passes the depth test. Its alpha
            // of 0x80 mixes about half of it with what lies below.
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
            // The LESS test and blending still hold from the draw before. 0.3 is in front of both
            // 0.5 and 1.0, so with D24S8 the stencil decides: the pixels from 10 to 49 both ways
            // hold 5, pass and go up to 6.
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
            // From row 32 down the depth was just cleared to 0.2, so 0.25 fails LESSEQUAL there.
            // Rows 20 to 31 hold 0.3 or more and take the colour. The stencil test has to be
            // switched off by hand, as the scene would keep it.
            quad(s, 20, 20, 60, 60, 0.25f, 0xFF101080u);
            s.states[D3DRS_STENCILENABLE] = 0;
            s.states[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
            s.states[D3DRS_ALPHABLENDENABLE] = 0;
            // The bits 1, 2 and 4 let red, green and blue through; alpha, bit 8, stays as it was
            // in the target.
            s.states[D3DRS_COLORWRITEENABLE] = 0x7;
        }),
    };
}

struct TargetCase {
    const char* name;
    D3DFORMAT colour, depth;
};

// Each step goes to a software scene and to a GL scene that began with equal bits. The two are
// compared once, at the end, so an error in any step has to survive the later ones to be seen, and
// the case name tells which formats failed.
TEST_F(Resident, SequenceOfDrawsAndClearsAgreesOnceReadBack) {
    const TargetCase cases[] = {
        {"A8R8G8B8 and D24S8", D3DFMT_A8R8G8B8, D3DFMT_D24S8},
        {"X8R8G8B8 and D24S8", D3DFMT_X8R8G8B8, D3DFMT_D24S8},
        {"A8R8G8B8 and D16", D3DFMT_A8R8G8B8, D3DFMT_D16},
        {"X8R8G8B8 and D16", D3DFMT_X8R8G8B8, D3DFMT_D16},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The variable gl does not get in the way of gl::testing below: a name in front of :: is
        // looked up among namespaces, types and templates, not variables.
        DrawScene soft, gl;
        for (DrawScene* s : {&soft, &gl}) {
            s->setColour(0, c.colour, 64, 64, 0x11223344u);
            // Both depths start about half way: 0x8000 of 0xFFFF for D16, and 0x800000 of 0xFFFFFF
            // for D24S8, whose low byte is a stencil of 0.
            s->setDepth(c.depth, 64, 64, c.depth == D3DFMT_D16 ? 0x8000u : 0x80000000u);
        }
        // These are taken before the first step, so that the bits can be shown to be unchanged
        // while GL holds the newer pixels.
        const OwnedImage colourBefore = gl.colour[0], depthBefore = gl.depth;
        for (const Step& step : mixedSequence()) {
            stepSoftware(soft, step);
            ASSERT_TRUE(stepGl(executor(), gl, step));
        }
        // Eight steps leave one colour copy and one depth copy: repeated use of an image finds its
        // entry again.
        EXPECT_EQ(executor().residentCount(), 2u);
        // Nothing reaches the bits before readBack.
        EXPECT_EQ(gl.colour[0].bits, colourBefore.bits);
        EXPECT_EQ(gl.depth.bits, depthBefore.bits);
        ASSERT_TRUE(readBackAll(executor(), gl));
        // Guards the comparison that follows. Had the sequence changed nothing, two equal targets
        // would show nothing.
        EXPECT_NE(soft.colour[0].bits, colourBefore.bits);
        EXPECT_EQ(gl::testing::targetDifferences(soft.colour, gl.colour, soft.depth, gl.depth, {}),
                  "");
        // On X8R8G8B8 clears store the colour's alpha byte and draws 255: both exactly.
        if (c.colour == D3DFMT_X8R8G8B8) {
            EXPECT_EQ(alphaBytesDiffering(soft.colour[0], gl.colour[0]), 0u);
        }
        // The scenes end with this turn of the loop, and the next may get the same addresses with
        // the same size and format. A copy left here would then pass for the new image.
        executor().forgetAll();
    }
}

TEST_F(Resident, ASoftwareChangeUploadedIsDrawnOver) {
    // The second round omits the upload and expects a mismatch. That shows the first round agrees
    // because of upload(), and not because the executor rereads the bits on its own.
    for (const bool uploaded : {true, false}) {
        SCOPED_TRACE(uploaded ? "uploaded" : "not uploaded");
        DrawScene soft, gl;
        const auto first = [](DrawScene& s) { quad(s, 0, 0, 64, 64, 0.5f, 0xFF204060u); };
        const auto second = [](DrawScene& s) {
            // Alpha 0x80 lets about half of what lies beneath show through, so a missing band is
            // visible in columns 16 to 47 and not just beside them.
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
        // So far the first quad exists only in GL. Reading it back before the band is written
        // gives bits that hold both; otherwise the upload would put the old fill back everywhere
        // outside rows 24 to 39.
        ASSERT_TRUE(executor().readBack(gl.colour[0].image()));
        fillColor(gl.colour[0].bits.data(), gl.colour[0].pitch, D3DFMT_A8R8G8B8, band, 0xFFC00000u);
        if (uploaded) {
            EXPECT_TRUE(executor().upload(gl.colour[0].image()));
        }
        second(soft);
        d3d9::raster::draw(soft.state(), soft.call);
        second(gl);
        ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
        // In the round without an upload this writes GL's rows over the band in the bits, hence
        // the difference expected below.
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
    // 0xFFFFFF00 is the farthest depth with a stencil of 0, so a LESS test passes wherever no quad
    // has written depth yet.
    soft.setDepth(D3DFMT_D24S8, 64, 64, 0xFFFFFF00u);
    gl.setDepth(D3DFMT_D24S8, 64, 64, 0xFFFFFF00u);
    quad(gl, 0, 0, 32, 64, 0.5f, 0xFFFF0000u);
    ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
    EXPECT_EQ(executor().residentCount(), 2u);
    // The copy goes without a read-back, so the quad's colour is gone. A second call finds nothing
    // at the address and returns false, as does readBack; the depth copy has its own address and
    // stays.
    EXPECT_TRUE(executor().forget(gl.colour[0].image()));
    EXPECT_FALSE(executor().forget(gl.colour[0].image()));
    EXPECT_FALSE(executor().readBack(gl.colour[0].image()));
    EXPECT_EQ(executor().residentCount(), 1u);
    // The software's equivalent: the first quad's colour is lost with its copy, its depth stays.
    quad(soft, 0, 0, 32, 64, 0.5f, 0xFFFF0000u);
    const OwnedImage untouched = soft.colour[0];
    d3d9::raster::draw(soft.state(), soft.call);
    // Drawing and then putting the old colour back leaves just the depth changed, which is the
    // state GL is in after the forget.
    soft.colour[0] = untouched;
    const auto second = [](DrawScene& s) {
        // Where the first quad's 0.5 stands, columns 16 to 31, 0.7 fails LESS; it passes in
        // columns 32 to 47. Had the depth copy been lost too, green would appear on the left as
        // well.
        quad(s, 16, 16, 48, 48, 0.7f, 0xFF00FF00u);
        s.states[D3DRS_ZENABLE] = D3DZB_TRUE;
        s.states[D3DRS_ZFUNC] = D3DCMP_LESS;
    };
    second(soft);
    d3d9::raster::draw(soft.state(), soft.call);
    second(gl);
    ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
    // The draw has made a new colour copy from the bits, which still hold their first fill because
    // nothing was read back into them.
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
    // Changing the label keeps address, size and pitch as they were, so it is the format alone
    // that gets the image refused.
    s.colour[1].format = D3DFMT_R5G6B5;
    EXPECT_FALSE(executor().upload(s.colour[1].image()));
    EXPECT_FALSE(executor().clearColour(s.colour[1].image(), 0, nullptr));
    // A colour image is refused as a depth target even though it could have a copy as a colour
    // one.
    EXPECT_FALSE(executor().clearDepth(s.colour[0].image(), 1.0f, 0, true, true, nullptr));
    EXPECT_TRUE(executor().clearColour(s.colour[0].image(), 0xFF0000FFu, nullptr));
    // The one accepted clear made the one copy; the refused calls before it left no entry behind.
    EXPECT_EQ(executor().residentCount(), 1u);
    // This drops the copy just made. The two calls after it check the mode before they would
    // create anything, so the count would stay at 0.
    executor().setResident(false);
    EXPECT_EQ(executor().residentCount(), 0u);
    EXPECT_FALSE(executor().upload(s.colour[0].image()));
    EXPECT_FALSE(executor().clearColour(s.colour[0].image(), 0, nullptr));
}

// A texture of one level over a target's bits, as the device binds a render-target texture.
d3d9::raster::Texture textureOver(const OwnedImage& img, std::uint64_t version) {
    d3d9::raster::Texture t;
    t.format = img.format;
    t.levelCount = 1;
    // The level points straight at the image's bits and nothing is copied. The image must outlive
    // the texture, and the shared address is what ties the texture to the target's resident copy.
    t.levels[0] = {img.bits.data(), img.pitch, img.width, img.height};
    t.version = version;
    return t;
}

// Pixel (x, y) of a 32-bit image a distinct colour with alpha bytes of every kind.
void pattern(OwnedImage& img, std::uint32_t salt) {
    for (UINT y = 0; y < img.height; ++y)
        for (UINT x = 0; x < img.width; ++x) {
            // Red follows x, green y, blue x ^ y, and alpha steps by 37 and 11, each cut to a
            // byte. With salt 0, pixel (1, 2) has red 4, green 8, blue 24 and alpha 59, which is
            // 0x3B040818. Another salt changes red and alpha.
            const std::uint32_t c = ((x * 4 + salt) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 |
                                    ((x ^ y) * 8 & 0xFF) | ((x * 37 + y * 11 + salt) & 0xFF) << 24;
            std::memcpy(&img.bits[y * img.pitch + x * 4], &c, 4);
        }
}

// A pass over the whole 64 x 64 target sampling unit 0 texel for pixel, modulated by the
// vertex colour (alpha too), blended over the target by its alpha.
void samplingPass(DrawScene& s) {
    s.states[D3DRS_CULLMODE] = D3DCULL_NONE;
    s.shading.stages[0].alphaOp = D3DTOP_MODULATE;
    s.shading.stages[0].alphaArg2 = D3DTA_DIFFUSE;
    s.states[D3DRS_ALPHABLENDENABLE] = 1;
    s.states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
    s.states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
    // The vertex alpha 0xC0 scales the texel's: 255 ends up as 192, so about three quarters of the
    // new colour goes over a quarter of the old. An error in the sampled alpha therefore reaches
    // the colour bytes too.
    s.setVertices(gl::testing::quadT(0, 0, 64, 64, 0.5f, 0xC0FFE0A0u), gl::testing::vertexTDecl());
    s.call.primitiveCount = 2;
}

// A target drawn (and partly cleared) in GL is sampled by a later pass, into another target or
// into itself, with nothing read back in between: its bits are poisoned after the first draw.
// Decoding sRGB, the pass reads the copy (or its snapshot) through an sRGB view.
TEST_F(Resident, AResidentTargetIsSampledWhereItIsWithoutReadingItBack) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        bool intoItself;  // the pass draws into the target it samples
        bool srgb;        // the pass decodes sRGB, filtering linearly
    };
    const Case cases[] = {
        {"A8R8G8B8 into another", D3DFMT_A8R8G8B8, false, false},
        {"X8R8G8B8 into another", D3DFMT_X8R8G8B8, false, false},
        {"A8R8G8B8 into itself", D3DFMT_A8R8G8B8, true, false},
        {"X8R8G8B8 into itself", D3DFMT_X8R8G8B8, true, false},
        {"A8R8G8B8 into another, sRGB", D3DFMT_A8R8G8B8, false, true},
        {"X8R8G8B8 into another, sRGB", D3DFMT_X8R8G8B8, false, true},
        {"A8R8G8B8 into itself, sRGB", D3DFMT_A8R8G8B8, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DrawScene soft[2], gl[2];  // [0]: the sampled target's scene, [1]: the pass's
        for (DrawScene* s : {&soft[0], &gl[0]}) {
            s->setColour(0, c.format, 64, 64, 0);
            pattern(s->colour[0], 0);
        }
        const RECT upper{0, 0, 64, 24};
        const D3DCOLOR cleared = 0x40A0B0C0u;  // X8R8G8B8 stores the 0x40, samples 255
        fillColor(soft[0].colour[0].bits.data(), soft[0].colour[0].pitch, c.format, upper, cleared);
        // The clear covers rows 0 to 23 only, so the executor uploads the pattern first. The copy
        // then holds pattern, clear and, after the draw, a blended quad.
        ASSERT_TRUE(executor().clearColour(gl[0].colour[0].image(), cleared, &upper));
        for (DrawScene* s : {&soft[0], &gl[0]}) {
            quad(*s, 8, 8, 56, 56, 0.5f, 0x80FF8000u);
            s->states[D3DRS_ALPHABLENDENABLE] = 1;
            s->states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
            s->states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
        }
        d3d9::raster::draw(soft[0].state(), soft[0].call);
        ASSERT_TRUE(executor().draw(gl[0].state(), gl[0].call)) << executor().lastError();
        // The bits now hold junk that the executor is not told about. If a later pass took its
        // texels from the bits and not from the copy, the 0xCD bytes would show in its result.
        std::memset(gl[0].colour[0].bits.data(), 0xCD, gl[0].colour[0].bits.size());
        const OwnedImage poisoned = gl[0].colour[0];

        for (int k = 0; k < 2; ++k) {
            DrawScene& sampled = k == 0 ? soft[0] : gl[0];
            DrawScene& pass = c.intoItself ? sampled : (k == 0 ? soft[1] : gl[1]);
            if (!c.intoItself) pass.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF302010u);
            samplingPass(pass);
            if (c.srgb) {
                pass.shading.samplers[0].srgb = 1;
                pass.shading.samplers[0].magFilter = D3DTEXF_LINEAR;
                pass.shading.samplers[0].minFilter = D3DTEXF_LINEAR;
            }
            // The state stores a pointer to t, so both live in the same turn of the loop, through
            // the draw that uses them.
            const d3d9::raster::Texture t = textureOver(sampled.colour[0], 3);
            d3d9::raster::DrawState state = pass.state();
            state.shading.textures[0] = &t;
            if (k == 0) {
                d3d9::raster::draw(state, pass.call);
            } else {
                ASSERT_TRUE(executor().draw(state, pass.call)) << executor().lastError();
            }
        }
        // A read-back would have replaced the 0xCD bytes with real pixels. This check has to come
        // before the readBack below, which writes these same bits when the pass drew into its own
        // target.
        EXPECT_EQ(gl[0].colour[0].bits, poisoned.bits) << "the sampled target was read back";
        DrawScene& softPass = c.intoItself ? soft[0] : soft[1];
        DrawScene& glPass = c.intoItself ? gl[0] : gl[1];
        ASSERT_TRUE(executor().readBack(glPass.colour[0].image()));
        EXPECT_EQ(gl::testing::targetDifferences(softPass.colour, glPass.colour, softPass.depth,
                                                 glPass.depth, {}),
                  "");
        executor().forgetAll();
    }
}

// A clear of a whole target is held until the copy is next used, by a draw into it (with the
// draw's framebuffer where that is the copy's size) or by anything else: each use sees it done.
TEST_F(Resident, AHeldClearIsDoneBeforeItsCopyIsNextUsed) {
    enum class Use {
        kReadBack,
        kDrawn,
        kDrawnSmallerDepth,
        kSampled,
        kStretched,
        kPartlyCleared,
        kUploaded
    };
    const struct {
        const char* name;
        Use use;
    } cases[] = {
        {"read back", Use::kReadBack},
        {"drawn into", Use::kDrawn},
        {"drawn into with a smaller depth surface", Use::kDrawnSmallerDepth},
        {"sampled by a draw into another target", Use::kSampled},
        {"stretched from", Use::kStretched},
        {"partly cleared over", Use::kPartlyCleared},
        {"uploaded over", Use::kUploaded},
    };
    // The alpha of 0x7F matters for X8R8G8B8: the copy keeps 255 - 127 = 128, and the read-back
    // has to turn that into 0x7F again.
    constexpr D3DCOLOR kCleared = 0x7F40C020u;
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(format);
            DrawScene soft, gl;
            for (DrawScene* s : {&soft, &gl}) {
                s->setColour(0, format, 64, 64, 0);
                pattern(s->colour[0], 1);
                // 0x20000011 is a depth of 0x200000, about 0.125, with stencil 0x11. Both differ
                // from the 0.75 and 0x3C cleared below, so a clear left undone shows in the depth
                // bytes.
                s->setDepth(D3DFMT_D24S8, 64, 64, 0x20000011u);
            }
            // The clears: in the software's bits, held by the executor.
            const RECT whole{0, 0, 64, 64};
            fillColor(soft.colour[0].bits.data(), soft.colour[0].pitch, format, whole, kCleared);
            fillDepth(soft.depth.bits.data(), soft.depth.pitch, D3DFMT_D24S8, whole,
                      D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0.75f, 0x3C);
            ASSERT_TRUE(executor().clearColour(gl.colour[0].image(), kCleared, nullptr));
            // The rectangle is the whole target and both depth and stencil are cleared, which is
            // the condition for holding the clear. GL has cleared neither target at this stage.
            ASSERT_TRUE(executor().clearDepth(gl.depth.image(), 0.75f, 0x3C, true, true, nullptr));
            DrawScene* checked[2] = {&soft, &gl};  // the scenes whose targets are compared
            DrawScene softOther, glOther;
            switch (c.use) {
                // Nothing comes in between here: the readBack after the switch has to carry out
                // the clears itself.
                case Use::kReadBack:
                    break;
                case Use::kDrawn:
                case Use::kDrawnSmallerDepth:
                    for (DrawScene* s : {&soft, &gl}) {
                        // GL limits drawing to the area common to all attachments. A clear done in
                        // the draw's framebuffer would reach 32 x 32 pixels of the 64 x 64 colour
                        // copy, so here the colour has to be cleared in a framebuffer of its own.
                        if (c.use == Use::kDrawnSmallerDepth)
                            s->setDepth(D3DFMT_D24S8, 32, 32, 0x20000011u);
                        // Against the cleared depth surface, 0.5 is less than 0.75 and the stencil
                        // equals 0x3C, so the quad appears. Against the starting 0.125 and 0x11
                        // both tests would fail, so a depth clear that came too late would lose
                        // the quad.
                        quad(*s, 4, 4, 60, 50, 0.5f, 0x80FF0000u);
                        s->states[D3DRS_ZENABLE] = D3DZB_TRUE;
                        s->states[D3DRS_ZFUNC] = D3DCMP_LESS;
                        s->states[D3DRS_STENCILENABLE] = 1;
                        s->states[D3DRS_STENCILFUNC] = D3DCMP_EQUAL;
                        s->states[D3DRS_STENCILREF] = 0x3C;
                        s->states[D3DRS_ALPHABLENDENABLE] = 1;
                        s->states[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
                        s->states[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
                    }
                    d3d9::raster::draw(soft.state(), soft.call);
                    ASSERT_TRUE(executor().draw(gl.state(), gl.call)) << executor().lastError();
                    break;
                case Use::kSampled:
                    for (int k = 0; k < 2; ++k) {
                        // The cleared target is used as a texture and nothing draws into it, so
                        // its clear has to be settled for the sampling alone.
                        DrawScene& pass = k == 0 ? softOther : glOther;
                        pass.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF302010u);
                        samplingPass(pass);
                        const d3d9::raster::Texture t =
                            textureOver(k == 0 ? soft.colour[0] : gl.colour[0], 5);
                        d3d9::raster::DrawState state = pass.state();
                        state.shading.textures[0] = &t;
                        if (k == 0) {
                            d3d9::raster::draw(state, pass.call);
                        } else {
                            ASSERT_TRUE(executor().draw(state, pass.call))
                                << executor().lastError();
                        }
                    }
                    checked[0] = &softOther;
                    checked[1] = &glOther;
                    break;
                case Use::kStretched: {
                    for (DrawScene* s : {&softOther, &glOther}) s->setColour(0, format, 32, 32, 0);
                    const RECT to{0, 0, 32, 32};
                    ASSERT_TRUE(executor().stretch(gl.colour[0].image(), whole,
                                                   glOther.colour[0].image(), to));
                    // The source is one flat colour, so whichever pixels the stretch picks, the
                    // software's answer is a plain fill.
                    fillColor(softOther.colour[0].bits.data(), softOther.colour[0].pitch, format,
                              to, kCleared);
                    checked[0] = &softOther;
                    checked[1] = &glOther;
                    break;
                }
                case Use::kPartlyCleared: {
                    // The held clears must land before these partial ones. In the other order they
                    // would cover the band in rows 20 to 29, colour and stencil alike.
                    const RECT band{8, 20, 40, 30};
                    fillColor(soft.colour[0].bits.data(), soft.colour[0].pitch, format, band,
                              0xFF0000FFu);
                    ASSERT_TRUE(executor().clearColour(gl.colour[0].image(), 0xFF0000FFu, &band));
                    fillDepth(soft.depth.bits.data(), soft.depth.pitch, D3DFMT_D24S8, band,
                              D3DCLEAR_STENCIL, 0.0f, 0x11);
                    // The depth flag is false, so the 0.0 is not used: the band has to end with
                    // depth 0.75 from the held clear and stencil 0x11 from this one.
                    ASSERT_TRUE(
                        executor().clearDepth(gl.depth.image(), 0.0f, 0x11, false, true, &band));
                    break;
                }
                case Use::kUploaded:
                    // An upload replaces the whole colour, so its held clear has to be dropped and
                    // not done later over the new pattern. The depth clear is not affected and
                    // still falls due at the read-back.
                    for (DrawScene* s : {&soft, &gl}) pattern(s->colour[0], 2);
                    ASSERT_TRUE(executor().upload(gl.colour[0].image()));
                    break;
            }
            ASSERT_TRUE(executor().readBack(checked[1]->colour[0].image()));
            // The depth is read back just for the scene the clears were made on; in the sampled
            // and stretched cases another scene is compared.
            if (checked[1] == &gl) {
                ASSERT_TRUE(executor().readBack(gl.depth.image()));
            }
            EXPECT_EQ(gl::testing::targetDifferences(checked[0]->colour, checked[1]->colour,
                                                     checked[0]->depth, checked[1]->depth, {}),
                      "");
            // Without a draw, byte for byte.
            if (c.use != Use::kDrawn && c.use != Use::kDrawnSmallerDepth &&
                c.use != Use::kSampled) {
                // These cases go through clears, copies and uploads alone, so the bytes must match
                // exactly, the top byte of X8R8G8B8 included.
                EXPECT_EQ(checked[0]->colour[0].bits, checked[1]->colour[0].bits);
            }
            executor().forgetAll();
        }
    }
}

// A texture with a level besides the resident one: the copy is read into its bits and the
// texture sampled from them.
TEST_F(Resident, ATextureWithMoreLevelsReadsTheResidentLevelBack) {
    DrawScene soft[2], gl[2];
    for (DrawScene* s : {&soft[0], &gl[0]}) {
        s->setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0);
        pattern(s->colour[0], 5);
        quad(*s, 4, 4, 60, 30, 0.5f, 0xFF2040F0u);
    }
    d3d9::raster::draw(soft[0].state(), soft[0].call);
    ASSERT_TRUE(executor().draw(gl[0].state(), gl[0].call)) << executor().lastError();
    // Level 1 is plain memory with no resident copy, 32 x 32 as half of the 64 x 64 level above
    // it. Both sides read the same buffer.
    std::vector<std::uint8_t> second(32 * 32 * 4, 0x77);
    for (int k = 0; k < 2; ++k) {
        DrawScene& pass = k == 0 ? soft[1] : gl[1];
        samplingPass(pass);
        d3d9::raster::Texture t = textureOver(k == 0 ? soft[0].colour[0] : gl[0].colour[0], 8);
        // The resident copy holds level 0 alone, so it cannot serve as the whole of a texture with
        // two levels.
        t.levelCount = 2;
        t.levels[1] = {second.data(), 32 * 4, 32, 32};
        d3d9::raster::DrawState state = pass.state();
        state.shading.textures[0] = &t;
        if (k == 0) {
            d3d9::raster::draw(state, pass.call);
        } else {
            ASSERT_TRUE(executor().draw(state, pass.call)) << executor().lastError();
        }
    }
    // The test never calls readBack on gl[0], so the match shows that the executor wrote the copy
    // into its bits for the draw.
    EXPECT_EQ(gl[0].colour[0].bits, soft[0].colour[0].bits);
    ASSERT_TRUE(executor().readBack(gl[1].colour[0].image()));
    EXPECT_EQ(gl::testing::targetDifferences(soft[1].colour, gl[1].colour, soft[1].depth,
                                             gl[1].depth, {}),
              "");
}

// A target's bits forgotten and reused for a texture of other texels at the same address: the
// texture is read from the bits, not from the old copy.
TEST_F(Resident, BitsForgottenAndReusedAreReadAfresh) {
    DrawScene target;
    quad(target, 0, 0, 64, 64, 0.5f, 0xFF00FF00u);
    ASSERT_TRUE(executor().draw(target.state(), target.call)) << executor().lastError();
    // This texture keeps its address and version to the end of the test, while the texels behind
    // it change further down. Neither value gives the change away.
    const d3d9::raster::Texture first = textureOver(target.colour[0], 1);
    DrawScene pass;
    samplingPass(pass);
    d3d9::raster::DrawState state = pass.state();
    state.shading.textures[0] = &first;
    ASSERT_TRUE(executor().draw(state, pass.call)) << executor().lastError();  // in place
    // The caller's forget is the sign that the memory has a new use. Here it drops the target's
    // copy, and true confirms that there was something to drop.
    EXPECT_TRUE(executor().forget(target.colour[0].image()));
    EXPECT_EQ(executor().residentCount(), 1u);  // the pass's own target
    // The same bits, other texels, the same version.
    pattern(target.colour[0], 9);
    DrawScene soft;
    samplingPass(soft);
    // The state is filled again from another scene, so the texture has to be bound to it once
    // more.
    state = soft.state();
    state.shading.textures[0] = &first;
    d3d9::raster::draw(state, soft.call);
    // The pass blends over its target, so what the target holds beforehand matters. It is given a
    // fresh fill to replace what the earlier draw worked on.
    pass.setColour(0, D3DFMT_A8R8G8B8, 64, 64, 0xFF202020u);
    // If setColour kept the same address, the copy from the first draw would still be found under
    // it, and the new draw would blend over that and not over the fresh fill.
    executor().forgetAll();
    state = pass.state();
    state.shading.textures[0] = &first;
    ASSERT_TRUE(executor().draw(state, pass.call)) << executor().lastError();
    ASSERT_TRUE(executor().readBack(pass.colour[0].image()));
    EXPECT_EQ(gl::testing::targetDifferences(soft.colour, pass.colour, soft.depth, pass.depth, {}),
              "");
}

// StretchRect's rule on the bytes: destination pixel x of d takes source pixel
// s.left + (2x + 1) * sw / (2 dw), likewise y; all four bytes.
void stretchOnBytes(const OwnedImage& from, const RECT& s, OwnedImage& to, const RECT& d) {
    const std::int64_t sw = s.right - s.left, sh = s.bottom - s.top;
    const std::int64_t dw = d.right - d.left, dh = d.bottom - d.top;
    for (std::int64_t y = 0; y < dh; ++y)
        for (std::int64_t x = 0; x < dw; ++x) {
            // This is the centre of the destination pixel scaled to the source, in whole numbers.
            // Halving 64 to 32 takes pixels 1, 3, 5 and so on; doubling 32 to 64 takes 0, 0, 1, 1.
            // The last x, dw - 1, still gives less than sw, so the source rectangle is not left.
            const std::int64_t sx = s.left + (2 * x + 1) * sw / (2 * dw);
            const std::int64_t sy = s.top + (2 * y + 1) * sh / (2 * dh);
            std::memcpy(&to.bits[(d.top + y) * to.pitch + (d.left + x) * 4],
                        &from.bits[sy * from.pitch + sx * 4], 4);
        }
}

TEST_F(Resident, StretchCopiesByTheDevicesRule) {
    struct Case {
        const char* name;
        UINT sourceW, sourceH, destW, destH;
        RECT s, d;
    };
    // Several cases put a centre exactly on a border between source pixels: growing 40 to 60,
    // pixel 1 gives 3 * 40 / 120 = 1, where a slight error would take pixel 0. The one-column case
    // reads column 10 for each x and rows 8, 24, 40 and 56.
    const Case cases[] = {
        {"same size, whole", 64, 64, 64, 64, {0, 0, 64, 64}, {0, 0, 64, 64}},
        {"same size, moved", 64, 48, 40, 40, {5, 7, 35, 30}, {9, 3, 39, 26}},
        {"shrink by 2", 64, 64, 32, 32, {0, 0, 64, 64}, {0, 0, 32, 32}},
        {"grow by 2", 32, 32, 64, 64, {0, 0, 32, 32}, {0, 0, 64, 64}},
        {"shrink by 3", 63, 63, 21, 21, {0, 0, 63, 63}, {0, 0, 21, 21}},
        {"grow by 3/2", 40, 40, 60, 60, {0, 0, 40, 40}, {0, 0, 60, 60}},
        {"shrink by 2/3 (edges on texel boundaries)",
         60,
         60,
         40,
         40,
         {0, 0, 60, 60},
         {0, 0, 40, 40}},
        {"shrink by 7/5", 64, 64, 64, 64, {3, 1, 59, 57}, {10, 20, 50, 60}},
        {"wide by 1/3, tall by 3", 64, 64, 64, 64, {1, 2, 61, 12}, {4, 0, 24, 30}},
        {"one column grown", 64, 64, 64, 64, {10, 0, 11, 64}, {0, 5, 64, 9}},
        {"1280 x 720 halved", 1280, 720, 640, 360, {0, 0, 1280, 720}, {0, 0, 640, 360}},
        {"1280 x 720 to 853 x 480", 1280, 720, 853, 480, {0, 0, 1280, 720}, {0, 0, 853, 480}},
    };
    for (const D3DFORMAT format : {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(format == D3DFMT_A8R8G8B8 ? "A8R8G8B8" : "X8R8G8B8");
            DrawScene from, to;
            from.setColour(0, format, c.sourceW, c.sourceH, 0);
            to.setColour(0, format, c.destW, c.destH, 0x5A6B7C8Du);
            pattern(from.colour[0], 3);
            // The source newer in GL than in its bits: a clear over part of it.
            const RECT band{0, 2, static_cast<std::int32_t>(c.sourceW), 6};
            // The partial clear uploads the pattern and then clears rows 2 to 5 in GL. The bits
            // get the same band only afterwards, so that stretchOnBytes has the right source to
            // work from.
            ASSERT_TRUE(executor().clearColour(from.colour[0].image(), 0x21436587u, &band));
            fillColor(from.colour[0].bits.data(), from.colour[0].pitch, format, band, 0x21436587u);
            // The expected image starts as a copy of the destination, so pixels outside the
            // destination rectangle must keep the fill 0x5A6B7C8D.
            OwnedImage expected = to.colour[0];
            stretchOnBytes(from.colour[0], c.s, expected, c.d);
            ASSERT_TRUE(executor().stretch(from.colour[0].image(), c.s, to.colour[0].image(), c.d))
                << executor().lastError();
            ASSERT_TRUE(executor().readBack(to.colour[0].image()));
            EXPECT_TRUE(to.colour[0].bits == expected.bits);
            executor().forgetAll();
        }
    }
}

TEST_F(Resident, StretchRefusesWhatItCannotCopy) {
    DrawScene s;
    s.setColour(0, D3DFMT_A8R8G8B8, 32, 32, 0);
    s.setColour(1, D3DFMT_X8R8G8B8, 32, 32, 0);
    s.setColour(2, D3DFMT_A8R8G8B8, 32, 32, 0);
    s.setColour(3, D3DFMT_R5G6B5, 32, 32, 0);
    s.setDepth(D3DFMT_D24S8, 32, 32, 0);
    // The second rectangle ends at 33 on an image 32 wide; the third has left equal to right and
    // so no area.
    const RECT whole{0, 0, 32, 32}, outside{16, 16, 33, 32}, empty{4, 4, 4, 8};
    const d3d9::raster::Image a = s.colour[0].image(), x = s.colour[1].image(),
                              b = s.colour[2].image(), r565 = s.colour[3].image(),
                              depth = s.depth.image();
    // This accepted call is the yardstick. The calls with x, outside and empty each differ from it
    // in one argument, so that argument is what gets them refused.
    EXPECT_TRUE(executor().stretch(a, whole, b, whole));
    EXPECT_FALSE(executor().stretch(a, whole, x, whole)) << "formats differ";
    EXPECT_FALSE(executor().stretch(r565, whole, r565, whole)) << "not a colour target";
    EXPECT_FALSE(executor().stretch(depth, whole, depth, whole)) << "depth";
    EXPECT_FALSE(executor().stretch(a, whole, a, whole)) << "the same bits";
    EXPECT_FALSE(executor().stretch(a, outside, b, whole)) << "outside the source";
    EXPECT_FALSE(executor().stretch(a, whole, b, empty)) << "empty";
    executor().setResident(false);
    EXPECT_FALSE(executor().stretch(a, whole, b, whole)) << "not resident";
    // Switching the mode off dropped whatever copies there were, and the refused stretch made no
    // new one.
    EXPECT_EQ(executor().residentCount(), 0u);
}

// Clears through GL store exactly what the device's fills store, with or without a copy made
// before (a clear of the whole target makes it from nothing).
TEST_F(Resident, ClearsStoreTheFillsBytes) {
    struct Case {
        const char* name;
        D3DFORMAT format;
        DWORD flags;    // D3DCLEAR_TARGET or the depth ones
        // With true, an upload makes the copy and the clear meets an existing one. With false, the
        // clear has to make the copy itself.
        bool resident;  // a copy exists before the clear
        bool whole;
    };
    // Covering the whole rectangle is not enough for a clear to be held: D24S8 depth alone must
    // keep the stencil, so the bits are uploaded and the clear runs at once. D16 with both flags
    // is held, having no stencil to keep.
    const Case cases[] = {
        {"A8R8G8B8, whole", D3DFMT_A8R8G8B8, D3DCLEAR_TARGET, false, true},
        {"X8R8G8B8, whole", D3DFMT_X8R8G8B8, D3DCLEAR_TARGET, false, true},
        {"A8R8G8B8, part", D3DFMT_A8R8G8B8, D3DCLEAR_TARGET, false, false},
        {"X8R8G8B8, part of a copy", D3DFMT_X8R8G8B8, D3DCLEAR_TARGET, true, false},
        {"D24S8 depth and stencil, whole", D3DFMT_D24S8, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, false,
         true},
        {"D24S8 depth, whole (stencil kept)", D3DFMT_D24S8, D3DCLEAR_ZBUFFER, false, true},
        {"D24S8 stencil, part", D3DFMT_D24S8, D3DCLEAR_STENCIL, false, false},
        {"D24S8 depth, part of a copy", D3DFMT_D24S8, D3DCLEAR_ZBUFFER, true, false},
        {"D16, whole", D3DFMT_D16, D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, false, true},
        {"D16, part of a copy", D3DFMT_D16, D3DCLEAR_ZBUFFER, true, false},
    };
    // The alpha bytes 0x00, 0xFF, 0x40 and 0x01 try the inversion of X8R8G8B8, whose copy keeps
    // them as 0xFF, 0x00, 0xBF and 0xFE.
    const D3DCOLOR colours[] = {0x00000000u, 0xFFFFFFFFu, 0x40336699u, 0x01FE7F80u};
    // 0.5 falls between two stored values: times 65535 it is 32767.5, which rounds up to 32768 in
    // D16. A third is 21845 there, and 1.0 reaches the value that residentDepthValue caps.
    const float depths[] = {0.0f, 1.0f, 0.3f, 1.0f / 3.0f, 0.5f, 0.7f, 0.123456f, 0.999999f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool colour = c.flags == D3DCLEAR_TARGET;
        const std::size_t values = colour ? std::size(colours) : std::size(depths);
        for (std::size_t v = 0; v < values; ++v) {
            SCOPED_TRACE(v);
            DrawScene soft;
            OwnedImage& img = colour ? soft.colour[0] : soft.depth;
            if (colour)
                soft.setColour(0, c.format, 48, 40, 0);
            else
                soft.setDepth(c.format, 48, 40, 0);
            // Neighbouring bytes differ, so a pixel changed outside the rectangle, or a stencil
            // byte lost in a depth clear, shows up in the comparison.
            for (std::size_t i = 0; i < img.bits.size(); ++i)  // words of every kind
                img.bits[i] = static_cast<std::uint8_t>(i * 151 + i / 97);
            // Copied after the fill, so both sides start from the same bytes and differ from here
            // on only by the clear each receives.
            DrawScene gl = soft;
            OwnedImage& glImg = colour ? gl.colour[0] : gl.depth;
            if (c.resident) {
                ASSERT_TRUE(executor().upload(glImg.image()));
            }
            const RECT part{5, 3, 41, 29}, whole{0, 0, 48, 40};
            const RECT& r = c.whole ? whole : part;
            if (colour)
                fillColor(img.bits.data(), img.pitch, c.format, r, colours[v]);
            else
                fillDepth(img.bits.data(), img.pitch, c.format, r, c.flags, depths[v], 0xA5);
            // A whole colour clear passes null, while a whole depth clear passes the full
            // rectangle {0, 0, 48, 40}. The executor treats the two alike, since it compares the
            // clipped rectangle with the image's size.
            const bool ok =
                colour ? executor().clearColour(glImg.image(), colours[v], c.whole ? nullptr : &r)
                       : executor().clearDepth(glImg.image(), depths[v], 0xA5,
                                               (c.flags & D3DCLEAR_ZBUFFER) != 0,
                                               (c.flags & D3DCLEAR_STENCIL) != 0, &r);
            ASSERT_TRUE(ok);
            ASSERT_TRUE(executor().readBack(glImg.image()));
            // The whole image is compared, so the bytes the clear should have left alone count as
            // much as the cleared ones.
            EXPECT_TRUE(glImg.bits == img.bits);
            executor().forgetAll();
        }
    }
}

}  // namespace
}  // namespace gl_executor_resident_test
