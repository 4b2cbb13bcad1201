// The image node over real style files and textures loaded through the resource service:
// style and image-number resolution, sizes, gauge cuts, flicker, primitive kinds, draw,
// size copies, texture release and restore, position ratios and the layout commands.
#include "ui/image/ui_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_nine_slice.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/resource_objects.h"
#include "testing/v9t_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/render/ui_traversers.h"
#include "ui/style/ui_style.h"

namespace vantor {
namespace {

// Textures: 32 x 32 and 256 x 32. Styles of every kind the node uses.
constexpr const char kImgTestStyles[] = R"(<root>
  <image name="default_image" texture="ui/t32.v9t" uvwh="0,0,16,8"/>
  <image name="whole" texture="ui/t256.v9t"/>
  <image name="rect100" texture="ui/t256.v9t" uvwh="0,0,100,20" color="255,128,0,255"
         alpha_blend="add"/>
  <image name="frame" texture="ui/t32.v9t" uvwh="0,0,32,32" edge_margin="8,4,8,4"
         prim_type="stretch"/>
  <image name="tile" texture="ui/t32.v9t" uvwh="0,0,32,32" edge_margin="8,4,8,4"
         prim_type="wrap"/>
  <image_list name="list">
    <image texture="ui/t32.v9t" uvwh="0,0,10,5"/>
    <image texture="ui/t32.v9t" uvwh="0,0,20,6"/>
    <image texture="ui/t256.v9t" uvwh="0,0,30,7"/>
  </image_list>
</root>)";

// Each test writes its own layout file, loads it into a fresh UIDataBase and looks nodes up by
// path. SetUp puts the texture loader, both textures and the style file in place first, because
// loading a layout resolves styles and loads textures at once. A test then calls update() to get a
// primitive and updateTransforms() to get copied sizes and matrices.
class UIImageTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so without this check the
        // files would be written into a half-prepared environment.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        // Sizes are given as powers of two: 5 gives 32 texels and 8 gives 256, so this texture is
        // 32 x 32 and the next one 256 x 32.
        writeTexture("ui/t32.v9t", 5, 5);
        writeTexture("ui/t256.v9t", 8, 5);
        writeLayout("uis_img.xml", kImgTestStyles);
    }
    // The loader is set through a free function and so outlives the fixture object. It is cleared
    // here, after the base has released its services, to keep it from carrying over into later
    // tests.
    void releaseServices() override {
        UILayoutTest::releaseServices();
        setTextureLoader(nullptr);
    }
    void writeTexture(const std::string& name, std::uint32_t log2Width, std::uint32_t log2Height) {
        writeResource(name, z64test::v9tSingleTexture(log2Width, log2Height));
    }
    // Loads a layout whose root first loads the styles, then holds body.
    void loadBody(UIDataBase& db, const std::string& body) {
        // The style command has to come before body: images resolve their style names while the
        // layout is read, and a name that is not found falls back to default_image.
        writeLayout("uil_img.xml",
                    "<root><command load_style=\"Saves/ui/uis_img.xml\"/>" + body + "</root>");
        // A failed assertion here leaves only loadBody, and the calling test goes on. That is why
        // the tests check their nodes for null before using them.
        ASSERT_TRUE(db.load(layoutPath("uil_img.xml").c_str()));
    }
    // Gives null for an empty database, an unknown path and a node of another kind alike. The path
    // is relative to the root, as in "parent/mid/child".
    static UIImage* image(UIDataBase& db, const char* path) {
        UINode* node = db.getRoot() != nullptr ? db.getRoot()->findNode(path) : nullptr;
        return node != nullptr ? node->asImage() : nullptr;
    }
};

