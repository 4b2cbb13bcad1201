// The fan node over real style files and textures loaded through the resource service: the
// disc and sector shapes, image numbers, where the disc sits in the texture, the draw state,
// the offset setter, copies and templates, and inputs that must stay harmless.
#include "ui/kinds/ui_fan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "gfx/device/graphics_device.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/resource_objects.h"
#include "testing/v9t_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style.h"

namespace vantor {
namespace {

// Textures: 256 x 256 and 64 x 32.
constexpr const char kFanTestStyles[] = R"(<root>
  <image name="default_image" texture="ui/fan256.v9t"/>
  <image name="whole" texture="ui/fan64.v9t"/>
  <image name="rect" texture="ui/fan256.v9t" uvwh="16,8,100,20" color="255,128,0,255"
         alpha_blend="add"/>
  <image name="clear" texture="ui/fan256.v9t" color="255,255,255,0"/>
  <image name="missing" texture="ui/no_such_fan.v9t"/>
  <image_list name="list4">
    <image texture="ui/fan256.v9t"/>
    <image texture="ui/fan256.v9t"/>
    <image texture="ui/fan256.v9t"/>
    <image texture="ui/fan64.v9t"/>
  </image_list>
</root>)";

// The factor in ui_fan.cpp sits in an unnamed namespace and cannot be reached from here.
constexpr float kFanTestRadiansPerDegree = 0.017453292f;

// The tests share one route: loadBody reads styles and nodes into a fresh database, fan() finds a
// node by path, update() builds its primitive, and verticesOf() reads the result, with the centre
// at index 0 and the rim from index 1.
class UIFanTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp returns only from there, so nothing is written unless
        // it succeeded.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        // The arguments are powers of two: 8 and 8 make 256 x 256, 6 and 5 make 64 x 32. The
        // second is not square, so swapping width and height would show.
        writeResource("ui/fan256.v9t", z64test::v9tSingleTexture(8, 8));
        writeResource("ui/fan64.v9t", z64test::v9tSingleTexture(6, 5));
        writeLayout("uis_fan.xml", kFanTestStyles);
    }
    void releaseServices() override {
        // The base releases its services first, while the loader is still set.
        UILayoutTest::releaseServices();
        setTextureLoader(nullptr);
    }
    // Loads a layout whose root first loads the styles, then holds body.
    void loadBody(UIDataBase& db, const std::string& body) {
        // The style command stands before the body, because a fan looks up its style while it is
        // being read.
        writeLayout("uil_fan.xml",
                    "<root><command load_style=\"Saves/ui/uis_fan.xml\"/>" + body + "</root>");
        // A failed assertion leaves only this helper, not the calling test, so the tests check the
        // nodes they look up before using them.
        ASSERT_TRUE(db.load(layoutPath("uil_fan.xml").c_str()));
        ASSERT_NE(db.findImageStyle("default_image"), nullptr) << "the style file did not load";
    }
    // Gives null for an empty database, an unknown path or a node that is no fan, so one check in
    // the test covers all three.
    static UIFan* fan(UIDataBase& db, const char* path) {
        UINode* node = db.getRoot() != nullptr ? db.getRoot()->findNode(path) : nullptr;
        return node != nullptr ? node->asFan() : nullptr;
    }
    static const VNPrim2DVertex* verticesOf(const UIFan* f) {
        // Null until an update has built the primitive and it holds a region of the vertex pool.
        const VNPrimFan2D* p = f->getPrimitive();
        return p != nullptr && p->region() != nullptr ? p->region()->vertices() : nullptr;
    }
};

