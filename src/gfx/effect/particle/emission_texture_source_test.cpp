// Tests of kind 11's texture sources: reference moves, the rectangle and source area defaults,
// and the channel weights and source transform queries.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/particle/emission_shape.h"
#include "testing/expect_vector4.h"

namespace mgfx {
namespace {

// A texture object of a given size that counts its destruction instead of reaching a device.
class SourceTestTexture : public CDX9Texture {
public:
    // The code under test reads only these two fields of the record, so nothing has to be created
    // on a device.
    SourceTestTexture(std::uint16_t width, std::uint16_t height) {
        m_record.width = width;
        m_record.height = height;
    }
    // The tests keep these objects on the stack, so the final release may only be counted and must
    // not free the object.
    void onFinalRelease() override { ++destroyed; }
    int destroyed = 0;
};

// Reads by raw byte offset, independent of the constants in the source, so a moved field makes the
// tests fail.
std::int32_t sourceTestInt(const std::uint8_t* shape, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, shape + at, sizeof v);
    return v;
}
float sourceTestFloat(const std::uint8_t* shape, std::size_t at) {
    float v;
    std::memcpy(&v, shape + at, sizeof v);
    return v;
}
void sourceTestPut(std::uint8_t* shape, std::size_t at, float v) {
    std::memcpy(shape + at, &v, sizeof v);
}

// A kind-11 shape with its defaults.
struct SourceTestShape {
    // The byte array has no initial values of its own; this call has to run before anything reads
    // the record.
    SourceTestShape() { initEmissionShape(bytes, EMISSION_TEXTURE_POINT); }
    S_EMISSION_SHAPE* shape() { return reinterpret_cast<S_EMISSION_SHAPE*>(bytes); }
    // rect words 112..124 and area words 128..140, minimum and maximum.
    std::vector<std::int32_t> rect() const {
        return {sourceTestInt(bytes, 112), sourceTestInt(bytes, 116), sourceTestInt(bytes, 120),
                sourceTestInt(bytes, 124)};
    }
    std::vector<std::int32_t> area() const {
        return {sourceTestInt(bytes, 128), sourceTestInt(bytes, 132), sourceTestInt(bytes, 136),
                sourceTestInt(bytes, 140)};
    }
    // The area block ends the record at 128 + 24 = 152 bytes. The struct has no destructor that
    // releases textures, so a test that binds some has to unbind them itself.
    alignas(8) std::uint8_t bytes[152];
};

TEST(EmissionTextureSourceTest, BindingMovesReferencesFromTheOldTexturesToTheNew) {
    SourceTestTexture a(8, 8), b(8, 8), c(8, 8);
    // With one reference held here, a count of 2 means that the shape added exactly one.
    a.addRef();  // the callers' own references
    b.addRef();
    c.addRef();
    SourceTestShape s;
    s.shape()->bindTextureSources(&a, &b, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(a.getRefCount(), 2);
    EXPECT_EQ(b.getRefCount(), 2);
    EXPECT_EQ(s.shape()->texture(0), &a);
    EXPECT_EQ(s.shape()->texture(1), &b);

    // Both slots give up their old texture, and c gains one reference per slot: 1 + 2 = 3.
    s.shape()->bindTextureSources(&c, &c, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(a.getRefCount(), 1);
    EXPECT_EQ(b.getRefCount(), 1);
    EXPECT_EQ(c.getRefCount(), 3);

    // The same texture again: its count stays, it is never destroyed on the way.
    s.shape()->bindTextureSources(&c, &c, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(c.getRefCount(), 3);
    EXPECT_EQ(c.destroyed, 0);

    // Unbinding gives every count back; a texture whose last reference goes is destroyed.
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(c.getRefCount(), 1);
    EXPECT_EQ(s.shape()->texture(0), nullptr);
    // Nobody else holds d, so binding takes its count from 0 to 1 and unbinding back to 0, which
    // triggers the final release once.
    SourceTestTexture d(4, 4);
    s.shape()->bindTextureSources(&d, nullptr, 0, 0, nullptr, nullptr, false, false);
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(d.getRefCount(), 0);
    EXPECT_EQ(d.destroyed, 1);
    EXPECT_EQ(a.destroyed + b.destroyed + c.destroyed, 0);
}

TEST(EmissionTextureSourceTest, OnlyKindElevenHoldsATextureSource) {
    SourceTestTexture a(8, 8);
    // A shape of another kind in a buffer as long as a kind-11 record: whatever lies past its
    // first 80 bytes must keep the fill pattern.
    alignas(8) std::uint8_t point[80 + 72];
    std::memset(point, 0xAB, sizeof point);
    initEmissionShape(point, EMISSION_POINT);
    auto* shape = reinterpret_cast<S_EMISSION_SHAPE*>(point);
    shape->bindTextureSources(&a, &a, 1, 2, nullptr, nullptr, true, true);
    // Still zero, because the kind is checked before any reference is added.
    EXPECT_EQ(a.getRefCount(), 0);
    for (std::size_t i = 80; i < sizeof point; ++i) ASSERT_EQ(point[i], 0xAB) << i;
    // Starts at ones, so the zeros expected below must have been written by the query.
    Vector4 out{1, 1, 1, 1};
    shape->channelWeights(&out);
    Z64_EXPECT_VEC4_EQ(out, 0.0f, 0.0f, 0.0f, 0.0f);
}

TEST(EmissionTextureSourceTest, TheRectangleIsGivenOrTheBoundTexturesSize) {
    SourceTestTexture primary(64, 32), secondary(16, 8);
    // Two corners, so the expected size is 50 - 10 = 40 by 80 - 20 = 60.
    const std::int32_t given[4] = {10, 20, 50, 80};
    struct Case {
        const char* what;
        SourceTestTexture* primary;
        SourceTestTexture* secondary;
        const std::int32_t* rect;
        std::vector<std::int32_t> want;
    };
    const Case cases[] = {
        {"given", &primary, &secondary, given, {10, 20, 40, 60}},
        {"the primary's", &primary, &secondary, nullptr, {0, 0, 64, 32}},
        {"the secondary's", nullptr, &secondary, nullptr, {0, 0, 16, 8}},
        {"neither", nullptr, nullptr, nullptr, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceTestShape s;
        s.shape()->bindTextureSources(c.primary, c.secondary, 0, 0, c.rect, nullptr, false, false);
        EXPECT_EQ(s.rect(), c.want);
        // Gives the references back before the next case binds the same textures to a fresh shape.
        s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
    }
}

TEST(EmissionTextureSourceTest, TheBindingStoresItsWordsAndOnlyItsTwoOptionBits) {
    SourceTestShape s;
    // Bits outside the two options, set by hand to show that binding leaves them alone.
    const std::uint32_t otherBits = 0xF0u;
    std::memcpy(s.bytes + 108, &otherBits, 4);
    s.shape()->bindTextureSources(nullptr, nullptr, -9, 6, nullptr, nullptr, true, false);
    EXPECT_EQ(sourceTestInt(s.bytes, 96), -9);
    EXPECT_EQ(sourceTestInt(s.bytes, 104), 6);
    EXPECT_EQ(sourceTestInt(s.bytes, 108), 0xF1);
    // The first option is now off and the second on: 0xF1 loses bit 0 and gains bit 1, which
    // proves that a false option clears its bit.
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, true);
    EXPECT_EQ(sourceTestInt(s.bytes, 108), 0xF2);

    // A given source area is copied whole.
    std::uint8_t area[24];
    // Every byte differs, so a short or shifted copy would show, also in the last eight bytes
    // where the minimum and maximum lie.
    for (std::uint8_t i = 0; i < 24; ++i) area[i] = static_cast<std::uint8_t>(i + 1);
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, area, false, false);
    EXPECT_EQ(std::memcmp(s.bytes + 128, area, sizeof area), 0);
}

// Without a texture the source area is 1 x 1; with one, the display's size; offsets and the
// minimum 0, the maximum 1.
void sourceTestExpectDefaultArea(std::int32_t width, std::int32_t height) {
    // The texture's 8 x 8 differs from each display size the callers expect, so the area can't
    // have come from the texture. It is bound as the secondary, which shows that either slot is
    // enough.
    SourceTestTexture texture(8, 8);
    SourceTestShape s;
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(s.area(), (std::vector<std::int32_t>{1, 1, 0, 0}));
    s.shape()->bindTextureSources(nullptr, &texture, 0, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(s.area(), (std::vector<std::int32_t>{width, height, 0, 0}));
    EXPECT_EQ(sourceTestFloat(s.bytes, 144), 0.0f);
    EXPECT_EQ(sourceTestFloat(s.bytes, 148), 1.0f);
    s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
}

TEST(EmissionTextureSourceTest, WithoutADeviceTheSourceAreaIs640By480) {
    // The fallback size applies only while no device exists, so one left over from another test
    // has to stop this test here.
    ASSERT_EQ(CDX9GraphicsDevice::instance(), nullptr);
    sourceTestExpectDefaultArea(640, 480);
}

class EmissionTextureSourceDeviceTest : public mgfx::testing::DeviceTest {};

TEST_F(EmissionTextureSourceDeviceTest, TheSourceAreaIsTheDisplaysSize) {
    // The fixture's display is 64 x 32, unlike the fallback, so these values must come from the
    // device's settings.
    sourceTestExpectDefaultArea(64, 32);
}

class EmissionTextureSourceBareDeviceTest : public mgfx::testing::DeviceTest {
protected:
    // Returning false from this hook leaves the display settings at their 640 x 480 defaults, so
    // the size matches the case with no device at all.
    bool setUpDevice() const override { return false; }
};

TEST_F(EmissionTextureSourceBareDeviceTest, UntilTheDisplayIsSetItIs640By480) {
    sourceTestExpectDefaultArea(640, 480);
}

TEST(EmissionTextureSourceTest, ChannelWeightsByMode) {
    struct Case {
        std::int32_t mode;
        Vector4 weights;  // a = 1
    };
    // The weights of modes 1, 2, 5 and 6 for a = 1. The source's 256 / 16777216 reduces to 1 /
    // 65536.
    const float r = 255.0f / 256.0f, g = 255.0f / 65536.0f, b = 1.0f / 65536.0f;
    // Covers the eight modes and the values just outside them, 0 and 9, plus a negative one; those
    // three must give zeros.
    const Case cases[] = {
        {0, {0, 0, 0, 0}}, {1, {r, g, b, 0}}, {2, {0, b, g, r}},  {3, {1, 0, 0, 0}},
        {4, {0, 0, 0, 1}}, {5, {r, g, b, 0}}, {6, {0, b, g, r}},  {7, {1, 0, 0, 0}},
        {8, {0, 0, 0, 1}}, {9, {0, 0, 0, 0}}, {-1, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SourceTestShape s;
        s.shape()->bindTextureSources(nullptr, nullptr, 0, c.mode, nullptr, nullptr, false, false);
        Vector4 out{};
        s.shape()->channelWeights(&out);
        Z64_EXPECT_VEC4_EQ(out, c.weights.x, c.weights.y, c.weights.z, c.weights.w);
        // Normalised over the range 0.25 .. 0.75: a = 2.
        s.shape()->bindTextureSources(nullptr, nullptr, 0, c.mode, nullptr, nullptr, true, false);
        // 1 / (0.75 - 0.25) = 2, so each weight doubles, and a zero weight stays zero.
        sourceTestPut(s.bytes, 144, 0.25f);
        sourceTestPut(s.bytes, 148, 0.75f);
        s.shape()->channelWeights(&out);
        Z64_EXPECT_VEC4_EQ(out, 2 * c.weights.x, 2 * c.weights.y, 2 * c.weights.z, 2 * c.weights.w);
    }
}

// The expected values assume the 640 x 480 display that applies without a device.
TEST(EmissionTextureSourceTest, SourceTransformMapsTheAreaIntoTheRectangle) {
    SourceTestTexture primary(64, 32), secondary(128, 64);
    // Corners again: stored as position 8, 4 and size 32 x 16.
    const std::int32_t rect[4] = {8, 4, 40, 20};
    // A centred area of half the display: half extents 0.25 and centres 0.5 on both axes. The last
    // two words fill the minimum and maximum, which sourceTransform doesn't read.
    std::int32_t areaWords[6] = {320, 240, 160, 120, 0, 0};
    std::uint8_t area[24];
    std::memcpy(area, areaWords, sizeof area);
    struct Case {
        const char* what;
        SourceTestTexture* primary;
        SourceTestTexture* secondary;
        const std::int32_t* rect;
        const std::uint8_t* area;
        bool normalise;
        Vector4 want;
    };
    // In the defaults case the x offset is (0.5 * 64 + 0.5) / 64 = 0.5078125. With area and
    // rectangle the x scale is 32 * 0.25 / 64 = 0.125; normalised, the half extent is 0.5 instead
    // and it doubles to 0.25, while the offsets stay because the area is centred. The secondary is
    // twice as large each way, which halves all four values.
    const Case cases[] = {
        {"no textures", nullptr, nullptr, rect, area, false, {0, 0, 0, 0}},
        // The display's area over the whole texture: the centre of the texels.
        {"defaults",
         &primary,
         nullptr,
         nullptr,
         nullptr,
         false,
         {0.5f, 0.5078125f, -0.5f, 0.515625f}},
        {"area and rectangle",
         &primary,
         nullptr,
         rect,
         area,
         false,
         {0.125f, 0.3828125f, -0.125f, 0.390625f}},
        {"normalised", &primary, nullptr, rect, area, true, {0.25f, 0.3828125f, -0.25f, 0.390625f}},
        {"the secondary's size",
         nullptr,
         &secondary,
         rect,
         area,
         false,
         {0.0625f, 0.19140625f, -0.0625f, 0.1953125f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SourceTestShape s;
        s.shape()->bindTextureSources(c.primary, c.secondary, 0, 0, c.rect, c.area, c.normalise,
                                      false);
        // Filled with nines so that the case with no textures shows the query clearing its output
        // before it returns.
        Vector4 out{9, 9, 9, 9};
        s.shape()->sourceTransform(&out);
        Z64_EXPECT_VEC4_EQ(out, c.want.x, c.want.y, c.want.z, c.want.w);
        s.shape()->bindTextureSources(nullptr, nullptr, 0, 0, nullptr, nullptr, false, false);
    }
}

}  // namespace
}  // namespace mgfx