TEST_F(UIImageTest, StyleImageNumberAndSizeResolution) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"plain\"/>"
             "<image name=\"unknown\" style=\"nosuch\"/>"
             "<image name=\"l5\" style=\"list\" image_no=\"5\"/>"
             "<image name=\"l2\" style=\"list\" image_no=\"2\"/>"
             "<image name=\"lneg\" style=\"list\" image_no=\"-1\"/>"
             "<image name=\"sized\" style=\"rect100\" size_wh=\"40,30,9\" size_w=\"50\"/>"
             "<image name=\"whole\" style=\"whole\"/>"
             "<image name=\"minus\" style=\"rect100\" size_w=\"-1\"/>");
    // Checked on its own so that a style file that did not load is reported as such, and not as
    // eight wrong fallbacks below.
    ASSERT_NE(db.findImageStyle("default_image"), nullptr) << "the style file did not load";
    struct Case {
        const char* node;
        const char* style;
        std::int32_t imageNo;
        float width, height;
        std::uint32_t textureWidth;
    };
    // In "l5" the number 5 is past the three list images and is stored as 0, while "lneg" keeps
    // its -1 and still shows image 0, 10 x 5. In "sized" size_wh wins over size_w, so the width is
    // 40 and not 50. In "minus" a width of -1 takes the texture's 256 instead of the rectangle's
    // 100, and the height stays at the rectangle's 20.
    const Case cases[] = {
        {"plain", "default_image", 0, 16, 8, 32},
        {"unknown", "default_image", 0, 16, 8, 32},
        {"l5", "list", 0, 10, 5, 32},
        {"l2", "list", 2, 30, 7, 256},
        {"lneg", "list", -1, 10, 5, 32},
        {"sized", "rect100", 0, 40, 30, 256},
        {"whole", "whole", 0, 256, 32, 256},
        {"minus", "rect100", 0, 256, 20, 256},
    };
    for (const Case& c : cases) {
        UIImage* node = image(db, c.node);
        ASSERT_NE(node, nullptr) << c.node;
        ASSERT_NE(node->getStyle(), nullptr) << c.node;
        EXPECT_EQ(node->getStyle()->getName(), c.style) << c.node;
        EXPECT_EQ(node->getImageNo(), c.imageNo) << c.node;
        EXPECT_FLOAT_EQ(node->getImageParams().width, c.width) << c.node;
        EXPECT_FLOAT_EQ(node->getImageParams().height, c.height) << c.node;
        EXPECT_TRUE(node->getTextureRef().isReady()) << c.node;
        // The texture follows the chosen list image: image 2 of the list lies in the 256 texel
        // file, the other two in the 32 texel file.
        EXPECT_EQ(node->getTextureRef().getWidth(), c.textureWidth) << c.node;
        EXPECT_NE(node->getFlags() & UI_FLAG_TEXTURE_LOADED, 0u) << c.node;
    }
    // A whole-texture rectangle gives a sprite the texture's size.
    UIImage* whole = image(db, "whole");
    // Loading resolves style, size and texture; the primitive is built by update(), so its bounds
    // can only be read after this call.
    whole->update(0.0f);
    ASSERT_NE(whole->getPrimitive(), nullptr);
    float position[4] = {};
    float size[2] = {};
    whole->getPrimitive()->getBounds(position, size);
    EXPECT_FLOAT_EQ(size[0], 256.0f);
    EXPECT_FLOAT_EQ(size[1], 32.0f);
}

// The style's margins 8,4,8,4 add up to 8 + 8 = 16 across and 4 + 4 = 8 down. Smaller sizes are
// raised to these sums both when the layout is read and in the setters.
TEST_F(UIImageTest, EdgeMarginsAreTheSmallestSize) {
    UIDataBase db;
    loadBody(db, "<image name=\"f\" style=\"frame\" size_w=\"10\" size_h=\"3\"/>");
    UIImage* frame = image(db, "f");
    ASSERT_NE(frame, nullptr);
    EXPECT_FLOAT_EQ(frame->getImageParams().width, 16.0f);
    EXPECT_FLOAT_EQ(frame->getImageParams().height, 8.0f);
    EXPECT_FLOAT_EQ(frame->getMinWidth(), 16.0f);
    // 12 is below the minimum of 16, so the width stays where it was; the 40 that follows is above
    // it and is taken as given.
    frame->setWidth(12.0f);
    EXPECT_FLOAT_EQ(frame->getImageParams().width, 16.0f);
    frame->setWidth(40.0f);
    frame->setHeight(2.0f);
    EXPECT_FLOAT_EQ(frame->getImageParams().width, 40.0f);
    EXPECT_FLOAT_EQ(frame->getImageParams().height, 8.0f);

    // Without any style the minimum is 0, and nothing is built or drawn.
    UIImage* bare = UIImage::create(&db);
    ASSERT_NE(bare, nullptr);
    // With a minimum of 0 a negative width still cannot be stored: -5 becomes 0.
    bare->setWidth(-5.0f);
    EXPECT_FLOAT_EQ(bare->getImageParams().width, 0.0f);
    bare->setHeight(7.0f);
    EXPECT_FLOAT_EQ(bare->getImageParams().height, 7.0f);
    bare->update(0.1f);
    UIRendererBase renderer(device);
    bare->draw(&renderer);
    EXPECT_EQ(bare->getPrimitive(), nullptr);
    EXPECT_FALSE(bare->getTextureRef().isReady());
}

