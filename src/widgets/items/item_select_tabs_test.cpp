// The item selection window's sources, tab sets, shown list and grid size, the sort list and the
// filter panel with its field choice.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/text.h"
#include "data/items/item_box.h"
#include "data/items/item_builtin_tables.h"
#include "save/state/event_bridge_services.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "ui/kinds/ui_selector.h"
#include "ui/menu/ui_menu.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/items/item_select.h"
#include "widgets/items/item_select_test_support.h"

namespace item_select_tabs_test {

using item_select_test::element;
using item_select_test::Element;
using item_select_test::kArmor;
using item_select_test::kAttackItem;
using item_select_test::kBook;
using item_select_test::kHealItem;
using item_select_test::kImportantItem;
using item_select_test::kMaterialA;
using item_select_test::kMaterialB;
using item_select_test::kMaterialC;
using item_select_test::kWeapon;
using item_select_test::node;
using item_select_test::text;

// The world map's game-mode type and the items it keeps out of the battle items.
constexpr std::int32_t kWorldMapType = 12;

// "Saves/ui/z64_cabinet/uil_z64_item_filter.xml": the four value texts, the panel's selector
// over six options (four fields, clear, apply), the field list "menu_sub" built on hidden menu
// parts, and the line format "lf_default" with its "text".
inline std::string filterLayoutXml() {
    // The two lists run in parallel: entry i of the selector names node "options/opt<i>", so names
    // and order must agree. A row number of the selector is therefore also the option number that
    // chooseOption takes.
    std::vector<Element> options;
    std::vector<Element> optionList;
    for (int i = 0; i < 6; ++i) {
        const std::string name = "opt" + std::to_string(i);
        options.push_back(node(name));
        optionList.push_back(element("option", {{"node", "options/" + name}}));
    }
    // The templates stay invisible and serve only as patterns. The menu finds its parts through
    // template_node "menu_parts", so that name must match the attribute given to "menu_sub" below.
    Element templates =
        element("node", {{"name", "templates"}, {"visible", "false"}},
                {node("menu_parts", {node("__uimenu_item_list"),
                                     node("__uimenu_cursor", {node("__uimenu_cursor_active"),
                                                              node("__uimenu_cursor_inactive")}),
                                     element("scroll_bar", {{"name", "__uimenu_scroll_bar"}})}),
                 node("lf_default", {text("text")})});
    // The node names are the contract with the tests: filterText looks up paths such as
    // "category/value", and selector() and fieldMenu() look up "selector_menu" and "menu_sub".
    // Renaming one here makes those lookups return null.
    Element top = node(
        "top",
        {node("category", {text("value")}), node("kind", {text("value")}),
         node("potential", {text("value")}), node("item", {text("value")}),
         node("options", std::move(options)),
         element("selector", {{"name", "selector_menu"}},
                 {element("option_list", {}, std::move(optionList))}),
         element("menu",
                 {{"name", "menu_sub"}, {"template_node", "menu_parts"}, {"disp_lines", "10"}})});
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_style", "Saves/ui/uis_common.xml"}}),
                 std::move(templates), std::move(top)}));
}

// Answers the game-mode question for the world map's type while it "runs".
class WorldMapBridge : public EventBridgeServices {
public:
    // A non-null result means "this mode exists". Any type other than 12 gives null even while
    // running is set.
    IGameMode* findMode(std::int32_t type) override {
        // Never dereferenced: the window only asks whether the mode exists.
        return type == kWorldMapType && running ? reinterpret_cast<IGameMode*>(&token) : nullptr;
    }
    // Off by default, so the world map counts as absent until a test case switches it on.
    bool running = false;
    // Only its address matters: it provides a non-null pointer, and the value is not read.
    int token = 0;
};

// A window whose steps a test can push (the submenu that opens the filter panel lives elsewhere).
class StepWindow : public ItemSelect {
public:
    // The using declaration makes pushStep public here, which lets openPanel enter the filter step
    // directly instead of going through a submenu.
    StepWindow() : ItemSelect(false) {}
    using ItemSelect::pushStep;
};

