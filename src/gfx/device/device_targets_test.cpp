// The render-target stack: pushes, pops, lazy application, clears, read-back and 3D draws.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/streams.h"

namespace mgfx {
namespace {

using testing::DeviceTest;

// Records every block it is given; answers at most limit bytes per write.
class RecordingStream : public IOutputStream {
public:
    // A single byte adds to sizes but not to offsets, so a test that expects one zero offset for
    // each size also shows that read-back hands its data over through write() alone. The limit is
    // not applied here.
    std::uint32_t writeByte(std::uint8_t byte) override {
        bytes.push_back(byte);
        sizes.push_back(1);
        return 1;
    }
    // The whole block is stored even when limit makes the answer smaller. Tests can therefore tell
    // what was handed over from what the stream reported: a 400-byte block with limit 100 adds 400
    // bytes and returns 100.
    std::uint32_t write(const void* buffer, std::uint32_t offset, std::uint32_t size) override {
        offsets.push_back(offset);
        sizes.push_back(size);
        const auto* p = static_cast<const std::uint8_t*>(buffer) + offset;
        bytes.insert(bytes.end(), p, p + size);
        return size < limit ? size : limit;
    }

    std::vector<std::uint32_t> sizes;
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> bytes;
    std::uint32_t limit = 0xFFFFFFFFu;
};

// Base fixture for the target tests. It keeps the creation reference of each surface made through
// surface(), so a reference count of 1 in a test means that the device holds none.
class Targets : public DeviceTest {
protected:
    // The order matters. Ending the scene drops the default set from the stack, then the fixture
    // gives up its own references, and only then does the base class tear down. A test that failed
    // half way through a scene is cleaned up the same way.
    void TearDown() override {
        if (device && device->isInScene()) device->endScene();
        for (CDX9Surface* s : m_owned) s->release();
        DeviceTest::TearDown();
    }

    // Creates a surface whose reference belongs to the fixture, so tests must not release it
    // themselves. The defaults give a plain colour surface; the tests pass format 5 where they
    // need a depth surface. On failure it records an error and returns null without stopping the
    // test.
    CDX9Surface* surface(std::uint32_t w, std::uint32_t h, std::int32_t format = 1,
                         std::int32_t multiSample = 0, std::int32_t srgb = 0) {
        CDX9Surface* s = device->createSurface(w, h, format, multiSample, srgb, false);
        EXPECT_NE(s, nullptr);
        if (s) m_owned.push_back(s);
        return s;
    }

    // Opens the scene that pushes require and then empties the log, so that a test sees only the
    // calls it causes itself. A failed ASSERT here leaves only this helper; the test body still
    // runs on.
    void begin() {
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        clearLog();
    }

    // Pushes a colour-only set with clear flags 0, so the push itself adds no Clear to the log.
    bool pushColors(std::initializer_list<CDX9Surface*> colors, bool reset = false) {
        // The vector is gone when this helper returns, long before the lazy application. The tests
        // thus rely on the device keeping the surface pointers and not the array they came in.
        std::vector<CDX9Surface*> list(colors);
        return device->pushColorTarget(list.data(), static_cast<std::uint32_t>(list.size()), reset,
                                       0, 0);
    }

    // Builds the text by which the log refers to a surface, such as "#7" for id 7, so that
    // expected calls can be written without fixed ids.
    static std::string name(const CDX9Surface* s) {
        return s ? "#" + std::to_string(s->m_surface->id()) : "null";
    }

