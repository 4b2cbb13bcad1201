// Text slider: the wait / slide / wait / fade cycle over its text child, what stops it and what
// restarts it, and its settings from layouts and copies. Feed: the picture only under the
// database's warning bits, centred at its natural size.
#include "ui/text/ui_text_slider.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_test_support.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "testing/v9t_writer.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/render/ui_traversers.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace vantor {
namespace {

// A slider whose text width the test sets.
class SliderTestSlider : public UITextSlider {
public:
    SliderTestSlider() : UITextSlider(nullptr) {}
    float width = 0.0f;

protected:
    float textWidth(UIText* /*text*/) override { return width; }
};

class UITextSliderTest : public ::testing::Test {
protected:
    void SetUp() override {
        text = UIText::create(nullptr);
        ASSERT_NE(text, nullptr);
        text->attachTo(&slider, true);
        slider.slideAreaWidth = 200.0f;
        slider.width = 300.0f;  // 100 wider than the area
    }
    void TearDown() override {
        if (text != nullptr) {
            text->detach();
            UINode::destroy(text);
        }
    }
    void run(int updates, float dt = 0.25f) {
        for (int i = 0; i < updates; ++i) slider.update(dt);
    }

    SliderTestSlider slider;
    UIText* text = nullptr;
};

TEST_F(UITextSliderTest, KindsCastsAndDefaults) {
    EXPECT_EQ(slider.getKind(), 12);
    EXPECT_EQ(slider.asTextSlider(), &slider);
    UINode* created = createUINodeByKind(nullptr, UI_KIND_TEXT_SLIDER);
    ASSERT_NE(created, nullptr);
    UITextSlider* s = created->asTextSlider();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->slideAreaWidth, 0.0f);
    EXPECT_EQ(s->waitTime, 1.0f);
    EXPECT_EQ(s->slidingSpeed, 40.0f);
    EXPECT_EQ(s->endWaitTime, 1.0f);
    EXPECT_EQ(s->fadeOutTime, 1.0f);
    EXPECT_EQ(s->fadeInTime, 1.0f);
    UINode::destroy(created);
}

// Steps of 0.25 s: the first wait ends at update 5, the text reaches x -100 2.5 s later (update
// 15), waits 1 s, fades out over 1 s, jumps back to x 0 and fades in over 1 s.
TEST_F(UITextSliderTest, FullCycleAtFortyUnitsPerSecond) {
    struct Checkpoint {
        int update;  // 1-based count of updates run
        float x;
        int alpha;
        int step;
    };
    const Checkpoint checkpoints[] = {
        {4, 0.0f, 255, 0},
        {5, 0.0f, 255, 1},
        {6, -10.0f, 255, 1},
        {14, -90.0f, 255, 1},
        {15, -100.0f, 255, 1},
        {16, -100.0f, 255, 2},
        {19, -100.0f, 255, 2},
        {20, -100.0f, 255, 3},
        {21, -100.0f, 191, 3},
        {22, -100.0f, 127, 3},
        {23, -100.0f, 63, 3},
        {24, 0.0f, 0, 4},
        {25, 0.0f, 63, 4},
        {27, 0.0f, 191, 4},
        {28, 0.0f, 255, 0},
        // Every step after the first starts one update in (the entering update counts).
        {31, 0.0f, 255, 0},
        {32, 0.0f, 255, 1},
        {33, -10.0f, 255, 1},
    };
    int done = 0;
    for (const Checkpoint& c : checkpoints) {
        run(c.update - done);
        done = c.update;
        EXPECT_FLOAT_EQ(text->position.x, c.x) << "update " << c.update;
        EXPECT_EQ(text->color.a, c.alpha) << "update " << c.update;
        EXPECT_EQ(slider.getStep(), c.step) << "update " << c.update;
    }
}

