// The choice list over its real menu: sizing and placement, the states and results as the pad
// drives them, activation, cursor and values, the cancel button, and the UTF-8 string.
#include "widgets/choice/balloon_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/input/pad_controller.h"
#include "app/input/scripted_pad_test_support.h"
#include "platform/dinput/dinput.h"
#include "sound/se/sound_effect_player.h"
#include "testing/sound/sound_session.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/menu/simple_menu.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "widgets/choice/balloon_select_data.h"
#include "widgets/choice/balloon_select_test_support.h"
#include "widgets/choice/string_utf8.h"

namespace {

constexpr float kSelectFrame = 1.0f / 60.0f;

// A list filled and opened as every user does it.
void selectOpenYesNo(BalloonSelect& list) {
    list.resetState();
    list.setOptionList(getBalloonSelectGroup(0), "Select", true);
}

// One frame as the screens run it: input, then update.
void selectFrame(BalloonSelect& list) {
    list.updateInput(kSelectFrame);
    list.update(kSelectFrame);
}

// Width of a text as the list measures it.
float selectTextWidth(const std::string& text) {
    vantor::JText measure(0);
    measure.setWidthScale(0.7f);
    measure.setText(text.c_str());
    return measure.getWidth();
}

// A text of x's and a few other glyphs whose measured width truncates to the target; empty when
// none does.
std::string selectTextOfWidth(int target) {
    const char* const tails[] = {"", "A", "a", "b", "n", " ", "AA", "ab", "An", "nn", "Ab", "bb"};
    for (std::string body; body.size() < 64; body += "x") {
        for (const char* tail : tails) {
            const std::string text = body + tail;
            if (static_cast<int>(selectTextWidth(text)) == target) return text;
        }
    }
    return {};
}

class BalloonSelectTest : public vantor::testing::UILayoutTest {
protected:
    using Voices = std::vector<std::pair<int, int>>;  // (bank, cue) of each voice

    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        balloon_select_test::copyChoiceListUi(folder);
        input = std::make_unique<scripted_pad::ScopedScriptedPad>();
        vantor::setPadControllerCommand(0, 256);
        vantor::setPadControllerCommand(1, 257);
        vantor::setPadControllerCommand(2, 261);
    }
    void TearDown() override {
        for (std::uint32_t kind = 0; kind < 4; ++kind) vantor::setPadControllerCommand(kind, -1);
        soundRig.reset();
        input.reset();
        UILayoutTest::TearDown();
    }

    // The list's sounds take voices from here on.
    void hearSounds() {
        soundRig = std::make_unique<z64test::SoundSession>(folder / "Data" / "Win32", 8);
        ASSERT_TRUE(soundRig->ok());
    }
    // Every voice free and a new frame of the player, so that any sound may start again.
    static void clearSounds() { z64test::SoundSession::freeVoices(); }

    void press(dinput::DWORD key) {
        dinput::Hardware::keyDown(input->keyboard, key);
        input->poll();
    }
    void release(dinput::DWORD key) {
        dinput::Hardware::keyUp(input->keyboard, key);
        input->poll();
    }
    // A frame with the key just pressed, then a frame with it let go (the list runs in both);
    // the result of the first.
    std::int32_t tap(BalloonSelect& list, dinput::DWORD key) {
        press(key);
        selectFrame(list);
        const std::int32_t got = list.result;
        release(key);
        selectFrame(list);
        return got;
    }
    // A frame without keys.
    void idle(BalloonSelect& list) {
        input->poll();
        selectFrame(list);
    }
    // The busy voices in the order they were taken.
    static Voices sounds() { return z64test::SoundSession::busyVoices(); }
    static Voices voicesOf(std::initializer_list<std::int32_t> ids) {
        Voices voices;
        for (std::int32_t id : ids) voices.emplace_back(id / 128, id % 256);
        return voices;
    }

    vantor::jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<scripted_pad::ScopedScriptedPad> input;
    std::unique_ptr<z64test::SoundSession> soundRig;
};