    // The logged calls that begin with any of the prefixes, in order.
    std::vector<std::string> callsOf(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : log()) {
            for (const char* p : prefixes) {
                // Searching backwards from position 0 can match only at the start, which makes
                // this a prefix test. The break keeps a line that matches two prefixes from being
                // listed twice.
                if (line.rfind(p, 0) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }
    // Covers the four calls that bind a set and its rectangles. Render states are left out, so the
    // sRGB write state has to be checked separately.
    std::vector<std::string> targetCalls() const {
        return callsOf(
            {"SetRenderTarget", "SetDepthStencilSurface", "SetViewport", "SetScissorRect"});
    }

    CDX9Surface* backBuffer() const { return device->getBackBuffer(0); }
    CDX9Surface* defaultDepth() const { return device->getDefaultDepthSurface(); }

private:
    std::vector<CDX9Surface*> m_owned;
};

TEST_F(Targets, PushesAreRefusedOutsideAScene) {
    CDX9Surface* a = surface(16, 16);
    CDX9Surface* colors[] = {a};
    EXPECT_FALSE(device->pushColorTarget(colors, 1, false, 0, 0));
    EXPECT_FALSE(device->pushDepthTarget(defaultDepth(), false, 0, 1.0f, 0));
    EXPECT_FALSE(device->pushRenderTargets(colors, defaultDepth(), 1, false, 0, 0, 1.0f, 0));
    // A refused push must not keep a reference to the surfaces it was given, or they would leak.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(device->getColorTarget(0), nullptr);
}

TEST_F(Targets, PushesAreRefusedIn2DMode) {
    begin();
    CDX9Surface* a = surface(16, 16);
    ASSERT_TRUE(device->begin2D());
    CDX9Surface* colors[] = {a};
    EXPECT_FALSE(device->pushColorTarget(colors, 1, false, 0, 0));
    EXPECT_FALSE(device->pushDepthTarget(nullptr, false, 0, 1.0f, 0));
    EXPECT_FALSE(device->pushRenderTargets(colors, nullptr, 1, false, 0, 0, 1.0f, 0));
    // The default set from beginScene() is still the current one after the three refusals, so
    // nothing was put on the stack.
    EXPECT_EQ(device->getColorTarget(0), backBuffer());
    device->end2D();
}

TEST_F(Targets, ClearPassesTheFlagsShiftedAndTheColourAsD3DColor) {
    begin();
    struct Case {
        std::uint32_t flags;
        const char* call;  // null: no Clear at all
        bool color, depth, stencil;
    };
    // The flags are shifted right by three, and the low three bits have no effect. So 15 gives 1
    // (colour), 0x38 gives 7 (all three), 0x10 gives 2 (depth), 0x20 gives 4 (stencil), and 7
    // gives 0, for which no Clear is sent at all.
    const Case cases[] = {
        {15, "Clear(0,0x1,0x44112233,0.5,90)", true, false, false},
        {0x38, "Clear(0,0x7,0x44112233,0.5,90)", true, true, true},
        {7, nullptr, false, false, false},
        {0x10, "Clear(0,0x2,0x44112233,0.5,90)", false, true, false},
        {0x20, "Clear(0,0x4,0x44112233,0.5,90)", false, false, true},
        {0, nullptr, false, false, false},
    };
    d3d9::IDirect3DSurface9* color = backBuffer()->m_surface;
    d3d9::IDirect3DSurface9* depth = defaultDepth()->m_surface;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Both surfaces are zeroed for each case. Otherwise the values left by an earlier clear
        // could pass for the result of this one.
        std::memset(color->bytes(), 0, color->pitch() * color->height());
        std::memset(depth->bytes(), 0, depth->pitch() * depth->height());
        clearLog();
        // The colour argument holds red in its lowest byte, while Direct3D wants blue there. Red
        // and blue therefore change places: 0x44332211 is logged as 0x44112233. The stencil value
        // 0x5A appears in the log as 90.
        device->clear(c.flags, 0x44332211u, 0.5f, 0x5A);
        std::vector<std::string> expected;
        if (c.call) expected.push_back(c.call);
        EXPECT_EQ(calls("Clear"), expected);
        // Looks at the pixel in column 63 of row 31 instead of the first one, so a clear that
        // reached only the start of the surface would be noticed. In memory the little-endian
        // colour 0x44112233 lies as 33 22 11 44.
        const std::uint8_t* px = color->bytes() + color->pitch() * 31 + 4 * 63;
        const std::uint8_t bgra[4] = {0x33, 0x22, 0x11, 0x44};
        const std::uint8_t zero[4] = {};
        EXPECT_EQ(std::memcmp(px, c.color ? bgra : zero, 4), 0);
        std::uint32_t d;
        std::memcpy(&d, depth->bytes(), 4);
        // The depth word keeps depth in its upper 24 bits and stencil in the lowest 8. A depth of
        // 0.5 is about half of 0xFFFFFF, which rounds to 0x800000.
        EXPECT_EQ(d >> 8, c.depth ? 0x800000u : 0u);
        EXPECT_EQ(d & 0xFF, c.stencil ? 0x5Au : 0u);
    }
}

TEST_F(Targets, ApplicationIsLazyAndSendsOnlyWhatChanged) {
    begin();
    CDX9Surface* a = surface(16, 8);
    CDX9Surface* b = surface(16, 8);
    CDX9Surface* d = surface(16, 8, 5);
    // Many pushes and pops send nothing.
    ASSERT_TRUE(pushColors({a}));
    // From here the stack grows to {a}, {a,b} with d, and d alone. Two pops return to {a}, b comes
    // and goes, and {a} with d ends on top. Only that last set may reach Direct3D.
    CDX9Surface* ab[] = {a, b};
    ASSERT_TRUE(device->pushRenderTargets(ab, d, 2, false, 0, 0, 1.0f, 0));
    ASSERT_TRUE(device->pushDepthTarget(d, true, 0, 1.0f, 0));
    device->popRenderTargets();
    device->popRenderTargets();
    ASSERT_TRUE(pushColors({b}));
    device->popRenderTargets();
    CDX9Surface* only[] = {a};
    ASSERT_TRUE(device->pushRenderTargets(only, d, 1, false, 0, 0, 1.0f, 0));
    EXPECT_TRUE(targetCalls().empty());

    // One application for the final set.
    device->applyRenderTargets();
    // The rectangles come after the target because Direct3D 9 resets the viewport to the full
    // surface whenever a render target is set. A viewport sent earlier would be lost.
    const std::vector<std::string> expected = {
        "SetDepthStencilSurface(" + name(d) + ")",
        "SetRenderTarget(0," + name(a) + ")",
        "SetViewport(0,0,16,8)",
        "SetScissorRect(0,0,16,8)",
    };
    EXPECT_EQ(targetCalls(), expected);

    // Nothing again; and the same set pushed once more sends nothing either.
    clearLog();
    // The second application compares surfaces, not stack entries: the new entry holds the same a
    // and d that are already bound, so there is nothing to send.
    device->applyRenderTargets();
    ASSERT_TRUE(device->pushRenderTargets(only, d, 1, false, 0, 0, 1.0f, 0));
    device->applyRenderTargets();
    EXPECT_TRUE(targetCalls().empty());

    // Three pops match the three sets left above the default one: {a} and the two equal sets of a
    // with d. Afterwards only the fixture's references remain.
    device->popRenderTargets();
    device->popRenderTargets();
    device->popRenderTargets();
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(d->getRefCount(), 1);
}

TEST_F(Targets, ASurfaceIsNeverBoundAtTwoIndices) {
    begin();
    CDX9Surface* s[] = {surface(16, 16), surface(16, 16), surface(16, 16)};
    struct Case {
        std::vector<int> from, to;
        std::vector<std::pair<int, int>> expected;  // (index, surface or -1 for null)
    };
    // In these cases an index above 0 whose surface changes is first set to null, from the highest
    // index down, and the new surfaces are then bound from 0 up. For {0,1} to {1,0}, index 1 is
    // emptied, index 0 takes surface 1, which frees surface 0, and index 1 takes surface 0. Index
    // 0 is replaced directly, and an index that keeps its surface gets no call.
    const Case cases[] = {
        {{0, 1}, {1}, {{1, -1}, {0, 1}}},
        {{0, 1}, {1, 0}, {{1, -1}, {0, 1}, {1, 0}}},
        {{0, 1, 2}, {2, 0}, {{2, -1}, {1, -1}, {0, 2}, {1, 0}}},
        {{0, 1}, {0}, {{1, -1}}},
        {{0}, {0, 1}, {{1, 1}}},
        {{0, 1}, {2, 1}, {{0, 2}}},
        {{0, 1, 2}, {0, 2, 1}, {{2, -1}, {1, -1}, {1, 2}, {2, 1}}},
    };
    auto push = [&](const std::vector<int>& set) {
        std::vector<CDX9Surface*> colors;
        for (int i : set) colors.push_back(s[i]);
        return device->pushColorTarget(colors.data(), static_cast<std::uint32_t>(colors.size()),
                                       false, 0, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.to));
        // The starting set is applied before the log is cleared, so the expected calls are exactly
        // the difference between the two sets. The order of the calls is compared as well.
        ASSERT_TRUE(push(c.from));
        device->applyRenderTargets();
        clearLog();
        ASSERT_TRUE(push(c.to));
        device->applyRenderTargets();
        std::vector<std::string> expected;
        for (auto [index, which] : c.expected) {
            expected.push_back("SetRenderTarget(" + std::to_string(index) + "," +
                               (which < 0 ? std::string("null") : name(s[which])) + ")");
        }
        EXPECT_EQ(calls("SetRenderTarget"), expected);
        // These pops are not applied, so the device still has the previous case's surfaces bound.
        // That does no harm, as the next case applies its own starting set before it looks at the
        // log.
        device->popRenderTargets();
        device->popRenderTargets();
    }
    // Back at the default set, a depth-only set keeps target 0 bound.
    ASSERT_TRUE(push({0, 1}));
    device->applyRenderTargets();
    clearLog();
    ASSERT_TRUE(device->pushDepthTarget(defaultDepth(), false, 0, 1.0f, 0));
    device->applyRenderTargets();
    // Direct3D 9 does not accept null for target 0, so the old surface stays bound there and only
    // index 1 is emptied.
    EXPECT_EQ(calls("SetRenderTarget"), std::vector<std::string>{"SetRenderTarget(1,null)"});
    device->popRenderTargets();
    device->popRenderTargets();
}

TEST_F(Targets, ViewportAndScissorFollowTheMainSurface) {
    begin();
    CDX9Surface* a = surface(32, 16);
    CDX9Surface* b = surface(8, 8);
    const std::int32_t rect[4] = {10, 8, 4, 2};  // width, height, x, y
    // The rectangle is stored in the surface itself, so it takes effect whenever that surface
    // becomes the main one.
    a->setRect(rect);

    ASSERT_TRUE(pushColors({a}));
    device->applyRenderTargets();
    // The two calls describe one area differently. The viewport takes x, y, width and height,
    // while the scissor rectangle takes its edges: the right is 4 + 10 = 14 and the bottom 2 + 8 =
    // 10.
    EXPECT_EQ(callsOf({"SetViewport", "SetScissorRect"}),
              (std::vector<std::string>{"SetViewport(4,2,10,8)", "SetScissorRect(4,2,14,10)"}));

    // Another surface and back: the device's scissor rectangle is sent again.
    clearLog();
    ASSERT_TRUE(pushColors({b}));
    device->applyRenderTargets();
    device->popRenderTargets();
    device->applyRenderTargets();
    EXPECT_EQ(callsOf({"SetViewport", "SetScissorRect"}),
              (std::vector<std::string>{"SetViewport(0,0,8,8)", "SetScissorRect(0,0,8,8)",
                                        "SetViewport(4,2,10,8)", "SetScissorRect(4,2,14,10)"}));

    // The reset flag returns the rectangles to the whole surface.
    clearLog();
    // The surface is already bound, so the target itself need not change. The rectangles must
    // still be sent, because the reset altered them.
    ASSERT_TRUE(pushColors({a}, true));
    device->applyRenderTargets();
    EXPECT_EQ(callsOf({"SetViewport", "SetScissorRect"}),
              (std::vector<std::string>{"SetViewport(0,0,32,16)", "SetScissorRect(0,0,32,16)"}));
    // The reset writes to the surface's own viewport and not only to the device, so the old
    // rectangle does not come back with a later push.
    EXPECT_EQ(a->m_viewport.width, 32);
    device->popRenderTargets();
    device->popRenderTargets();
}

TEST_F(Targets, SrgbWriteFollowsTheFirstColourSurface) {
    begin();
    CDX9Surface* srgb = surface(16, 16, 1, 0, 1);
    CDX9Surface* linear = surface(16, 16);
    CDX9Surface* linear2 = surface(16, 16);
    ASSERT_EQ(srgb->m_srgb, 1);
    // The steps pile up on the stack, each compared with the state the one before left behind. A
    // second linear surface sends nothing, and neither does a depth-only set. The last step still
    // sends 1, because the state had stayed at 0 through the depth-only set.
    const std::pair<CDX9Surface*, std::vector<std::string>> steps[] = {
        {srgb, {"SetRenderState(194,1)"}},
        {linear, {"SetRenderState(194,0)"}},
        {linear2, {}},
        {nullptr, {}},  // depth only: unchanged
        {srgb, {"SetRenderState(194,1)"}},
    };
    for (const auto& [s, expected] : steps) {
        clearLog();
        if (s) {
            ASSERT_TRUE(pushColors({s}));
        } else {
            ASSERT_TRUE(device->pushDepthTarget(defaultDepth(), false, 0, 1.0f, 0));
        }
        device->applyRenderTargets();
        EXPECT_EQ(calls("SetRenderState(194,"), expected);
    }
    // One pop for each of the five steps, the depth-only one included.
    for (int i = 0; i < 5; ++i) device->popRenderTargets();
}

TEST_F(Targets, NullArgumentsTakeFromTheCurrentSet) {
    begin();
    CDX9Surface* a = surface(16, 16);
    CDX9Surface* b = surface(16, 16);
    CDX9Surface* d = surface(16, 16, 5);
    CDX9Surface* e = surface(16, 16, 5);
    CDX9Surface* listA[] = {a};
    CDX9Surface* listB[] = {b};
    // The set that is current before the tested push: the scene's default, a alone without depth,
    // or d alone without colours.
    enum Base { kDefault, kColorOnly, kDepthOnly };
    struct Case {
        const char* what;
        Base base;
        std::function<bool()> push;
        std::vector<CDX9Surface*> colors;  // expected colour targets
        std::vector<CDX9Surface*> held;    // surfaces that gain one reference
        const char* clearCall;
    };
    // Each push asks for all three clears with 0x38, and the set that results narrows them: 7 with
    // colour and depth, 1 with colour only, 6 with depth only. When pushRenderTargets() finds no
    // depth surface, the logged depth is 0 and not the 1 it was given, just as for a colour push.
    // The count of 3 beside a null colour list is ignored: the current set's single target is
    // taken.
    const Case cases[] = {
        {"copy of the current set",
         kDefault,
         [&] { return device->pushRenderTargets(nullptr, nullptr, 0, false, 0x38, 0, 1, 0); },
         {backBuffer()},
         {backBuffer(), defaultDepth()},
         "Clear(0,0x7,0x00000000,1,0)"},
        {"current depth",
         kDefault,
         [&] { return device->pushRenderTargets(listA, nullptr, 1, false, 0x38, 0, 1, 0); },
         {a},
         {a, defaultDepth()},
         "Clear(0,0x7,0x00000000,1,0)"},
        {"no current depth: colour push",
         kColorOnly,
         [&] { return device->pushRenderTargets(listB, nullptr, 1, false, 0x38, 0, 1, 0); },
         {b},
         {b},
         "Clear(0,0x1,0x00000000,0,0)"},
        {"no current colours: depth push",
         kDepthOnly,
         [&] { return device->pushRenderTargets(nullptr, e, 0, false, 0x38, 0, 1, 0); },
         {},
         {e},
         "Clear(0,0x6,0x00000000,1,0)"},
        {"neither given, depth only current",
         kDepthOnly,
         [&] { return device->pushRenderTargets(nullptr, nullptr, 0, false, 0x38, 0, 1, 0); },
         {},
         {d},
         "Clear(0,0x6,0x00000000,1,0)"},
        {"colour push takes the current colours",
         kDefault,
         [&] { return device->pushColorTarget(nullptr, 3, false, 0x38, 0); },
         {backBuffer()},
         {backBuffer()},
         "Clear(0,0x1,0x00000000,0,0)"},
        {"depth push takes the current depth",
         kDefault,
         [&] { return device->pushDepthTarget(nullptr, false, 0x38, 1.0f, 0); },
         {},
         {defaultDepth()},
         "Clear(0,0x6,0x00000000,1,0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two counts are needed because the base push may itself hold a listed surface. For d in
        // the depth-only case, start is 1, before is 2, the tested push makes it 3, and the two
        // pops bring it back to 1.
        std::vector<std::int32_t> start, before;
        for (CDX9Surface* s : c.held) start.push_back(s->getRefCount());
        int pushed = 0;
        if (c.base == kColorOnly) pushed += pushColors({a});
        if (c.base == kDepthOnly) pushed += device->pushDepthTarget(d, false, 0, 1.0f, 0);
        for (CDX9Surface* s : c.held) before.push_back(s->getRefCount());
        clearLog();
        ASSERT_TRUE(c.push());
        ++pushed;
        for (std::size_t i = 0; i < c.held.size(); ++i) {
            EXPECT_EQ(c.held[i]->getRefCount(), before[i] + 1) << i;
        }
        // Checks all four indices, so a target left over beyond the new set's count would show up.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(device->getColorTarget(static_cast<std::uint32_t>(i)),
                      i < c.colors.size() ? c.colors[i] : nullptr);
        }
        EXPECT_EQ(calls("Clear"), std::vector<std::string>{c.clearCall});
        while (pushed--) device->popRenderTargets();
        for (std::size_t i = 0; i < c.held.size(); ++i)
            EXPECT_EQ(c.held[i]->getRefCount(), start[i]);
    }
    EXPECT_EQ(device->getColorTarget(0), backBuffer());
}

TEST_F(Targets, AFullStackRefusesAndChangesNothing) {
    begin();  // the default set: five words of the 256 after the bottom word
    CDX9Surface* a = surface(16, 16);
    CDX9Surface* b = surface(16, 16);
    // A colour set of one target needs four words and its length word: 50 fill the block.
    int pushed = 0;
    while (pushColors({a})) ++pushed;
    // The default set uses 5 words and the 50 pushes use 250, which makes 255 of 256. The one word
    // left cannot hold another set, so the next push fails.
    EXPECT_EQ(pushed, 50);
    // One reference for each of the 50 sets, plus the fixture's own.
    EXPECT_EQ(a->getRefCount(), 51);
    // The full stack's top set is applied now, so that any call logged later can only come from
    // the refused pushes.
    device->applyRenderTargets();
    clearLog();

    EXPECT_FALSE(pushColors({b}));
    // This push and the next ask for a reset and a clear as well. The empty log below shows that a
    // refused push does neither, so the space check has to come before any side effect.
    EXPECT_FALSE(device->pushDepthTarget(defaultDepth(), true, 0x38, 1.0f, 0));
    CDX9Surface* colors[] = {b};
    EXPECT_FALSE(device->pushRenderTargets(colors, defaultDepth(), 1, true, 0x38, 0, 1.0f, 0));
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(device->getColorTarget(0), a);
    device->applyRenderTargets();
    EXPECT_TRUE(log().empty());

    // One pop makes room for exactly one more.
    device->popRenderTargets();
    EXPECT_TRUE(pushColors({b}));
    EXPECT_FALSE(pushColors({b}));
    EXPECT_EQ(device->getColorTarget(0), b);
    // The pop and the push of b cancel out: 49 sets of a and one of b are still 50, the value of
    // pushed.
    for (int i = 0; i < pushed; ++i) device->popRenderTargets();
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
    EXPECT_EQ(device->getColorTarget(0), backBuffer());
}

TEST_F(Targets, PopOfTheLastSetLeavesNoCurrentSet) {
    begin();
    // Ending the scene takes the default set off the stack, which leaves no set and no reference
    // to the back buffer from one.
    device->endScene();
    EXPECT_EQ(device->getColorTarget(0), nullptr);
    device->popRenderTargets();  // nothing left: no effect
    EXPECT_EQ(device->getColorTarget(0), nullptr);
    EXPECT_EQ(backBuffer()->getRefCount(), 1);
}

// Fixture for read-back. It fills a target's memory directly, so the expected bytes do not depend
// on any draw or clear.
class ReadBack : public Targets {
protected:
    // A 100 x 4 A8R8G8B8 target whose bytes count up along each row.
    CDX9Surface* patterned(std::int32_t multiSample = 0) {
        // A row is 100 pixels of 4 bytes, so 400 bytes. The row sizes in the tests below are
        // chosen around that number.
        CDX9Surface* t = surface(100, 4, 1, multiSample);
        if (!t) return nullptr;
        d3d9::IDirect3DSurface9* s = t->m_surface;
        for (std::uint32_t y = 0; y < s->height(); ++y) {
            for (std::uint32_t x = 0; x < s->pitch(); ++x) {
                // The value wraps at 256, and each row starts 7 higher than the one above. A row
                // read from the wrong place therefore does not match: row 3 starts at 21.
                s->bytes()[y * s->pitch() + x] = static_cast<std::uint8_t>(y * 7 + x);
            }
        }
        return t;
    }
    // The expected start of row y, by the same formula as patterned(). The two must be changed
    // together.
    static std::vector<std::uint8_t> row(std::uint32_t y, std::uint32_t count) {
        std::vector<std::uint8_t> out;
        for (std::uint32_t x = 0; x < count; ++x)
            out.push_back(static_cast<std::uint8_t>(y * 7 + x));
        return out;
    }
};

TEST_F(ReadBack, ShortRowsAreCutAndLongRowsPadded) {
    begin();
    CDX9Surface* t = patterned();
    ASSERT_TRUE(pushColors({t}));
    struct Case {
        std::uint32_t rowSize;
        std::vector<std::uint32_t> blocks;  // per row
    };
    // Each size is a different path: 300 cuts the 400-byte row short, 400 fits exactly, and 512
    // writes the 400 bytes of data and then 112 bytes of padding as a block of its own.
    for (const Case& c : {Case{300, {300}}, Case{400, {400}}, Case{512, {400, 112}}}) {
        SCOPED_TRACE(c.rowSize);
        RecordingStream stream;
        clearLog();
        EXPECT_EQ(device->readColorTarget(&stream, 0, c.rowSize), 4 * c.rowSize);
        std::vector<std::uint32_t> sizes;
        for (int y = 0; y < 4; ++y) sizes.insert(sizes.end(), c.blocks.begin(), c.blocks.end());
        EXPECT_EQ(stream.sizes, sizes);
        // Offsets of zero mean that the pointer given to the stream is already at the start of the
        // block.
        EXPECT_EQ(stream.offsets, std::vector<std::uint32_t>(sizes.size(), 0));
        ASSERT_EQ(stream.bytes.size(), 4u * c.rowSize);
        for (std::uint32_t y = 0; y < 4; ++y) {
            // Only the bytes that come from the target are compared. For 512-byte rows the last
            // 112 are counted in the size but their value is left open.
            const std::uint32_t data = c.rowSize < 400 ? c.rowSize : 400;
            std::vector<std::uint8_t> got(stream.bytes.begin() + y * c.rowSize,
                                          stream.bytes.begin() + y * c.rowSize + data);
            EXPECT_EQ(got, row(y, data)) << "row " << y;
        }
        ASSERT_EQ(log().size(), 4u);
        // The copy goes to a system memory surface, which GetRenderTargetData requires as its
        // destination. The surface is made before the scene is interrupted, and a new one is made
        // for each read-back.
        EXPECT_EQ(log()[0], "CreateOffscreenPlainSurface(100,4,21,2)");
        EXPECT_EQ(log()[1], "EndScene");
        // Only the beginning is compared, because the id of the temporary surface is not known to
        // the test.
        EXPECT_EQ(log()[2].rfind("GetRenderTargetData(" + name(t) + ",#", 0), 0u);
        EXPECT_EQ(log()[3], "BeginScene");
        // The device's own flag and the Direct3D side must agree that the scene is open again, or
        // the draws that follow would fail.
        EXPECT_TRUE(device->isInScene());
        EXPECT_TRUE(d3d()->inScene());
    }
    device->popRenderTargets();
}

TEST_F(ReadBack, TheTotalIsWhatTheStreamReports) {
    begin();
    ASSERT_TRUE(pushColors({patterned()}));
    RecordingStream stream;
    stream.limit = 100;
    // Each row goes out as blocks of 400 and 112 bytes, and the stream answers 100 for both. That
    // gives 200 a row and 800 in all, not the 2048 bytes handed over.
    EXPECT_EQ(device->readColorTarget(&stream, 0, 512), 4u * (100 + 100));
    device->popRenderTargets();
}

TEST_F(ReadBack, NothingForAMissingTarget) {
    begin();
    CDX9Surface* t = patterned();
    ASSERT_TRUE(pushColors({t}));
    clearLog();
    RecordingStream stream;
    EXPECT_EQ(device->readColorTarget(&stream, 1, 400), 0u);  // index == colour count
    EXPECT_TRUE(stream.sizes.empty());
    // The index is checked before anything is created, so the scene is not interrupted for
    // nothing.
    EXPECT_TRUE(log().empty());
    ASSERT_TRUE(device->pushDepthTarget(defaultDepth(), false, 0, 1.0f, 0));
    clearLog();
    // A depth-only set has no colour targets, so even index 0 is missing.
    EXPECT_EQ(device->readColorTarget(&stream, 0, 400), 0u);
    EXPECT_TRUE(log().empty());
    device->popRenderTargets();
    device->popRenderTargets();
}

TEST_F(ReadBack, AMultisampledTargetIsResolvedFirst) {
    begin();
    CDX9Surface* t = patterned(1);
    ASSERT_TRUE(pushColors({t}));
    clearLog();
    RecordingStream stream;
    EXPECT_EQ(device->readColorTarget(&stream, 0, 400), 1600u);
    for (std::uint32_t y = 0; y < 4; ++y) {
        std::vector<std::uint8_t> got(stream.bytes.begin() + y * 400,
                                      stream.bytes.begin() + (y + 1) * 400);
        EXPECT_EQ(got, row(y, 400)) << "row " << y;
    }
    const std::vector<std::string> made = calls("Create");
    ASSERT_EQ(made.size(), 2u);
    // GetRenderTargetData cannot read a multisampled surface. A second, single-sampled target of
    // the same size and format is made, and StretchRect resolves into it before the copy.
    EXPECT_EQ(made[1], "CreateRenderTarget(100,4,21,0,0,0)");
    // Checks that each of the four calls happens exactly once; their order is not compared here.
    EXPECT_EQ(callsOf({"EndScene", "StretchRect", "GetRenderTargetData", "BeginScene"}).size(), 4u);
    EXPECT_EQ(calls("StretchRect(" + name(t) + ",").size(), 1u);
    device->popRenderTargets();
}

TEST_F(ReadBack, FailuresLeaveTheSceneOpen) {
    begin();
    ASSERT_TRUE(pushColors({patterned()}));
    RecordingStream stream;
    // The temporary surface cannot be made, and this comes before the scene is ended, so there
    // must be no EndScene at all.
    factory->script().failNext(d3d9::Op::CreateSurface);
    EXPECT_EQ(device->readColorTarget(&stream, 0, 400), 0u);
    EXPECT_TRUE(calls("EndScene").empty());

    clearLog();
    // Here the failure comes later, after the scene was ended for the copy. BeginScene must still
    // follow on this path, and the stream must receive nothing.
    factory->script().failNext(d3d9::Op::Lock);
    EXPECT_EQ(device->readColorTarget(&stream, 0, 400), 0u);
    EXPECT_EQ(callsOf({"EndScene", "BeginScene"}),
              (std::vector<std::string>{"EndScene", "BeginScene"}));
    EXPECT_TRUE(stream.sizes.empty());
    EXPECT_TRUE(device->isInScene());
    EXPECT_TRUE(d3d()->inScene());
    device->popRenderTargets();
}

TEST(CheckRenderTargetSet, ComparesTheWrappers) {
    // Sets only the fields of the wrapper, with no device or Direct3D surface behind it, so the
    // check can depend on nothing but these values.
    auto make = [](std::int32_t w, std::int32_t h, std::int32_t ms, std::int32_t format,
                   std::uint8_t srgb) {
        auto s = std::make_unique<CDX9Surface>();
        s->m_width = w;
        s->m_height = h;
        s->m_multiSample = ms;
        s->m_format = format;
        s->m_srgb = srgb;
        return s;
    };
    auto plain = make(64, 32, 0, 1, 0);
    auto plain2 = make(64, 32, 0, 1, 0);
    auto ms = make(64, 32, 1, 1, 0);
    auto ms2 = make(64, 32, 1, 1, 0);
    auto srgb = make(64, 32, 0, 1, 1);
    auto otherFormat = make(64, 32, 0, 3, 0);
    auto smaller = make(32, 32, 0, 1, 0);
    auto depth = make(64, 32, 0, 5, 0);
    auto depthLarge = make(128, 64, 0, 5, 0);
    auto depthMsLarge = make(128, 64, 1, 5, 0);
    auto depthNarrow = make(63, 32, 0, 5, 0);
    auto depthShort = make(64, 31, 0, 5, 0);
    struct Case {
        const char* what;
        std::vector<CDX9Surface*> colors;  // empty: null
        CDX9Surface* depth;
        bool expected;
    };
    // Colours must agree in size, format, multisampling and the sRGB byte, and a pair of
    // multisampled colours is refused even when both are alike. Depth must use the same
    // multisampling and be at least as large in both directions: 128 x 64 serves a 64 x 32 colour,
    // while 63 x 32 and 64 x 31 do not. Without colours, a depth surface is enough.
    const Case cases[] = {
        {"matching pair with depth", {plain.get(), plain2.get()}, depth.get(), true},
        {"two multisampled", {ms.get(), ms2.get()}, nullptr, false},
        {"one multisampled, larger depth alike", {ms.get()}, depthMsLarge.get(), true},
        {"multisample differs from depth", {ms.get()}, depthLarge.get(), false},
        {"depth one pixel narrower", {plain.get()}, depthNarrow.get(), false},
        {"depth one pixel shorter", {plain.get()}, depthShort.get(), false},
        {"null colours with depth", {}, depth.get(), true},
        {"null colours without depth", {}, nullptr, false},
        {"sRGB byte differs", {plain.get(), srgb.get()}, nullptr, false},
        {"format differs", {plain.get(), otherFormat.get()}, nullptr, false},
        {"size differs", {plain.get(), smaller.get()}, nullptr, false},
        {"multisample differs", {plain.get(), ms.get()}, nullptr, false},
    };
    for (const Case& c : cases) {
        // An empty case is passed as an explicit null, because data() of an empty vector may or
        // may not be null.
        EXPECT_EQ(CDX9GraphicsDevice::checkRenderTargetSet(
                      c.colors.empty() ? nullptr : c.colors.data(), c.depth,
                      static_cast<std::uint32_t>(c.colors.size())),
                  c.expected)
            << c.what;
    }
}

class Draws : public Targets {
protected:
    // Returns a declaration with a reference that the caller must release, after taking it off the
    // device.
    CDX9VertexDeclaration* declaration(std::initializer_list<S_DX9_GD_VERTEX_ELEMENT> elements) {
        std::vector<S_DX9_GD_VERTEX_ELEMENT> list(elements);
        return device->getVertexDeclaration(list.data(), static_cast<std::uint32_t>(list.size()));
    }
};

TEST_F(Draws, NothingWithoutADeclaration) {
    begin();
    EXPECT_EQ(device->drawPrimitive(3, 0, 3), 0);
    EXPECT_EQ(device->drawIndexedPrimitive(3, 0, 3, 0, 3), 0);
    EXPECT_EQ(device->drawIndexedInstanced(3, 4), 0);
    // The missing declaration is noticed before the lazy application, so the render targets are
    // not sent either.
    EXPECT_TRUE(callsOf({"Draw", "SetRenderTarget", "SetStreamSourceFreq"}).empty());
    EXPECT_EQ(device->getDrawCount3D(), 0u);
}

TEST_F(Draws, PrimitiveCountsByType) {
    begin();
    CDX9VertexDeclaration* decl = declaration({{0, 0, 2, 0, 0, 0}});
    ASSERT_NE(decl, nullptr);
    device->setVertexDeclaration(decl);
    struct Case {
        std::uint32_t type, n;
        const char* draw;  // primitive type and count, or null for no draw
    };
    // The last argument counts vertices, or indices for the indexed draw, and is turned into
    // primitives. Seven give 7 points, 7 / 2 = 3 lines, 6 strip lines, 7 / 3 = 2 triangles and 5
    // strip or fan triangles, with any remainder dropped. A result of 0, such as 2 vertices in a
    // triangle strip, sends no draw, and neither do types above 5.
    const Case cases[] = {
        {0, 7, "1,7"},   {1, 7, "2,3"},   {2, 7, "3,6"},   {3, 7, "4,2"},
        {4, 7, "5,5"},   {5, 7, "6,5"},   {2, 1, nullptr}, {4, 2, nullptr},
        {6, 8, nullptr}, {7, 8, nullptr}, {8, 8, nullptr},
    };
    // Render targets are applied once, before the first draw.
    device->drawPrimitive(3, 0, 3);
    EXPECT_EQ(calls("SetRenderTarget"),
              std::vector<std::string>{"SetRenderTarget(0," + name(backBuffer()) + ")"});
    std::uint32_t draws = device->getDrawCount3D();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        clearLog();
        device->drawPrimitive(c.type, 5, c.n);
        // The values 2, 9 and 6 reach Direct3D unchanged as lowest vertex, vertex count and first
        // index. The base vertex is 0 for this method.
        device->drawIndexedPrimitive(c.type, 2, 9, 6, c.n);
        std::vector<std::string> expected;
        if (c.draw) {
            const std::string d = c.draw;
            const std::string type = d.substr(0, d.find(','));
            const std::string count = d.substr(d.find(',') + 1);
            expected = {"DrawPrimitive(" + type + ",5," + count + ")",
                        "DrawIndexedPrimitive(" + type + ",0,2,9,6," + count + ")"};
            draws += 2;
        }
        EXPECT_EQ(calls("Draw"), expected);
        EXPECT_TRUE(calls("SetRenderTarget").empty());
        // A refused draw must leave the counter alone; an accepted case adds two, one for each
        // method.
        EXPECT_EQ(device->getDrawCount3D(), draws);
    }
    device->setVertexDeclaration(nullptr);
    decl->release();
}