// The fixture drives the window through pad input and frames, then reads back its state. The panel
// helpers build on each other: openPanel must succeed before chooseOption, and openField goes
// through chooseOption. Their ASSERT macros return only from the helper itself, so the calling
// test carries on after a failure.
class ItemSelectTabsTest : public item_select_test::ItemSelectTest {
protected:
    void SetUp() override {
        ItemSelectTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked here before the rest of the setup relies on it.
        if (HasFatalFailure()) return;
        // The layout has to be in place before a test enters the filter step, because the panel is
        // built from this path.
        writeText(ItemSelect::kFilterLayoutPath, filterLayoutXml());
        // The party data outlives a single test, so it is emptied both before and after each one;
        // a leftover battle item would show up in the expected lists.
        clearBattleItems();
    }
    void TearDown() override {
        // The bridge is a local of the test body and is already destroyed when TearDown runs, so
        // the registered pointer is dropped before anything else is done.
        setEventBridgeServices(nullptr);
        clearBattleItems();
        ItemSelectTest::TearDown();
    }
    static void clearBattleItems() {
        // Every item slot of every member is reset, not just the battle slots 4 to 8, so no
        // equipment is left either.
        for (int m = 0; m < vantor::kPartyMembers; ++m) {
            for (vantor::ItemInstance& item : userDataParty().members[m].items)
                item = vantor::ItemInstance();
        }
    }
    // Member m's battle-item slot s (4..8) holds one unit of the item.
    static void giveBattleItem(int member, int slot, std::int32_t id) {
        vantor::ItemInstance unit = stack(id, 1);
        unit.uses = 1;
        userDataParty().members[member].items[slot] = unit;
    }

    // (box kind, slot, item id) of every entry.
    struct Entry {
        std::int32_t boxKind, slot, id;
        // The defaulted comparison checks the three members in turn, which is what lets EXPECT_EQ
        // compare whole vectors of entries.
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entryList() const {
        std::vector<Entry> out;
        // An entry without an item is recorded as id -1, so it shows up as a mismatch in the
        // comparison rather than as a null access.
        for (const vantor::ItemRef& e : window->entries())
            out.push_back({e.boxKind, e.slot, e.item != nullptr ? e.item->itemId : -1});
        return out;
    }
    std::vector<std::int32_t> shownIds() const {
        std::vector<std::int32_t> out;
        // The shown list holds indexes into entries(), not items. Going through it gives the ids
        // in display order, after tab, filter and sorting. Each shown entry must have an item,
        // since there is no null check here.
        for (const std::int32_t i : window->shownList())
            out.push_back(window->entries()[static_cast<std::size_t>(i)].item->itemId);
        return out;
    }
    std::vector<std::int32_t> entryIds() const {
        std::vector<std::int32_t> out;
        // Ids in load order, whatever the tab or filter hides. Like shownIds, this expects each
        // entry to have an item.
        for (const vantor::ItemRef& e : window->entries()) out.push_back(e.item->itemId);
        return out;
    }
    void pressRightShoulder() { press(7); }
    std::pair<int, int> cursor() const {
        // Column first, then row, so (1, 1) in a grid of five columns is cell 6.
        return {window->grid().m_cursorColumn, window->grid().m_cursorRow};
    }
    std::int32_t tabImage(const std::string& path) {
        vantor::UINode* n = cabinetNode(path.c_str());
        vantor::UIImage* i = n != nullptr ? n->asImage() : nullptr;
        // A missing node or one that is not an image gives -100, which matches none of the
        // expected image numbers 0 to 5, so the comparison fails instead of dereferencing null.
        return i != nullptr ? i->getImageNo() : -100;
    }
    bool cabinetVisible(const std::string& path) {
        vantor::UINode* n = cabinetNode(path.c_str());
        // EXPECT is used because ASSERT cannot return from a function with a bool result. A
        // missing node is reported with its path and then counts as not visible.
        EXPECT_NE(n, nullptr) << path;
        return n != nullptr && n->isVisible();
    }