TEST_F(UIFanTest, DefaultsDrawAFullDiscOf64Segments) {
    UIDataBase db;
    loadBody(db, "<fan name=\"d\"/>");
    UIFan* d = fan(db, "d");
    ASSERT_NE(d, nullptr);
    const UIFanSettings& s = d->getSettings();
    ASSERT_NE(s.style, nullptr);
    EXPECT_EQ(s.style->getName(), "default_image");
    EXPECT_FLOAT_EQ(s.radius, 100.0f);
    EXPECT_EQ(s.divSize, 64);
    EXPECT_FLOAT_EQ(s.fanAngle, 6.2831855f);
    EXPECT_FLOAT_EQ(s.fanAngleRatio, 1.0f);
    // The default record says false here, so true shows that the value came from the style.
    EXPECT_TRUE(s.texMinLinear) << "the style's filter when not copied";
    EXPECT_EQ(s.addressU, 1);
    EXPECT_TRUE(d->isPrimitiveDirty());
    EXPECT_EQ(d->getPrimitive(), nullptr) << "built on the first update, not when read";

    d->update(0.0f);
    ASSERT_NE(d->getPrimitive(), nullptr);
    EXPECT_FALSE(d->isPrimitiveDirty());
    const VNPrimFan2D* p = d->getPrimitive();
    EXPECT_EQ(p->segments(), 64);
    // 64 rim vertices and the centre.
    EXPECT_EQ(p->getUsedCount(), 65u);
    EXPECT_EQ(p->getTexture(), d->getTextureRef().getTexture());
    const VNPrim2DVertex* v = verticesOf(d);
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v[0].x, 0.0f);
    EXPECT_FLOAT_EQ(v[0].y, 0.0f);
    // With no offset, no rectangle and reversed scales of 1, the centre lies one radius into the
    // texture: texel 100 of 256.
    EXPECT_FLOAT_EQ(v[0].u, 100.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, 100.0f / 256.0f);
    for (int n = 1; n <= 64; ++n)
        EXPECT_NEAR(std::hypot(v[n].x, v[n].y), 100.0f, 1e-3f) << "rim vertex " << n;
    // The rim starts at the top and closes there.
    EXPECT_NEAR(v[1].x, 0.0f, 1e-4f);
    // y grows downwards on the screen, so the top of the disc is at -100.
    EXPECT_NEAR(v[1].y, -100.0f, 1e-4f);
    EXPECT_NEAR(v[64].x, 0.0f, 1e-3f);
    EXPECT_NEAR(v[64].y, -100.0f, 1e-3f);
    // 64 rim vertices make 63 steps, so vertex 33 is at step 32, which is pi / 63 past the half
    // turn. Its y is 100 * cos(pi / 63), about 99.88, just short of the bottom.
    EXPECT_NEAR(v[33].y, 100.0f * std::cos(3.14159265f / 63.0f), 1e-3f) << "half way round";

    UIRendererBase renderer(device);
    d->draw(&renderer);
    // The primitive has a dirty flag of its own, apart from the node's: the node's clears on
    // rebuilding, this one on drawing.
    EXPECT_FALSE(p->isDirty()) << "drawn: the vertices went up";
    EXPECT_EQ(p->getMaterialColor(), 0xFFFFFFFFu);
    EXPECT_EQ(p->getBlendMode(), 0x554400u) << "the style's \"ave\"";
}

TEST_F(UIFanTest, AnglesRatioRadiusAndSegmentsShapeTheSector) {
    struct Case {
        const char* attributes;
        float startDegrees, sweepDegrees, radius;
        std::int32_t segments;
    };
    // The first row starts at 30 degrees and sweeps 90 x 0.5 = 45, ending at 75. The third runs
    // from -90 to 90, from the left (-40, 0) over the top to the right (40, 0). The last has no
    // sweep: its three rim vertices share one direction, but the vertex count stays 3 + 1.
    const Case cases[] = {
        {"fan_angle=\"90\" fan_angle_ratio=\"0.5\" base_angle=\"30\"", 30, 45, 100, 64},
        {"fan_angle=\"90\" fan_angle_ratio=\"0.5\"", 0, 45, 100, 64},
        {"radius=\"40\" div_size=\"8\" base_angle=\"-90\" fan_angle=\"180\"", -90, 180, 40, 8},
        {"fan_angle_ratio=\"0\" div_size=\"3\"", 0, 0, 100, 3},
    };
    for (const Case& c : cases) {
        // Each case gets its own database, so the node name can stay the same.
        UIDataBase db;
        loadBody(db, std::string("<fan name=\"f\" ") + c.attributes + "/>");
        UIFan* f = fan(db, "f");
        ASSERT_NE(f, nullptr) << c.attributes;
        f->update(0.0f);
        const VNPrimFan2D* p = f->getPrimitive();
        ASSERT_NE(p, nullptr) << c.attributes;
        EXPECT_EQ(p->segments(), c.segments) << c.attributes;
        EXPECT_EQ(p->getUsedCount(), static_cast<std::uint32_t>(c.segments) + 1) << c.attributes;
        EXPECT_FLOAT_EQ(p->radius(), c.radius) << c.attributes;
        // Angle 0 points up and angles grow clockwise, which gives x = r * sin and y = -r * cos in
        // the checks below.
        const float start = c.startDegrees * kFanTestRadiansPerDegree;
        const float end = (c.startDegrees + c.sweepDegrees) * kFanTestRadiansPerDegree;
        EXPECT_NEAR(p->startAngle(), start, 1e-6f) << c.attributes;
        const VNPrim2DVertex* v = verticesOf(f);
        ASSERT_NE(v, nullptr) << c.attributes;
        EXPECT_NEAR(v[1].x, c.radius * std::sin(start), 1e-3f) << c.attributes;
        EXPECT_NEAR(v[1].y, -c.radius * std::cos(start), 1e-3f) << c.attributes;
        // The centre takes index 0, so index segments is the last rim vertex. It must lie exactly
        // on the end of the sweep.
        EXPECT_NEAR(v[c.segments].x, c.radius * std::sin(end), 1e-3f) << c.attributes;
        EXPECT_NEAR(v[c.segments].y, -c.radius * std::cos(end), 1e-3f) << c.attributes;
    }
}