// The style rectangle and the node are both 100 wide, so texels and screen units match and one cut
// can be checked in both. The rectangle is 100 x 20 in a 256 x 32 texture, hence the divisions by
// 256 and 32.
TEST_F(UIImageTest, GaugeScalesCutTheTextureRectangle) {
    struct Case {
        const char* attributes;
        float u0, u1;  // texels
        float x, width;
    };
    // A reverse scale of 0.25 keeps the right quarter: the cut starts at 100 - 25 = 75 and the
    // sprite moves along to x 75. A forward scale of 0.5 keeps the left half in place. An offset
    // of 10 slides the texture window to 10..110 and leaves position and size alone.
    const Case cases[] = {
        {"scale_tex_w_rev=\"0.25\"", 75, 100, 75, 25},
        {"scale_tex_w=\"0.5\"", 0, 50, 0, 50},
        {"", 0, 100, 0, 100},
        {"offset_uvwh=\"10,0,0,0\"", 10, 110, 0, 100},
    };
    for (const Case& c : cases) {
        UIDataBase db;
        loadBody(db, std::string("<image name=\"g\" style=\"rect100\" size_w=\"100\" ") +
                         c.attributes + "/>");
        UIImage* g = image(db, "g");
        ASSERT_NE(g, nullptr) << c.attributes;
        g->update(0.0f);
        auto* sprite = dynamic_cast<VNPrimSprite2D*>(g->getPrimitive());
        ASSERT_NE(sprite, nullptr) << c.attributes;
        ASSERT_NE(sprite->region(), nullptr);
        // Vertices 0 and 1 carry the left and right texture edge, and vertex 2 the bottom edge.
        // They are read straight from the sprite's pool region, which has to exist by then.
        const VNPrim2DVertex* v = sprite->region()->vertices();
        EXPECT_FLOAT_EQ(v[0].u, c.u0 / 256.0f) << c.attributes;
        EXPECT_FLOAT_EQ(v[1].u, c.u1 / 256.0f) << c.attributes;
        EXPECT_FLOAT_EQ(v[2].v, 20.0f / 32.0f) << c.attributes;
        float position[4] = {};
        float size[2] = {};
        sprite->getBounds(position, size);
        EXPECT_FLOAT_EQ(position[0], c.x) << c.attributes;
        EXPECT_FLOAT_EQ(size[0], c.width) << c.attributes;
        // update() clears the dirty mark once the primitive is built, so an unchanged node is not
        // rebuilt.
        EXPECT_FALSE(g->isPrimitiveDirty());
    }
}

// With a period of 0.5, one update of 0.3 stays inside it and the second reaches 0.6 and moves on
// one image. After image 2 the number wraps to 0, and width and texture change with each step.
TEST_F(UIImageTest, FlickerStepsThroughTheListAndResizes) {
    UIDataBase db;
    loadBody(db, "<image name=\"k\" style=\"list\" flick_time=\"0.5\"/>");
    UIImage* k = image(db, "k");
    ASSERT_NE(k, nullptr);
    struct Step {
        std::int32_t before, imageNo;
        float width;
        std::uint32_t textureWidth;
    };
    const Step steps[] = {{0, 1, 20, 32}, {1, 2, 30, 256}, {2, 0, 10, 32}, {0, 1, 20, 32}};
    for (const Step& s : steps) {
        k->update(0.3f);
        EXPECT_EQ(k->getImageNo(), s.before) << "within the period";
        k->update(0.3f);
        EXPECT_EQ(k->getImageNo(), s.imageNo);
        EXPECT_FLOAT_EQ(k->getImageParams().width, s.width);
        // The elapsed time restarts at 0 and the extra 0.1 is dropped, so each round of the loop
        // takes the same two updates.
        EXPECT_FLOAT_EQ(k->getImageParams().flickElapsed, 0.0f);
        EXPECT_EQ(k->getTextureRef().getWidth(), s.textureWidth);
    }
}