    // A window able to open the filter panel (step 8, entered on the next frame).
    StepWindow& makeStepWindow() {
        auto w = std::make_unique<StepWindow>();
        // The reference is taken before ownership passes to window. The object itself stays where
        // it is, so the reference is good until window is replaced, for example by makeWindow.
        StepWindow& ref = *w;
        window = std::move(w);
        window->setShown(true);
        window->drawn = true;
        return ref;
    }
    void openPanel(StepWindow& w) {
        // Pushing the step only requests it; the idle frame after it performs the change and loads
        // the layout, which is why both are checked after that frame.
        w.pushStep(ItemSelect::STEP_FILTER);
        idle();
        ASSERT_EQ(window->currentStep(), ItemSelect::STEP_FILTER);
        ASSERT_NE(window->filterLayout(), nullptr);
    }
    vantor::UINode* filterNode(const char* path) const {
        // The layout is fetched again on each call, because the window drops it when the panel
        // closes. A closed panel gives null, and selector() and fieldMenu() pass that on.
        vantor::UIDataBase* db = window->filterLayout();
        return db != nullptr && db->getRoot() != nullptr ? db->getRoot()->findNode(path) : nullptr;
    }
    vantor::UISelector* selector() const {
        vantor::UINode* n = filterNode("selector_menu");
        return n != nullptr ? n->asSelector() : nullptr;
    }
    vantor::UIMenu* fieldMenu() const {
        vantor::UINode* n = filterNode("menu_sub");
        return n != nullptr ? n->asMenu() : nullptr;
    }
    std::string filterText(const char* path) const {
        vantor::UIDataBase* db = window->filterLayout();
        const vantor::JText* t =
            db != nullptr ? vantor::UINode::findJText(db->getRoot(), path) : nullptr;
        return t != nullptr ? t->text() : "<none>";
    }
    // Decides option n of the panel's selector.
    void chooseOption(int n) {
        vantor::UISelector* s = selector();
        ASSERT_NE(s, nullptr);
        // The cursor is placed directly instead of being moved with the pad, so the result does
        // not depend on which option was last chosen. The options form a single column, so the row
        // is the option number.
        s->padController.m_cursorColumn = 0;
        s->padController.m_cursorRow = n;
        pressDecide();
    }
    // Opens the choice list of a field (step 9 entered).
    void openField(int field) {
        // Fields 0 to 3 are options 0 to 3 of the selector. The decision only requests the choice
        // step, and the idle frame enters it.
        chooseOption(field);
        idle();
        ASSERT_EQ(window->currentStep(), ItemSelect::STEP_FILTER_CHOICE);
    }
};

TEST_F(ItemSelectTabsTest, SourceKindsListTheirBoxesInOrder) {
    // Basket: A, a key (to the Important sub-box), B. Container: C, a sword; Material sub-box: B;
    // Important sub-box: the key. New items: salve, bomb.
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kImportantItem, 1}, {kMaterialB, 1}}));
    ASSERT_TRUE(fillContainer({{kMaterialC, 1}, {kWeapon, 1}, {kImportantItem, 1}}));
    // The material goes straight into the container's sub-box, so B appears under box kind 4 while
    // C, added the normal way, stays in kind 1. A negative result from add means nothing was
    // stored.
    ASSERT_GE(vantor::itemContainer().material.add(stack(kMaterialB, 1), 1, false), 0);
    ASSERT_TRUE(fillNewItems({{kHealItem, 1}, {kAttackItem, 1}}));
    // Battle items: member 0 slots 4 and 5, member 2 slot 8; the world-map items with member 1.
    giveBattleItem(0, 4, kAttackItem);
    giveBattleItem(0, 5, kHealItem);
    // Slot 5 of this member stays empty on purpose: the listing has to skip gaps. These three ids
    // are the ones expected to vanish on the world map.
    giveBattleItem(1, 4, 356);
    giveBattleItem(1, 6, 359);
    giveBattleItem(1, 7, 360);
    giveBattleItem(2, 8, kAttackItem);
    WorldMapBridge bridge;
    setEventBridgeServices(&bridge);

    // The key was filled second but goes to its own box, so B gets slot 1 of the basket rather
    // than 2, and the key is listed after both as slot 0 of box kind 2.
    const std::vector<Entry> basket = {
        {0, 0, kMaterialA}, {0, 1, kMaterialB}, {2, 0, kImportantItem}};
    // The slot here is a running number over all members, not the slot within a member. Member 1's
    // slots 4, 6 and 7 become 2, 3 and 4, and member 2's slot 8 becomes 5.
    const std::vector<Entry> battle = {{5, 0, kAttackItem}, {5, 1, kHealItem}, {5, 2, 356},
                                       {5, 3, 359},         {5, 4, 360},       {5, 5, kAttackItem}};
    // Items kept out on the world map are dropped before numbering, so the last bomb moves from
    // slot 5 to slot 2 and no gap remains.
    const std::vector<Entry> battleOnWorldMap = {
        {5, 0, kAttackItem}, {5, 1, kHealItem}, {5, 2, kAttackItem}};
    // The first list is taken by value, so joining leaves battle unchanged for the cases that use
    // it alone.
    auto join = [](std::vector<Entry> a, const std::vector<Entry>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        // With a source of 0 or more, the test sets it and reloads explicitly. With -1,
        // setListKind picks the source and loads the list itself.
        std::int32_t source;  // -1: by list kind
        std::int32_t listKind;
        bool worldMap;
        std::vector<Entry> expected;
    };
    // Sources 7 and 9 list the same boxes. List kinds 1 and 2 share source 8 and differ only in
    // whether the basket follows the battle items. A source the window does not know gives an
    // empty list.
    const Case cases[] = {
        {"basket", 0, -1, false, basket},
        {"container and sub-boxes",
         1,
         -1,
         false,
         {{1, 0, kMaterialC}, {1, 1, kWeapon}, {4, 0, kMaterialB}, {3, 0, kImportantItem}}},
        {"new items", 7, -1, false, {{7, 0, kHealItem}, {7, 1, kAttackItem}}},
        {"new items to store", 9, -1, false, {{7, 0, kHealItem}, {7, 1, kAttackItem}}},
        {"battle items and basket", -1, 1, false, join(battle, basket)},
        {"battle items only", -1, 2, false, battle},
        {"battle items on the world map", -1, 2, true, battleOnWorldMap},
        {"unknown source", 3, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeWindow();
        // The mode has to be set before the list is loaded, because that is when the window asks
        // the bridge about it.
        bridge.running = c.worldMap;
        if (c.source >= 0) {
            window->setSource(c.source);
            window->reloadItems();
        } else {
            window->setListKind(c.listKind);
            EXPECT_EQ(window->sourceKind(), 8);
        }
        EXPECT_EQ(entryList(), c.expected);
        EXPECT_FALSE(window->filterActive());
        EXPECT_EQ(cursor(), std::make_pair(0, 0));
    }
}

