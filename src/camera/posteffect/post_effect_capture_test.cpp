// Cross-fade and heat wave over a test pack: the one captured frame they receive through the
// screen-capture list, their parameters, and the capture released exactly once.
#include "camera/posteffect/post_effect_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "app/framework/screen_overlay_list.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"

namespace {

using post_effect_test::PostEffectKindTest;

// Runs the cross-fade and the wave against a small pack of test shaders, with pictures made of one
// repeated byte so that a copy is easy to recognise. The fixture creates the capture list next to
// the base fixture's device, and drawFrame plays one finished frame through that list. The first
// three tests take both kinds from a table and check the capture's life: listed, filled once,
// unlisted and released. The last two follow the shader parameters over time.
class CaptureKinds : public PostEffectKindTest {
protected:
    void SetUp() override {
        PostEffectKindTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that function, so it has to be
        // checked before its device is used here.
        if (HasFatalFailure()) return;
        // Has to exist before an object is initialized, since that is when the capture is listed.
        ScreenOverlayList::create();
        // Each file lists the parameters its effect writes: 4 for a vector, 1 for a scalar, 0 for
        // the texture.
        loadPack({{"PostEffectCrossFade.zps", {{"f4ColorRate", 4}, {"INPUT", 0}}},
                  {"PostEffectWave.zps",
                   {{"g_fReflaction", 1},
                    {"g_fAmplitude", 1},
                    {"g_fVelocity", 1},
                    {"g_fWaveLength", 1},
                    {"g_fTime", 1},
                    {"g_f4ColorRate", 4},
                    {"INPUT", 0}}}});
    }
    void releaseServices() override {
        // Torn down in the reverse order of SetUp: the list goes before the base's services.
        ScreenOverlayList::destroy();
        PostEffectKindTest::releaseServices();
    }

    // Reads back the pointer bound as "INPUT", to be compared with the address of a texture's
    // m_record. Null means that nothing is bound, or that the value is not the size of a pointer.
    static const void* captureInput(const vantor::VNPostEffectObject& object) {
        std::uint32_t size = 0;
        const void* value = object.parameters()->getParameter("INPUT", &size, nullptr, nullptr);
        const void* texture = nullptr;
        if (value != nullptr && size == sizeof(texture)) std::memcpy(&texture, value, size);
        return texture;
    }
    static void fillSurface(mgfx::CDX9Surface* surface, std::uint8_t value) {
        d3d9::IDirect3DSurface9* s = surface->m_surface;
        // Fills whole pitches, including any padding behind the visible pixels.
        std::memset(s->bytes(), value, static_cast<std::size_t>(s->pitch()) * s->height());
    }
    static bool allBytes(mgfx::CDX9Surface* surface, std::uint8_t value) {
        d3d9::IDirect3DSurface9* s = surface->m_surface;
        // Compares only the visible pixels, at 4 bytes each, because a copy need not touch the
        // padding between width and pitch.
        const std::size_t row = static_cast<std::size_t>(s->width()) * 4;
        for (unsigned y = 0; y < s->height(); ++y) {
            const std::uint8_t* line = s->bytes() + static_cast<std::size_t>(y) * s->pitch();
            if (!std::all_of(line, line + row, [&](std::uint8_t b) { return b == value; }))
                return false;
        }
        return true;
    }
    // One finished frame whose picture (render texture 2) holds the byte.
    void drawFrame(std::uint8_t picture) {
        // The picture has to be in place before draw, which copies it into the listed surfaces.
        fillSurface(vantor::getRenderTargetTexture(2), picture);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        ScreenOverlayList::draw(device);
        device->endScene();
    }
};

// Both kinds as a table: the object, its capture texture.
struct CaptureCase {
    const char* name;
    // Returns an object that the caller owns and must delete.
    std::function<PostEffectBase*(float time)> make;
    // Casts down to the concrete kind, so it may only be given an object from the same row's make.
    std::function<mgfx::CDX9Texture*(PostEffectBase*)> capture;
};

std::vector<CaptureCase> captureCases() {
    return {{"cross-fade",
             [](float time) {
                 // A local cursor is enough, because neither constructor reads it or keeps a
                 // reference to it.
                 std::size_t cursor = 0;
                 return static_cast<PostEffectBase*>(
                     new PostEffectCrossFade(0, time, nullptr, cursor));
             },
             [](PostEffectBase* o) { return static_cast<PostEffectCrossFade*>(o)->captureTexture(); }},
            {"wave",
             [](float time) {
                 std::size_t cursor = 0;
                 return static_cast<PostEffectBase*>(new PostEffectWave(0, time, nullptr, cursor));
             },
             [](PostEffectBase* o) { return static_cast<PostEffectWave*>(o)->captureTexture(); }}};
}

TEST_F(CaptureKinds, EachReceivesExactlyOneCapturedFrame) {
    for (const CaptureCase& c : captureCases()) {
        SCOPED_TRACE(c.name);
        // A time of -1 means no fade clock, so the update between the two frames cannot finish the
        // object.
        std::unique_ptr<PostEffectBase> object(c.make(-1.0f));
        object->initialize();
        mgfx::CDX9Texture* capture = c.capture(object.get());
        ASSERT_NE(capture, nullptr);
        mgfx::CDX9Surface* surface = capture->surface(0);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(surface->m_width, device->getBackBuffer(0)->m_width);
        EXPECT_EQ(surface->m_height, device->getBackBuffer(0)->m_height);
        EXPECT_EQ(captureInput(*object), &capture->m_record);
        EXPECT_EQ(ScreenOverlayList::count(), 1u);
        // Cleared first, so that the 0x5A found below can only come from the drawn frame.
        fillSurface(surface, 0);

        drawFrame(0x5A);
        EXPECT_TRUE(allBytes(surface, 0x5A));
        // Being copied into takes the surface off the list, which is why the second frame cannot
        // reach it.
        EXPECT_EQ(ScreenOverlayList::count(), 0u);
        object->update(0.1f);
        // A different byte, so that a second copy would show.
        drawFrame(0xC3);
        EXPECT_TRUE(allBytes(surface, 0x5A)) << "the frame is frozen after one copy";
        EXPECT_EQ(captureInput(*object), &capture->m_record);
    }
}

// The manager finalizes a done object and then deletes it: the capture is unlisted and released
// by the first of the two, and the second leaves it alone.
TEST_F(CaptureKinds, FinalizeThenDeleteReleasesTheCaptureOnce) {
    for (const CaptureCase& c : captureCases()) {
        SCOPED_TRACE(c.name);
        // A raw pointer, because the test itself decides when the deletion happens after finish.
        PostEffectBase* object = c.make(1.0f);
        object->initialize();
        mgfx::CDX9Texture* capture = c.capture(object);
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->addRef(), 2);  // the test's own reference keeps it alive
        // Reaches finalize through the base's finish, the engine's end of an object.
        object->finish();
        EXPECT_EQ(ScreenOverlayList::count(), 0u);
        EXPECT_EQ(c.capture(object), nullptr);
        EXPECT_EQ(captureInput(*object), nullptr);
        delete object;
        // The count goes from 2 to 1 in finish, stays there through the delete and reaches 0 here.
        // A second release by the destructor would already have destroyed the texture.
        EXPECT_EQ(capture->release(), 0) << "only the test's reference was left";
    }
}

