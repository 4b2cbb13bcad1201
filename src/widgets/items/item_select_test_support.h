// Tests of the item selection window: the cabinet layout with every node the window looks up
// (written into the test's data folder over the item detail fixture's style and animations), the
// choice list's shared files, a small item table, helpers that fill the basket, the container
// and the new-item box, a frame helper and press and hold helpers on the scripted pad.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/items/item_box.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "widgets/choice/balloon_select_test_support.h"
#include "widgets/items/item_info_test_support.h"
#include "widgets/items/item_select.h"

namespace item_select_test {

using item_info_test::element;
using item_info_test::Element;
using item_info_test::image;
using item_info_test::kFrame;
using item_info_test::node;
using item_info_test::text;

// Item ids of the fixture's table (kind = the item's base kind; category = its first category).
constexpr std::int32_t kMaterialA = 10;      // Material, category 3, uses type 0
constexpr std::int32_t kMaterialB = 11;      // Material, category 4
constexpr std::int32_t kMaterialC = 12;      // Material, category 3
constexpr std::int32_t kAttackItem = 20;     // Attack, category 13, use type 3
constexpr std::int32_t kHealItem = 21;       // Recovery, category 14, use type 4
constexpr std::int32_t kWeapon = 30;         // Weapon, category 22, use type EQUIP (2)
constexpr std::int32_t kArmor = 31;          // Armor, category 22, use type EQUIP (2)
constexpr std::int32_t kImportantItem = 40;  // Important, category 29 (the Important sub-boxes)
constexpr std::int32_t kBook = 41;           // Book, category 28
constexpr std::int32_t kFixtureItems[] = {kMaterialA,  kMaterialB,     kMaterialC,
                                          kAttackItem, kHealItem,      kWeapon,
                                          kArmor,      kImportantItem, kBook};

// Nodes of each of the 25 "sheet" cells.
inline std::vector<Element> cellNodes() {
    return {image("highlight"),
            node("screen_pointer_feed"),
            element("anim_ctrl", {{"name", "anim_ctrl"}, {"loop", "true"}},
                    {element("bind_node", {{"node", "highlight"}, {"anim", "ii_shake"}})}),
            image("item_image"),
            image("new"),
            image("like"),
            image("check"),
            image("lock_image"),
            text("number_yellow"),
            text("number_green"),
            text("category_point"),
            image("icon"),
            image("icon_use_item")};
}

// "Saves/ui/z64_cabinet/uil_z64_cabinet.xml": "top" holding "feed", "tab_top" (tabon / taboff,
// five children "tab0".."tab4" each with an image "text"), "sheet" (cells "cell0".."cell24"),
// "scroll_bar", "under_confirm_window" and "under_count_window"; "fade_in" fades "top".
inline std::string cabinetLayoutXml() {
    std::vector<Element> cells;
    for (int i = 0; i < ItemSelect::kCells; ++i)
        cells.push_back(node("cell" + std::to_string(i), cellNodes()));
    auto tabs = [](const char* name) {
        std::vector<Element> children;
        for (int i = 0; i < 5; ++i)
            children.push_back(node("tab" + std::to_string(i), {image("text")}));
        return node(name, std::move(children));
    };
    Element top = node(
        "top", {node("feed"), node("tab_top", {tabs("tabon"), tabs("taboff")}),
                node("sheet", std::move(cells)), element("scroll_bar", {{"name", "scroll_bar"}}),
                node("under_confirm_window", {image("confirm_highlight"), image("ok_button")}),
                node("under_count_window",
                     {text("now_total_number"), text("slash"), text("max_total_number")})});
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_style", item_info_test::kStyleFile},
                                     {"load_anim", item_info_test::kAnimFile}}),
                 element("command", {{"load_style", "Saves/ui/uis_common.xml"}}), std::move(top),
                 element("anim_ctrl", {{"name", "fade_in"}},
                         {element("bind_node", {{"node", "top"}, {"anim", "ii_fade"}})})}));
}

// The item detail fixture, the cabinet layout and the choice list's files; boxes empty, the
// fixture's items defined, event state as a new game.
class ItemSelectTest : public item_info_test::ItemInfoTest {
protected:
    void SetUp() override {
        ItemInfoTest::SetUp();
        if (HasFatalFailure()) return;
        balloon_select_test::copyChoiceListUi(folder);
        writeText(ItemSelect::kLayoutPath, cabinetLayoutXml());
        defineItems();
    }
    void TearDown() override {
        window.reset();
        ItemInfoTest::TearDown();
    }

