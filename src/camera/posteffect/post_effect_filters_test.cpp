// Monochrome, negative, sepia, glow and overlay-texture post effects over a test pack: the
// parameters they write and their fade clocks.
#include "camera/posteffect/post_effect_filters.h"

#include <gtest/gtest.h>

#include <cstring>

#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_params.h"
#include "camera/posteffect/post_effect_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "system/files/resource_objects.h"
#include "testing/v9t_writer.h"

namespace {

using post_effect_test::Effect;
using post_effect_test::PostEffectKindTest;

// Drives the filter kinds directly, without a manager: each test loads a small pack, constructs an
// effect, calls initialize and then update, and reads the parameters back. The pack must be loaded
// before initialize, because that is when an effect looks for its shader file. Time passes only
// through the dt values given to update, so the expected weights and end times can be worked out
// by hand. TexFilterKind adds the texture loader that the overlay test needs.
class FilterKinds : public PostEffectKindTest {
protected:
    void loadFilterPack() {
        loadPack({{"PostEffectMonotone.zps", {{"fWeight", 1}}},
                  {"PostEffectNegative.zps", {{"fWeight", 1}}},
                  {"PostEffectSepia.zps", {{"fWeight", 1}, {"fCb", 1}, {"fCr", 1}}},
                  {"PostEffectGlow.zps", {{"fHdrThreshold", 1}, {"fGlowAddRate", 1}}},
                  {"PostEffectTexFilter.zps", {{"overlayModifier", 1}, {"INPUT", 0}}}});
    }
    // The texture pointer "INPUT" holds (null when absent).
    static const mgfx::S_DX9_GD_TEXTURE* inputTexture(const vantor::VNPostEffectObject& object) {
        // Stays 0 if the lookup does not fill it in, so the size check below fails and the result
        // is null.
        std::uint32_t size = 0;
        const void* value =
            object.parameters() != nullptr
                ? object.parameters()->getParameter("INPUT", &size, nullptr, nullptr)
                : nullptr;
        const mgfx::S_DX9_GD_TEXTURE* texture = nullptr;
        // The parameter holds the pointer's bytes, so they are copied out, and only when the size
        // is exactly that of a pointer.
        if (value != nullptr && size == sizeof(texture)) std::memcpy(&texture, value, size);
        return texture;
    }
};

EventCommand filterCommand(std::initializer_list<std::int32_t> words) {
    EventCommand cmd;
    for (std::int32_t w : words) cmd.push_back(w);
    return cmd;
}

// The weight follows the elapsed time of the frame before: after the update with dt 0 and five
// steps of 0.1 s it reads 0.4 s, and the sixth step reaches the full weight.
TEST_F(FilterKinds, MonotoneReachesItsWeightHalfASecondAfterCreation) {
    loadFilterPack();
    const EventCommand cmd = filterCommand({0x7500000D, 0, 0, 300, 14, 50, 80});
    // Skips the first five words, so the effect reads 50 as 0.5 s of fade-in and 80 as weight 0.8,
    // which leaves the cursor at 7.
    std::size_t cursor = 5;
    PostEffectMonotone monotone(0, 3.0f, &cmd, cursor);
    EXPECT_EQ(cursor, 7u);
    EXPECT_EQ(monotone.technique, 1);
    EXPECT_FLOAT_EQ(monotone.fadeInTime(), 0.5f);
    EXPECT_FLOAT_EQ(monotone.weight(), 0.8f);
    monotone.initialize();
    EXPECT_FLOAT_EQ(scalar(monotone, "fWeight"), 0.0f);
    monotone.update(0.0f);
    EXPECT_FLOAT_EQ(scalar(monotone, "fWeight"), 0.0f);
    // Update number n sees (n - 1) * 0.1 s elapsed: the fifth gives 0.8 * 0.4 / 0.5 = 0.64, the
    // sixth reaches 0.8 and the seventh stays capped there.
    const float expected[] = {0.0f, 0.16f, 0.32f, 0.48f, 0.64f, 0.8f, 0.8f};
    for (float weight : expected) {
        monotone.update(0.1f);
        EXPECT_NEAR(scalar(monotone, "fWeight"), weight, 1e-5f) << monotone.elapsed();
    }
    // About 0.7 s of the 3 s have passed; the end of the fade-in does not end the effect.
    EXPECT_FALSE(monotone.isDone());
}

TEST_F(FilterKinds, MonotoneFromCodeHasFullWeightAndEndsWithItsTime) {
    loadFilterPack();
    std::size_t cursor = 0;
    PostEffectMonotone monotone(0, 0.25f, nullptr, cursor);
    EXPECT_EQ(monotone.technique, 0);
    monotone.initialize();
    monotone.update(0.0f);
    // A fade-in time of 0 gives full weight even with no time elapsed.
    EXPECT_FLOAT_EQ(scalar(monotone, "fWeight"), 1.0f);
    monotone.update(0.2f);
    EXPECT_FALSE(monotone.isDone());
    // The total of 0.3 s is past the 0.25 s duration, while 0.2 s before was not.
    monotone.update(0.1f);
    EXPECT_TRUE(monotone.isDone());
    // Once done it writes nothing more.
    setPostEffectFloat(monotone, "fWeight", 0.25f);
    monotone.update(0.1f);
    EXPECT_FLOAT_EQ(scalar(monotone, "fWeight"), 0.25f);
}

// Short command: the weight keeps its default and the cursor stops at the end.
TEST_F(FilterKinds, MonotoneWithAShortCommandKeepsTheDefaultWeight) {
    loadFilterPack();
    // Only word 5 is left to read: 25 becomes the 0.25 s fade-in, and nothing remains for the
    // weight.
    const EventCommand cmd = filterCommand({0x7500000D, 0, 0, 100, 14, 25});
    std::size_t cursor = 5;
    PostEffectMonotone monotone(0, 1.0f, &cmd, cursor);
    EXPECT_EQ(cursor, 6u);
    EXPECT_FLOAT_EQ(monotone.fadeInTime(), 0.25f);
    EXPECT_FLOAT_EQ(monotone.weight(), 1.0f);
}

TEST_F(FilterKinds, NegativeSepiaAndGlowSetTheirParameters) {
    loadFilterPack();
    std::size_t cursor = 0;
    PostEffectNegative negative(0, 0.5f, nullptr, cursor);
    negative.initialize();
    EXPECT_FLOAT_EQ(scalar(negative, "fWeight"), 1.0f);
    negative.update(0.3f);
    EXPECT_FALSE(negative.isDone());
    // 0.6 s in total is past the 0.5 s duration.
    negative.update(0.3f);
    EXPECT_TRUE(negative.isDone()) << "the fade clock ends it after its time";

    // A negative time means no end, so even the 100 s step below does not finish it.
    PostEffectSepia sepia(0, -1.0f, nullptr, cursor);
    sepia.initialize();
    EXPECT_FLOAT_EQ(scalar(sepia, "fWeight"), 1.0f);
    EXPECT_FLOAT_EQ(scalar(sepia, "fCb"), -0.2f);
    EXPECT_FLOAT_EQ(scalar(sepia, "fCr"), 0.1f);
    sepia.update(100.0f);
    EXPECT_FALSE(sepia.isDone());

    PostEffectGlow glow(0, -1.0f, nullptr, cursor);
    glow.setHdrThreshold(0.6f);  // before the load: kept, nothing to write into
    EXPECT_FLOAT_EQ(glow.hdrThreshold(), 0.6f);
    glow.initialize();
    ASSERT_NE(glow.postEffect(), nullptr);
    glow.setHdrThreshold(0.7f);
    glow.setGlowAddRate(1.5f);
    EXPECT_FLOAT_EQ(scalar(glow, "fHdrThreshold"), 0.7f);
    EXPECT_FLOAT_EQ(scalar(glow, "fGlowAddRate"), 1.5f);
    EXPECT_FLOAT_EQ(glow.glowAddRate(), 1.5f);
    glow.update(100.0f);
    EXPECT_FALSE(glow.isDone()) << "the glow never finishes";
}

TEST_F(FilterKinds, KindsWithoutTheirShaderFileWriteNothing) {
    // The pack loads but has no file under the names asked for, so initialize finds nothing.
    loadPack({{"PostEffectOther.zps", {{"fWeight", 1}}}});
    std::size_t cursor = 0;
    PostEffectSepia sepia(0, 1.0f, nullptr, cursor);
    sepia.initialize();
    EXPECT_EQ(sepia.postEffect(), nullptr);
    EXPECT_EQ(sepia.parameters(), nullptr);
    // The calls after a failed load must do no harm although there are no parameters to write to.
    sepia.update(0.5f);
    PostEffectGlow glow(0, -1.0f, nullptr, cursor);
    glow.initialize();
    glow.setGlowAddRate(2.0f);
    EXPECT_EQ(glow.parameters(), nullptr);
}

class TexFilterKind : public FilterKinds {
protected:
    void SetUp() override {
        FilterKinds::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here before going on.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
    }
    void releaseServices() override {
        // Undone in reverse order: the loader set in SetUp is removed before the base class
        // releases its services.
        vantor::setTextureLoader(nullptr);
        FilterKinds::releaseServices();
    }
};

TEST_F(TexFilterKind, SetsTheOverlayTextureAndModifier) {
    loadFilterPack();
    // The arguments 3 and 2 are powers of two, giving the 8 x 4 texture checked below.
    writeResource(PostEffectTexFilter::kOverlayTexture, z64test::v9tSingleTexture(3, 2));
    std::size_t cursor = 0;
    PostEffectTexFilter filter(0, -1.0f, nullptr, cursor);
    filter.initialize();
    ASSERT_TRUE(filter.hasOverlay());
    const mgfx::S_DX9_GD_TEXTURE* input = inputTexture(filter);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->width, 8u);
    EXPECT_EQ(input->height, 4u);
    EXPECT_FLOAT_EQ(scalar(filter, "overlayModifier"), 0.5f);
    filter.update(100.0f);
    EXPECT_FALSE(filter.isDone()) << "it never finishes by itself";
}

TEST_F(TexFilterKind, WithoutTheTextureFileInputStaysUnset) {
    loadFilterPack();
    std::size_t cursor = 0;
    PostEffectTexFilter filter(0, -1.0f, nullptr, cursor);
    // No overlay file was written, so the binding is skipped, yet the modifier must still arrive.
    filter.initialize();
    EXPECT_EQ(inputTexture(filter), nullptr);
    EXPECT_FLOAT_EQ(scalar(filter, "overlayModifier"), 0.5f);
}

}  // namespace
