// The container screen: its menu of item types per tab with their totals, the sort list and the
// sort mode carried to the next screen, the tabs' remembered cursors, the panel, "All", and the
// item lists with their relist.
#include "widgets/items/container_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/util_mode.h"
#include "ui/menu/ui_menu.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/container_item_info.h"
#include "widgets/items/item_info.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace container_select_test {
namespace {

using item_info_test::element;
using item_info_test::Element;
using item_info_test::image;
using item_info_test::kFrame;
using item_info_test::node;
using item_info_test::text;

// Usable items beyond the shared fixture's (attack 20, heal 21), for a menu longer than a page.
constexpr std::int32_t kFieldItems[] = {22, 23, 24, 25, 26, 27};
// Kinds that belong to no tab of the screen.
constexpr std::int32_t kEquipment = 60;
constexpr std::int32_t kTool = 61;
// Rows the test menu shows.
constexpr int kRows = 4;
// Logical pad buttons.
constexpr std::uint32_t kAll = 10;
constexpr std::uint32_t kSort = 3;
constexpr std::uint32_t kLeftShoulder = 4;
constexpr std::uint32_t kRightShoulder = 7;

std::vector<Element> tabGroup(const char* name) {
    std::vector<Element> tabs;
    for (int i = 0; i < 5; ++i) tabs.push_back(node("tab" + std::to_string(i), {image("text")}));
    return {node(name, std::move(tabs))};
}

// "Saves/ui/z64_cabinet/uil_z64_container.xml": the menu's parts (four sample rows of 30) and
// the row "lf_item_container" under a hidden node, and "top" holding the tabs, the menu and the
// slot counts; "fade_in" fades "top".
std::string containerLayoutXml() {
    std::vector<Element> samples;
    for (int i = 0; i < kRows; ++i) {
        samples.push_back(element("node", {{"name", "s" + std::to_string(i)},
                                           {"pos", "0," + std::to_string(i * 30) + ",0"}}));
    }
    Element templates =
        element("node", {{"name", "templates"}, {"visible", "false"}},
                {node("container_menu_parts", {node("__uimenu_item_list", std::move(samples))}),
                 node("lf_item_container", {text("item_name"), text("item_count")})});
    std::vector<Element> tabs = tabGroup("tabon");
    tabs.push_back(tabGroup("taboff")[0]);
    Element top = node("top", {node("tab_top", std::move(tabs)),
                               element("menu", {{"name", "item_container_menu"},
                                                {"pos", "10,40,0"},
                                                {"template_node", "container_menu_parts"}}),
                               text("now_total_number"), text("max_total_number")});
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_style", item_info_test::kStyleFile},
                                     {"load_anim", item_info_test::kAnimFile}}),
                 std::move(templates), std::move(top),
                 element("anim_ctrl", {{"name", "fade_in"}},
                         {element("bind_node", {{"node", "top"}, {"anim", "ii_fade"}})})}));
}