// The style's prim_type selects the primitive: stretch, wrap, or a sprite when none is given. A
// width offset of 10 widens the sprite from 50 to 60, but a stretched frame keeps its target of 50
// although getWidth() reports 60 for it.
TEST_F(UIImageTest, PrimitiveKindsAndTheOffsetWidth) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"s\" style=\"frame\" size_w=\"50\" offset_uvwh=\"0,0,10,0\"/>"
             "<image name=\"w\" style=\"tile\" size_w=\"50\"/>"
             "<image name=\"p\" style=\"rect100\" size_w=\"50\" offset_uvwh=\"0,0,10,0\"/>");
    UIImage* s = image(db, "s");
    UIImage* w = image(db, "w");
    UIImage* p = image(db, "p");
    ASSERT_TRUE(s && w && p);
    for (UIImage* node : {s, w, p}) node->update(0.0f);
    auto* stretch = dynamic_cast<VNPrim9Stretch2D*>(s->getPrimitive());
    ASSERT_NE(stretch, nullptr);
    EXPECT_FLOAT_EQ(stretch->targetWidth(), 50.0f);  // the offset adds nothing
    EXPECT_FLOAT_EQ(s->getWidth(), 60.0f);           // though the displayed width has it
    auto* wrap = dynamic_cast<VNPrim9Wrap2D*>(w->getPrimitive());
    ASSERT_NE(wrap, nullptr);
    EXPECT_FLOAT_EQ(wrap->targetWidth(), 50.0f);
    ASSERT_NE(dynamic_cast<VNPrimSprite2D*>(p->getPrimitive()), nullptr);
    float position[4] = {};
    float size[2] = {};
    p->getPrimitive()->getBounds(position, size);
    EXPECT_FLOAT_EQ(size[0], 60.0f);

    // Another kind replaces the primitive; freeing leaves none and marks the node dirty.
    UIImageParams params = p->getImageParams();
    params.style = db.findImageStyle("frame");
    // Only the style differs in the copied record. The new kind is checked after the next
    // update(), which does the rebuilding.
    p->setImageParams(params);
    p->update(0.0f);
    EXPECT_NE(dynamic_cast<VNPrim9Stretch2D*>(p->getPrimitive()), nullptr);
    p->freePrimitives();
    EXPECT_EQ(p->getPrimitive(), nullptr);
    EXPECT_TRUE(p->isPrimitiveDirty());
}

TEST_F(UIImageTest, DrawColourBlendCullAndAlpha) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"a\" style=\"rect100\" bold_color=\"10,20,30,127.6\" bold_size=\"2\"/>"
             "<image name=\"b\" style=\"rect100\" alpha_blend=\"sub\"/>");
    UIImage* a = image(db, "a");
    UIImage* b = image(db, "b");
    ASSERT_TRUE(a && b);
    UIRendererBase renderer(device);
    a->color = UIColor{255, 255, 255, 128};
    // draw() works from the world colour, so a change to color has no effect on it until this
    // call.
    a->updateWorldColor();
    a->effectiveCullMode = 2;
    a->update(0.0f);
    a->draw(&renderer);
    VNPrimBase2D* prim = a->getPrimitive();
    ASSERT_NE(prim, nullptr);
    // The style's 255,128,0,255 is multiplied by the node's white with alpha 128, which leaves the
    // colour as it is and gives alpha 128.
    EXPECT_EQ(prim->getVertexColorAt(0), (UIColor{255, 128, 0, 128}.word()));
    EXPECT_EQ(prim->getBlendMode(), 0x114400u);  // the style's "add"
    EXPECT_EQ(prim->getCullMode(), 2);
    // The fractional alpha 127.6 of the layout is rounded to 128, not cut to 127.
    EXPECT_EQ(prim->getBoldColor(), (UIColor{10, 20, 30, 128}.word()));
    EXPECT_FLOAT_EQ(prim->boldSize, 2.0f);
    EXPECT_FALSE(prim->isDirty()) << "drawn: the vertices went up";

    b->update(0.0f);
    b->effectiveCullMode = 0;
    b->draw(&renderer);
    EXPECT_EQ(b->getPrimitive()->getBlendMode(), 0x114422u);  // the node's "sub"
    // An effective cull mode of 0 reaches the primitive as 1, while the 2 set on the other image
    // passes through unchanged.
    EXPECT_EQ(b->getPrimitive()->getCullMode(), 1);
    // A blend mode given to the renderer wins over both the node's and the style's.
    UIRendererBase overriding(device, 0x1100u);
    b->draw(&overriding);
    EXPECT_EQ(b->getPrimitive()->getBlendMode(), 0x1100u);

    // A world alpha of 0 draws nothing.
    b->color.a = 0;
    b->updateWorldColor();
    // The new width makes the primitive dirty again. A draw that uploads would clear that mark, so
    // finding it still set below shows that draw() stopped at the zero alpha.
    b->setWidth(77.0f);
    b->update(0.0f);
    b->draw(&renderer);
    EXPECT_TRUE(b->getPrimitive()->isDirty());
}