TEST_F(Draws, InstancedDrawSetsTheFrequencyOfEveryDeclaredStream) {
    begin();
    // Declares streams 0 and 2 and leaves out 1, so the expected calls show that frequencies are
    // set by declared stream and not for every index up to the highest.
    CDX9VertexDeclaration* decl = declaration({{0, 0, 2, 0, 0, 0}, {2, 0, 3, 0, 5, 1}});
    ASSERT_NE(decl, nullptr);
    const std::uint16_t indices[] = {4, 5, 6, 6, 5, 7};
    CDX9IndexStream* ib = device->createIndexStream(indices, sizeof(indices), 1, 0);
    std::vector<std::uint8_t> bytes(12 * 8);
    CDX9VertexStream* geometry = device->createVertexStream(bytes.data(), 12 * 8, 0);
    CDX9VertexStream* instances = device->createVertexStream(bytes.data(), 16 * 4, 0);
    ASSERT_NE(ib, nullptr);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(instances, nullptr);
    // This field decides the frequency of a stream: 1 marks vertices repeated for each instance, 0
    // marks data that moves on once per instance.
    geometry->m_geometry = 1;
    instances->m_geometry = 0;
    device->setVertexDeclaration(decl);
    device->setIndexStream(ib);
    device->setVertexStream(0, geometry, 12, 0);
    device->setVertexStream(2, instances, 16, 0);
    clearLog();

    device->drawIndexedInstanced(3, 5);
    // Stream 0 gets the indexed-data flag with the instance count 5, and stream 2 the
    // instance-data flag with a step of 1. The six indices make two triangles. Both frequencies
    // return to 1 afterwards, because they would otherwise stay in force for later draws.
    const std::vector<std::string> expected = {
        "SetStreamSourceFreq(0,0x40000005)",
        "SetStreamSourceFreq(2,0x80000001)",
        "DrawIndexedPrimitive(4,0," + std::to_string(ib->m_minIndex) + "," +
            std::to_string(ib->m_range) + ",0,2)",
        "SetStreamSourceFreq(0,0x1)",
        "SetStreamSourceFreq(2,0x1)",
    };
    EXPECT_EQ(callsOf({"SetStreamSourceFreq", "Draw"}), expected);
    EXPECT_EQ(device->getDrawCount3D(), 1u);

    // The streams, indices and declaration are unbound before the test gives up its references.
    device->setVertexStream(0, nullptr, 0, 0);
    device->setVertexStream(2, nullptr, 0, 0);
    device->setIndexStream(nullptr);
    device->setVertexDeclaration(nullptr);
    geometry->release();
    instances->release();
    ib->release();
    decl->release();
}