TEST_F(CaptureKinds, DeleteWithoutFinalizeUnlistsAndReleases) {
    for (const CaptureCase& c : captureCases()) {
        SCOPED_TRACE(c.name);
        PostEffectBase* object = c.make(-1.0f);
        object->initialize();
        mgfx::CDX9Texture* capture = c.capture(object);
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->addRef(), 2);
        // No frame has been drawn, so the capture is still waiting in the list when the object is
        // deleted.
        EXPECT_EQ(ScreenOverlayList::count(), 1u);
        delete object;
        EXPECT_EQ(ScreenOverlayList::count(), 0u) << "a deleted capture is never copied into";
        EXPECT_EQ(capture->release(), 0);
    }
}

TEST_F(CaptureKinds, CrossFadeRateFollowsItsFadeClock) {
    std::size_t cursor = 0;
    PostEffectCrossFade fade(0, 1.0f, nullptr, cursor);
    fade.initialize();
    Vector4 rate = vector4(fade, "f4ColorRate");
    EXPECT_FLOAT_EQ(rate.x, 1.0f);
    // Before any update, w is the member's initial 0.
    EXPECT_FLOAT_EQ(rate.w, 0.0f);
    fade.update(0.0f);
    fade.update(0.5f);
    rate = vector4(fade, "f4ColorRate");
    EXPECT_FLOAT_EQ(rate.y, 1.0f);
    EXPECT_FLOAT_EQ(rate.w, 0.5f);
    // 0.5 + 0.6 passes the one-second time: the object is done and the rate ends at exactly 1, not
    // 1.1.
    fade.update(0.6f);
    EXPECT_TRUE(fade.isDone());
    EXPECT_FLOAT_EQ(vector4(fade, "f4ColorRate").w, 1.0f);
}

TEST_F(CaptureKinds, WaveTimeWrapsAtItsCycleAndSetVectorWritesItsShape) {
    std::size_t cursor = 0;
    PostEffectWave wave(0, 2.0f, nullptr, cursor);
    wave.initialize();
    EXPECT_FLOAT_EQ(scalar(wave, "g_fReflaction"), 0.2f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fAmplitude"), 0.4f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fVelocity"), 1.0f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fWaveLength"), 0.25f);
    EXPECT_FLOAT_EQ(vector4(wave, "g_f4ColorRate").w, 1.0f);
    wave.update(0.0f);
    // Still below the 1.3 cycle, so the time is written unwrapped.
    wave.update(1.25f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fTime"), 1.25f);
    wave.update(0.1f);
    // 1.25 + 0.1 = 1.35 wraps to 0.05. A tolerance is used because the subtraction leaves the
    // rounding error large beside so small a result.
    EXPECT_NEAR(scalar(wave, "g_fTime"), 0.05f, 1e-5f);
    // The fade clock does not wrap with the wave: it stands at 1.35 of 2 seconds, a rate of 0.675.
    EXPECT_NEAR(vector4(wave, "g_f4ColorRate").w, 1.35f / 2.0f, 1e-5f);

    // The values reach the shader without an update in between.
    wave.setVector(2, {0.5f, 0.6f, 0.7f, 0.8f});
    EXPECT_FLOAT_EQ(scalar(wave, "g_fReflaction"), 0.5f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fAmplitude"), 0.6f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fVelocity"), 0.7f);
    EXPECT_FLOAT_EQ(scalar(wave, "g_fWaveLength"), 0.8f);

    wave.setWrap(false);
    // Continues from the wrapped 0.05, so 1.35 now stays past the cycle. This step also takes the
    // fade clock beyond its 2 seconds, but the wave time is written before the clock moves.
    wave.update(1.3f);
    EXPECT_NEAR(scalar(wave, "g_fTime"), 1.35f, 1e-5f);
    // A negative step wraps back into the cycle too.
    PostEffectWave back(0, -1.0f, nullptr, cursor);
    back.initialize();
    // fmod leaves -0.2 as it is, and adding the cycle of 1.3 gives 1.1.
    back.update(-0.2f);
    EXPECT_NEAR(scalar(back, "g_fTime"), 1.1f, 1e-5f);
}

}  // namespace