TEST_F(ItemSelectTabsTest, ListKindsSetTheirTabsAndListKindThreeDoesNotReload) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kHealItem, 1}}));
    struct Case {
        std::int32_t listKind;
        std::vector<std::int32_t> tabs;
        bool tabMode;
        std::int32_t tabContext;
    };
    // Having no tabs and being out of tab mode are separate things: kind 5 has no tabs yet stays
    // in tab mode, while kinds 2 and 4 leave it. Kind 2 is the only one here with tab context 3.
    const Case cases[] = {
        {0, {1, 4, 5, 6, 7}, true, 2}, {1, {8, 14}, true, 2}, {2, {}, false, 3},
        {3, {1, 4, 5, 6}, true, 2},    {4, {}, false, 2},     {5, {}, true, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listKind);
        makeWindow(basketRefs());
        window->setListKind(c.listKind);
        EXPECT_EQ(window->listKind(), c.listKind);
        EXPECT_EQ(window->tabMode(), c.tabMode);
        EXPECT_EQ(window->tabContext(), c.tabContext);
        const ItemSelectTabBar& bar = window->tabBar();
        // The loop covers every tab position, not just the used ones, so it also proves that the
        // unused positions have kind 0, are hidden and show neither of their nodes.
        for (int p = 0; p < ItemSelectTabBar::kTabs; ++p) {
            SCOPED_TRACE(p);
            const bool used = p < static_cast<int>(c.tabs.size());
            EXPECT_EQ(bar.kinds[p], used ? c.tabs[static_cast<std::size_t>(p)] : 0);
            EXPECT_EQ(bar.states[p] == ItemSelectTabBar::TAB_HIDDEN, !used);
            // Each tab has two nodes. The "off" node is shown for every used tab, including the
            // selected one, while the "on" node is shown only for the selected one, here tab 0.
            EXPECT_EQ(cabinetVisible("tab_top/taboff/tab" + std::to_string(p)), used);
            EXPECT_EQ(cabinetVisible("tab_top/tabon/tab" + std::to_string(p)), used && p == 0);
        }
        // The grid and the tab bar both accept input after the call, even for the kinds without
        // tabs.
        EXPECT_TRUE(window->grid().isButtonEnabled(vantor::PAD_ACTIVE));
        EXPECT_TRUE(window->tabBar().isButtonEnabled(vantor::PAD_ACTIVE));
    }

    // Label images on both children: kinds 1, 4, 5, 6, 7 show 0, 1, 2, 3, 4.
    makeWindow(basketRefs());
    window->setListKind(0);
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(tabImage("tab_top/tabon/tab" + std::to_string(p) + "/text"), p);
        EXPECT_EQ(tabImage("tab_top/taboff/tab" + std::to_string(p) + "/text"), p);
    }
    // The image follows the tab's kind, not its position: kind 8 shows image 5 at position 0, and
    // kind 14 shows image 1, the same one as kind 4.
    window->setListKind(1);
    EXPECT_EQ(tabImage("tab_top/taboff/tab0/text"), 5);  // the basket
    EXPECT_EQ(tabImage("tab_top/taboff/tab1/text"), 1);  // battle items

    // Kind 3 keeps the list it has; kind 0 reloads the basket.
    makeWindow({basketRefs()[0]});
    // The bomb is added to the basket behind the window's back, so a list that still holds only A
    // proves that no reload took place.
    ASSERT_TRUE(fillBasket({{kAttackItem, 1}}));
    window->setListKind(3);
    EXPECT_EQ(entryIds(), std::vector<std::int32_t>({kMaterialA}));
    window->setListKind(0);
    EXPECT_EQ(entryIds(), std::vector<std::int32_t>({kMaterialA, kHealItem, kAttackItem}));
    // Tab 0 (attack, heal, support, field items) shows the salve and the bomb.
    EXPECT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem, kAttackItem}));
}