// Shares one full set of bindings among the range tests and cleans it up in TearDown(), so a test
// that stops early leaves nothing behind.
class RangeDraws : public Draws {
protected:
    // On a failed ASSERT only this helper returns, with the later members still null, which is why
    // TearDown() tests each pointer.
    void bindAll() {
        decl = declaration({{0, 0, 2, 0, 0, 0}, {2, 0, 3, 0, 5, 1}});
        ASSERT_NE(decl, nullptr);
        std::vector<std::uint16_t> indices(48);
        for (std::size_t i = 0; i < indices.size(); ++i)
            indices[i] = static_cast<std::uint16_t>(3 + i % 9);
        ib = device->createIndexStream(indices.data(),
                                       static_cast<std::uint32_t>(indices.size() * 2), 1, 0);
        std::vector<std::uint8_t> bytes(12 * 64);
        geometry = device->createVertexStream(bytes.data(), 12 * 64, 0);
        // Uses the first 64 bytes of the same zeroed block, four instances of 16 bytes; the
        // contents do not matter to these tests.
        instances = device->createVertexStream(bytes.data(), 16 * 4, 0);
        ASSERT_NE(ib, nullptr);
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(instances, nullptr);
        geometry->m_geometry = 1;
        instances->m_geometry = 0;
        device->setVertexDeclaration(decl);
        device->setIndexStream(ib);
        device->setVertexStream(0, geometry, 12, 0);
        device->setVertexStream(2, instances, 16, 0);
    }
    // Unbinds first, then releases, and calls the base class last, since that ends the scene and
    // takes the device down. Slots 0 and 2 are the only ones cleared here.
    void TearDown() override {
        if (device) {
            device->setVertexStream(0, nullptr, 0, 0);
            device->setVertexStream(2, nullptr, 0, 0);
            device->setIndexStream(nullptr);
            device->setVertexDeclaration(nullptr);
        }
        if (geometry) geometry->release();
        if (instances) instances->release();
        if (ib) ib->release();
        if (decl) decl->release();
        Draws::TearDown();
    }
    // The vertex count expected in the draw call, taken from the index stream itself because the
    // range draw has no argument for it.
    std::string range() const { return std::to_string(ib->m_range); }