class ContainerSelectTest : public item_select_test::ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        if (HasFatalFailure()) return;
        writeText(ContainerSelect::kLayoutPath, containerLayoutXml());
        writeText(ContainerItemInfo::kLayoutPath, item_info_test::containerPanelXml());
        for (std::int32_t id : kFieldItems)
            defineItem(id, 5, ("Field " + std::to_string(id)).c_str());
        defineItem(kEquipment, 6, "Gauntlet");
        defineItem(kTool, 9, "Hammer");
        ContainerSelect::processSortMode = 0;
    }
    void TearDown() override {
        screen.reset();
        ContainerSelect::processSortMode = 0;
        ItemSelectTest::TearDown();
    }

    // A new screen at (60, 80), run for one frame (step 0 entered).
    ContainerSelect& open() {
        screen = std::make_unique<ContainerSelect>();
        screen->setPosition(60, 80);
        step();
        return *screen;
    }
    void screenFrame() {
        screen->updateInput(kFrame);
        screen->update(kFrame);
    }
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            pad->poll();
            screenFrame();
        }
    }
    void tap(std::uint32_t logical) {
        pad->poll();
        pad->press(logical);
        screenFrame();
    }
    void hat(std::uint32_t direction) {
        dinput::Hardware::setHat(pad->pad, direction);
        pad->poll();
        screenFrame();
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }
    // Presses down, each time followed by a frame with the hat centred.
    void down(int times = 1) {
        for (int i = 0; i < times; ++i) {
            hat(18000);
            step();
        }
    }

    std::vector<std::int32_t> menuIds() const {
        std::vector<std::int32_t> ids;
        for (const ContainerSelect::Entry& e : screen->entries()) ids.push_back(e.itemId);
        return ids;
    }
    std::string rowText(int row, const char* name) const {
        vantor::UIMenu* menu = screen->menu();
        vantor::UINode* item = menu != nullptr ? menu->getItemNodeAt(row) : nullptr;
        const vantor::JText* t = item != nullptr ? vantor::UINode::findJText(item, name) : nullptr;
        return t != nullptr ? t->text() : "<none>";
    }
    std::string layoutText(const char* name) const {
        const vantor::JText* t = vantor::UINode::findJText(screen->layout()->getRoot(), name);
        return t != nullptr ? t->text() : "<none>";
    }
    std::int32_t cursor() const { return screen->menu()->getCursorIndex(); }
    std::int32_t topLine() const { return screen->menu()->getTopLine(); }
    bool playedSe(const char* line) const {
        return std::find(sounds.begin(), sounds.end(), line) != sounds.end();
    }

    std::unique_ptr<ContainerSelect> screen;
};

using item_select_test::kArmor;
using item_select_test::kAttackItem;
using item_select_test::kBook;
using item_select_test::kHealItem;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kWeapon;

// The first tab lists the usable item types of the container's three boxes with their totals,
// one row each; the counts show the main box's used slots and capacity. Equipment and tools
// belong to no tab, but "All" lists their stacks with every other one.
TEST_F(ContainerSelectTest, MenuSumsTheBoxesPerTypeAndAllListsEverything) {
    vantor::itemContainer().setCapacity(120);
    ASSERT_TRUE(fillContainer({{kHealItem, 4},
                               {kAttackItem, 2},
                               {kHealItem, 3},
                               {kWeapon, 1},
                               {kEquipment, 1},
                               {kTool, 2},
                               {kImportantItem, 1}}));
    ASSERT_GE(vantor::itemContainer().material.add(stack(kMaterialA, 1), 1, false), 0);
    vantor::itemContainer().material.slots()[0].count = 6;

    ContainerSelect& s = open();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_MENU);
    EXPECT_TRUE(s.isShown());
    ASSERT_NE(s.menu(), nullptr);
    EXPECT_TRUE(s.menu()->isActive());
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kAttackItem, kHealItem}));
    ASSERT_EQ(s.menu()->getItemCount(), 2);
    EXPECT_EQ(rowText(0, "item_name"), "Bomb");
    EXPECT_EQ(rowText(0, "item_count"), "2");
    EXPECT_EQ(rowText(1, "item_name"), "Salve");
    EXPECT_EQ(rowText(1, "item_count"), "7");
    // Six stacks in the main box (the important one is in its sub-box).
    EXPECT_EQ(layoutText("now_total_number"), "6");
    EXPECT_EQ(layoutText("max_total_number"), "120");

    // Every tab kind with its types: the sub-boxes count, equipment and tools never show.
    const struct {
        std::int32_t kind;
        std::vector<std::int32_t> ids;
        std::int32_t firstTotal;
    } tabs[] = {{1, {kAttackItem, kHealItem}, 2},
                {4, {kWeapon}, 1},
                {5, {kMaterialA}, 6},
                {6, {}, 0},
                {7, {kImportantItem}, 1}};
    for (const auto& tab : tabs) {
        SCOPED_TRACE(tab.kind);
        s.collectEntries(tab.kind);
        EXPECT_EQ(menuIds(), tab.ids);
        if (!tab.ids.empty()) {
            EXPECT_EQ(s.entries()[0].total, tab.firstTotal);
        }
    }
    s.rebuildMenu();

    tap(kAll);
    EXPECT_TRUE(playedSe("playSe 260"));
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_ALL);
    ItemSelect* list = s.itemSelect();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->drawn);
    EXPECT_TRUE(list->isActive());
    EXPECT_FALSE(s.isShown());
    std::vector<std::int32_t> listed;
    for (const vantor::ItemRef& ref : list->entries()) listed.push_back(ref.item->itemId);
    EXPECT_EQ(listed.size(), 8u);
    EXPECT_NE(std::find(listed.begin(), listed.end(), kEquipment), listed.end());
    EXPECT_NE(std::find(listed.begin(), listed.end(), kTool), listed.end());
    s.draw();
}