    // The fixture's item table.
    static void defineItems() {
        struct Row {
            std::int32_t id, kind, category, useType;
            const char* name;
        };
        const Row rows[] = {
            {kMaterialA, 0, 3, 0, "Material A"}, {kMaterialB, 0, 4, 0, "Material B"},
            {kMaterialC, 0, 3, 0, "Material C"}, {kAttackItem, 2, 13, 3, "Bomb"},
            {kHealItem, 3, 14, 4, "Salve"},      {kWeapon, 10, 22, 2, "Sword"},
            {kArmor, 11, 22, 2, "Mail"},         {kImportantItem, 7, 29, 6, "Key"},
            {kBook, 8, 28, 6, "Book"},
        };
        for (const Row& row : rows) {
            vantor::ItemRecord& record = defineItem(row.id, row.kind, row.name);
            record.category_00 = row.category;
            record.UseType = row.useType;
        }
    }

    // A stack of the item with the count (quality 50).
    static vantor::ItemInstance stack(std::int32_t id, std::int32_t count, float quality = 50.0f) {
        vantor::ItemInstance item = instance(id, quality);
        item.count = static_cast<std::int16_t>(count);
        return item;
    }
    // Stores each (item, count) as one stack in the box, in order; false when one did not fit.
    static bool fillBox(vantor::ItemBox& box,
                        const std::vector<std::pair<std::int32_t, std::int32_t>>& stacks) {
        bool all = true;
        for (const auto& [id, count] : stacks) {
            const std::int32_t slot = box.add(stack(id, 1), 1, false);
            if (slot < 0) {
                all = false;
                continue;
            }
            vantor::ItemBox* target = &box;
            std::int32_t index = slot;
            // Important items land in the sub-box (slot + 0x10000).
            if (index >= 0x10000) {
                if (auto* withImportant = dynamic_cast<vantor::ItemBoxWithImportant*>(&box))
                    target = &withImportant->important;
                index -= 0x10000;
            }
            target->slots()[index].count = static_cast<std::int16_t>(count);
        }
        return all;
    }
    static bool fillBasket(const std::vector<std::pair<std::int32_t, std::int32_t>>& stacks) {
        return fillBox(vantor::itemBasket(), stacks);
    }
    static bool fillContainer(const std::vector<std::pair<std::int32_t, std::int32_t>>& stacks) {
        return fillBox(vantor::itemContainer(), stacks);
    }
    static bool fillNewItems(const std::vector<std::pair<std::int32_t, std::int32_t>>& stacks) {
        return fillBox(vantor::itemBoxGhost(), stacks);
    }
    // Entries (box kind 0) over the basket's own stacks, in slot order.
    static std::vector<vantor::ItemRef> basketRefs() {
        std::vector<vantor::ItemRef> refs;
        vantor::itemBasket().collectAllCount(refs);
        return refs;
    }

    // A shown, drawn window (no fade-in) over the items given.
    ItemSelect& makeWindow(const std::vector<vantor::ItemRef>& items = {}) {
        window = std::make_unique<ItemSelect>(false);
        window->setItems(items);
        window->setShown(true);
        window->drawn = true;
        return *window;
    }

    // One frame: the window's input then its update.
    void frame(float dt = kFrame) {
        window->updateInput(dt);
        window->update(dt);
    }
    // A frame without input.
    void idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            pad->poll();
            frame();
        }
    }
    // A frame with the logical button newly down (released for the next poll).
    void press(std::uint32_t logical) {
        pad->poll();
        pad->press(logical);
        frame();
    }
    void pressDecide() { press(scripted_pad::kConfirm); }
    void pressCancel() { press(scripted_pad::kCancel); }
    // Holds or releases a logical button from the next poll on.
    void setHeld(std::uint32_t logical, bool down) {
        dinput::Hardware::setButton(pad->pad, scripted_pad::kDeviceButton[logical & 15u], down);
    }
    // Frames with the button held (the first one is its press).
    void hold(std::uint32_t logical, int frames) {
        setHeld(logical, true);
        for (int i = 0; i < frames; ++i) {
            pad->poll();
            frame();
        }
    }
    void release(std::uint32_t logical) {
        setHeld(logical, false);
        pad->poll();
        frame();
    }
    // A frame with the pad's hat pushed (degrees x 100: 0 up, 9000 right, 18000 down, 27000
    // left); a centred poll first lets a push of the frame before go, and the hat is centred
    // again for the next poll.
    void pushHat(std::uint32_t direction) {
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
        pad->poll();
        dinput::Hardware::setHat(pad->pad, direction);
        pad->poll();
        frame();
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }
    void moveRight() { pushHat(9000); }
    void moveLeft() { pushHat(27000); }
    void moveDown() { pushHat(18000); }
    void moveUp() { pushHat(0); }

    vantor::UINode* cabinetNode(const char* path) const {
        vantor::UIDataBase* db = window != nullptr ? window->layout() : nullptr;
        vantor::UINode* root = db != nullptr ? db->getRoot() : nullptr;
        return root != nullptr ? root->findNode(path) : nullptr;
    }

    std::unique_ptr<ItemSelect> window;
};

}  // namespace item_select_test