TEST_F(ItemSelectTabsTest, GridSizeFollowsTheShownList) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1},
                            {kMaterialB, 1},
                            {kMaterialC, 1},
                            {kMaterialA, 2},
                            {kMaterialB, 2},
                            {kMaterialC, 2},
                            {kMaterialA, 3},
                            {kMaterialB, 3},
                            {kMaterialC, 3},
                            {kMaterialA, 4}}));
    const std::vector<vantor::ItemRef> all = basketRefs();
    struct Case {
        std::size_t entries;
        int columns, rows;
    };
    // The grid has one column per entry up to five and then gains rows, never falling below 1 by
    // 1. Seven entries give 5 columns and 7 / 5 rounded up, that is 2 rows; no entries still give
    // a single cell.
    for (const Case& c :
         {Case{0, 1, 1}, Case{3, 3, 1}, Case{5, 5, 1}, Case{7, 5, 2}, Case{10, 5, 2}}) {
        SCOPED_TRACE(c.entries);
        makeWindow(std::vector<vantor::ItemRef>(all.begin(), all.begin() + c.entries));
        EXPECT_EQ(window->grid().m_columns, c.columns);
        EXPECT_EQ(window->grid().m_rows, c.rows);
        for (int cell = 0; cell < c.columns * c.rows; ++cell) {
            // A single row keeps every cell; only the cells of several rows follow the list.
            const bool selectable = c.rows == 1 || cell < static_cast<int>(c.entries);
            // Cells are counted row by row: with 7 entries, cell 7 is column 2 of row 1 and the
            // first that cannot be selected. With no entries the single cell (0, 0) stays
            // selectable.
            EXPECT_EQ(window->grid().isSelectable(cell % c.columns, cell / c.columns), selectable)
                << cell;
        }
    }

    // The cursor stays on a cell still shown and goes to (0, 0) from one that is gone.
    makeWindow(all);
    // Column 1, row 1 is cell 1 * 5 + 1 = 6, the last one left once the list shrinks to 7 entries.
    window->grid().m_cursorColumn = 1;
    window->grid().m_cursorRow = 1;
    window->entries().resize(7);
    // Shrinking entries() does not update the shown indexes or the grid. They must be rebuilt
    // before use, or indexes 7 to 9 would point past the end.
    window->rebuildIndex();
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    // Column 4, row 1 is cell 9, beyond the 7 entries, so the next rebuild resets the cursor.
    window->grid().m_cursorColumn = 4;
    window->rebuildIndex();
    EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

TEST_F(ItemSelectTabsTest, EmptyTabShowsNoCellsAndEachTabKeepsItsCursor) {
    // Seven salves and bombs in tab 0; nothing for the equipment tab (1).
    ASSERT_TRUE(fillBasket({{kHealItem, 1},
                            {kAttackItem, 1},
                            {kHealItem, 2},
                            {kAttackItem, 2},
                            {kHealItem, 3},
                            {kAttackItem, 3},
                            {kHealItem, 4}}));
    makeWindow();
    window->setListKind(0);
    ASSERT_EQ(window->shownList().size(), 7u);
    idle();
    // Each push is followed by a frame with the hat centred again; row 1 holds cells 5 and 6.
    moveRight();
    idle();
    moveDown();
    idle();
    ASSERT_EQ(cursor(), std::make_pair(1, 1));
    idle();  // a frame without a tab change keeps the cursor for tab 0

    // Leaving tab 0 stores its cursor (1, 1). Tab 1 is of kind 4 and has not been visited, so it
    // starts at (0, 0).
    pressRightShoulder();
    EXPECT_EQ(window->tabBar().current, 1);
    EXPECT_EQ(window->tabBar().currentKind, 4);
    EXPECT_TRUE(window->shownList().empty());
    EXPECT_EQ(window->tabBar().states[1], ItemSelectTabBar::TAB_EMPTY);
    EXPECT_EQ(cursor(), std::make_pair(0, 0));
    EXPECT_EQ(window->grid().m_rows, 1);
    // The empty list still has one grid cell under the cursor but no entry behind it, so callers
    // of cursorItem must expect null.
    EXPECT_EQ(window->cursorItem(), nullptr);
    EXPECT_TRUE(cabinetVisible("tab_top/tabon/tab1"));
    EXPECT_FALSE(cabinetVisible("tab_top/tabon/tab0"));

    // Tabs 2..4 hold nothing either; the next press wraps around to tab 0 and its cursor.
    for (int i = 0; i < 4; ++i) pressRightShoulder();
    // One press led to tab 1, and four more go 2, 3, 4 and back to 0, since list kind 0 has five
    // tabs.
    EXPECT_EQ(window->tabBar().current, 0);
    EXPECT_EQ(window->shownList().size(), 7u);
    EXPECT_EQ(window->tabBar().states[0], ItemSelectTabBar::TAB_SHOWN);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));
    // The empty mark stays on tab 1 after it is left.
    EXPECT_EQ(window->tabBar().states[1], ItemSelectTabBar::TAB_EMPTY);
}