// A text narrower than the area, or an area of 0 (or below), never moves nor fades.
TEST_F(UITextSliderTest, NarrowTextOrNoAreaNeverMoves) {
    struct Case {
        float area;
        float width;
    };
    const Case cases[] = {{200.0f, 150.0f}, {0.0f, 300.0f}, {-5.0f, 300.0f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        slider.slideAreaWidth = c.area;
        slider.width = c.width;
        text->position.x = 0.0f;
        run(200);
        EXPECT_EQ(text->position.x, 0.0f) << c.area << " " << c.width;
        EXPECT_EQ(text->color.a, 255) << c.area << " " << c.width;
        EXPECT_EQ(slider.getStep(), 0) << c.area << " " << c.width;
        EXPECT_EQ(slider.getStepTime(), 0.0f) << c.area << " " << c.width;
    }
}

// A new width while sliding or fading puts the text back at x 0, opaque, at the first wait.
TEST_F(UITextSliderTest, TextChangeRestartsTheCycle) {
    for (int updates : {10, 22}) {  // sliding; fading out
        slider.width = 300.0f + static_cast<float>(updates);
        run(updates);
        ASSERT_NE(slider.getStep(), 0) << updates;
        slider.width = 320.0f + static_cast<float>(updates);
        run(1);
        EXPECT_EQ(text->position.x, 0.0f) << updates;
        EXPECT_EQ(text->color.a, 255) << updates;
        EXPECT_EQ(slider.getStep(), 0) << updates;
        EXPECT_FLOAT_EQ(slider.getStepTime(), 0.25f) << updates;
    }
}

// Fades of no time end at once, and the text comes back opaque.
TEST_F(UITextSliderTest, ZeroFadeTimesEndOpaque) {
    slider.fadeOutTime = 0.0f;
    slider.fadeInTime = 0.0f;
    run(20);  // the end wait is over: fade out next
    ASSERT_EQ(slider.getStep(), 3);
    run(1);
    EXPECT_EQ(slider.getStep(), 4);
    EXPECT_EQ(text->color.a, 0);
    EXPECT_EQ(text->position.x, 0.0f);
    run(1);
    EXPECT_EQ(slider.getStep(), 0);
    EXPECT_EQ(text->color.a, 255);
}

TEST_F(UITextSliderTest, WithoutATextChildNothingHappens) {
    text->detach();
    UINode* plain = UINode::create(nullptr);
    ASSERT_NE(plain, nullptr);
    plain->attachTo(&slider, true);
    plain->color.a = 7;
    run(40);
    EXPECT_EQ(plain->position.x, 0.0f);
    EXPECT_EQ(plain->color.a, 7);
    EXPECT_EQ(slider.getStepTime(), 0.0f);
    plain->detach();
    UINode::destroy(plain);
}

TEST_F(UITextSliderTest, LayoutsAndCopiesGiveTheSixSettings) {
    tinyxml2::XMLDocument document;
    ASSERT_EQ(document.Parse(R"(<text_slider name="s" slide_area_width="120" )"
                             R"(step00_wait_time="0.5" step01_sliding_speed="80" )"
                             R"(step02_wait_time="2" step03_fade_out_time="0.25" />)"),
              tinyxml2::XML_SUCCESS);
    UIDataBase database;
    UITextSlider* read = UITextSlider::create(&database);
    ASSERT_NE(read, nullptr);
    read->readXml(&database, document.FirstChildElement());
    EXPECT_EQ(read->getName(), "s");
    EXPECT_EQ(read->slideAreaWidth, 120.0f);
    EXPECT_EQ(read->waitTime, 0.5f);
    EXPECT_EQ(read->slidingSpeed, 80.0f);
    EXPECT_EQ(read->endWaitTime, 2.0f);
    EXPECT_EQ(read->fadeOutTime, 0.25f);
    EXPECT_EQ(read->fadeInTime, 1.0f);  // absent: kept

    slider.copyFrom(read);
    EXPECT_EQ(slider.slideAreaWidth, 120.0f);
    EXPECT_EQ(slider.slidingSpeed, 80.0f);
    EXPECT_EQ(slider.fadeOutTime, 0.25f);
    UINode* plain = UINode::create(nullptr);
    ASSERT_NE(plain, nullptr);
    slider.copyFrom(plain);  // not a slider: settings stay
    EXPECT_EQ(slider.slideAreaWidth, 120.0f);
    UINode::destroy(plain);  // the database deletes what it registered
}

// The width the slider reads is the text node's laid-out text.
class UITextSliderLayoutTest : public prim2d_test::Prim2DTest {
protected:
    jtext_test::ScopedAsciiFontTables tables;
};

TEST_F(UITextSliderLayoutTest, SlidesTheLaidOutTextOfItsTextChild) {
    UITextSlider* slider = UITextSlider::create(nullptr);
    UIText* text = UIText::create(nullptr);
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->getJText(), nullptr);
    text->attachTo(slider, true);
    text->setText("AAAAAAAA");
    text->getJText()->update();
    const float width = text->getJText()->getWidth();
    ASSERT_GT(width, 20.0f);
    slider->slideAreaWidth = width - 10.0f;
    for (int i = 0; i < 5; ++i) slider->update(0.25f);
    EXPECT_EQ(slider->getStep(), 1);
    slider->update(0.125f);
    EXPECT_FLOAT_EQ(text->position.x, -5.0f);
    slider->update(0.25f);
    EXPECT_FLOAT_EQ(text->position.x, -10.0f);  // the end: range 10
    EXPECT_EQ(slider->getStep(), 2);

    text->setText("A");  // now narrower than the area
    text->getJText()->update();
    for (int i = 0; i < 40; ++i) slider->update(0.25f);
    EXPECT_EQ(text->position.x, 0.0f);
    EXPECT_EQ(text->color.a, 255);
    EXPECT_EQ(slider->getStep(), 0);
    text->detach();
    UINode::destroy(text);
    UINode::destroy(slider);
}