    CDX9VertexDeclaration* decl = nullptr;
    CDX9IndexStream* ib = nullptr;
    CDX9VertexStream* geometry = nullptr;
    CDX9VertexStream* instances = nullptr;
};

TEST_F(RangeDraws, EachTypeDrawsItsGivenRangeAndOthersAreRefused) {
    begin();
    bindAll();
    device->drawIndexedRange(3, 0, 0, 0, 1);  // targets applied before the table
    struct Case {
        std::uint32_t type, count;
        int d3dType;  // 0: refused
    };
    // Unlike the draws above, the count is already in primitives and goes through unchanged: type
    // 3 with 7 draws 7 triangles, not 2. A count of 0 or a type above 5 is refused.
    const Case cases[] = {
        {0, 7, 1}, {1, 7, 2}, {2, 7, 3}, {3, 7, 4}, {4, 7, 5},
        {5, 7, 6}, {6, 7, 0}, {7, 7, 0}, {3, 0, 0}, {99, 7, 0},
    };
    std::uint32_t draws = device->getDrawCount3D();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " count " << c.count);
        clearLog();
        // The negative base vertex checks that the value is passed on as signed.
        device->drawIndexedRange(c.type, -2, 1, 4, c.count);
        std::vector<std::string> expected;
        if (c.d3dType) {
            expected = {"DrawIndexedPrimitive(" + std::to_string(c.d3dType) + ",-2,1," + range() +
                        ",4," + std::to_string(c.count) + ")"};
            ++draws;
        }
        EXPECT_EQ(callsOf({"Draw", "SetStreamSourceFreq"}), expected);
        EXPECT_EQ(device->getDrawCount3D(), draws);
    }
}