TEST_F(BalloonSelectTest, RowsWidthAndPlacement) {
    // Texts whose measured widths truncate to 50, 180 and 200.
    const std::string narrow = selectTextOfWidth(50);
    const std::string wide = selectTextOfWidth(180);
    const std::string widest = selectTextOfWidth(200);
    ASSERT_FALSE(narrow.empty() || wide.empty() || widest.empty()) << "font metrics changed";

    struct Case {
        const char* name;
        std::int32_t placement;
        std::vector<std::string> options;
        float width;
        std::int32_t rows;
        float x;  // < 0: 1248 - width
        float y;  // < 0: 360 - height / 2
    };
    const std::vector<std::string> seven = {narrow, "b", "c", "d", "e", "f", "g"};
    const Case cases[] = {
        {"seven left", 0, seven, 200.0f, 5, 72.0f, -1.0f},
        {"two right", 1, {wide, "b"}, 280.0f, 2, -1.0f, -1.0f},
        {"three beside", 2, {"a", "b", "c"}, 200.0f, 3, 1000.0f, 380.0f},
        {"five beside", 2, {"a", "b", "c", "d", "e"}, 200.0f, 5, 1000.0f, 320.0f},
        {"seven beside", 2, seven, 200.0f, 5, 1000.0f, 320.0f},
        {"wide beside", 2, {widest, "b"}, 300.0f, 2, 948.0f, 410.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BalloonSelect list(c.placement);
        list.resetState();
        list.setOptions(c.options, "Select", true);
        ASSERT_NE(list.getMenu(), nullptr);
        const vantor::UIMenu* menu = list.getMenu()->getMenu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(list.visibleRows(), c.rows);
        EXPECT_EQ(menu->getSettings().dispLines, c.rows);
        // Every option is a line of the menu and a row of its cursor.
        EXPECT_EQ(list.getMenu()->getItemCount(), static_cast<std::int32_t>(c.options.size()));
        ASSERT_NE(list.getPad(), nullptr);
        EXPECT_EQ(list.getPad()->m_rows, static_cast<std::int32_t>(c.options.size()));
        EXPECT_EQ(list.getPad()->m_columns, 1);
        EXPECT_STREQ(list.getPad()->m_labels[2], "Select");

        const Vector4 size = list.getMenuSize();
        EXPECT_FLOAT_EQ(size.x, c.width);
        EXPECT_GT(size.y, 0.0f);
        EXPECT_FLOAT_EQ(size.w, 1.0f);
        const Vector4 at = list.getMenuRect();
        EXPECT_FLOAT_EQ(at.x, c.x < 0.0f ? 1248.0f - size.x : c.x);
        EXPECT_FLOAT_EQ(at.y, c.y < 0.0f ? 360.0f - size.y * 0.5f : c.y);
    }
}

TEST_F(BalloonSelectTest, MoreRowsOnReopenAndAKeptPosition) {
    const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
    BalloonSelect list(2);
    list.resetState();
    list.setOptions(seven, "Select", true);
    EXPECT_EQ(list.visibleRows(), 5);
    // More rows take effect with the next open, limited to the options, with the stored label.
    list.setVisibleRows(9);
    list.open();
    EXPECT_EQ(list.visibleRows(), 7);
    EXPECT_EQ(list.getMenu()->getMenu()->getSettings().dispLines, 7);
    EXPECT_STREQ(list.getPad()->m_labels[2], "Select");
    EXPECT_FLOAT_EQ(list.getMenuRect().y, 410.0f - 5.0f * 30.0f);
    // An option setter brings back the default rows.
    list.setOptions({"x", "y"}, "Select", true);
    EXPECT_EQ(list.visibleRows(), 2);

    // A position set by hand: the placement becomes -1 and later opens keep the position.
    list.setMenuPosition(70.0f, 225.0f);
    EXPECT_EQ(list.placement(), BalloonSelect::PLACE_KEEP);
    EXPECT_FLOAT_EQ(list.getMenuRect().x, 70.0f);
    EXPECT_FLOAT_EQ(list.getMenuRect().y, 225.0f);
    list.setOptions(seven, "Select", true);
    EXPECT_FLOAT_EQ(list.getMenuRect().x, 70.0f);
    EXPECT_FLOAT_EQ(list.getMenuRect().y, 225.0f);
    // Set before the first open, it places that open too; without it the layout's stays.
    BalloonSelect early(0);
    early.setMenuPosition(12.0f, 34.0f);
    early.setOptions(seven, "Select", true);
    EXPECT_FLOAT_EQ(early.getMenuRect().x, 12.0f);
    BalloonSelect unplaced(-1);
    unplaced.setOptions(seven, "Select", true);
    EXPECT_FLOAT_EQ(unplaced.getMenuRect().x, 0.0f);
    EXPECT_FLOAT_EQ(unplaced.getMenuRect().y, 0.0f);
}

TEST_F(BalloonSelectTest, OpensThenActivatesThenDecidesCancelsOrMoves) {
    ASSERT_NO_FATAL_FAILURE(hearSounds());
    struct Case {
        dinput::DWORD key;
        std::int32_t result;
        std::int32_t state;
        bool cancelled;
        std::int32_t sound;
    };
    const Case cases[] = {
        {dinput::DIK_SEMICOLON, BalloonSelect::RESULT_DECIDED, BalloonSelect::STATE_DECIDED, false,
         256},
        {dinput::DIK_L, BalloonSelect::RESULT_CANCELLED, BalloonSelect::STATE_DECIDED, true, 257},
        {dinput::DIK_UP, BalloonSelect::RESULT_MOVED, BalloonSelect::STATE_ACTIVE, false, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        BalloonSelect list(2);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
        EXPECT_EQ(list.getPad(), nullptr);
        selectOpenYesNo(list);
        ASSERT_NE(list.getPad(), nullptr);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
        idle(list);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);

        // Down moves the cursor to "No".
        clearSounds();
        EXPECT_EQ(tap(list, dinput::DIK_DOWN), BalloonSelect::RESULT_MOVED);
        EXPECT_EQ(list.getCursor(), 1);
        EXPECT_EQ(list.getSelectedValue(), 1);
        EXPECT_EQ(sounds(), voicesOf({261}));

        // The decision or cancel reaches the state in the same frame.
        clearSounds();
        press(c.key);
        selectFrame(list);
        EXPECT_EQ(list.result, c.result);
        EXPECT_EQ(list.getState(), c.state);
        EXPECT_EQ(list.wasCancelled(), c.cancelled);
        EXPECT_EQ(sounds(), voicesOf({c.sound}));
        EXPECT_EQ(list.getCursor(), c.key == dinput::DIK_UP ? 0 : 1);

        // Reported once; the state stays.
        release(c.key);
        selectFrame(list);
        EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
        EXPECT_EQ(list.getState(), c.state);
    }
}

TEST_F(BalloonSelectTest, CancelAnswersOnlyWhileEnabled) {
    BalloonSelect list(0);
    EXPECT_TRUE(list.cancelEnabled());
    selectOpenYesNo(list);
    EXPECT_STREQ(list.getPad()->m_labels[1], "Return");
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_TRUE(list.wasCancelled());

    // Switched off on the open list it stops answering at once, and later opens keep it off.
    selectOpenYesNo(list);
    idle(list);
    list.setCancelButton(false, "Return");
    EXPECT_FALSE(list.cancelEnabled());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_NONE);
        EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    }
    selectOpenYesNo(list);
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_NONE);
    EXPECT_FALSE(list.wasCancelled());

    list.setCancelButton(true, "Back");
    EXPECT_STREQ(list.getPad()->m_labels[1], "Back");
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
}

