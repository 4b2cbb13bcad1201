// The selector node: the option table and its grid, and the option events played on pad input
// scripted through the keyboard (confirm is semicolon, cancel L).
#include "ui/kinds/ui_selector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/input/input.h"
#include "platform/dinput/dinput.h"
#include "platform/dinput/wmi.h"
#include "system/files/files_test_support.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"

namespace vantor {
namespace selector_test {

// One frame at 60 Hz, about 0.0167 seconds.
constexpr float kSelectorFrame = 1.0f / 60.0f;

// The events and the x offset their animation gives the option's marker node "m" at time 0,
// so that the marker tells which event applied last.
struct SelectorEvent {
    const char* name;
    const char* anim;
    // Whole numbers only: selectorAnims casts the value to int when it writes the key.
    float x;
};
// The order matters: playing() lists names in table order, so expected strings such as "on_ok
// on_select" follow it, not the order in which the events were played.
const SelectorEvent kSelectorEvents[] = {{"on_ok", "ok", 1.0f},
                                         {"on_cancel", "cancel", 2.0f},
                                         {"on_unselect", "unsel", 3.0f},
                                         {"on_select", "sel", 4.0f},
                                         {"on_disable_input", "dis", 5.0f}};

// Both keys of a curve hold the same value, so the offset is the same at time 0 and at time 1. For
// "sel" the text is "4,0,0" twice, and a marker at 4 means that on_select was applied last.
std::string selectorAnims() {
    std::string text = "<root>";
    for (const SelectorEvent& e : kSelectorEvents) {
        const std::string x = std::to_string(static_cast<int>(e.x));
        text += std::string("<anim name=\"") + e.anim +
                "\"><curve attr=\"pos\"><key time=\"0\" value=\"" + x +
                ",0,0\"/><key time=\"1\" value=\"" + x + ",0,0\"/></curve></anim>";
    }
    return text + "</root>";
}

// An option node with a marker and one controller per event.
std::string selectorOption(const std::string& name) {
    // The controllers are direct children of the option, so playing() can reach them by a path
    // such as "a0/on_ok", and the marker is found at "a0/m".
    std::string text = "<node name=\"" + name + "\"><node name=\"m\"/>";
    for (const SelectorEvent& e : kSelectorEvents)
        text += std::string("<anim_ctrl name=\"") + e.name + "\"><bind_node node=\"m\" anim=\"" +
                e.anim + "\"/></anim_ctrl>";
    return text + "</node>";
}

// Options a0..a2 and b0 in a 2 x 3 grid whose second column has one option.
std::string selectorGridBody() {
    // The selector is written after its options, because readOptions looks the paths up while the
    // selector itself is being read.
    return selectorOption("a0") + selectorOption("a1") + selectorOption("a2") +
           selectorOption("b0") +
           "<selector name=\"sel\">"
           "<option_list><option node=\"a0\"/><option node=\"a1\"/><option node=\"a2\"/>"
           "</option_list>"
           "<option_list><option node=\"b0\"/></option_list>"
           "</selector>";
}

// Fixture with a database, one scripted keyboard and the input system running. A test loads a
// layout with loadBody, drives it with step, press or tap, and reads the outcome through playing()
// and marker(). Calling quiet() between steps separates the events of one step from those of the
// step before.
class UISelectorTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure()) return;
        // The layouts made by loadBody load this file by the same path, so it has to exist before
        // the first load.
        writeHost("Saves/ui/uia_sel.xml", files_test::bytesOf(selectorAnims()));
        db = std::make_unique<UIDataBase>();
        dinput::Hardware::reset();
        wmi::Host::reset();
        // The keyboard is plugged in before the polls below, so that the device scan finds it.
        keyboard = dinput::Hardware::addKeyboard();
        initInput();
        for (int i = 0; i < 60; ++i) pollInput();  // the device scan runs on the 60th poll
        // Set last, so that TearDown does not shut down input that an early return left unstarted.
        inputStarted = true;
    }
    void TearDown() override {
        db.reset();  // the nodes go back to the heaps before they close
        if (inputStarted) {
            shutdownInput();
            // Shutting down must have closed the devices that were opened; the count is read
            // before the reset.
            EXPECT_EQ(dinput::Hardware::openDevices(), 0);
            dinput::Hardware::reset();
        }
        UILayoutTest::TearDown();
    }

    // Puts the animation file's load command in front of the body, then writes and loads the
    // layout. The file name is fixed, so a second call in one test replaces the layout file; nodes
    // have to be looked up again after it.
    bool loadBody(const std::string& body) {
        writeLayout("uil_sel.xml",
                    "<root><command load_anim=\"Saves/ui/uia_sel.xml\"/>" + body + "</root>");
        return db->load(layoutPath("uil_sel.xml").c_str());
    }
    UINode* node(const char* path) { return db->getRoot()->findNode(path); }
    // Null when the path finds no node, so callers assert on the result before using it.
    UISelector* selector(const char* path) {
        UINode* n = node(path);
        return n != nullptr ? n->asSelector() : nullptr;
    }

    // The events playing under the option, in table order, joined by spaces.
    std::string playing(const char* option) {
        std::string names;
        for (const SelectorEvent& e : kSelectorEvents) {
            UIAnimCtrl* ctrl = db->findAnimCtrl((std::string(option) + "/" + e.name).c_str());
            // A missing controller counts as not playing, so an option without any gives an empty
            // string.
            if (ctrl == nullptr || !ctrl->isPlaying()) continue;
            if (!names.empty()) names += " ";
            names += e.name;
        }
        return names;
    }
    // The option must have a child "m": the result of the lookup is used without a check.
    float marker(const char* option) {
        return node((std::string(option) + "/m").c_str())->positionOffset.x;
    }
    // Stops every controller and puts every node's offset back, so a step shows only its own.
    void quiet() {
        // Only x is put back, since the test animations keep y and z at 0. Without this the marker
        // would still show the offset of an earlier event.
        for (UINode* n : db->nodes()) {
            if (UIAnimCtrl* ctrl = n->asAnimCtrl()) ctrl->playing = false;
            n->positionOffset.x = 0.0f;
        }
    }

    // One frame with the keyboard as it is, then the database's input walk.
    void step() {
        // The keyboard is polled before the walk, so a key put down just before this call is seen
        // by the selectors in the same frame.
        clearPadLabels();
        pollInput();
        db->handleInputs(kSelectorFrame);
    }
    void press(dinput::DWORD dik) {
        dinput::Hardware::keyDown(keyboard, dik);
        step();
    }
    // Polls the key's release but leaves out the input walk. The selectors do not run handleInput
    // again, so the input result and the events of the press are still there to be checked after a
    // tap.
    void release(dinput::DWORD dik) {
        dinput::Hardware::keyUp(keyboard, dik);
        clearPadLabels();
        pollInput();
    }
    void tap(dinput::DWORD dik) {
        press(dik);
        release(dik);
    }

    std::unique_ptr<UIDataBase> db;
    int keyboard = -1;
    bool inputStarted = false;
};