// "Count" orders by descending total and keeps ascending ids between equal totals; the list
// stays open for another choice, and cancelling it goes back to the menu without fading the
// panel. The next screen of the run starts in the mode chosen.
TEST_F(ContainerSelectTest, CountSortKeepsIdsOnTiesAndCarriesToTheNextScreen) {
    ASSERT_TRUE(fillContainer({{kFieldItems[0], 4}, {kHealItem, 9}, {kAttackItem, 4}}));
    ContainerSelect& s = open();
    EXPECT_EQ(s.sortMode(), ContainerSelect::SORT_BY_ID);
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kAttackItem, kHealItem, kFieldItems[0]}));
    // The panel's fade-in runs out.
    step(30);
    ASSERT_TRUE(s.panel()->isShown());
    vantor::UIAnimCtrl* panelFade = s.panel()->layout()->findAnimCtrl("fade_in");
    ASSERT_NE(panelFade, nullptr);
    ASSERT_FALSE(panelFade->isPlaying());

    tap(kSort);
    EXPECT_TRUE(playedSe("playSe 256"));
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_SORT);
    BalloonSelect* list = s.sortList();
    EXPECT_TRUE(list->isShown());
    EXPECT_TRUE(list->isActive());
    EXPECT_FALSE(s.menu()->isActive());
    EXPECT_EQ(list->getCursor(), 0);
    // Beside the menu node.
    EXPECT_EQ(list->getMenuRect().x, 10.0f + 60.0f);
    EXPECT_EQ(list->getMenuRect().y, 40.0f + 140.0f);

    down();
    tap(scripted_pad::kConfirm);
    step();
    EXPECT_EQ(s.sortMode(), ContainerSelect::SORT_BY_COUNT);
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kHealItem, kAttackItem, kFieldItems[0]}));
    EXPECT_EQ(rowText(0, "item_count"), "9");
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_SORT);
    EXPECT_TRUE(list->isShown());

    tap(scripted_pad::kCancel);
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_MENU);
    EXPECT_FALSE(list->isShown());
    EXPECT_TRUE(s.menu()->isActive());
    EXPECT_TRUE(s.panel()->isShown());
    EXPECT_FALSE(panelFade->isPlaying());
    EXPECT_FALSE(s.isMenuCancelled());

    screen.reset();
    EXPECT_EQ(ContainerSelect::processSortMode, ContainerSelect::SORT_BY_COUNT);
    ContainerSelect& next = open();
    EXPECT_EQ(next.sortMode(), ContainerSelect::SORT_BY_COUNT);
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kHealItem, kAttackItem, kFieldItems[0]}));
}

// The panel shows the default instance of the type under the menu cursor, not a stored stack,
// and hides on an empty tab. Cancel in the menu is what the owner closes the screen on.
TEST_F(ContainerSelectTest, PanelShowsTheTypeUnderTheCursorAndCancelLeaves) {
    vantor::ItemInstance strong = stack(kHealItem, 3, 80.0f);
    ASSERT_GE(vantor::itemContainer().add(strong, 1, false), 0);
    vantor::itemContainer().slots()[0].count = 3;
    ASSERT_TRUE(fillContainer({{kAttackItem, 1}}));
    ContainerSelect& s = open();
    step();
    EXPECT_EQ(s.panel()->itemId(), kAttackItem);
    down();
    step();
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(s.panel()->itemId(), kHealItem);
    EXPECT_EQ(s.probe().itemId, kHealItem);
    EXPECT_EQ(s.probe().quality, 50.0f);
    EXPECT_EQ(s.probe().count, 1);

    vantor::UINode* panelTop = s.panel()->layout()->getRoot()->findNode("top");
    ASSERT_NE(panelTop, nullptr);
    EXPECT_TRUE(panelTop->isVisible());
    // An emptied container leaves the tab empty.
    vantor::itemContainer().clear();
    s.rebuildMenu();
    step();
    EXPECT_TRUE(s.entries().empty());
    EXPECT_FALSE(panelTop->isVisible());
    EXPECT_EQ(s.tabBar().states[0], ItemSelectTabBar::TAB_EMPTY);

    EXPECT_FALSE(s.isMenuCancelled());
    tap(scripted_pad::kCancel);
    EXPECT_TRUE(s.isMenuCancelled());
    EXPECT_TRUE(s.isMenuDecided());
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_MENU);
}