TEST_F(BalloonSelectTest, SoundsOnlyWhileActive) {
    ASSERT_NO_FATAL_FAILURE(hearSounds());
    BalloonSelect list(0);
    selectOpenYesNo(list);
    // Button 19 follows the state: off while opening, on while active, off once decided.
    list.updateInput(kSelectFrame);
    EXPECT_FALSE(list.getPad()->isButtonEnabled(vantor::PAD_SOUNDS));
    list.update(kSelectFrame);
    idle(list);
    EXPECT_TRUE(list.getPad()->isButtonEnabled(vantor::PAD_SOUNDS));
    tap(list, dinput::DIK_SEMICOLON);
    ASSERT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    idle(list);
    EXPECT_FALSE(list.getPad()->isButtonEnabled(vantor::PAD_SOUNDS));

    // A decision in the opening frame counts once active, without its sound.
    BalloonSelect early(0);
    selectOpenYesNo(early);
    clearSounds();
    EXPECT_EQ(tap(early, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_DECIDED);
    EXPECT_EQ(early.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(BalloonSelectTest, ReactivatingADecidedListAndDeactivating) {
    BalloonSelect list(2);
    selectOpenYesNo(list);
    idle(list);
    EXPECT_EQ(tap(list, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_DECIDED);
    ASSERT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);

    // Deactivating clears the result; an inactive list takes no input.
    press(dinput::DIK_SEMICOLON);
    list.result = BalloonSelect::RESULT_DECIDED;
    list.setActive(false);
    EXPECT_FALSE(list.isActive());
    EXPECT_FALSE(list.getMenu()->isActive());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    selectFrame(list);
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    release(dinput::DIK_SEMICOLON);

    list.setActive(true);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_ACTIVE);
    EXPECT_EQ(tap(list, dinput::DIK_L), BalloonSelect::RESULT_CANCELLED);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_DECIDED);
    EXPECT_TRUE(list.wasCancelled());

    // A new fill starts over, the cursor on the first option, the cancel value cleared.
    tap(list, dinput::DIK_DOWN);
    list.setCancelValue(7);
    selectOpenYesNo(list);
    EXPECT_EQ(list.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_FALSE(list.wasCancelled());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(list.getCancelValue(), 0);
    EXPECT_EQ(list.getCursor(), 0);
}

TEST_F(BalloonSelectTest, AnEmptyOrHiddenListNeverMoves) {
    BalloonSelect empty(0);
    empty.resetState();
    empty.setOptionList(getBalloonSelectGroup(3), "Select", true);
    for (int i = 0; i < 3; ++i) tap(empty, dinput::DIK_SEMICOLON);
    EXPECT_EQ(empty.getState(), BalloonSelect::STATE_OPENING);
    EXPECT_EQ(empty.result, BalloonSelect::RESULT_NONE);
    EXPECT_EQ(empty.getCursor(), 0);

    // Hidden: neither input nor update; the result keeps its value until cleared.
    BalloonSelect hidden(0);
    selectOpenYesNo(hidden);
    idle(hidden);
    hidden.result = BalloonSelect::RESULT_MOVED;
    hidden.setShown(false);
    EXPECT_EQ(tap(hidden, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_MOVED);
    EXPECT_EQ(hidden.getState(), BalloonSelect::STATE_ACTIVE);
    hidden.clearResult();
    EXPECT_EQ(hidden.result, BalloonSelect::RESULT_NONE);
    hidden.setShown(true);
    EXPECT_EQ(tap(hidden, dinput::DIK_SEMICOLON), BalloonSelect::RESULT_DECIDED);
}

TEST_F(BalloonSelectTest, CursorValuesAndDisabledRows) {
    BalloonSelect list(0);
    list.setOptions({"a", "b", "c"}, "Select", true);
    for (const auto& [asked, row] : {std::pair{2, 2}, std::pair{7, 2}, std::pair{-3, 0}}) {
        list.setCursor(asked);
        EXPECT_EQ(list.getCursor(), row) << asked;
    }
    // Values stand for the rows they cover; past them, the row itself.
    list.setValues({10, 20});
    list.setCursor(1);
    EXPECT_EQ(list.getSelectedValue(), 20);
    list.setCursor(2);
    EXPECT_EQ(list.getSelectedValue(), 2);

    const std::int32_t raw[] = {7, 8, 9};
    list.setValues(raw, 3);
    list.setCursorByValue(8);
    EXPECT_EQ(list.getCursor(), 1);
    EXPECT_EQ(list.getSelectedValue(), 8);
    list.setCursorByValue(42);
    EXPECT_EQ(list.getCursor(), 1);
    list.setValues({});
    list.setCursorByValue(0);
    EXPECT_EQ(list.getCursor(), 1);

    // Disabling the row under the cursor moves it on; the row is skipped until enabled.
    list.disableOption(1);
    EXPECT_EQ(list.getCursor(), 2);
    EXPECT_FALSE(list.getPad()->isSelectable(0, 1));
    list.enableOption(1);
    EXPECT_TRUE(list.getPad()->isSelectable(0, 1));
}

TEST_F(BalloonSelectTest, WithoutAMenu) {
    BalloonSelect list(2);
    list.setCursor(2);
    EXPECT_EQ(list.getCursor(), 0);
    list.setValues({5, 6});
    EXPECT_EQ(list.getSelectedValue(), 5);
    EXPECT_EQ(list.getPad(), nullptr);
    const Vector4 at = list.getMenuRect();
    EXPECT_EQ(std::vector<float>(at.data(), at.data() + 4), std::vector<float>(4, 0.0f));
    const Vector4 size = list.getMenuSize();
    EXPECT_EQ(std::vector<float>(size.data(), size.data() + 4),
              (std::vector<float>{0.0f, 0.0f, 0.0f, 1.0f}));
    list.fadeIn();
    EXPECT_FALSE(list.isFading());
    list.addOption("a");
    selectFrame(list);
    EXPECT_TRUE(list.draw());
    EXPECT_EQ(list.result, BalloonSelect::RESULT_NONE);
}

TEST_F(BalloonSelectTest, FadesAndDrawsOnlyWhenShownWithOptions) {
    std::vector<std::string> calls;
    setBalloonCallLog(&calls);
    BalloonSelect list(0);
    list.draw();
    selectOpenYesNo(list);
    // The open starts the fade-in.
    EXPECT_TRUE(list.isFading());
    for (int i = 0; i < 120 && list.isFading(); ++i) idle(list);
    EXPECT_FALSE(list.isFading());
    list.draw();
    list.fadeOut();
    EXPECT_TRUE(list.isFading());
    list.setShown(false);
    list.draw();
    setBalloonCallLog(nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "BalloonSelect::draw"), 1);
}

TEST(BalloonSelectGroups, GroupZeroIsYesNoAndOthersAreFixed) {
    const auto texts = [](std::int32_t group) {
        std::vector<std::string> out;
        for (const char* const* list = getBalloonSelectGroup(group); *list; ++list) {
            out.emplace_back(*list);
        }
        return out;
    };
    EXPECT_EQ(texts(0), (std::vector<std::string>{"Yes", "No"}));
    for (std::int32_t group = 1; group <= 14; ++group) EXPECT_TRUE(texts(group).empty()) << group;
    for (std::int32_t group : {-1, 15, 1000}) {
        SCOPED_TRACE(group);
        EXPECT_EQ(texts(group).size(), 1u);
        EXPECT_EQ(getBalloonSelectGroup(group), getBalloonSelectGroup(-1));
    }
}

TEST(StringUtf8, CountsCharactersByTheirLeadBytes) {
    struct Case {
        std::string text;
        std::size_t chars;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"", 0, 0},
        {"abc", 3, 3},
        {"\xC3\xA9", 1, 2},
        {"a\xE3\x81\x82z", 3, 5},
        {"\xF0\x9F\x98\x80", 1, 4},
        {"\xF8\x80\x80\x80\x80", 1, 5},
        {"\xFC\x80\x80\x80\x80\x80!", 2, 7},
        // Continuation bytes count alone; a sequence cut by the end stops there.
        {"\x80\xBF", 2, 2},
        {"ab\xE3\x81", 3, 4},
        {"\xFF", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const StringUtf8 s(c.text.c_str());
        std::size_t bytes = 99;
        EXPECT_EQ(s.countChars(&bytes), c.chars);
        EXPECT_EQ(bytes, c.bytes);
    }
    // A zero byte ends the text.
    StringUtf8 zero;
    EXPECT_EQ(zero.countChars(), 0u);
}

TEST(StringUtf8, SequenceLengthOfEachLeadByte) {
    const std::pair<unsigned char, std::size_t> leads[] = {
        {0x00, 0}, {0x01, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
        {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6},
    };
    for (const auto& [lead, length] : leads) {
        SCOPED_TRACE(static_cast<int>(lead));
        EXPECT_EQ(StringUtf8::sequenceLength(lead), length);
        const char text[] = {'a', static_cast<char>(lead), '\0'};
        const StringUtf8 s(text);
        EXPECT_EQ(s.charLengthAt(1), length);
    }
    const StringUtf8 s("ab");
    EXPECT_EQ(s.charLengthAt(2), 0u);
    EXPECT_EQ(s.charLengthAt(1000), 0u);
}

TEST(StringUtf8, FromShiftJis) {
    StringUtf8 s("left");
    s.assignFromShiftJis(nullptr);
    EXPECT_EQ(s.str(), "");
    s.assignFromShiftJis("");
    EXPECT_EQ(s.str(), "");
    // "あ" in code page 932, then a lone lead byte that does not convert.
    s.assignFromShiftJis(
        "\x82\xA0"
        "a");
    EXPECT_EQ(s.str(),
              "\xE3\x81\x82"
              "a");
    EXPECT_EQ(s.countChars(), 2u);
    s.assignFromShiftJis("\x82");
    EXPECT_EQ(s.str(), "");
}

}  // namespace