TEST_F(RangeDraws, NothingWithoutDeclarationOrIndexStream) {
    begin();
    bindAll();
    device->setIndexStream(nullptr);
    clearLog();
    EXPECT_EQ(device->drawIndexedRange(3, 0, 0, 0, 2), 0);
    // The index stream is put back before the declaration is removed, so each of the two
    // conditions is tested alone.
    device->setIndexStream(ib);
    device->setVertexDeclaration(nullptr);
    EXPECT_EQ(device->drawIndexedRange(3, 0, 0, 0, 2), 0);
    EXPECT_TRUE(callsOf({"Draw", "SetStreamSourceFreq"}).empty());
    EXPECT_EQ(device->getDrawCount3D(), 0u);
}

TEST_F(RangeDraws, InstancedRangeSetsAndResetsTheFrequencies) {
    begin();
    bindAll();
    clearLog();
    // The optional last argument is the number of instances. It ends up in the frequency of stream
    // 0 as 0x40000007, while the draw itself still names just 3 primitives.
    device->drawIndexedRange(4, 5, 2, 6, 3, 7);
    const std::vector<std::string> expected = {
        "SetStreamSourceFreq(0,0x40000007)",
        "SetStreamSourceFreq(2,0x80000001)",
        "DrawIndexedPrimitive(5,5,2," + range() + ",6,3)",
        "SetStreamSourceFreq(0,0x1)",
        "SetStreamSourceFreq(2,0x1)",
    };
    EXPECT_EQ(callsOf({"SetStreamSourceFreq", "Draw"}), expected);
    EXPECT_EQ(device->getDrawCount3D(), 1u);

    // A refused instanced range touches no frequency.
    clearLog();
    // One call has an unsupported type and the other a count of 0. Both must be refused before the
    // frequencies are set.
    device->drawIndexedRange(6, 0, 0, 0, 3, 7);
    device->drawIndexedRange(3, 0, 0, 0, 0, 7);
    EXPECT_TRUE(callsOf({"SetStreamSourceFreq", "Draw"}).empty());
}