TEST_F(UIFanTest, ImageNumbersAboveTheStyleReadZeroAndTheSetterSwitchesTexture) {
    UIDataBase db;
    loadBody(db,
             "<fan name=\"five\" style=\"list4\" image_no=\"5\"/>"
             "<fan name=\"three\" style=\"list4\" image_no=\"3\"/>"
             "<fan name=\"plain\" image_no=\"1\"/>");
    struct Case {
        const char* node;
        std::int32_t imageNo;
        std::uint32_t textureWidth;
    };
    // The highest number of "list4" is 3, so 5 reads as 0 while 3 stays and selects the 64-wide
    // texture. "plain" uses the default style, whose single image turns 1 into 0.
    const Case cases[] = {{"five", 0, 256}, {"three", 3, 64}, {"plain", 0, 256}};
    for (const Case& c : cases) {
        UIFan* f = fan(db, c.node);
        ASSERT_NE(f, nullptr) << c.node;
        EXPECT_EQ(f->getSettings().imageNo, c.imageNo) << c.node;
        // No update has run yet: reading alone resolves the texture.
        EXPECT_TRUE(f->getTextureRef().isReady()) << c.node;
        EXPECT_EQ(f->getTextureRef().getWidth(), c.textureWidth) << c.node;
    }

    UIFan* five = fan(db, "five");
    five->update(0.0f);
    // The node must be clean here, or the check after the setter would prove nothing.
    EXPECT_FALSE(five->isPrimitiveDirty());
    five->setImageNo(3);
    EXPECT_TRUE(five->isPrimitiveDirty());
    // The reference changes inside the setter, while the primitive gets the new texture only on
    // the update below.
    EXPECT_EQ(five->getTextureRef().getWidth(), 64u);
    five->update(0.0f);
    EXPECT_EQ(five->getPrimitive()->getTexture(), five->getTextureRef().getTexture());
    const VNPrim2DVertex* v = verticesOf(five);
    ASSERT_NE(v, nullptr);
    // The same 100 texels are now divided by 64 and by 32, which gives 1.5625 and 3.125.
    // Coordinates above 1 are kept as they are.
    EXPECT_FLOAT_EQ(v[0].u, 100.0f / 64.0f);
    EXPECT_FLOAT_EQ(v[0].v, 100.0f / 32.0f);
}