// ---- Feed -------------------------------------------------------------------------------------

class UIFeedTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();  // the feed loads through the resource service
        createPrim2DVertexPool();
        ASSERT_NE(getPrim2DVertexPool(), nullptr);
    }
    void releaseServices() override {
        destroyPrim2DVertexPool();
        setTextureLoader(nullptr);
    }
    void writeFeedTexture(std::uint32_t log2Width, std::uint32_t log2Height) {
        writeResource("ui/sys_feed.v9t", z64test::v9tSingleTexture(log2Width, log2Height));
    }
};

TEST_F(UIFeedTest, WithoutTheWarningBitsNothingIsLoadedOrDrawn) {
    writeFeedTexture(3, 2);
    for (std::uint32_t mask : {0u, 0x2u, 0x4u}) {
        UIDataBase database;
        database.setWarningMask(mask, true);
        UIFeed* feed = UIFeed::create(&database);
        ASSERT_NE(feed, nullptr);
        EXPECT_EQ(feed->getKind(), 9);
        EXPECT_EQ(feed->asFeed(), feed);
        EXPECT_EQ(feed->getSprite(), nullptr) << mask;
        EXPECT_FALSE(feed->getTextureRef().isReady()) << mask;
        UIRendererBase renderer(device);
        feed->updateWorldColor();
        feed->draw(&renderer);  // nothing to draw with
    }
}

TEST_F(UIFeedTest, WithItsBitsTheSpriteIsCentredAtTheTextureSize) {
    writeFeedTexture(5, 3);  // 32 x 8
    UIDataBase database;
    database.setWarningMask(0x3, true);
    UIFeed* feed = UIFeed::create(&database);
    ASSERT_NE(feed, nullptr);
    ASSERT_TRUE(feed->getTextureRef().isReady());
    // The picture is a resource of the service, shared with later look-ups.
    EXPECT_EQ(feed->getTextureRef().getName(), "ui/sys_feed.v9t");
    VNResourceHandle* found = findLoadedResource("ui/sys_feed.v9t");
    EXPECT_EQ(found, feed->getTextureRef().getHandle());
    if (found != nullptr) found->release();
    VNPrimSprite2D* sprite = feed->getSprite();
    ASSERT_NE(sprite, nullptr);
    mgfx::S_DX9_GD_TEXTURE* texture = feed->getTextureRef().getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_EQ(texture->width, 32u);
    EXPECT_EQ(texture->height, 8u);
    float position[4] = {};
    float size[2] = {};
    sprite->getBounds(position, size);
    EXPECT_FLOAT_EQ(position[0], -16.0f);
    EXPECT_FLOAT_EQ(position[1], -4.0f);
    EXPECT_FLOAT_EQ(size[0], 32.0f);
    EXPECT_FLOAT_EQ(size[1], 8.0f);
}

// Drawing needs bit 0x2 as well as a sprite, and a world alpha above 0.
class UIFeedDrawTest : public prim2d_test::Prim2DTest {
protected:
    void SetUp() override {
        Prim2DTest::SetUp();
        if (HasFatalFailure()) return;
        makeRoleShaders();
    }
};

TEST_F(UIFeedDrawTest, DrawsOnlyWithTheDrawBitAndAlpha) {
    struct Case {
        std::uint32_t mask;
        std::uint8_t alpha;
        std::uint32_t draws;
    };
    const Case cases[] = {{0x1, 255, 0}, {0x3, 255, 1}, {0x3, 0, 0}, {0x2, 255, 0}};
    UIRendererBase renderer(device);
    for (const Case& c : cases) {
        UIDataBase database;
        database.setWarningMask(c.mask, true);
        UIFeed* feed = UIFeed::create(&database);
        ASSERT_NE(feed, nullptr);
        feed->color.a = c.alpha;
        feed->updateWorldColor();
        clearAll();
        feed->draw(&renderer);
        EXPECT_EQ(drawCount(), c.draws) << c.mask << " " << int{c.alpha};
        if (c.draws != 0) {
            EXPECT_EQ(feed->getSprite()->getVertexColorAt(0), feed->getWorldColor().word());
        }
    }
}

// Without the file the feed still has its sprite, empty and untextured.
TEST_F(UIFeedTest, AMissingPictureLeavesAnEmptySprite) {
    UIDataBase database;
    database.setWarningMask(0x1, true);
    UIFeed* feed = UIFeed::create(&database);
    ASSERT_NE(feed, nullptr);
    EXPECT_FALSE(feed->getTextureRef().isReady());
    ASSERT_NE(feed->getSprite(), nullptr);
    EXPECT_EQ(feed->getSprite()->getTexture(), nullptr);
}

}  // namespace
}  // namespace vantor
