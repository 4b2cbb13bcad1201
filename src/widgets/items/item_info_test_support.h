// Tests of the item detail window: a layout with every node the window and its pages look up
// (written into the test's data folder with its style and animation files), a small item table,
// cleared knowledge, boxes and party, a scripted pad, the sound front's call lines and scripted
// widget services for the costume question.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "data/items/item_data.h"
#include "data/items/item_instance.h"
#include "save/state/save_item_services.h"
#include "save/state/user_data_knowledge.h"
#include "save/state/user_data_party.h"
#include "sound/calls/sound_calls.h"
#include "testing/known_answer.h"
#include "testing/ui_layout_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/text/ui_text.h"
#include "widgets/items/item_info.h"
#include "widgets/widget_event_services.h"

namespace item_info_test {

// Both window and frame advance the window by this step, so the 0.2 second fade of kFadeSeconds
// takes about 12 updates.
constexpr float kFrame = 1.0f / 60.0f;
// Both paths are used twice: in the layouts' load_style and load_anim commands and in SetUp's
// writeText calls. Keeping them here means the files written are the ones the layouts load.
constexpr const char* kStyleFile = "Saves/ui/z64_item_info/uis_item_info_test.xml";
constexpr const char* kAnimFile = "Saves/ui/z64_item_info/uia_item_info_test.xml";
// "fade_in" lasts 6 frames at 30 per second.
constexpr float kFadeSeconds = 0.2f;
// Rows of the category list.
constexpr int kCategoryRows = 4;
// Pictures of the numbered style: entry n is (n + 1) * 2 wide.
constexpr int kStyleImages = 20;

using Element = z64test::UILayoutElement;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// The lists come by value and are moved into the element, so a vector handed over with std::move
// is spent and has to be filled anew before it is used again.
inline Element element(const char* tag, Attrs attributes, std::vector<Element> children = {}) {
    Element e;
    e.tag = tag;
    e.attributes = std::move(attributes);
    e.children = std::move(children);
    return e;
}
inline Element node(const std::string& name, std::vector<Element> children = {}) {
    return element("node", {{"name", name}}, std::move(children));
}
inline Element text(const std::string& name) {
    return element("text", {{"name", name}, {"font_size", "16"}});
}
// Pictures share the numbered style, whose entries all differ in size, so a wrong picture number
// cannot pass for the right one.
inline Element image(const std::string& name) {
    return element("image", {{"name", name}, {"style", "ii_numbers"}});
}

// The container screen's detail panel: "top" with its picture and name, and its fade.
inline std::string containerPanelXml() {
    // The panel loads the same style and animation files as layoutXml, so kStyleFile and kAnimFile
    // have to be in the test folder before it is loaded.
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_style", kStyleFile}, {"load_anim", kAnimFile}}),
                 node("top", {image("item_image"), text("item_text")}),
                 element("anim_ctrl", {{"name", "fade_in"}},
                         {element("bind_node", {{"node", "top"}, {"anim", "ii_fade"}})})}));
}

// Entry n of "ii_numbers" is (n + 1) * 2 by (n + 1), so a resize shows the number.
inline std::string styleFileXml() {
    std::vector<Element> entries;
    for (int n = 0; n < kStyleImages; ++n) {
        // The last two numbers are width and height: n = 4 gives "0,0,10,5".
        entries.push_back(element("image", {{"uvwh", "0,0," + std::to_string((n + 1) * 2) + "," +
                                                         std::to_string(n + 1)}}));
    }
    return z64test::uiLayoutXml(
        element("root", {}, {element("image_list", {{"name", "ii_numbers"}}, std::move(entries))}));
}