TEST_F(ItemSelectTabsTest, SortListOpensBesideTheWindow) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}}));
    struct Case {
        int x, y;
        bool categoryValue;
        float listX, listY;
    };
    // Left of x 640 the list opens 350 to the right of the window, from 640 on 100 to its left:
    // 639 gives 989, 640 gives 540. It sits 100 below the window's y, but only 30 below in the
    // category value variant: 216 gives 316 or 246.
    for (const Case& c : {Case{75, 216, false, 425, 316}, Case{639, 100, false, 989, 200},
                          Case{640, 100, false, 540, 200}, Case{900, 50, false, 800, 150},
                          Case{75, 216, true, 425, 246}, Case{700, 216, true, 600, 246}}) {
        SCOPED_TRACE(std::to_string(c.x) + (c.categoryValue ? " category value" : ""));
        makeWindow(basketRefs());
        window->sortEnabled = true;
        if (c.categoryValue) window->useCategoryValueSort();
        window->setPosition(c.x, c.y);
        idle();  // the browse step's first frame enters it
        // The button only requests the sort step; the following frame enters it and places the
        // list.
        press(ItemSelect::kSortButton);
        idle();
        ASSERT_EQ(window->currentStep(), ItemSelect::STEP_SORT);
        const Vector4 rect = window->sortList()->getMenuRect();
        EXPECT_EQ(rect.x, c.listX);
        EXPECT_EQ(rect.y, c.listY);
        EXPECT_TRUE(window->sortList()->isShown());
        EXPECT_TRUE(window->sortList()->isActive());
        // The window's own cursor is no longer highlighted while the sort list has the input.
        EXPECT_FALSE(window->cursorHighlight);
    }
}

TEST_F(ItemSelectTabsTest, SortListVariantsReplaceTheOptions) {
    makeWindow();
    using Options = std::vector<std::string>;
    EXPECT_EQ(window->sortList()->options(),
              Options({"Obtained", "Encyclopedia", "Value", "Quality", "Count", "Size"}));
    window->useShortSortList();
    EXPECT_EQ(window->sortList()->options(), Options({"Obtained", "Quality", "Size"}));
    EXPECT_FALSE(window->categoryValueVariant());
    EXPECT_TRUE(cabinetVisible("under_count_window"));
    // Called on a window that already has the short list: the options are replaced as a whole, so
    // the result is the six full lines plus "Category Value" and not the three short ones plus
    // one.
    window->useCategoryValueSort();
    EXPECT_EQ(window->sortList()->options(),
              Options({"Obtained", "Encyclopedia", "Value", "Quality", "Count", "Size",
                       "Category Value"}));
    EXPECT_EQ(window->sortList()->visibleRows(), 7);
    EXPECT_TRUE(window->categoryValueVariant());
    EXPECT_FALSE(cabinetVisible("under_count_window"));
    EXPECT_FALSE(cabinetVisible("under_confirm_window"));
    // Changing the options does not open the list.
    EXPECT_FALSE(window->sortList()->isShown());
}

TEST_F(ItemSelectTabsTest, SortingAgainAtOnceThenCancelReturnsToBrowsing) {
    // A (quality 10) x 2, B (quality 30) x 5, A (quality 20) x 1.
    vantor::ItemBasket& basket = vantor::itemBasket();
    ASSERT_GE(basket.add(stack(kMaterialA, 1, 10.0f), 1, false), 0);
    ASSERT_GE(basket.add(stack(kMaterialB, 1, 30.0f), 1, false), 0);
    ASSERT_GE(basket.add(stack(kMaterialA, 1, 20.0f), 1, false), 0);
    // The counts are written into the slots after the adds. Slots 0 to 2 follow the order of the
    // adds, so slot 0 is the first A stack and slot 1 is B.
    basket.slots()[0].count = 2;
    basket.slots()[1].count = 5;
    makeWindow(basketRefs());
    window->sortEnabled = true;
    // The sort key is the line number in the full option list: 3 is "Quality" and 4 is "Count".
    // That is why the list's cursor can be compared with it.
    window->sortKey = 4;  // "Count": the list opens on it
    idle();
    press(ItemSelect::kSortButton);
    idle();
    ASSERT_EQ(window->currentStep(), ItemSelect::STEP_SORT);
    EXPECT_EQ(window->sortList()->getCursor(), 4);

    // Both A stacks share an item id, so ids could not show their order; the three qualities
    // differ and identify each stack.
    auto qualities = [this] {
        std::vector<float> out;
        for (const std::int32_t i : window->shownList())
            out.push_back(window->entries()[static_cast<std::size_t>(i)].item->quality);
        return out;
    };
    pressDecide();
    EXPECT_EQ(window->getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_EQ(window->sortKey, 4);
    // B's total 5 before A's 3; A's stacks keep their order.
    EXPECT_EQ(qualities(), std::vector<float>({30.0f, 10.0f, 20.0f}));
    // Deciding applies the order but leaves the list open and active, so another key can be tried
    // at once.
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_SORT);
    EXPECT_TRUE(window->sortList()->isActive());

    idle();
    moveUp();  // "Quality"
    pressDecide();
    EXPECT_EQ(window->getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_EQ(window->sortKey, 3);
    // Quality sorts from high to low by single stack, so the two A stacks now swap, unlike in the
    // sort by count.
    EXPECT_EQ(qualities(), std::vector<float>({30.0f, 20.0f, 10.0f}));
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_SORT);

    // Cancel only closes the list; the last key chosen stays in force and is not rolled back.
    pressCancel();
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_FALSE(window->sortList()->isShown());
    EXPECT_FALSE(window->sortList()->isActive());
    EXPECT_TRUE(window->cursorHighlight);
    EXPECT_EQ(window->sortKey, 3);
}

