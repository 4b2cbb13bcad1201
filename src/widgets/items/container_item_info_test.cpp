// The container screen's detail panel: the item type's picture and name, what a null item
// stops, the fades and the panel's visibility.
#include "widgets/items/container_item_info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "testing/known_answer.h"
#include "widgets/items/item_info_test_support.h"

namespace container_item_info_test {
namespace {

using item_info_test::element;
using item_info_test::image;
using item_info_test::node;
using item_info_test::text;

class ContainerItemInfoTest : public item_info_test::ItemInfoTest {
protected:
    void SetUp() override {
        ItemInfoTest::SetUp();
        if (HasFatalFailure()) return;
        writeText(ContainerItemInfo::kLayoutPath, item_info_test::containerPanelXml());
        defineItem(7, 0, "Stone");
        defineItem(13, 3, "Tonic");
    }
    static vantor::UINode* at(ContainerItemInfo& panel, const char* path) {
        vantor::UINode* root = panel.layout() != nullptr ? panel.layout()->getRoot() : nullptr;
        return root != nullptr ? root->findNode(path) : nullptr;
    }
    static std::int32_t pictureOf(ContainerItemInfo& panel) {
        vantor::UINode* n = at(panel, "item_image");
        vantor::UIImage* i = n != nullptr ? n->asImage() : nullptr;
        return i != nullptr ? i->getImageNo() : -100;
    }
    static std::string nameOf(ContainerItemInfo& panel) {
        const vantor::JText* t = vantor::UINode::findJText(panel.layout()->getRoot(), "item_text");
        return t != nullptr ? t->text() : "<none>";
    }
    static vantor::UIAnimCtrl* fade(ContainerItemInfo& panel) {
        return panel.layout()->findAnimCtrl("fade_in");
    }
};

// The panel shows the type's picture (resized to it) and name; a null item keeps them but stops
// drawing and animating; another item replaces them; the interface's other answers are fixed.
TEST_F(ContainerItemInfoTest, ShowsTheTypeAndANullItemOnlyStopsIt) {
    ContainerItemInfo panel;
    ASSERT_NE(panel.layout(), nullptr);
    EXPECT_EQ(panel.itemId(), -1);
    EXPECT_EQ(panel.getState(), 0);
    EXPECT_TRUE(panel.updateInput());

    const vantor::ItemInstance stone = instance(7);
    panel.setItem(&stone);
    EXPECT_EQ(panel.itemId(), 7);
    EXPECT_EQ(pictureOf(panel), 7);
    // Resized to entry 7 of the style: 16 wide.
    EXPECT_EQ(at(panel, "item_image")->asImage()->getImageParams().width, 16.0f);
    EXPECT_EQ(nameOf(panel), "Stone");

    // While an item is set the layout animates: the fade moves on.
    panel.fadeIn();
    ASSERT_TRUE(fade(panel)->isPlaying());
    const float before = fade(panel)->time;
    panel.update(item_info_test::kFrame);
    EXPECT_GT(fade(panel)->time, before);

    panel.setItem(nullptr);
    EXPECT_EQ(panel.itemId(), -1);
    EXPECT_EQ(pictureOf(panel), 7);
    EXPECT_EQ(nameOf(panel), "Stone");
    const float held = fade(panel)->time;
    panel.update(item_info_test::kFrame);
    EXPECT_EQ(fade(panel)->time, held);

    panel.showItem(13);
    EXPECT_EQ(panel.itemId(), 13);
    EXPECT_EQ(pictureOf(panel), 13);
    EXPECT_EQ(nameOf(panel), "Tonic");
    panel.setMode(1);  // does nothing
    EXPECT_EQ(panel.getState(), 0);

    // Built with an item, the panel shows it at once.
    ContainerItemInfo withItem(&stone);
    EXPECT_EQ(withItem.itemId(), 7);
    EXPECT_EQ(nameOf(withItem), "Stone");
}

// Fading in twice starts the animation once; fading out plays it backwards; visibility acts on
// "top" alone and the item stays.
TEST_F(ContainerItemInfoTest, FadesGuardedByTheShownFlagAndVisibilityKeepsTheItem) {
    ContainerItemInfo panel;
    const vantor::ItemInstance stone = instance(7);
    panel.setItem(&stone);
    panel.fadeIn();
    EXPECT_TRUE(panel.isShown());
    for (int i = 0; i < 3; ++i) panel.update(item_info_test::kFrame);
    const float midway = fade(panel)->time;
    EXPECT_GT(midway, 0.0f);
    panel.fadeIn();  // already shown: not rewound
    EXPECT_EQ(fade(panel)->time, midway);

    panel.fadeOut();
    EXPECT_FALSE(panel.isShown());
    EXPECT_TRUE(fade(panel)->reverse);
    EXPECT_TRUE(fade(panel)->isPlaying());
    panel.fadeOut();  // already hidden: nothing
    EXPECT_TRUE(fade(panel)->reverse);

    panel.setVisible(false);
    EXPECT_FALSE(at(panel, "top")->isVisible());
    EXPECT_EQ(panel.itemId(), 7);
    panel.setVisible(true);
    EXPECT_TRUE(at(panel, "top")->isVisible());
    EXPECT_TRUE(panel.draw());
}

// Without its layout file the panel has no nodes and every call is harmless.
TEST_F(ContainerItemInfoTest, AMissingLayoutLeavesAnInertPanel) {
    ASSERT_TRUE(std::filesystem::remove(folder / ContainerItemInfo::kLayoutPath));
    ContainerItemInfo panel;
    EXPECT_EQ(at(panel, "top"), nullptr);
    const vantor::ItemInstance stone = instance(7);
    panel.setItem(&stone);
    panel.fadeIn();
    panel.fadeOut();
    panel.setVisible(false);
    EXPECT_TRUE(panel.update(item_info_test::kFrame));
    EXPECT_TRUE(panel.draw());
    EXPECT_EQ(panel.itemId(), 7);
}

// The sample data's panel loads over the detail window's styles and shows a type.
TEST_F(ContainerItemInfoTest, TheSampleLayoutShowsAType) {
    for (const char* file :
         {"uil_z64_container_item01.xml", "uis_z64_item_info.xml", "uia_z64_item_info.xml"})
        copySampleLayout(file);
    if (HasFatalFailure()) return;
    ContainerItemInfo panel;
    for (const char* path : {"top", "top/item_image", "top/item_text"})
        EXPECT_NE(at(panel, path), nullptr) << path;
    ASSERT_NE(fade(panel), nullptr);
    panel.showItem(13);
    EXPECT_EQ(nameOf(panel), "Tonic");
    EXPECT_EQ(pictureOf(panel), 13);
    panel.fadeIn();
    EXPECT_TRUE(fade(panel)->isPlaying());
}

}  // namespace
}  // namespace container_item_info_test