// Each tab keeps its menu cursor and top line across tab changes.
TEST_F(ContainerSelectTest, TabsRestoreTheirCursorAndTopLine) {
    std::vector<std::pair<std::int32_t, std::int32_t>> stacks = {
        {kAttackItem, 1}, {kHealItem, 1}, {kWeapon, 1}, {kArmor, 1}};
    for (std::int32_t id : kFieldItems) stacks.push_back({id, 1});
    ASSERT_TRUE(fillContainer(stacks));
    ContainerSelect& s = open();
    ASSERT_EQ(s.entries().size(), 8u);
    down(6);
    EXPECT_EQ(cursor(), 6);
    EXPECT_EQ(topLine(), 6 - kRows + 1);

    tap(kRightShoulder);
    EXPECT_EQ(s.tabBar().current, 1);
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kWeapon, kArmor}));
    EXPECT_EQ(cursor(), 0);
    down();
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(s.panel()->itemId(), kArmor);

    tap(kLeftShoulder);
    EXPECT_EQ(s.tabBar().current, 0);
    EXPECT_EQ(s.entries().size(), 8u);
    EXPECT_EQ(cursor(), 6);
    EXPECT_EQ(topLine(), 6 - kRows + 1);

    tap(kRightShoulder);
    EXPECT_EQ(cursor(), 1);
    EXPECT_EQ(topLine(), 0);
}

// Deciding a row lists that type's stacks with the detail window on the cursor stack; a relist
// after the owner took a stack keeps the grid cursor, and one after it took the last stack goes
// back to the menu.
TEST_F(ContainerSelectTest, StepTwoListsOneTypeAndRelistKeepsTheCursor) {
    ASSERT_TRUE(fillContainer({{kAttackItem, 1}}));
    // Four stacks of one type, told apart by quality.
    for (float quality : {10.0f, 20.0f, 30.0f, 40.0f})
        ASSERT_GE(vantor::itemContainer().add(stack(kHealItem, 1, quality), 1, false), 0);
    ASSERT_TRUE(fillContainer({{kBook, 1}}));
    ContainerSelect& s = open();
    down();
    tap(scripted_pad::kConfirm);
    step();
    ASSERT_EQ(s.currentStep(), ContainerSelect::STEP_ONE_ITEM);
    ItemSelect* list = s.itemSelect();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->entries().size(), 4u);
    EXPECT_TRUE(list->isActive());
    EXPECT_TRUE(list->drawn);
    EXPECT_EQ(s.itemInfo()->item().itemId, kHealItem);
    EXPECT_EQ(s.itemInfo()->item().quality, 10.0f);

    // The player moved to the third stack; the owner takes the first one.
    list->grid().m_cursorColumn = 2;
    vantor::itemContainer().removeAt(1);
    s.relist();
    EXPECT_EQ(list->entries().size(), 3u);
    EXPECT_EQ(list->grid().m_cursorColumn, 2);
    EXPECT_EQ(s.itemInfo()->item().quality, 40.0f);
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_ONE_ITEM);

    // Nothing left of the type.
    for (int i = 0; i < 3; ++i) vantor::itemContainer().removeAt(1);
    s.relist();
    EXPECT_TRUE(list->entries().empty());
    step();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_MENU);
    EXPECT_FALSE(list->isFadedIn());
    step();
    EXPECT_FALSE(list->drawn);
    EXPECT_TRUE(s.isShown());
    EXPECT_EQ(menuIds(), (std::vector<std::int32_t>{kAttackItem}));
    // relist outside the lists does nothing.
    s.relist();
    EXPECT_EQ(s.currentStep(), ContainerSelect::STEP_MENU);
}

}  // namespace
}  // namespace container_select_test