TEST_F(ItemSelectTabsTest, FilterTestsEachFieldAndTheTab) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1}, {kMaterialB, 1}, {kHealItem, 1}}));
    vantor::ItemInstance withTrait = stack(kMaterialA, 1);
    // The trait is put in the second trait slot, so the filter passes only if it looks beyond the
    // first.
    withTrait.traits[1] = 5;
    makeWindow(basketRefs());
    ItemFilterState& f = window->filter();
    EXPECT_TRUE(window->matchesFilter(withTrait));
    // A stack must satisfy each field that is set, and -1 leaves a field open. Each wrong value is
    // corrected before the next field is tried, so a single field is responsible for each
    // rejection.
    f.category = 4;
    EXPECT_FALSE(window->matchesFilter(withTrait));
    f.category = 3;
    EXPECT_TRUE(window->matchesFilter(withTrait));
    f.baseKind = 2;
    EXPECT_FALSE(window->matchesFilter(withTrait));
    f.baseKind = 0;
    f.trait = 6;
    EXPECT_FALSE(window->matchesFilter(withTrait));
    f.trait = 5;
    f.item = kMaterialB;
    EXPECT_FALSE(window->matchesFilter(withTrait));
    f.item = kMaterialA;
    EXPECT_TRUE(window->matchesFilter(withTrait));

    // The tab test applies only in tab mode.
    window->resetFilter();
    window->setListKind(0);  // tab 0: attack, heal, support and field items
    // The reference is taken after setListKind, because that call reloads the entries from the
    // basket.
    const vantor::ItemRef& material = window->entries()[0];
    ASSERT_EQ(material.item->itemId, kMaterialA);
    EXPECT_FALSE(window->matchesTabAndFilter(material));
    window->setTabMode(false);
    EXPECT_TRUE(window->matchesTabAndFilter(material));
}

TEST_F(ItemSelectTabsTest, FieldChoiceOffersKnownValuesNotRestrictedByTheEditedField) {
    // A (category 3, trait 1), B (category 4, trait 2), C (category 3, trait 3), salve (14).
    vantor::ItemBasket& basket = vantor::itemBasket();
    const std::pair<std::int32_t, std::int16_t> stacks[] = {
        {kMaterialA, 1}, {kMaterialB, 2}, {kMaterialC, 3}, {kHealItem, -1}};
    for (const auto& [id, trait] : stacks) {
        vantor::ItemInstance item = stack(id, 1);
        item.traits[0] = trait;
        ASSERT_GE(basket.add(item, 1, false), 0);
        // The trait is written into the stored slot as well, so the test does not depend on
        // whether add keeps it. The four ids differ, so the last used slot is the one just added.
        basket.slots()[basket.usedCount() - 1].traits[0] = trait;
    }
    for (const std::int32_t id : {kMaterialA, kMaterialB, kHealItem})
        setItemKnowledge(id, 10, true);
    // One level short of the 10 given to the other items: C and trait 3 are in the basket but must
    // not be offered as choices.
    setItemKnowledge(kMaterialC, 9, true);
    setPotentialKnowledge(1, 10, true);
    setPotentialKnowledge(2, 10, true);
    setPotentialKnowledge(3, 9, true);

    StepWindow& w = makeStepWindow();
    w.setItems(basketRefs());
    // The category is set before the panel opens, so the panel has to show an existing value and
    // the later searches run under it.
    window->filter().category = 3;
    openPanel(w);
    // The panel's text is held in Shift-JIS, so the UTF-8 category name is converted before
    // comparing.
    EXPECT_EQ(filterText("category/value"), vantor::utf8ToShiftJis(vantor::itemCategoryName(3)));
    EXPECT_EQ(filterText("item/value"), "None");

    struct Case {
        int field;
        std::vector<std::int32_t> candidates;
    };
    // Each list starts with -1, the "None" line. The search lifts only the restriction of the
    // field being edited and keeps the others. With category 3 set, field 0 still offers 4 and 14,
    // but field 3 offers neither B nor the salve.
    const Case cases[] = {
        // Categories: not held back by the category filter itself.
        {0, {-1, 3, 4, 14}},
        // Kinds of the category-3 stacks: material only.
        {1, {-1, 0}},
        // Traits of category 3 known at 10: trait 1 (trait 3 only at 9).
        {2, {-1, 1}},
        // Items of category 3 known at 10: A (C only at 9).
        {3, {-1, kMaterialA}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        openField(c.field);
        EXPECT_EQ(window->filter().candidates, c.candidates);
        ASSERT_NE(fieldMenu(), nullptr);
        // The menu has one line per candidate, "None" included, so a menu line is directly an
        // index into candidates.
        EXPECT_EQ(fieldMenu()->getItemCount(), static_cast<std::int32_t>(c.candidates.size()));
        EXPECT_TRUE(fieldMenu()->isVisible());
        EXPECT_EQ(window->filter().category, 3);  // restored after the search
        pressCancel();
        EXPECT_EQ(window->currentStep(), ItemSelect::STEP_FILTER);
        EXPECT_FALSE(fieldMenu()->isVisible());
        EXPECT_EQ(window->filter().category, 3);
    }

    // Choosing a value: the field, its remembered line and its text.
    openField(3);
    moveDown();
    pressDecide();
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_FILTER);
    EXPECT_EQ(window->filter().item, kMaterialA);
    EXPECT_EQ(window->filter().lines[4], 1);
    EXPECT_EQ(filterText("item/value"), "Material A");

    // The list opens on the remembered line; "None" clears the field.
    openField(3);
    EXPECT_EQ(fieldMenu()->getCursorIndex(), 1);
    moveUp();
    pressDecide();
    EXPECT_EQ(window->filter().item, -1);
    EXPECT_EQ(window->filter().lines[4], 0);
    EXPECT_EQ(filterText("item/value"), "None");
    // Clearing the item leaves the other fields as they were.
    EXPECT_EQ(window->filter().category, 3);
}