TEST_F(UIImageTest, SizeCopyFromTheImageAncestor) {
    UIDataBase db;
    loadBody(
        db,
        "<image name=\"parent\" style=\"rect100\" size_w=\"200\" size_h=\"40\" scale_w=\"1.5\">"
        "  <node name=\"mid\">"
        "    <image name=\"child\" style=\"rect100\" parent_size_copy_w=\"true\""
        "           size_copy_w_offset=\"-10\" scale_w=\"2\" scale_tex_w=\"0.5\""
        "           scale_tex_w_rev=\"0.5\" scale_h=\"3\"/>"
        "  </node>"
        "</image>"
        "<image name=\"orphan\" style=\"rect100\" size_w=\"33\" parent_size_copy_w=\"true\"/>");
    UIImage* parent = image(db, "parent");
    UIImage* child = image(db, "parent/mid/child");
    UIImage* orphan = image(db, "orphan");
    ASSERT_TRUE(parent && child && orphan);
    // The search for a source passes over the plain node "mid" and stops at the nearest image
    // above it. With no image ancestor, as for the orphan, the copy flag has no effect and the
    // node's own width of 33 stays.
    EXPECT_EQ(child->getWidthSource(), parent);
    EXPECT_EQ(child->getHeightSource(), nullptr);
    EXPECT_EQ(orphan->getWidthSource(), nullptr);
    db.updateTransforms();
    const UIImageParams& p = child->getImageParams();
    // The displayed width of the parent is copied, scale included: 200 * 1.5 - 10 = 290.
    EXPECT_FLOAT_EQ(p.width, 290.0f);
    // The child's own width scales, 2 and twice 0.5 in the layout, are set to 1 on the copied
    // axis, so the copied width is shown as it is.
    EXPECT_FLOAT_EQ(p.scaleW, 1.0f);
    EXPECT_FLOAT_EQ(p.scaleTexW, 1.0f);
    EXPECT_FLOAT_EQ(p.scaleTexWRev, 1.0f);
    EXPECT_FLOAT_EQ(p.scaleH, 3.0f);  // no height source
    EXPECT_FLOAT_EQ(p.height, 20.0f);
    EXPECT_FLOAT_EQ(orphan->getImageParams().width, 33.0f);
    // The parent grows: the next transform pass follows.
    parent->setWidth(100.0f);
    db.updateTransforms();
    // The copy is made anew in each pass: 100 * 1.5 - 10 = 140.
    EXPECT_FLOAT_EQ(child->getImageParams().width, 140.0f);

    // Moved out from under its source, which is then deleted: the source is dropped, not read.
    child->detach();
    db.deleteNode(parent);
    child->updateLocalMatrix();
    EXPECT_EQ(child->getWidthSource(), nullptr);
    // Dropping the source keeps the last copied width and does not go back to the style's.
    EXPECT_FLOAT_EQ(child->getImageParams().width, 140.0f);
}

TEST_F(UIImageTest, ReleaseRestoreAndFreeWalks) {
    UIDataBase db;
    loadBody(db, "<node name=\"n\"><image name=\"i\" style=\"rect100\"/></node>");
    UIImage* i = image(db, "n/i");
    ASSERT_NE(i, nullptr);
    i->update(0.0f);
    ASSERT_NE(i->getPrimitive(), nullptr);
    // Both flags are masked together, so the comparison also fails if the two are set at once.
    EXPECT_EQ(i->getFlags() & (UI_FLAG_TEXTURE_LOADED | UI_FLAG_TEXTURE_RELEASED),
              UI_FLAG_TEXTURE_LOADED);

    // This walk deletes the primitives only; the texture stays until the release walk below.
    UIFreeRenderMemTraverser free;
    db.getRoot()->traverse(&free);
    EXPECT_EQ(i->getPrimitive(), nullptr);
    EXPECT_TRUE(i->isPrimitiveDirty());

    UIReleaseDirtyImageTraverser release;
    db.getRoot()->traverse(&release);
    EXPECT_EQ(i->getFlags() & (UI_FLAG_TEXTURE_LOADED | UI_FLAG_TEXTURE_RELEASED),
              UI_FLAG_TEXTURE_RELEASED);
    EXPECT_FALSE(i->getTextureRef().isReady());
    i->update(0.0f);
    EXPECT_EQ(i->getPrimitive(), nullptr) << "no rebuild without the texture";

    UIRestoreLostImageTraverser restore;
    db.getRoot()->traverse(&restore);
    EXPECT_EQ(i->getFlags() & (UI_FLAG_TEXTURE_LOADED | UI_FLAG_TEXTURE_RELEASED),
              UI_FLAG_TEXTURE_LOADED);
    EXPECT_TRUE(i->getTextureRef().isReady());
    // No parameter was touched since the release, so restoring the texture and one update are
    // enough to bring the primitive back.
    i->update(0.0f);
    EXPECT_NE(i->getPrimitive(), nullptr);
}

