// Tests of the event-management ledger: its layout with every node and animation the windows
// look up (written into the test's data folder), ledger rows and group titles set directly, the
// event flags, achievement rows, a scripted pad, the sound calls' lines and a scripted costume
// answer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/input/scripted_pad_test_support.h"
#include "event/screen/event_management_data.h"
#include "event/screen/event_management_menu.h"
#include "event/screen/event_management_states.h"
#include "event/screen/event_management_windows.h"
#include "event/services/event_area_services.h"
#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"
#include "save/achievement/achievement_table.h"
#include "save/state/event_state.h"
#include "sound/calls/sound_calls.h"
#include "testing/ui_layout_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/ui_text.h"

namespace event_management_test {

constexpr float kFrame = 1.0f / 60.0f;
// The same file as EMWinSet::kLayoutPath without its leading "./"; the two must stay in step, or
// the ledger would not find the layout written here.
constexpr const char* kLayoutFile = "Saves/ui/z64_event_management/uil_event_management_menu.xml";
// Named by the layout's load_anim command, so it has to be written before a ledger is opened.
constexpr const char* kAnimFile = "Saves/ui/z64_event_management/uia_em_test.xml";
// "em_slide" lasts 6 frames at 30 per second.
constexpr int kSlideFrames = 12;
// Logical pad buttons of the tab changes.
constexpr std::uint32_t kPreviousTab = 4;
// Both numbers repeat the button constants of EMStateEventGroupMenu and have to change with them.
constexpr std::uint32_t kNextTab = 7;

using Element = z64test::UILayoutElement;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// Attributes and children are taken by value and moved on, so nested calls can build a whole tree
// as one expression.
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
inline Element image(const std::string& name) { return element("image", {{"name", name}}); }

inline std::string animXml() {
    auto key = [](const char* frame, const char* value) {
        return element("key", {{"frame", frame}, {"value", value}});
    };
    // One curve fades the colour's last component from 0 at frame 0 to 255 at frame 6, which is
    // all the windows' slide does here.
    return z64test::uiLayoutXml(
        element("root", {},
                {element("anim", {{"name", "em_slide"}},
                         {element("curve", {{"attr", "color"}, {"interpolate", "linear"}},
                                  {key("0", "255,255,255,0"), key("6", "255,255,255,255")})})}));
}

// The menu parts every list is built on: four rows of 30.
inline Element menuParts(const std::string& name) {
    // Rows s0 to s3 lie at the heights 0, 30, 60 and 90.
    std::vector<Element> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(element("node", {{"name", "s" + std::to_string(i)},
                                        {"pos", "0," + std::to_string(i * 30) + ",0"}}));
    return node(name, {image("__uimenu_window"),
                       node("__uimenu_cursor",
                            {image("__uimenu_cursor_active"), image("__uimenu_cursor_inactive")}),
                       node("__uimenu_item_list", std::move(rows))});
}

// One achievement line of the info panel. The child names are the ones the panel looks up, with
// the two numbers inside the progress node so that they are hidden together.
inline Element targetRow(int i) {
    return node("target" + std::to_string(i),
                {node("progress", {text("now"), text("max")}), text("desc"), image("checkframe_on"),
                 image("checkframe_off")});
}

inline std::string layoutXml() {
    auto tab = [](int i) {
        return node("tab" + std::to_string(i), {image("normal"), image("select")});
    };
    // Hidden sources for the menus: each menu element names its parts by template_node, so
    // group_parts and event_parts must match the names used further down.
    Element parts = element("node", {{"name", "parts"}, {"visible", "false"}},
                            {menuParts("group_parts"), menuParts("event_parts")});
    // The node for a menu item; its line_text is what itemTexts reads back.
    Element clones = element("node", {{"name", "clone_targets"}, {"visible", "false"}},
                             {node("node_menu_item", {text("line_text")})});
    Element group = node(
        "event_group",
        {tab(0), tab(1), element("menu", {{"name", "menu"}, {"template_node", "group_parts"}})});
    // The entry list starts hidden; its window shows it when opened.
    Element event =
        element("node", {{"name", "event"}, {"visible", "false"}},
                {element("menu", {{"name", "menu"}, {"template_node", "event_parts"}})});
    Element info =
        node("info", {text("title"), text("desc"), image("title_icon"), image("failed"),
                      targetRow(0), targetRow(1), targetRow(2), node("caution", {text("desc")})});
    // There are controllers for the group list and the info panel and none for the entry list, so
    // the entry list opens and closes without a slide.
    return z64test::uiLayoutXml(
        element("root", {},
                {element("command", {{"load_anim", kAnimFile}}), std::move(parts),
                 std::move(clones), std::move(group), std::move(event), std::move(info),
                 element("anim_ctrl", {{"name", "get_in_group"}},
                         {element("bind_node", {{"node", "event_group"}, {"anim", "em_slide"}})}),
                 element("anim_ctrl", {{"name", "get_in_info"}},
                         {element("bind_node", {{"node", "info"}, {"anim", "em_slide"}})})}));
}

// Answers the costume question from a flag.
class CostumeAnswer : public EventDollMakeServices {
public:
    bool isWearingDefaultCostume(std::int32_t character) override {
        // Each question is logged, so a test can check which character was asked about as well as
        // the effect of the answer.
        asked.push_back(character);
        return wearingDefault;
    }
    bool wearingDefault = true;
    std::vector<std::int32_t> asked;
};

// The sound hook is a plain function without a context argument, so it reaches the running test's
// list through this pointer. Null outside a test, when lines are dropped.
inline std::vector<std::string>* g_ledgerSoundLines = nullptr;
inline void keepLedgerSoundLine(const char* line) {
    if (g_ledgerSoundLines != nullptr) g_ledgerSoundLines->emplace_back(line);
}

// A ledger row of the group with its start and end events and achievements.
inline EventManagementEntry entry(std::int32_t index, std::int32_t group, const char* title,
                                  std::int32_t start, std::int32_t end,
                                  std::vector<std::int32_t> achievements = {}) {
    EventManagementEntry e;
    e.index = index;
    e.group = group;
    e.title = title;
    e.desc = std::string(title) + " desc";
    e.startEvent = start;
    // Just the first end event is set; the tests pass -1 for an entry that no event finishes.
    e.endEvents[0] = end;
    // A row has room for three targets, so further achievements are ignored and unfilled targets
    // keep their defaults.
    for (std::size_t i = 0; i < achievements.size() && i < 3; ++i)
        e.targets[i].achievement = achievements[i];
    return e;
}

class LedgerTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        // Both files must be in the data folder before openLedger, which reads them; a test may
        // still overwrite them in between.
        writeText(kAnimFile, animXml());
        writeText(kLayoutFile, layoutXml());
        pad = std::make_unique<scripted_pad::ScopedScriptedPad>();
        // Ledger rows, achievements and event flags outlive a single test, so they are cleared
        // here as well as in TearDown.
        resetState();
        std::vector<std::string> titles;
        // Every group gets a title made from its number, so a listed "Group 5" tells which group
        // the row stands for.
        for (int g = 0; g < EventManagementData::kGroups; ++g)
            titles.push_back("Group " + std::to_string(g));
        getEventManagementData().setGroupTitles(titles);
        g_ledgerSoundLines = &sounds;
        setSoundCallHook(&keepLedgerSoundLine);
        setEventDollMakeServices(&costume);
    }
    void TearDown() override {
        // The hooks point into this fixture and are taken out before it goes away.
        setEventDollMakeServices(nullptr);
        setSoundCallHook(nullptr);
        g_ledgerSoundLines = nullptr;
        // The ledger goes before the data: its entry state may still hold pointers to the rows
        // that resetState removes.
        closeLedger();
        resetState();
        pad.reset();
        UILayoutTest::TearDown();
    }

    static void resetState() {
        getEventManagementData().setEntries({});
        getEventManagementData().setGroupTitles({});
        AchievementManager::destroy();
        AchievementTable::destroy();
        clearAchievementRecords();
        resetEventProgress();
    }

    void writeText(const std::string& path, const std::string& xml) {
        writeHost(path, vantor::files_test::bytesOf(xml));
    }

    static void setRows(std::vector<EventManagementEntry> rows) {
        getEventManagementData().setEntries(std::move(rows));
    }
    // Marks events as executed. A row whose start event has run is under way, and it counts as
    // finished once its end event has run too.
    static void run(std::initializer_list<std::int32_t> events) {
        for (const std::int32_t e : events) setEventExecuted(e, true);
    }

    EventManagementMenu& openLedger() {
        // The assignment deletes a ledger left from an earlier call before the new one opens.
        // References obtained from the old one are invalid from here on.
        ledger = std::make_unique<EventManagementMenu>();
        ledger->open();
        return *ledger;
    }
    void closeLedger() { ledger.reset(); }

    // One frame: the ledger's input then its update.
    void frame() {
        ledger->inputStep(kFrame);
        ledger->updateStep(kFrame);
    }
    void idle(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Polling without a press gives the ledger frames in which no button is newly pressed.
            pad->poll();
            frame();
        }
    }
    void press(std::uint32_t logical) {
        // The poll comes before the press, and none follows until the frame has read it. Two calls
        // in a row therefore count as two separate presses.
        pad->poll();
        pad->press(logical);
        frame();
    }
    void pressDecide() { press(scripted_pad::kConfirm); }
    void pressCancel() { press(scripted_pad::kCancel); }
    void pressDown() {
        // The hat is polled centred and then at 18000, hundredths of a degree and so straight
        // down, which makes the direction newly pressed in this frame. It is centred again at the
        // end so that it does not stay held.
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
        pad->poll();
        dinput::Hardware::setHat(pad->pad, 18000);
        pad->poll();
        frame();
        dinput::Hardware::setHat(pad->pad, 0xFFFFFFFFu);
    }

    // These three accessors dereference without a check, so they are for ledgers whose layout has
    // loaded.
    nspEM::EMWinEventGroupMenu& groups() const { return *ledger->windows()->groupMenu(); }
    nspEM::EMWinEventMenu& entries() const { return *ledger->windows()->eventMenu(); }
    nspEM::EMWinInfo& info() const { return *ledger->windows()->info(); }
    vantor::UINode* find(const char* path) const {
        return ledger->windows()->layout()->getRoot()->findNode(path);
    }
    // The texts of a menu's items, in order.
    static std::vector<std::string> itemTexts(const vantor::UIMenu* menu) {
        std::vector<std::string> out;
        // A null menu gives an empty list, the same as a menu without items.
        for (std::int32_t i = 0; menu != nullptr && i < menu->getItemCount(); ++i) {
            const vantor::UIText* line =
                vantor::UINode::findText(menu->getItemNodeAt(i), "line_text");
            out.push_back(textOf(line));
        }
        return out;
    }
    static std::string textOf(const vantor::UIText* node) {
        const vantor::JText* t = node != nullptr ? node->getJText() : nullptr;
        // A missing node or text reads as a question mark, so it cannot be mistaken for an empty
        // string.
        return t != nullptr ? t->text() : "?";
    }

    std::unique_ptr<scripted_pad::ScopedScriptedPad> pad;
    std::vector<std::string> sounds;
    CostumeAnswer costume;
    std::unique_ptr<EventManagementMenu> ledger;
};

}  // namespace event_management_test