// Checks the table and the pad together: a cell is selectable exactly when its option resolved to
// a node.
TEST_F(UISelectorTest, OptionListsMakeTheGridAndUnresolvedOptionsDisableTheirCells) {
    ASSERT_TRUE(
        loadBody(selectorGridBody() +
                 "<node name=\"inner\"><node name=\"c0\"/>"
                 "<selector name=\"odd\"><node name=\"own\"/>"
                 "<option_list><option/><option node=\"\"/><option node=\"nope\"/>"
                 "<option node=\"a0\"/><option node=\"c0\"/><other node=\"c0\"/></option_list>"
                 "<list><option node=\"c0\"/></list>"
                 "</selector></node>"
                 "<selector name=\"empty\"/>"));

    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->getKind(), UI_KIND_SELECTOR);
    const VNPadController& pad = sel->padController;
    EXPECT_EQ(pad.m_columns, 2);
    EXPECT_EQ(pad.m_rows, 3);
    EXPECT_TRUE(pad.isButtonEnabled(PAD_HORIZONTAL));
    EXPECT_TRUE(pad.isButtonEnabled(PAD_VERTICAL));
    // rebuildGrid passes a null label to setGridSize, so making the grid must not put any text in
    // the pad's labels.
    for (const char* label : pad.m_labels) EXPECT_EQ(label, nullptr);
    // The first six entries cover the whole 2 x 3 grid; the last four lie just outside it, one
    // past each edge.
    const struct {
        int x, y;
        const char* option;  // null: no node, cell disabled
    } cells[] = {{0, 0, "a0"},    {0, 1, "a1"},    {0, 2, "a2"},     {1, 0, "b0"},
                 {1, 1, nullptr}, {1, 2, nullptr}, {-1, 0, nullptr}, {2, 0, nullptr},
                 {0, 3, nullptr}, {0, -1, nullptr}};
    for (const auto& c : cells) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(sel->getOptionNode(c.x, c.y), c.option ? node(c.option) : nullptr);
        EXPECT_EQ(pad.isSelectable(c.x, c.y), c.option != nullptr);
    }
    EXPECT_EQ(sel->getCurrentOption(), node("a0"));

    // Paths resolve from the selector's parent; missing, empty and unknown ones give null
    // entries; other elements are no options, and node children are still read.
    UISelector* odd = selector("inner/odd");
    ASSERT_NE(odd, nullptr);
    ASSERT_EQ(odd->getOptionListCount(), 1);
    // The five entries stand for no attribute, an empty path, an unknown name, "a0", and "c0".
    // "a0" exists in the layout but is a sibling of "inner", not a node under it, so it is not
    // found from the selector's parent. The "other" element adds no sixth entry, and the "list"
    // element adds no second column.
    const std::vector<UINode*> expected{nullptr, nullptr, nullptr, nullptr, node("inner/c0")};
    EXPECT_EQ(odd->options[0], expected);
    EXPECT_NE(node("inner/c0"), nullptr);
    EXPECT_NE(node("inner/odd/own"), nullptr);
    // Null entries count as rows: four unresolved options and "c0" make five.
    EXPECT_EQ(odd->padController.m_rows, 5);
    for (int y = 0; y < 4; ++y) EXPECT_FALSE(odd->padController.isSelectable(0, y)) << y;
    EXPECT_TRUE(odd->padController.isSelectable(0, 4));
    // The cursor left the disabled first cell for the only selectable one.
    EXPECT_EQ(odd->getCurrentOption(), node("inner/c0"));

    UISelector* empty = selector("empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->padController.m_columns, 0);
    EXPECT_EQ(empty->getCurrentOption(), nullptr);
    empty->handleInput(kSelectorFrame, kSelectorFrame);  // no options: nothing to play
    EXPECT_EQ(empty->getInputResult(), PAD_RESULT_NONE);
}