inline std::string animFileXml() {
    auto key = [](const char* frame, const char* value) {
        return element("key", {{"frame", frame}, {"value", value}});
    };
    // ii_fade raises the last colour component from 0 to 255 over 6 frames, about half at frame 3.
    // ii_shake moves nothing in spite of its name: it lowers that component from 255 to 128 over
    // 12 frames, which is 0.4 seconds at 30 per second.
    return z64test::uiLayoutXml(
        element("root", {},
                {element("anim", {{"name", "ii_fade"}},
                         {element("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                                  {key("0", "255,255,255,0"), key("6", "255,255,255,255")})}),
                 element("anim", {{"name", "ii_shake"}},
                         {element("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                                  {key("0", "255,255,255,255"), key("12", "255,255,255,128")})})}));
}

// Builds the lists of repeated nodes first and then joins them under "top": the upper half, the
// four lower pages side by side and the page text. The node names are the contract with the
// lookups by path, so renaming one here makes such a lookup find nothing.
inline std::string layoutXml() {
    std::vector<Element> cells;
    for (int i = 0; i < 9; ++i) cells.push_back(node("cell" + std::to_string(i)));
    // Each of the three groups holds a text with the same name, item_name, so a path needs the
    // group to pick one, as in "name1/item_name".
    std::vector<Element> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(node("name" + std::to_string(i), {text("item_name")}));
    names.push_back(image("icon"));
    Element upside = node(
        "upside",
        {image("mat_color"), text("lv"), node("block_bg", std::move(cells)), text("size_name"),
         node("item_name_group", std::move(names)),
         node("item_graphic_group",
              {image("item_image"), image("item_mask"), node("parts_kira"), node("parts_feather"),
               node("color_rainbow"), node("color_red"),
               element("anim_ctrl", {{"name", "behavior_tremble"}, {"loop", "true"}},
                       {element("bind_node", {{"node", "item_mask"}, {"anim", "ii_shake"}})})}),
         text("text_quality_number"), text("text_quality_name"), text("item_use"),
         node("item_use_bg"), image("rarity")});

    // Effect and trait texts count from 1, unlike the cells, names, rows and recipes, which count
    // from 0.
    std::vector<Element> effects;
    for (int i = 1; i <= 4; ++i) effects.push_back(text("text_kouka" + std::to_string(i)));
    for (int i = 1; i <= 3; ++i) effects.push_back(text("text_toku" + std::to_string(i)));
    effects.push_back(node("effect_1"));

    std::vector<Element> params;
    for (const char* p : {"hp", "mp", "lp", "atk", "def", "spd", "dmg_min", "dmg_max"})
        params.push_back(text(std::string("text_param_") + p));
    std::vector<Element> frames, icons;
    for (int i = 0; i < 6; ++i) {
        frames.push_back(node("f" + std::to_string(i)));
        icons.push_back(node("i" + std::to_string(i)));
    }
    params.push_back(node("frame", std::move(frames)));
    params.push_back(node("icon", std::move(icons)));
    // Damage has two value texts above, dmg_min and dmg_max, but a single group here, so there are
    // eight values and seven groups.
    for (const char* p : {"hp", "mp", "lp", "atk", "def", "spd", "dmg"})
        params.push_back(
            node(std::string("up_param_") + p, {text(std::string("text_up_param_") + p)}));

    std::vector<Element> rows;
    for (int i = 0; i < kCategoryRows; ++i) {
        rows.push_back(
            node("row" + std::to_string(i),
                 {text("text_category"), text("text_category_point"), image("category_image")}));
    }
    std::vector<Element> members;
    for (int i = 0; i < 9; ++i) {
        // Two digits give chara00 to chara08, seven characters and the terminator, which fit the
        // 16 bytes.
        char name[16];
        std::snprintf(name, sizeof name, "chara%02d", i);
        members.push_back(node(name, {image("off"), image("on")}));
    }
    std::vector<Element> recipes;
    for (int i = 0; i < 6; ++i)
        recipes.push_back(
            node("recipe" + std::to_string(i), {image("image_item"), text("text_recipe")}));

    Element top =
        node("top", {std::move(upside), node("downside1", std::move(effects)),
                     node("downside2", std::move(params)),
                     node("downside3", {node("category_2", {node("list", std::move(rows))}),
                                        node("equip_chara", std::move(members))}),
                     node("downside4", {node("recipe_text", std::move(recipes))}),
                     node("page", {text("page_text")})});
    return z64test::uiLayoutXml(element(
        "root", {},
        {element("command", {{"load_style", kStyleFile}, {"load_anim", kAnimFile}}), std::move(top),
         element("anim_ctrl", {{"name", "fade_in"}},
                 {element("bind_node", {{"node", "top"}, {"anim", "ii_fade"}})})}));
}

// Answers the costume question from a flag; counts the questions.
class CostumeServices : public WidgetEventServices {
public:
    // The character is noted before the answer is given, so asked keeps the order of the questions
    // and shows repeated ones too.
    bool isWearingDefaultCostume(std::int32_t character) override {
        asked.push_back(character);
        return wearingDefault;
    }
    bool wearingDefault = true;
    std::vector<std::int32_t> asked;
};

// The sound hook is a free function that receives just the line, so this pointer tells it which
// test's list to fill. It is null outside a test, and lines arriving then are dropped.
inline std::vector<std::string>* g_itemInfoSoundLines = nullptr;
inline void keepItemInfoSoundLine(const char* line) {
    if (g_itemInfoSoundLines != nullptr) g_itemInfoSoundLines->emplace_back(line);
}

// Fixture for the window tests. SetUp writes the files and fills the shared item, knowledge and
// party state; a test then defines items with defineItem, opens a window with window, steps it
// with frame and reads the nodes through the static helpers. TearDown resets the shared state,
// because it is global and would otherwise reach the next test.
class ItemInfoTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // checked here before files are written on top of it.
        if (HasFatalFailure()) return;
        writeText(kStyleFile, styleFileXml());
        writeText(kAnimFile, animFileXml());
        writeText(ItemInfo::kLayoutPath, layoutXml());
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // Dropping any table first gives each test a fresh one, whatever ran before.
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        // defineItem indexes this table directly, so it gets its full size here; ids have to stay
        // within 0 to kItems - 1.
        vantor::itemData().items.resize(vantor::ItemData::kItems);
        vantor::itemData().traits.resize(8);
        resetItemState();
        resetKnowledge();
        for (int i = 0; i < vantor::kPartyMembers; ++i) {
            userDataParty().members[i].index = i;
            userDataParty().members[i].newMark = 0;
        }
        g_itemInfoSoundLines = &sounds;
        setSoundCallHook(&keepItemInfoSoundLine);
    }
    void TearDown() override {
        // The hook goes first, so no sound call can reach the list of a fixture that is about to
        // end.
        setSoundCallHook(nullptr);
        g_itemInfoSoundLines = nullptr;
        resetItemState();
        resetKnowledge();
        for (int i = 0; i < vantor::kPartyMembers; ++i) userDataParty().members[i].newMark = 0;
        vantor::ItemData::destroy();
        // The scripted pad ends before the base fixture does. Resetting an empty pointer does
        // nothing, which matters because googletest runs TearDown even when SetUp failed.
        pad.reset();
        UILayoutTest::TearDown();
    }

    void writeText(const std::string& path, const std::string& xml) {
        writeHost(path, vantor::files_test::bytesOf(xml));
    }
    // Copies sample-data/Saves/ui/z64_item_info/<file> into the test's folder.
    void copySampleLayout(const char* file) {
        const std::string path = std::string("Saves/ui/z64_item_info/") + file;
        const std::vector<std::uint8_t> bytes = z64test::readKnownAnswer("sample-data/" + path);
        // A failed ASSERT leaves this helper but not the test that called it; a test that cannot
        // go on without the file has to check HasFatalFailure itself.
        ASSERT_FALSE(bytes.empty()) << path;
        writeHost(path, bytes);
    }

    // Item id with a static record of the kind (base), named, at picture = id.
    static vantor::ItemRecord& defineItem(std::int32_t id, std::int32_t kind, const char* name) {
        // The reference points into the shared table, so it lasts until the table is resized or
        // destroyed. Defining the same id again overwrites these fields and keeps the others.
        vantor::ItemRecord& record = vantor::itemData().items[static_cast<std::size_t>(id)];
        record.ItemName = name;
        record.base = kind;
        // The picture number wraps at the end of the style: id 25 gives picture 5, which is 12
        // wide and 6 high.
        record.ImageNo = id % kStyleImages;
        record.UseType = 0;
        return record;
    }
    static vantor::ItemInstance instance(std::int32_t id, float quality = 50.0f) {
        vantor::ItemInstance item;
        // Ids are stored in 16 bits, so a test id has to stay at or below 32767.
        item.itemId = static_cast<std::int16_t>(id);
        item.quality = quality;
        item.count = 1;
        // The constructor leaves these bytes as they are; equal stacks compare them.
        item.kept51[0] = item.kept51[1] = 0;
        return item;
    }

    // An enabled window over the layout holding the item, rebuilt once.
    std::unique_ptr<ItemInfo> window(const vantor::ItemInstance& item) {
        auto info = std::make_unique<ItemInfo>(&item, 0, false, ItemInfo::kLayoutPath);
        // The window is enabled before its first update, so that update already works on an
        // enabled window.
        info->enabled = true;
        info->update(kFrame);
        return info;
    }
    // One frame with "Change Page" pressed (or only polled), then the window's input and update.
    bool frame(ItemInfo& info, bool pressChangePage) {
        if (pressChangePage) {
            // A poll first lets a press of the frame before go.
            pad->poll();
            pad->press(0);
        } else {
            pad->poll();
        }
        // The answer returned is that of the input step; the update after it shows the effect of
        // the press, so a test can read the nodes right after this call.
        const bool answer = info.updateInput();
        info.update(kFrame);
        return answer;
    }

    // Gives null for a missing layout, root or node, so callers can test one value for all three.
    static vantor::UINode* find(ItemInfo& info, const char* path) {
        vantor::UINode* root = info.layout() != nullptr ? info.layout()->getRoot() : nullptr;
        return root != nullptr ? root->findNode(path) : nullptr;
    }
    static std::string textOf(ItemInfo& info, const char* path) {
        vantor::UINode* root = info.layout()->getRoot();
        const vantor::JText* jtext = vantor::UINode::findJText(root, path);
        return jtext != nullptr ? jtext->text() : "<none>";
    }
    static bool visible(ItemInfo& info, const char* path) {
        vantor::UINode* n = find(info, path);
        // A mistyped path fails the test here instead of passing as a hidden node.
        EXPECT_NE(n, nullptr) << path;
        return n != nullptr && n->isVisible();
    }
    static vantor::UIImage* imageAt(ItemInfo& info, const char* path) {
        vantor::UINode* n = find(info, path);
        return n != nullptr ? n->asImage() : nullptr;
    }
    static std::int32_t imageNo(ItemInfo& info, const char* path) {
        vantor::UIImage* i = imageAt(info, path);
        // -100 lies outside the style's 0 to 19, so a missing picture cannot be taken for a
        // picture number.
        return i != nullptr ? i->getImageNo() : -100;
    }
    // The lower page shown: 1..4, 0 when none or several.
    static int shownDownside(ItemInfo& info) {
        int shown = 0;
        for (int i = 1; i <= 4; ++i) {
            // With pages 2 and 3 both visible, shown goes from 0 to 2 and then to -1, and the
            // result is 0. A further visible page leaves it at -1.
            if (visible(info, ("downside" + std::to_string(i)).c_str()))
                shown = shown == 0 ? i : -1;
        }
        return shown < 0 ? 0 : shown;
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    // Filled by keepItemInfoSoundLine while the test runs, one entry per reported line in call
    // order.
    std::vector<std::string> sounds;
};

}  // namespace item_info_test