// The centre's texel is the rectangle's corner plus the offset plus the reversed scales' share
// of the rectangle, plus the radius; a rectangle without size is the whole texture.
TEST_F(UIFanTest, WhereTheDiscSitsInTheTexture) {
    struct Case {
        const char* attributes;
        float centreX, centreY;  // screen units
        float u, v;              // texels of the centre vertex
        float tw, th;
    };
    // In the second row the centre is (0.5 * 64, 0.75 * 32) = (32, 24), and the radius of 10 makes
    // texels (42, 34). The fourth row adds the rectangle's corner: 16 + 50 + 10 = 76 and 8 + 15 +
    // 10 = 33. In the last row the offset has one number, so v keeps its 0 and stays at 18.
    const Case cases[] = {
        {"style=\"whole\"", 0, 0, 10, 10, 64, 32},
        {"style=\"whole\" scale_tex_w_rev=\"0.5\" scale_tex_h_rev=\"0.25\"", 32, 24, 42, 34, 64,
         32},
        {"style=\"rect\"", 0, 0, 26, 18, 256, 256},
        {"style=\"rect\" scale_tex_w_rev=\"0.5\" scale_tex_h_rev=\"0.25\"", 50, 15, 76, 33, 256,
         256},
        {"style=\"rect\" offset_uv=\"4,6\"", 0, 0, 30, 24, 256, 256},
        {"style=\"rect\" offset_uv=\"4\"", 0, 0, 30, 18, 256, 256},
    };
    for (const Case& c : cases) {
        UIDataBase db;
        // A small radius keeps the expected texels easy to add up by hand.
        loadBody(db, std::string("<fan name=\"f\" radius=\"10\" ") + c.attributes + "/>");
        UIFan* f = fan(db, "f");
        ASSERT_NE(f, nullptr) << c.attributes;
        f->update(0.0f);
        const VNPrim2DVertex* v = verticesOf(f);
        ASSERT_NE(v, nullptr) << c.attributes;
        EXPECT_FLOAT_EQ(v[0].x, c.centreX) << c.attributes;
        EXPECT_FLOAT_EQ(v[0].y, c.centreY) << c.attributes;
        // The table holds texels, while the vertices hold fractions of the texture size.
        EXPECT_FLOAT_EQ(v[0].u, c.u / c.tw) << c.attributes;
        EXPECT_FLOAT_EQ(v[0].v, c.v / c.th) << c.attributes;
    }
}

TEST_F(UIFanTest, DrawColourBlendCullFlagsAndAlpha) {
    UIDataBase db;
    loadBody(db,
             "<fan name=\"a\" style=\"rect\" drop_shadow=\"true\" mask_flag=\"true\"/>"
             "<fan name=\"b\" style=\"rect\" alpha_blend=\"sub\"/>"
             "<fan name=\"clear\" style=\"clear\"/>");
    UIFan* a = fan(db, "a");
    UIFan* b = fan(db, "b");
    UIFan* clear = fan(db, "clear");
    ASSERT_TRUE(a && b && clear);
    UIRendererBase renderer(device);

    a->color = UIColor{255, 255, 255, 128};
    // draw() reads the world colour, so a change to color shows only after this call.
    a->updateWorldColor();
    a->position = Vector4{40, 50, 0, 0};
    // The matrix likewise follows the position only once it is updated. Its element 12, checked
    // below, is the x translation.
    a->updateWorldTransform(true);
    a->effectiveCullMode = 2;
    a->update(0.0f);
    a->draw(&renderer);
    VNPrimFan2D* pa = a->getPrimitive();
    ASSERT_NE(pa, nullptr);
    // The style's (255, 128, 0, 255) times the world's (255, 255, 255, 128), channel by channel.
    EXPECT_EQ(pa->getMaterialColor(), (UIColor{255, 128, 0, 128}.word()));
    EXPECT_EQ(pa->getBlendMode(), 0x114400u) << "the style's \"add\"";
    // Mode 2 passes through unchanged, whereas the 0 given to b below arrives as 1.
    EXPECT_EQ(pa->getCullMode(), 2);
    EXPECT_TRUE(pa->dropShadow);
    EXPECT_TRUE(pa->maskFlag);
    EXPECT_EQ(std::memcmp(pa->worldMatrix, a->getWorldMatrix().data(), sizeof pa->worldMatrix), 0);
    EXPECT_FLOAT_EQ(pa->worldMatrix[12], 40.0f);
    EXPECT_FALSE(pa->isDirty()) << "drawn";

    // "sub" is not 0, so it wins over the "add" of the same style.
    EXPECT_EQ(b->getAlphaBlend(), 3);
    b->effectiveCullMode = 0;
    b->update(0.0f);
    b->draw(&renderer);
    VNPrimFan2D* pb = b->getPrimitive();
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(pb->getBlendMode(), 0x114422u) << "the node's \"sub\"";
    EXPECT_EQ(pb->getCullMode(), 1);
    EXPECT_FALSE(pb->dropShadow);
    // The second argument becomes the renderer's blend override, which replaces even the node's
    // own mode.
    UIRendererBase overriding(device, 0x1100u);
    b->draw(&overriding);
    EXPECT_EQ(pb->getBlendMode(), 0x1100u);

    // A world alpha of 0, or a style alpha of 0, draws nothing: the vertices never go up.
    b->color.a = 0;
    b->updateWorldColor();
    // The earlier draws left the primitive clean. The new offset forces a rebuild and makes it
    // dirty again, so that a skipped draw can be seen.
    b->setOffsetUV(1.0f, 0.0f);
    b->update(0.0f);
    ASSERT_TRUE(pb->isDirty());
    b->draw(&renderer);
    EXPECT_TRUE(pb->isDirty());
    // Here the node is opaque and the zero comes from the style: 255 * 0 / 255 = 0.
    clear->update(0.0f);
    ASSERT_NE(clear->getPrimitive(), nullptr);
    clear->draw(&renderer);
    EXPECT_TRUE(clear->getPrimitive()->isDirty());
    // Alpha is the top byte of the colour word. It is 0 here, so the colour was set although
    // nothing was drawn.
    EXPECT_EQ(clear->getPrimitive()->getMaterialColor() >> 24, 0u);
}