TEST_F(RangeDraws, BindingGettersFollowTheSetters) {
    begin();
    EXPECT_EQ(device->getCachedIndexStream(), nullptr);
    EXPECT_EQ(device->getCachedVertexDeclaration(), nullptr);
    bindAll();
    EXPECT_EQ(device->getCachedIndexStream(), ib);
    EXPECT_EQ(device->getCachedVertexDeclaration(), decl);
    // The same stream may sit in two slots at once; it is also still bound at 0, with a different
    // stride.
    device->setVertexStream(3, geometry, 24, 48);
    EXPECT_EQ(device->getCachedVertexStream(3), geometry);
    EXPECT_EQ(device->getCachedStreamStride(3), 24u);
    EXPECT_EQ(device->getCachedStreamOffset(3), 48u);
    EXPECT_EQ(device->getCachedVertexStream(2), instances);
    EXPECT_EQ(device->getCachedStreamStride(2), 16u);
    EXPECT_EQ(device->getCachedVertexStream(1), nullptr);
    // Slot 16 is the first past the end, as Direct3D 9 has 16 streams, and 0xFFFFFFFF would become
    // -1 if the index were treated as signed. Both must answer null or 0 without reading the
    // table.
    for (std::uint32_t slot : {16u, 0xFFFFFFFFu}) {
        EXPECT_EQ(device->getCachedVertexStream(slot), nullptr);
        EXPECT_EQ(device->getCachedStreamStride(slot), 0u);
        EXPECT_EQ(device->getCachedStreamOffset(slot), 0u);
    }
    // Slot 3 has to be emptied here, because TearDown() does not clear it before it releases the
    // stream.
    device->setVertexStream(3, nullptr, 0, 0);
    EXPECT_EQ(device->getCachedVertexStream(3), nullptr);
    device->setIndexStream(nullptr);
    EXPECT_EQ(device->getCachedIndexStream(), nullptr);
}

}  // namespace
}  // namespace mgfx