TEST_F(ItemSelectTabsTest, PanelClearApplyAndCancel) {
    ASSERT_TRUE(fillBasket({{kMaterialA, 1},
                            {kHealItem, 1},
                            {kAttackItem, 1},
                            {kWeapon, 1},
                            {kArmor, 1},
                            {kBook, 1}}));
    StepWindow& w = makeStepWindow();
    w.setListKind(0);
    ASSERT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem, kAttackItem}));

    // Cancel keeps the values and leaves the filter off.
    ItemFilterState& f = window->filter();
    f.category = 14;
    f.lines[0] = 2;
    openPanel(w);
    pressCancel();
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(window->filterLayout(), nullptr);
    EXPECT_EQ(f.category, 14);
    EXPECT_FALSE(window->filterActive());
    EXPECT_TRUE(window->cursorHighlight);

    // Apply: the salve alone, cursor (0, 0), result 2.
    openPanel(w);
    // Option 5 applies the filter and closes the panel. Category 14 removes the bomb, and the tab
    // already hid the material, the equipment and the book.
    chooseOption(5);
    EXPECT_EQ(window->getResult(), ItemSelect::RESULT_HANDLED);
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_BROWSE);
    EXPECT_EQ(window->filterLayout(), nullptr);
    EXPECT_TRUE(window->filterActive());
    EXPECT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem}));
    EXPECT_EQ(cursor(), std::make_pair(0, 0));

    // Clear: every field -1, the trait and item lines 0, the category and kind lines kept; the
    // panel stays. Applying then shows everything the tab passes.
    f.trait = 1;
    f.item = kHealItem;
    f.lines[1] = 3;
    f.lines[3] = 4;
    f.lines[4] = 5;
    openPanel(w);
    // Option 4 clears the fields but, unlike apply, neither closes the panel nor changes its step.
    chooseOption(4);
    EXPECT_EQ(window->currentStep(), ItemSelect::STEP_FILTER);
    EXPECT_EQ(f.category, -1);
    EXPECT_EQ(f.baseKind, -1);
    EXPECT_EQ(f.trait, -1);
    EXPECT_EQ(f.item, -1);
    EXPECT_EQ(f.lines[0], 2);
    EXPECT_EQ(f.lines[1], 3);
    EXPECT_EQ(f.lines[3], 0);
    EXPECT_EQ(f.lines[4], 0);
    EXPECT_EQ(filterText("category/value"), "None");
    EXPECT_EQ(filterText("potential/value"), "None");
    idle();
    chooseOption(5);
    // The filter counts as active although each of its fields is -1: the flag records that it was
    // applied, not that it restricts anything.
    EXPECT_TRUE(window->filterActive());
    EXPECT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem, kAttackItem}));

    // A tab change switches the filter off; the values stay.
    f.category = 14;
    // Applied directly, without the panel, to have an active filter for the tab change.
    window->applyFilter();
    EXPECT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem}));
    pressRightShoulder();
    pressRightShoulder();
    pressRightShoulder();
    pressRightShoulder();
    pressRightShoulder();
    // Five presses pass through the five tabs and return to tab 0, so the list can be compared
    // with the unfiltered one from the same tab.
    EXPECT_EQ(window->tabBar().current, 0);
    EXPECT_FALSE(window->filterActive());
    EXPECT_EQ(f.category, 14);
    EXPECT_EQ(shownIds(), std::vector<std::int32_t>({kHealItem, kAttackItem}));
}

}  // namespace item_select_tabs_test