TEST_F(UIFanTest, TheSameOffsetTwiceDoesNotApplyAgain) {
    UIDataBase db;
    loadBody(db, "<fan name=\"f\"/>");
    UIFan* f = fan(db, "f");
    ASSERT_NE(f, nullptr);
    f->update(0.0f);
    ASSERT_FALSE(f->isPrimitiveDirty());
    // The default offset is (0, 0), so this first call already changes nothing.
    f->setOffsetUV(0.0f, 0.0f);
    EXPECT_FALSE(f->isPrimitiveDirty()) << "the current offset";
    f->setOffsetUV(3.0f, 4.0f);
    EXPECT_TRUE(f->isPrimitiveDirty());
    f->update(0.0f);
    const VNPrim2DVertex* v = verticesOf(f);
    ASSERT_NE(v, nullptr);
    // The radius of 100 plus the offset of 3 makes texel 103.
    EXPECT_FLOAT_EQ(v[0].u, 103.0f / 256.0f);
    EXPECT_FLOAT_EQ(v[0].v, 104.0f / 256.0f);
    f->setOffsetUV(3.0f, 4.0f);
    EXPECT_FALSE(f->isPrimitiveDirty()) << "set twice";
    // One differing component is enough to apply the offset.
    f->setOffsetUV(3.0f, 5.0f);
    EXPECT_TRUE(f->isPrimitiveDirty());
    // Rebuilds in the same way as update(), so it clears the flag too.
    f->updatePrimitive();
    EXPECT_FALSE(f->isPrimitiveDirty());
}