// m_selectionDirty starts true and the remembered cell starts at (0, 0), so the first step plays
// the pair even if the cursor has not moved, and the unselect goes to "a0" wherever the cursor is.
TEST_F(UISelectorTest, FirstStepPlaysUnselectAtTheOriginThenSelectUnderTheCursor) {
    const struct {
        const char* name;
        int row;  // where the screen puts the cursor before the first step
        const char* unselected;
        const char* selected;
    } cases[] = {{"cursor not moved", 0, "a0", "a0"}, {"cursor set by the screen", 2, "a0", "a2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading again gives a new selector whose first pair has not played yet.
        ASSERT_TRUE(loadBody(selectorGridBody()));
        UISelector* sel = selector("sel");
        ASSERT_NE(sel, nullptr);
        // Written straight into the pad, so the update itself has no move to report and the result
        // below is PAD_RESULT_NONE, although the pair still plays.
        sel->padController.m_cursorRow = c.row;
        step();
        EXPECT_EQ(sel->getInputResult(), PAD_RESULT_NONE);
        if (std::string(c.unselected) == c.selected) {
            EXPECT_EQ(playing(c.selected), "on_unselect on_select");
            // 4 is the offset of "sel"; had unselect been applied last, the marker would be at 3.
            EXPECT_EQ(marker(c.selected), 4.0f);  // select applied after unselect
        } else {
            EXPECT_EQ(playing(c.unselected), "on_unselect");
            EXPECT_EQ(playing(c.selected), "on_select");
        }
        // Silences the first pair, so anything playing after the next step would have been started
        // by that step.
        quiet();
        step();  // nothing changed: nothing plays
        for (const char* option : {"a0", "a1", "a2", "b0"}) EXPECT_EQ(playing(option), "");
    }
}

TEST_F(UISelectorTest, MovingTheCursorPlaysTheUnselectAndSelectPair) {
    ASSERT_TRUE(loadBody(selectorGridBody()));
    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    // Uses up the forced first pair, so the moves below play only what they cause.
    step();
    // The rows are one continuous walk, each starting where the last ended: (0, 0) down to (0, 1),
    // right blocked, up to (0, 0), right to (1, 0), down blocked because the second column has one
    // option.
    const struct {
        dinput::DWORD key;
        std::int32_t result;
        const char* unselected;  // null: nothing plays
        const char* selected;
    } moves[] = {{dinput::DIK_DOWN, PAD_RESULT_MOVED, "a0", "a1"},
                 {dinput::DIK_RIGHT, PAD_RESULT_NONE, nullptr, nullptr},  // (1, 1) is disabled
                 {dinput::DIK_UP, PAD_RESULT_MOVED, "a1", "a0"},
                 {dinput::DIK_RIGHT, PAD_RESULT_MOVED, "a0", "b0"},
                 {dinput::DIK_DOWN, PAD_RESULT_NONE, nullptr, nullptr}};
    for (const auto& m : moves) {
        SCOPED_TRACE(m.key);
        quiet();
        tap(m.key);
        EXPECT_EQ(sel->getInputResult(), m.result);
        for (const char* option : {"a0", "a1", "a2", "b0"}) {
            // Stays empty for options that are not part of the move, which also catches events
            // played on the wrong node.
            std::string want;
            if (m.unselected && std::string(option) == m.unselected) want = "on_unselect";
            if (m.selected && std::string(option) == m.selected) want = "on_select";
            EXPECT_EQ(playing(option), want) << option;
        }
    }
}

TEST_F(UISelectorTest, DecisionAndCancelPlayOnTheCurrentOptionThenThePairWhenItMoved) {
    ASSERT_TRUE(loadBody(selectorGridBody()));
    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    // A new pad does not have confirm enabled, so both buttons are turned on before the keys can
    // decide anything.
    sel->padController.setButtonEnabled(PAD_CONFIRM, true, "decide");
    sel->padController.setButtonEnabled(PAD_CANCEL, true, "back");
    step();

    quiet();
    // The cursor stays on "a0", so the decision plays alone, without the pair.
    tap(dinput::DIK_SEMICOLON);
    EXPECT_EQ(sel->getInputResult(), PAD_RESULT_CONFIRMED);
    EXPECT_EQ(playing("a0"), "on_ok");

    // The screen moved the cursor; the decision plays first, then the pair.
    quiet();
    // Moves the cursor to (0, 1) outside the selector's update. The selector still remembers (0,
    // 0), so the next step has both a decision and a changed cell to handle.
    ASSERT_TRUE(sel->padController.moveOne(0, 1, false));
    tap(dinput::DIK_SEMICOLON);
    EXPECT_EQ(sel->getInputResult(), PAD_RESULT_CONFIRMED);
    EXPECT_EQ(playing("a0"), "on_unselect");
    EXPECT_EQ(playing("a1"), "on_ok on_select");
    // on_ok would leave the marker at 1; 4 shows that on_select was applied after it.
    EXPECT_EQ(marker("a1"), 4.0f);

    quiet();
    tap(dinput::DIK_L);
    EXPECT_EQ(sel->getInputResult(), PAD_RESULT_CANCELLED);
    EXPECT_EQ(playing("a1"), "on_cancel");
    EXPECT_EQ(playing("a0"), "");

    sel->clearSelection();
    EXPECT_EQ(sel->getInputResult(), UISelector::kNoResult);
}

TEST_F(UISelectorTest, DisablingInputClearsTheResultAndEnablingSelectsAgain) {
    ASSERT_TRUE(loadBody(selectorGridBody()));
    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    sel->padController.setButtonEnabled(PAD_CONFIRM, true, "decide");
    // Moves to "a1" first, so that an event played on the starting cell by mistake would show up
    // on "a0".
    tap(dinput::DIK_DOWN);
    tap(dinput::DIK_SEMICOLON);
    ASSERT_EQ(sel->getInputResult(), PAD_RESULT_CONFIRMED);

    quiet();
    sel->setInputEnabled(false);
    EXPECT_FALSE(sel->isInputEnabled());
    EXPECT_TRUE(sel->UINode::isInputEnabled());  // the node still takes the input walk
    EXPECT_EQ(sel->getInputResult(), UISelector::kNoResult);
    EXPECT_EQ(playing("a1"), "on_disable_input");
    EXPECT_EQ(playing("a0"), "");

    quiet();
    // With the pad off, neither key may decide or move. The input walk still reaches the selector,
    // so kNoResult is replaced by PAD_RESULT_NONE.
    tap(dinput::DIK_SEMICOLON);
    tap(dinput::DIK_DOWN);
    EXPECT_EQ(sel->getInputResult(), PAD_RESULT_NONE);
    EXPECT_EQ(sel->padController.m_cursorRow, 1);
    EXPECT_EQ(playing("a1"), "");

    // on_select plays inside this call, without waiting for a step.
    sel->setInputEnabled(true);
    EXPECT_TRUE(sel->isInputEnabled());
    EXPECT_EQ(playing("a1"), "on_select");
    // setInputEnabled passes "##dummy" to the pad when turning it on; that text must not show up
    // among the labels.
    for (const char* label : sel->padController.m_labels)
        EXPECT_TRUE(label == nullptr || std::string(label) != "##dummy");
    // Confirm was enabled before the pad went off and has to work again without being set a second
    // time.
    tap(dinput::DIK_SEMICOLON);
    EXPECT_EQ(sel->getInputResult(), PAD_RESULT_CONFIRMED);
}

// The layout has three controllers named "on_select", one of them a level deeper, and one named
// "on_select_", which must not play because the name has to match in full.
TEST_F(UISelectorTest, EveryControllerOfTheEventNamePlaysAndOptionsWithoutOneShowNothing) {
    ASSERT_TRUE(loadBody(
        "<node name=\"many\"><node name=\"m\"/><node name=\"n\"/>"
        "<anim_ctrl name=\"on_select\"><bind_node node=\"m\" anim=\"sel\"/></anim_ctrl>"
        "<node name=\"deep\"><node name=\"k\"/><anim_ctrl name=\"on_select\">"
        "<bind_node node=\"k\" anim=\"sel\"/></anim_ctrl></node>"
        "<anim_ctrl name=\"on_select\"><bind_node node=\"n\" anim=\"sel\"/></anim_ctrl>"
        "<anim_ctrl name=\"on_select_\"><bind_node node=\"n\" anim=\"ok\"/></anim_ctrl>"
        "</node>"
        "<node name=\"bare\"><node name=\"m\"/></node>"
        "<selector name=\"sel\"><option_list><option node=\"bare\"/><option node=\"many\"/>"
        "</option_list></selector>"));
    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    // The cursor starts on "bare", which has no controllers. The first pair therefore plays
    // nothing, and "many" must stay untouched.
    step();
    EXPECT_EQ(node("bare/m")->positionOffset.x, 0.0f);
    EXPECT_EQ(node("many/m")->positionOffset.x, 0.0f);

    tap(dinput::DIK_DOWN);
    ASSERT_EQ(sel->getCurrentOption(), node("many"));
    EXPECT_EQ(node("bare/m")->positionOffset.x, 0.0f);
    // The marker is at 4 in all three places, so playback did not stop at the first match or at
    // the top level.
    for (const char* target : {"many/m", "many/n", "many/deep/k"})
        EXPECT_EQ(node(target)->positionOffset.x, 4.0f) << target;
    // Counts over the whole database, so a controller playing outside "many" would be noticed too.
    int played = 0;
    for (UINode* n : db->nodes()) {
        UIAnimCtrl* ctrl = n->asAnimCtrl();
        if (ctrl != nullptr && ctrl->isPlaying()) {
            EXPECT_EQ(ctrl->name(), "on_select");
            ++played;
        }
    }
    EXPECT_EQ(played, 3);

    // The walk includes the node itself; a null node plays nothing.
    quiet();
    UIAnimCtrl* first = db->findAnimCtrl("many/on_select");
    ASSERT_NE(first, nullptr);
    // playEvent is static and needs no selector; here the starting node is the controller itself.
    UISelector::playEvent(first, "on_select");
    EXPECT_TRUE(first->isPlaying());
    UISelector::playEvent(nullptr, "on_select");
}

// The two bounds are tested apart: "wide" has 1100 lists of one option and "tall" one list of
// 1100. One node fills all the cells, since an option may appear in the table more than once.
TEST_F(UISelectorTest, AHugeTableIsCutToItsBounds) {
    std::string lists;
    for (int i = 0; i < 1100; ++i) lists += "<option_list><option node=\"a0\"/></option_list>";
    std::string longList = "<option_list>";
    for (int i = 0; i < 1100; ++i) longList += "<option node=\"a0\"/>";
    ASSERT_TRUE(loadBody(selectorOption("a0") + "<selector name=\"wide\">" + lists +
                         "</selector><selector name=\"tall\">" + longList +
                         "</option_list></selector>"));
    UISelector* wide = selector("wide");
    UISelector* tall = selector("tall");
    ASSERT_TRUE(wide && tall);
    EXPECT_EQ(wide->getOptionListCount(), 1024);
    EXPECT_EQ(wide->padController.m_columns, 1024);
    EXPECT_EQ(wide->padController.m_rows, 1);
    ASSERT_EQ(tall->getOptionListCount(), 1);
    EXPECT_EQ(tall->options[0].size(), 1024u);
    EXPECT_EQ(tall->padController.m_rows, 1024);
    // The last entry kept is index 1023; the 76 options after it are dropped and the first ones
    // stay in place.
    EXPECT_EQ(tall->getOptionNode(0, 1023), node("a0"));
}

// Shows which state a template hands over: the node settings and the option pointers, but neither
// the grid size nor the enabled buttons.
TEST_F(UISelectorTest, TemplateCopiesTheOptionTableButNotThePad) {
    ASSERT_TRUE(loadBody(selectorGridBody() + "<node name=\"plain\"/>"));
    UISelector* source = selector("sel");
    ASSERT_NE(source, nullptr);
    source->padController.setButtonEnabled(PAD_CONFIRM, true, "decide");

    UISelector* copy = UISelector::create(db.get());
    ASSERT_NE(copy, nullptr);
    // create returns a node that is not linked, so it is attached to the tree here.
    copy->attachTo(db->getRoot(), true);
    copy->applyTemplate(source);
    EXPECT_EQ(copy->getName(), "sel");
    EXPECT_EQ(copy->options, source->options);
    // The table now has two lists while the grid still has no columns, because applyTemplate does
    // not call rebuildGrid.
    EXPECT_EQ(copy->padController.m_columns, 0);
    EXPECT_FALSE(copy->padController.isButtonEnabled(PAD_CONFIRM));

    // The base copy takes the name, but the cast to a selector gives null, so the options from the
    // earlier template remain.
    copy->applyTemplate(node("plain"));  // not a selector: node settings only
    EXPECT_EQ(copy->getName(), "plain");
    EXPECT_EQ(copy->options, source->options);
    // Applying a selector to itself must leave its table intact.
    copy->applyTemplate(copy);
    EXPECT_EQ(copy->options, source->options);
}

TEST_F(UISelectorTest, ForgottenOptionsBecomeEmptyDisabledCells) {
    ASSERT_TRUE(loadBody(selectorGridBody()));
    UISelector* sel = selector("sel");
    ASSERT_NE(sel, nullptr);
    // The last path finds nothing, so removed also holds a null. forgetNodes skips empty options
    // before it searches, so the null matches nothing. The sort is required by its binary search.
    std::vector<UINode*> removed{node("a0"), node("b0"), node("plain_missing")};
    std::sort(removed.begin(), removed.end());
    sel->forgetNodes(removed);
    EXPECT_EQ(sel->getOptionNode(0, 0), nullptr);
    EXPECT_EQ(sel->getOptionNode(1, 0), nullptr);
    EXPECT_EQ(sel->getOptionNode(0, 1), node("a1"));
    EXPECT_FALSE(sel->padController.isSelectable(0, 0));
    EXPECT_FALSE(sel->padController.isSelectable(1, 0));
    // Disabling (0, 0) took the cell away from under the cursor, and "b0" is gone too, so (0, 1)
    // is where it ends up.
    EXPECT_EQ(sel->getCurrentOption(), node("a1"));  // the cursor left the forgotten cell
    step();
    // The first pair sends its unselect to (0, 0), which is now null and plays nothing, so only
    // the select is seen.
    EXPECT_EQ(playing("a1"), "on_select");
}

}  // namespace selector_test
}  // namespace vantor