// The ratio applies to the image's size with its offset, and pos is added after it: 200 * 0.5 + 1
// = 101 across. Row 3 of the matrix holds the translation.
TEST_F(UIImageTest, PositionRatioUsesTheImageSize) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"p\" style=\"rect100\" size_wh=\"200,80,0\" offset_uvwh=\"0,0,0,20\">"
             "  <node name=\"c\" pos=\"1,2,0\" pos_ratio=\"0.5,0.25,0\"/>"
             "</image>");
    UINode* c = db.getRoot()->findNode("p/c");
    ASSERT_NE(c, nullptr);
    db.updateTransforms();
    EXPECT_FLOAT_EQ(c->getLocalMatrix()(3, 0), 101.0f);
    EXPECT_FLOAT_EQ(c->getLocalMatrix()(3, 1), 27.0f);  // (80 + 20) / 4 + 2
}

// Commands run in file order. The first resizes "a" to image 2, 30 x 7; the second changes the
// number and the height but not the width. The negative numbers of the third are ignored, unlike
// an image_no attribute of -1, which is stored.
TEST_F(UIImageTest, LayoutCommandsChangeImages) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"a\" style=\"list\"/>"
             "<image name=\"p\" style=\"rect100\" size_w=\"60\">"
             "  <image name=\"c\" style=\"rect100\"/>"
             "</image>"
             "<command target_node=\"a\" set_image_no_resizing=\"2\"/>"
             "<command target_node=\"a\" set_image_no=\"1\" set_size_h=\"44\"/>"
             "<command target_node=\"a\" set_image_no=\"-3\" set_image_no_resizing=\"-1\"/>"
             "<command target_node=\"p/c\" set_parent_size_copy_w=\"true\""
             " set_size_copy_w_offset=\"5\" set_size_w=\"3\"/>");
    UIImage* a = image(db, "a");
    UIImage* c = image(db, "p/c");
    ASSERT_TRUE(a && c);
    EXPECT_EQ(a->getImageNo(), 1);
    EXPECT_FLOAT_EQ(a->getImageParams().width, 30.0f);  // resized by image 2 only
    EXPECT_FLOAT_EQ(a->getImageParams().height, 44.0f);
    EXPECT_TRUE(c->getImageParams().copyParentWidth);
    EXPECT_FLOAT_EQ(c->getImageParams().copiedWidthOffset, 5.0f);
    EXPECT_EQ(c->getWidthSource(), image(db, "p"));
    db.updateTransforms();
    // The width of 3 set by the command is overwritten by the copy in the transform pass: 60 + 5 =
    // 65.
    EXPECT_FLOAT_EQ(c->getImageParams().width, 65.0f);
}

TEST_F(UIImageTest, CopiesAndTemplatesKeepTheParameters) {
    UIDataBase db;
    loadBody(db,
             "<image name=\"src\" style=\"list\" image_no=\"2\" size_w=\"12\" flick_time=\"3\"/>");
    UIImage* src = image(db, "src");
    ASSERT_NE(src, nullptr);
    UIImage* copy = UIImage::create(&db);
    ASSERT_NE(copy, nullptr);
    copy->applyTemplate(src);
    EXPECT_EQ(copy->getStyle(), src->getStyle());
    EXPECT_EQ(copy->getImageNo(), 2);
    // The source's own 12 is taken over and not worked out again from the style, where image 2
    // would give 30.
    EXPECT_FLOAT_EQ(copy->getImageParams().width, 12.0f);
    EXPECT_FLOAT_EQ(copy->getImageParams().flickTime, 3.0f);
    EXPECT_TRUE(copy->getTextureRef().isReady());
    // Equal handles show that both nodes share one loaded resource; the file is not loaded a
    // second time.
    EXPECT_EQ(copy->getTextureRef().getHandle(), src->getTextureRef().getHandle());
}

}  // namespace
}  // namespace vantor