TEST_F(UIFanTest, CopiesKeepTheSourceSettingsAndTemplatesRebuild) {
    UIDataBase db;
    // "src" sets values that differ from both the defaults and the style, so each value found in
    // "cp" can be traced to the copy. "fresh" uses the same style without copying and shows what
    // the style alone gives.
    loadBody(db,
             "<fan name=\"src\" style=\"rect\" radius=\"30\" shader=\"glow\" offset_uv=\"2,3\""
             "     tex_min_linear=\"false\" tex_address_wrap_u=\"true\" alpha_blend=\"non\"/>"
             "<fan name=\"cp\" copy=\"src\" div_size=\"6\" offset_uv=\"7\"/>"
             "<fan name=\"fresh\" style=\"rect\" tex_address_wrap_v=\"false\"/>");
    UIFan* src = fan(db, "src");
    UIFan* cp = fan(db, "cp");
    UIFan* fresh = fan(db, "fresh");
    ASSERT_TRUE(src && cp && fresh);
    const UIFanSettings& s = cp->getSettings();
    ASSERT_NE(s.style, nullptr);
    EXPECT_EQ(s.style->getName(), "rect") << "no style given: the copy's";
    EXPECT_FLOAT_EQ(s.radius, 30.0f);
    EXPECT_EQ(s.shader, "glow");
    EXPECT_EQ(s.divSize, 6);
    EXPECT_FLOAT_EQ(s.offsetUV[0], 7.0f);
    EXPECT_FLOAT_EQ(s.offsetUV[1], 3.0f) << "a value not given keeps the current one";
    EXPECT_FALSE(s.texMinLinear) << "a copy does not take the style's filter";
    // "src" asked for wrapping, which is 0. The style's value is 1, as "fresh" shows, so the copy
    // did not read it again.
    EXPECT_EQ(s.addressU, 0);
    EXPECT_EQ(s.alphaBlend, 0) << "\"non\" kept through its name";
    EXPECT_TRUE(fresh->getSettings().texMinLinear);
    EXPECT_EQ(fresh->getSettings().addressU, 1);
    // "false" means clamping and gives 1.
    EXPECT_EQ(fresh->getSettings().addressV, 1);

    UIFan* made = UIFan::create(&db);
    ASSERT_NE(made, nullptr);
    // Unlike the plain copy further down, a template also resolves the texture, so the node can
    // build on its next update.
    made->applyTemplate(src);
    EXPECT_TRUE(made->isPrimitiveDirty());
    EXPECT_TRUE(made->getTextureRef().isReady());
    made->update(0.0f);
    ASSERT_NE(made->getPrimitive(), nullptr);
    EXPECT_FLOAT_EQ(made->getPrimitive()->radius(), 30.0f);
    EXPECT_EQ(made->getPrimitive()->getShaderName(), "glow");

    // copyFrom alone takes the settings but leaves the texture and primitive to the next apply.
    UIFan* copied = UIFan::create(&db);
    ASSERT_NE(copied, nullptr);
    copied->copyFrom(src);
    EXPECT_EQ(copied->getSettings().shader, "glow");
    EXPECT_FALSE(copied->getTextureRef().isReady());
    // The node was never marked dirty and has no texture, so this update returns before making a
    // primitive.
    copied->update(0.0f);
    EXPECT_EQ(copied->getPrimitive(), nullptr);
}

TEST_F(UIFanTest, MissingTexturesStylesAndOutOfRangeSegmentsStayHarmless) {
    UIDataBase db;
    loadBody(db,
             "<fan name=\"missing\" style=\"missing\"/>"
             "<fan name=\"negative\" div_size=\"-5\"/>"
             "<fan name=\"huge\" div_size=\"2000000000\"/>");
    UIRendererBase renderer(device);

    // The style is found but its texture file is not, so the reference stays unready.
    UIFan* missing = fan(db, "missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->getTextureRef().isReady());
    missing->update(0.0f);
    missing->draw(&renderer);
    EXPECT_EQ(missing->getPrimitive(), nullptr) << "no texture size to map the disc onto";
    // The flag stays set, so later updates keep trying.
    EXPECT_TRUE(missing->isPrimitiveDirty());

    UIFan* negative = fan(db, "negative");
    ASSERT_NE(negative, nullptr);
    negative->update(0.0f);
    ASSERT_NE(negative->getPrimitive(), nullptr);
    // -5 is raised to 0. The primitive still exists, and drawing it without segments must not
    // fail.
    EXPECT_EQ(negative->getPrimitive()->segments(), 0);
    negative->draw(&renderer);

    // More segments than the vertex pool holds are cut to what it could ever give.
    UIFan* huge = fan(db, "huge");
    ASSERT_NE(huge, nullptr);
    huge->update(0.0f);
    ASSERT_NE(huge->getPrimitive(), nullptr);
    // The limit is one below the capacity, because the centre needs a vertex as well.
    EXPECT_LT(huge->getPrimitive()->segments(),
              static_cast<std::int32_t>(VNPrim2DVertexPool::kCapacity));
    huge->draw(&renderer);

    // A fan made in code without a style has nothing to build or draw.
    UIFan* bare = UIFan::create(&db);
    ASSERT_NE(bare, nullptr);
    // Without a style the number is stored and the node marked dirty, but no texture is looked up.
    // The update then stops at the missing style.
    bare->setImageNo(2);
    bare->update(0.0f);
    bare->draw(&renderer);
    EXPECT_EQ(bare->getPrimitive(), nullptr);
}

}  // namespace
}  // namespace vantor
