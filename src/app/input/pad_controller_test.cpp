// Tests of the pad grid cursor: grid operations alone, then driven by the keyboard.
#include "app/input/pad_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/input/input_test_support.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/se/sound_effect_player.h"
#include "testing/audio_rig.h"
#include "testing/sound/sound_session.h"

namespace vantor {
namespace {

// Checks a cursor that moves over a grid of cells, skips those that cannot be selected and drags a
// scroll position along. The controller exposes its cursor, scroll top, page size, cells and flag
// word, so most tests plant a state, make one call and compare the state afterwards. The first
// group calls the grid operations directly; the second presses keys and lets update() apply the
// repeat, wrap and paging rules, play a sound and return a result code. Sound ids and the button
// swap are kept outside the controller and would leak into later tests, so they are put back after
// use.
constexpr std::uint32_t bit(std::uint32_t b) { return 1u << b; }

// The cursor sounds as the application sets them, restored to unset afterwards. They play on the
// engine's sound-effect player of a sound session: id n on bank n / 128, cue n mod 256 (a voice
// keeps its sound index as a byte).
struct CursorSounds {
    using Voices = std::vector<std::pair<int, int>>;  // (bank, cue) of each voice

    // Slots 0 to 2 hold the sounds for confirm, cancel and move; slot 3 is a fourth sound that is
    // off by default. Clearing the voices needs a running sound session, so one must exist before
    // this object.
    CursorSounds() {
        setPadControllerCommand(0, 256);
        setPadControllerCommand(1, 257);
        setPadControllerCommand(2, 261);
        setPadControllerCommand(3, 258);
        clear();
    }
    // This touches the sound player again, so the object must be destroyed before the session.
    // Declaring it after the session gives that order.
    ~CursorSounds() {
        for (std::uint32_t k = 0; k < 4; ++k) setPadControllerCommand(k, -1);
        clear();
    }
    // Every voice free and a new frame, so that any sound may start again.
    static void clear() { z64test::SoundSession::freeVoices(); }
    // The busy voices in the order they were taken.
    static Voices played() {
        Voices voices;
        // Free voices are skipped, and a busy one must be playing rather than in some in-between
        // state. The checks inside the loop report the voice number but let the list be completed.
        for (int v = 0; v < SoundEffectPlayer::kVoices; ++v) {
            const VNSoundBuffer* voice = getSoundEffectPlayer().getVoice(v);
            if (voice->state() == VNSoundBuffer::STATE_FREE) continue;
            EXPECT_EQ(voice->state(), VNSoundBuffer::STATE_PLAYING) << "voice " << v;
            EXPECT_EQ(voice->extra(), 0) << "voice " << v;
            voices.emplace_back(voice->bank(), voice->index());
        }
        return voices;
    }
    // The voices the ids play on.
    static Voices of(const std::vector<std::int32_t>& ids) {
        // The ids map the same way as in the player: 258 gives bank 2, cue 2.
        Voices voices;
        for (std::int32_t id : ids) voices.emplace_back(id / 128, id % 256);
        return voices;
    }
};

TEST(PadController, ConstructionAndGridSize) {
    VNPadController empty;
    EXPECT_EQ(empty.m_flags, 0x007F0001u);
    EXPECT_EQ(empty.m_pageSize, 1);
    EXPECT_EQ(empty.m_repeatTimer, 0.0f);
    EXPECT_TRUE(empty.m_cells.empty());
    for (const char* label : empty.m_labels) EXPECT_EQ(label, nullptr);

    // A grid takes columns first, then rows. An axis is enabled when it has more than one cell,
    // and the label goes only to enabled axes, so here it lands in both slot 2 (vertical) and slot
    // 3 (horizontal).
    VNPadController grid(3, 4, "move");
    EXPECT_EQ(grid.m_cells.size(), 12u);
    for (std::uint8_t c : grid.m_cells) EXPECT_EQ(c, PAD_CELL_SELECTABLE | PAD_CELL_CONFIRMABLE);
    EXPECT_EQ(grid.m_flags, 0x007F0001u | bit(PAD_VERTICAL) | bit(PAD_HORIZONTAL));
    EXPECT_STREQ(grid.m_labels[2], "move");
    EXPECT_STREQ(grid.m_labels[3], "move");

    // The two-argument form makes a single column, so the horizontal axis stays off and slot 3
    // keeps its null.
    VNPadController list(5, "list");
    EXPECT_EQ(list.m_columns, 1);
    EXPECT_EQ(list.m_rows, 5);
    EXPECT_TRUE(list.isButtonEnabled(PAD_VERTICAL));
    EXPECT_FALSE(list.isButtonEnabled(PAD_HORIZONTAL));
    EXPECT_STREQ(list.m_labels[2], "list");
    EXPECT_EQ(list.m_labels[3], nullptr);

    VNPadController single(1, 1, "x");
    EXPECT_FALSE(single.isButtonEnabled(PAD_VERTICAL));
    EXPECT_FALSE(single.isButtonEnabled(PAD_HORIZONTAL));
    EXPECT_EQ(single.m_labels[2], nullptr);

    // Shrinking keeps the cursor, clamped; cells are rebuilt as selectable.
    grid.m_cursorColumn = 2;
    grid.m_cursorRow = 3;
    grid.disableCell(0, 0);
    grid.setGridSize(2, 2, nullptr);
    EXPECT_EQ(grid.m_cursorColumn, 1);
    EXPECT_EQ(grid.m_cursorRow, 1);
    EXPECT_TRUE(grid.isSelectable(0, 0));
    EXPECT_STREQ(grid.m_labels[2], "move");  // a null label keeps the old one

    // A negative size counts as an empty grid. The cursor returns to column 0 and getCell answers
    // 0 although no cell exists to read.
    grid.setGridSize(-3, 4, nullptr);
    EXPECT_TRUE(grid.m_cells.empty());
    EXPECT_EQ(grid.m_cursorColumn, 0);
    EXPECT_EQ(grid.getCell(0, 0), 0);

    grid.setGridSize(2, 2, nullptr);
    grid.disableCell(1, 1);
    grid.setButtonEnabled(PAD_ACTIVE, false, nullptr);
    // Restarting makes the disabled cell selectable again and switches the controller back on,
    // undoing both changes made just above.
    grid.restart();
    EXPECT_TRUE(grid.isSelectable(1, 1));
    EXPECT_TRUE(grid.isButtonEnabled(PAD_ACTIVE));
}

TEST(PadController, ButtonBitsAndLabelSlots) {
    // Several bits share a label slot: horizontal movement and its shoulder variant use slot 3,
    // and both page modifiers use slot 5. Setting a label through one of such a pair therefore
    // replaces the text of the other.
    const struct {
        std::uint32_t bit;
        int slot;  // -1: no slot
    } cases[] = {{PAD_CONFIRM, 0},
                 {PAD_CANCEL, 1},
                 {PAD_VERTICAL, 2},
                 {PAD_HORIZONTAL, 3},
                 {PAD_HORIZONTAL_SHOULDERS, 3},
                 {PAD_VERTICAL_PAGING, 4},
                 {PAD_VERTICAL_PAGE_MODIFIER, 5},
                 {PAD_HORIZONTAL_PAGE_MODIFIER, 5},
                 {PAD_DORMANT, 6},
                 {PAD_ACTIVE, -1},
                 {PAD_WRAP_VERTICAL, -1},
                 {PAD_PAGE_SCROLL, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bit);
        VNPadController ctl;
        ctl.setButtonEnabled(c.bit, false, "off");  // turning off stores nothing
        EXPECT_FALSE(ctl.isButtonEnabled(c.bit));
        ctl.setButtonEnabled(c.bit, true, "on");
        EXPECT_TRUE(ctl.isButtonEnabled(c.bit));
        ctl.setButtonEnabled(c.bit, true, nullptr);  // null keeps the label
        // The label must reach its own slot and leave the other six null; for bits without a slot
        // all seven stay null.
        for (int s = 0; s < 7; ++s) {
            if (s == c.slot) {
                EXPECT_STREQ(ctl.m_labels[s], "on");
            } else {
                EXPECT_EQ(ctl.m_labels[s], nullptr) << "slot " << s;
            }
        }
        ctl.setLabel(c.bit, "set");
        if (c.slot >= 0) {
            EXPECT_STREQ(ctl.m_labels[c.slot], "set");
        }
    }
    VNPadController ctl;
    EXPECT_FALSE(ctl.isButtonEnabled(40));
    // The flags fit in 32 bits and shifting by 40 would be undefined, so the bit number has to be
    // checked before the shift, both when reading and when writing.
    ctl.setButtonEnabled(40, true, "x");  // out of the word: ignored
    EXPECT_EQ(ctl.m_flags, 0x007F0001u);
}

TEST(PadController, ClampCursorAndScrollTop) {
    // Two scroll rules are covered. Page-wise, the top is the row rounded down to a whole page:
    // row 6 with page 4 gives 6 / 4 * 4 = 4, and a page size of 0 gives 0 instead of a division by
    // zero. Otherwise the top moves just far enough to show the row: 6 - 4 + 1 = 3 going down, or
    // the row itself going up.
    const struct {
        const char* name;
        int columns, rows, page;
        bool pageScroll;
        // The starting cursor may lie outside the grid, and the starting scroll top may be stale.
        // In the following mode the top is also held between 0 and rows - page: 9 becomes 10 - 4 =
        // 6, and three rows on a page of four give 0 rather than -1.
        int column, row, scrollTop;
        int expectColumn, expectRow, expectTop;
    } cases[] = {
        {"page-wise: row 6 of page 4", 1, 10, 4, true, 0, 6, 0, 0, 6, 4},
        {"page-wise: row 0", 1, 10, 4, true, 0, 0, 7, 0, 0, 0},
        {"page-wise: row 3", 1, 10, 4, true, 0, 3, 5, 0, 3, 0},
        {"page-wise: page size 0", 1, 10, 0, true, 0, 6, 3, 0, 6, 0},
        {"follows down", 1, 10, 4, false, 0, 6, 0, 0, 6, 3},
        {"just below the page", 1, 10, 4, false, 0, 4, 0, 0, 4, 1},
        {"last row of the page", 1, 10, 4, false, 0, 3, 0, 0, 3, 0},
        {"stays while visible", 1, 10, 4, false, 0, 6, 5, 0, 6, 5},
        {"follows up", 1, 10, 4, false, 0, 2, 5, 0, 2, 2},
        {"top bounded by rows - page", 1, 10, 4, false, 0, 9, 9, 0, 9, 6},
        {"short list keeps top 0", 1, 3, 4, false, 0, 2, 2, 0, 2, 0},
        {"cursor clamped into grid", 3, 10, 4, false, 7, 15, 0, 2, 9, 6},
        {"negative cursor", 3, 10, 4, false, -2, -1, 0, 0, 0, 0},
        {"empty grid", 0, 0, 4, false, 3, 3, 3, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadController ctl(c.columns, c.rows, nullptr);
        // The state is planted directly, so nothing is corrected until clampCursor runs and the
        // row's starting values reach it unchanged.
        ctl.m_pageSize = c.page;
        ctl.setButtonEnabled(PAD_PAGE_SCROLL, c.pageScroll, nullptr);
        ctl.m_cursorColumn = c.column;
        ctl.m_cursorRow = c.row;
        ctl.m_scrollTop = c.scrollTop;
        ctl.clampCursor();
        EXPECT_EQ(ctl.m_cursorColumn, c.expectColumn);
        EXPECT_EQ(ctl.m_cursorRow, c.expectRow);
        EXPECT_EQ(ctl.m_scrollTop, c.expectTop);
    }
}

TEST(PadController, MoveBy) {
    using Cells = std::vector<std::pair<int, int>>;
    const struct {
        const char* name;
        int columns, rows;
        // The bits choose how a blocked or edge cell is handled. With the nearest-in-row bit,
        // moving down stays in the next row and picks the closest selectable column; from column 2
        // with 0 and 4 open, the tie goes right to 4, or left to 0 when scanning from the right.
        // Nearest-in-column resolves its tie downwards, to row 4. Reading order carries a sideways
        // step over into the next or previous row.
        std::uint32_t set, clear;
        // Without the nearest bits the cursor keeps going in its own direction until it finds a
        // selectable cell. In a five-row list at row 3 with rows 0 and 4 disabled, it passes 4,
        // wraps past 0 and stops at 1. If nothing is found the cursor goes back to its start, and
        // the search must end even when no cell is selectable.
        Cells disabled;
        int x, y, dx, dy;
        // A wrap needs the axis's wrap bit, and then either this request or a cleared press-only
        // bit. So a false here can still wrap when the press-only bit is off.
        bool wrap;
        // The wrap request covers the first of the steps only: four steps from row 8 of 10 stop at
        // row 9. With the press-only bit cleared the second step does wrap, and the wrap itself
        // ends the move at row 0.
        int count;
        int ex, ey;
        // The wrapped status reports vertical wraps. Wrapping sideways, or around the end in
        // reading order, moves the cursor but leaves the status clear.
        bool moved, wrapped;
    } cases[] = {
        // clang-format off
        // name, columns, rows, bits set, bits cleared, disabled cells,
        // x, y, dx, dy, wrap, count -> x, y, moved, wrapped
        {"down one", 1, 5, 0, 0, {}, 0, 1, 0, 1, false, 1, 0, 2, true, false},
        {"down wraps on request", 1, 5, 0, 0, {}, 0, 4, 0, 1, true, 1, 0, 0, true, true},
        {"up wraps to the last row", 1, 5, 0, 0, {}, 0, 0, 0, -1, true, 1, 0, 4, true, true},
        {"no wrap stops at the end", 1, 5, 0, 0, {}, 0, 4, 0, 1, false, 1, 0, 4, false, false},
        {"wrap bit counts when not press-only", 1, 5, 0, bit(PAD_WRAP_ON_PRESS_ONLY), {},
         0, 4, 0, 1, false, 1, 0, 0, true, true},
        {"vertical wrap bit off", 1, 5, 0, bit(PAD_WRAP_VERTICAL) | bit(PAD_WRAP_ON_PRESS_ONLY), {},
         0, 4, 0, 1, false, 1, 0, 4, false, false},
        {"skips unselectable cells", 1, 5, 0, 0, {{0, 2}, {0, 3}},
         0, 1, 0, 1, false, 1, 0, 4, true, false},
        {"skip wraps to the first selectable", 1, 5, 0, 0, {{0, 0}, {0, 4}},
         0, 3, 0, 1, true, 1, 0, 1, true, true},
        {"skip off the end fails", 1, 5, 0, 0, {{0, 4}}, 0, 3, 0, 1, false, 1, 0, 3, false, false},
        {"nothing selectable", 1, 5, 0, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}},
         0, 2, 0, 1, true, 1, 0, 2, false, false},
        {"empty grid", 0, 0, 0, 0, {}, 0, 0, 0, 1, true, 1, 0, 0, false, false},
        {"horizontal wrap leaves the status", 3, 1, 0, 0, {},
         0, 0, -1, 0, true, 1, 2, 0, true, false},
        {"horizontal edge", 3, 1, 0, 0, {}, 2, 0, 1, 0, false, 1, 2, 0, false, false},
        {"keeps the column without bit 7", 5, 3, 0, 0, {{2, 1}},
         2, 0, 0, 1, false, 1, 2, 2, true, false},
        {"row: tie goes right", 5, 2, bit(PAD_NEAREST_IN_ROW), 0, {{1, 1}, {2, 1}, {3, 1}},
         2, 0, 0, 1, false, 1, 4, 1, true, false},
        {"row: tie goes left from the right", 5, 2,
         bit(PAD_NEAREST_IN_ROW) | bit(PAD_ROW_SCAN_RIGHT_TO_LEFT), 0, {{1, 1}, {2, 1}, {3, 1}},
         2, 0, 0, 1, false, 1, 0, 1, true, false},
        {"row: the closest", 5, 2, bit(PAD_NEAREST_IN_ROW), 0, {{0, 1}, {2, 1}, {3, 1}},
         2, 0, 0, 1, false, 1, 1, 1, true, false},
        {"nearest in column", 2, 5, bit(PAD_NEAREST_IN_COLUMN), 0, {{1, 1}, {1, 2}, {1, 3}},
         0, 2, 1, 0, false, 1, 1, 4, true, false},
        {"reading order: next row", 3, 2, bit(PAD_READING_ORDER), 0, {},
         2, 0, 1, 0, false, 1, 0, 1, true, false},
        {"reading order: previous row", 3, 2, bit(PAD_READING_ORDER), 0, {},
         0, 1, -1, 0, false, 1, 2, 0, true, false},
        {"reading order: wraps", 3, 2, bit(PAD_READING_ORDER), 0, {},
         2, 1, 1, 0, true, 1, 0, 0, true, false},
        {"reading order: end", 3, 2, bit(PAD_READING_ORDER), 0, {},
         2, 1, 1, 0, false, 1, 2, 1, false, false},
        {"reading order: skips", 3, 2, bit(PAD_READING_ORDER), 0, {{0, 1}, {1, 1}},
         2, 0, 1, 0, false, 1, 2, 1, true, false},
        {"a page of four", 1, 10, 0, 0, {}, 0, 0, 0, 1, false, 4, 0, 4, true, false},
        {"a page stops at the end", 1, 10, 0, 0, {}, 0, 8, 0, 1, true, 4, 0, 9, true, false},
        {"a page stops after a wrap", 1, 10, 0, bit(PAD_WRAP_ON_PRESS_ONLY), {},
         0, 8, 0, 1, false, 4, 0, 0, true, true},
        {"count 0", 1, 10, 0, 0, {}, 0, 3, 0, 1, true, 0, 0, 3, false, false},
        // clang-format on
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadController ctl(c.columns, c.rows, nullptr);
        ctl.m_flags = (ctl.m_flags | c.set) & ~c.clear;
        // With the page as tall as the grid no scrolling takes place, so the rows of the table
        // concern the cursor alone.
        ctl.m_pageSize = c.rows;
        ctl.m_cursorColumn = c.x;
        ctl.m_cursorRow = c.y;
        // Cells are stored row by row, so (x, y) sits at y * columns + x. Writing them directly
        // keeps the cursor where the row put it; disableCell would move it off a disabled cell.
        for (const auto& [x, y] : c.disabled) ctl.m_cells[y * c.columns + x] = 0;
        EXPECT_EQ(ctl.moveBy(c.dx, c.dy, c.wrap, c.count), c.moved);
        EXPECT_EQ(ctl.m_cursorColumn, c.ex);
        EXPECT_EQ(ctl.m_cursorRow, c.ey);
        EXPECT_EQ(ctl.isButtonEnabled(PAD_WRAPPED), c.wrapped);
    }
}

TEST(PadController, MoveOneLeavesScrollTopAlone) {
    VNPadController ctl(1, 10, nullptr);
    // A page of two makes the second step leave the visible rows, so a scroll update inside
    // moveOne would show at once.
    ctl.m_pageSize = 2;
    EXPECT_TRUE(ctl.moveOne(0, 1, false));
    EXPECT_TRUE(ctl.moveOne(0, 1, false));
    EXPECT_EQ(ctl.m_cursorRow, 2);
    EXPECT_EQ(ctl.m_scrollTop, 0);
    EXPECT_FALSE(ctl.moveOne(0, 0, false));
    // moveBy adjusts the scroll top after moving: the cursor reaches row 3, and 3 - 2 + 1 is 2.
    EXPECT_TRUE(ctl.moveBy(0, 1, false, 1));
    EXPECT_EQ(ctl.m_scrollTop, 2);
}

TEST(PadController, DisableCellMovesTheCursorInReadingOrder) {
    VNPadController ctl(3, 2, nullptr);
    ctl.m_cursorColumn = 2;
    // The cursor stood on the disabled cell at the end of row 0, so the search continues at the
    // start of row 1.
    ctl.disableCell(2, 0);
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(0, 1));
    EXPECT_EQ(ctl.getCell(2, 0), 0);

    ctl.disableCell(1, 1);  // not the cursor
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(0, 1));
    ctl.m_cursorColumn = 2;
    ctl.disableCell(2, 1);  // past the last cell: back to the first
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(0, 0));

    // The cursor is at (0, 0), so this changes only the cell. Together with the earlier calls it
    // leaves (0, 0) and (1, 0) as the last selectable cells.
    ctl.disableCell(0, 1);
    ctl.disableCell(0, 0);  // to (1, 0), the last selectable cell
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(1, 0));
    ctl.disableCell(1, 0);  // none left: the cursor stays
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(1, 0));
    ctl.disableCell(5, 5);  // outside: ignored
    // Row and column have to be checked separately: in a grid three wide, (5, -1) gives the flat
    // index -1 * 3 + 5 = 2, which looks valid.
    ctl.enableCell(5, -1);
    ctl.enableCell(1, 1);
    EXPECT_EQ(ctl.getCell(1, 1), PAD_CELL_SELECTABLE | PAD_CELL_CONFIRMABLE);
    ctl.m_cells.resize(2);  // an owner's short cell vector is never overrun
    ctl.disableCell(2, 1);
    // (2, 1) is inside the grid, but its flat index 5 is past the shortened vector, so the
    // vector's own length must be checked too.
    ctl.enableCell(2, 1);
    EXPECT_EQ(ctl.getCell(2, 1), 0);
}

TEST(PadController, RefreshAndResetToSelectable) {
    VNPadController ctl(2, 3, nullptr);
    ctl.m_cells[0] = 0;  // (0, 0)
    // A refresh leaves a cursor on an unselectable cell by trying down first and then right. Here
    // down finds (0, 1).
    ctl.refresh();
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(0, 1));

    // The whole first column hidden: down fails, right finds (1, 0).
    ctl.m_cells = {0, 3, 0, 3, 0, 3};
    ctl.m_cursorRow = 0;
    ctl.refresh();
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(1, 0));

    // From the corner neither step helps; the reset starts over at (0, 0).
    ctl.m_cells = {0, 0, 1, 0, 0, 0};
    ctl.m_cursorColumn = 1;
    ctl.m_cursorRow = 2;
    ctl.refresh();
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(1, 2));
    // Returning to (0, 0) first puts the rest of the grid below and to the right, so the step down
    // then finds (0, 1).
    ctl.resetToSelectable();
    EXPECT_EQ(std::pair(ctl.m_cursorColumn, ctl.m_cursorRow), std::pair(0, 1));

    VNPadController empty;
    empty.m_cursorColumn = 4;
    empty.resetToSelectable();
    EXPECT_EQ(std::pair(empty.m_cursorColumn, empty.m_cursorRow), std::pair(0, 0));
}

TEST(PadController, PlaySound) {
    z64test::SoundSession session;
    ASSERT_TRUE(session.ok());
    {
        // This controller runs before the sound ids are registered, while they still read -1.
        VNPadController ctl;
        ctl.playSound(0);  // no ids set yet: nothing plays
        EXPECT_TRUE(CursorSounds::played().empty());
    }
    CursorSounds sounds;
    VNPadController ctl;
    // Five requests give three sounds: number 3 is switched off by default, and number 4 lies past
    // the last id.
    for (std::uint32_t k = 0; k < 5; ++k) ctl.playSound(k);
    EXPECT_EQ(CursorSounds::played(), CursorSounds::of({256, 257, 261}));
    CursorSounds::clear();
    // Each sound has its own bit. With the fourth on and cancel off, the voices taken are those
    // for 0, 2 and 3, in the order asked.
    ctl.setButtonEnabled(PAD_SOUND_FOURTH, true, nullptr);
    ctl.setButtonEnabled(PAD_SOUND_CANCEL, false, nullptr);
    for (std::uint32_t k = 0; k < 4; ++k) ctl.playSound(k);
    EXPECT_EQ(CursorSounds::played(), CursorSounds::of({256, 261, 258}));
    CursorSounds::clear();
    // This bit is the master switch: it silences the sounds whose own bits are still set.
    ctl.setButtonEnabled(PAD_SOUNDS, false, nullptr);
    for (std::uint32_t k = 0; k < 4; ++k) ctl.playSound(k);
    EXPECT_TRUE(CursorSounds::played().empty());
    // Muting a controller leaves the registered ids alone. Asking for an id outside the table
    // gives -1, the same as an unset one.
    EXPECT_EQ(getPadControllerCommand(2), 261);
    EXPECT_EQ(getPadControllerCommand(9), -1);
}

// ---------------------------------------------------------------------------------------------
// Driven by the keyboard (with the swap clear: confirm is semicolon or Backspace, cancel L,
// Space or keypad Enter; K is button 0, I and P the shoulders).

using dinput::DWORD;
constexpr float kFrame = 1.0f / 64.0f;

// The sound session comes first: its system, which has a file system, is the one the input layer
// then shares, and it goes last.
class PadControllerInput : public testing::InputTest {
protected:
    // The members are already constructed at this point, so the session is checked before the base
    // class builds its input system.
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        InputTest::SetUp();
    }
    // A frame in which the keys stay as they are.
    std::int32_t hold(VNPadController& ctl, float dt) {
        frame();
        return ctl.update(dt);
    }
    // Press one key, update once, release it again.
    std::int32_t tap(VNPadController& ctl, DWORD dik) {
        press(dik);
        const std::int32_t r = ctl.update(kFrame);
        release(dik);
        return r;
    }
    std::pair<int, int> cursor(const VNPadController& ctl) {
        return {ctl.m_cursorColumn, ctl.m_cursorRow};
    }
    // The sounds member below uses the session both when it is built and when it is destroyed, so
    // the session has to stay declared first.
    z64test::SoundSession session;
    CursorSounds sounds;
};

// With a pad attached the button queries record their labels too.
class PadControllerPadInput : public PadControllerInput {
protected:
    void addHardware() override {
        pad = dinput::Hardware::addPad(0x333111FF, 32);
        PadControllerInput::addHardware();
    }
};

TEST_F(PadControllerInput, Results) {
    const struct {
        const char* name;
        std::uint32_t set, clear;
        bool swap;
        // A value of 3 is selectable and confirmable, 1 is selectable only and 0 is neither.
        // Confirm asks for the cell's confirmable bit, while cancel works on any cell.
        std::uint8_t cell;
        DWORD key;
        std::int32_t result;
        std::vector<std::int32_t> sounds;
    } cases[] = {
        {"confirm", bit(PAD_CONFIRM), 0, false, 3, dinput::DIK_SEMICOLON, 0, {256}},
        {"confirm by Backspace", bit(PAD_CONFIRM), 0, false, 3, dinput::DIK_BACK, 0, {256}},
        {"confirm with the swap", bit(PAD_CONFIRM), 0, true, 3, dinput::DIK_L, 0, {256}},
        {"confirm off", 0, 0, false, 3, dinput::DIK_SEMICOLON, -1, {}},
        {"cell not confirmable", bit(PAD_CONFIRM), 0, false, 1, dinput::DIK_SEMICOLON, -1, {}},
        {"confirm sound off",
         bit(PAD_CONFIRM),
         bit(PAD_SOUND_CONFIRM),
         false,
         3,
         dinput::DIK_SEMICOLON,
         0,
         {}},
        {"cancel", bit(PAD_CANCEL), 0, false, 3, dinput::DIK_L, 1, {257}},
        {"cancel by Space", bit(PAD_CANCEL), 0, false, 3, dinput::DIK_SPACE, 1, {257}},
        {"cancel with the swap", bit(PAD_CANCEL), 0, true, 3, dinput::DIK_SEMICOLON, 1, {257}},
        {"cancel on any cell", bit(PAD_CANCEL), 0, false, 0, dinput::DIK_L, 1, {257}},
        {"cancel off", 0, 0, false, 3, dinput::DIK_L, -1, {}},
        {"move", 0, 0, false, 3, dinput::DIK_DOWN, 2, {261}},
        {"move, sounds off", 0, bit(PAD_SOUNDS), false, 3, dinput::DIK_DOWN, 2, {}},
        {"move, move sound off", 0, bit(PAD_SOUND_MOVE), false, 3, dinput::DIK_DOWN, 2, {}},
        {"another key", bit(PAD_CONFIRM) | bit(PAD_CANCEL), 0, false, 3, dinput::DIK_K, -1, {}},
        {"inactive", bit(PAD_CONFIRM), bit(PAD_ACTIVE), false, 3, dinput::DIK_SEMICOLON, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The swap exchanges the confirm and cancel keys for the whole input layer, not for one
        // controller, so it is set in every case and cleared after the loop.
        setPadButtonSwap(c.swap);
        VNPadController ctl(1, 5, nullptr);
        ctl.m_flags = (ctl.m_flags | c.set) & ~c.clear;
        ctl.m_cursorRow = 1;
        // The cell under the cursor is written directly, because disabling it through the
        // controller would move the cursor away.
        ctl.m_cells[1] = c.cell;
        CursorSounds::clear();
        EXPECT_EQ(tap(ctl, c.key), c.result);
        // A move goes from row 1 to row 2. Confirm and cancel must leave the cursor where it is.
        EXPECT_EQ(ctl.m_cursorRow, c.result == PAD_RESULT_MOVED ? 2 : 1);
        EXPECT_EQ(CursorSounds::played(), CursorSounds::of(c.sounds));
    }
    setPadButtonSwap(false);
}

TEST_F(PadControllerInput, HeldKeyRepeatsAfterHalfASecondThenEvery012) {
    VNPadController ctl(1, 40, nullptr);
    press(dinput::DIK_DOWN);
    std::vector<int> movedAt;
    for (int f = 0; f < 60; ++f) {
        // The press has already started the first frame. Another one here would turn the fresh
        // press into a hold and lose the move at frame 0.
        if (f > 0) frame();
        if (ctl.update(kFrame) == PAD_RESULT_MOVED) movedAt.push_back(f);
    }
    // 0.5 s is 32 frames; 0.12 s needs 8 frames of 1/64 s, the remainder is not carried.
    EXPECT_EQ(movedAt, (std::vector<int>{0, 32, 40, 48, 56}));
    EXPECT_EQ(ctl.m_cursorRow, 5);

    // The same with long frames: the time, not the frame count, decides.
    release(dinput::DIK_DOWN);
    press(dinput::DIK_DOWN);
    // A fresh press moves at once and needs no elapsed time. The four moves of this part bring the
    // row from 5 to 9.
    EXPECT_EQ(ctl.update(0.0f), PAD_RESULT_MOVED);
    EXPECT_EQ(hold(ctl, 0.25f), PAD_RESULT_NONE);
    EXPECT_EQ(hold(ctl, 0.25f), PAD_RESULT_MOVED);
    EXPECT_EQ(hold(ctl, 0.06f), PAD_RESULT_NONE);
    EXPECT_EQ(hold(ctl, 0.06f), PAD_RESULT_MOVED);
    EXPECT_EQ(hold(ctl, 1.0f), PAD_RESULT_MOVED);  // one step per update, however long
    EXPECT_EQ(ctl.m_cursorRow, 9);
    EXPECT_EQ(ctl.m_scrollTop, 9);  // page size 1
}

TEST_F(PadControllerInput, TheRepeatTimerIsSharedByBothAxes) {
    VNPadController ctl(3, 6, nullptr);
    press(dinput::DIK_DOWN);
    EXPECT_EQ(ctl.update(0.0f), PAD_RESULT_MOVED);
    // The 0.5 s delay has run out, so this is a repeat and the timer now holds the shorter
    // interval.
    EXPECT_EQ(hold(ctl, 0.5f), PAD_RESULT_MOVED);  // repeating now: next in 0.12 s
    press(dinput::DIK_RIGHT);                      // a fresh press restarts the delay
    // The new press takes this step alone. Down is still held but does not move the row, which
    // stays at 2.
    EXPECT_EQ(ctl.update(0.01f), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(1, 2));
    release(dinput::DIK_RIGHT);
    EXPECT_EQ(ctl.update(0.12f), PAD_RESULT_NONE);  // down still held, but 0.38 s to wait
    // The 0.38 s left over run out here and down repeats, taking the row to 3. With a timer of its
    // own, down would already have stepped in the update before.
    EXPECT_EQ(hold(ctl, 0.4f), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(1, 3));
}

TEST_F(PadControllerInput, WrapsOnAFreshPressOnly) {
    VNPadController ctl(1, 5, nullptr);
    ctl.m_cursorRow = 3;
    press(dinput::DIK_DOWN);
    // The first press goes from row 3 to row 4, the last one, so the repeats that follow meet the
    // end of the list.
    EXPECT_EQ(ctl.update(kFrame), PAD_RESULT_MOVED);
    EXPECT_EQ(hold(ctl, 0.5f), PAD_RESULT_NONE);  // held at the last row: stays
    EXPECT_EQ(hold(ctl, 0.12f), PAD_RESULT_NONE);
    EXPECT_EQ(ctl.m_cursorRow, 4);
    EXPECT_FALSE(ctl.isButtonEnabled(PAD_WRAPPED));
    release(dinput::DIK_DOWN);

    press(dinput::DIK_DOWN);
    EXPECT_EQ(ctl.update(kFrame), PAD_RESULT_MOVED);
    EXPECT_EQ(ctl.m_cursorRow, 0);
    EXPECT_TRUE(ctl.isButtonEnabled(PAD_WRAPPED));
    // The wrapped status describes the latest update only, so one without a move has to clear it
    // again.
    EXPECT_EQ(hold(ctl, kFrame), PAD_RESULT_NONE);
    EXPECT_FALSE(ctl.isButtonEnabled(PAD_WRAPPED));
    release(dinput::DIK_DOWN);

    EXPECT_EQ(tap(ctl, dinput::DIK_UP), PAD_RESULT_MOVED);
    EXPECT_EQ(ctl.m_cursorRow, 4);

    // Without the press-only rule a held key wraps too.
    ctl.setButtonEnabled(PAD_WRAP_ON_PRESS_ONLY, false, nullptr);
    press(dinput::DIK_DOWN);
    EXPECT_EQ(ctl.update(kFrame), PAD_RESULT_MOVED);
    EXPECT_EQ(ctl.m_cursorRow, 0);
    EXPECT_EQ(hold(ctl, 0.5f), PAD_RESULT_MOVED);
    EXPECT_EQ(ctl.m_cursorRow, 1);
    // The cursor is put back on the last row while the key stays held, so the next repeat is the
    // one that wraps.
    ctl.m_cursorRow = 4;
    EXPECT_EQ(hold(ctl, 0.12f), PAD_RESULT_MOVED);
    EXPECT_EQ(ctl.m_cursorRow, 0);

    // Horizontal wrap off: a fresh press stops at the edge.
    VNPadController row(4, 1, nullptr);
    row.setButtonEnabled(PAD_WRAP_HORIZONTAL, false, nullptr);
    EXPECT_EQ(tap(row, dinput::DIK_LEFT), PAD_RESULT_NONE);
    EXPECT_EQ(row.m_cursorColumn, 0);
}

TEST_F(PadControllerPadInput, PagesWhileButtonZeroIsHeld) {
    VNPadController ctl(1, 10, nullptr);
    ctl.m_pageSize = 4;
    ctl.setButtonEnabled(PAD_VERTICAL_PAGE_MODIFIER, true, nullptr);
    // Enabling the modifier does not page by itself; button 0 has to be held as well.
    EXPECT_EQ(tap(ctl, dinput::DIK_DOWN), PAD_RESULT_MOVED);  // without K: one row
    EXPECT_EQ(ctl.m_cursorRow, 1);
    EXPECT_EQ(ctl.m_scrollTop, 0);

    press(dinput::DIK_K);
    frame();
    // Paging shifts the scroll top by the same amount as the row. From row 1 with top 0 it goes to
    // row 5 and top 4, where plain following would stop at 5 - 4 + 1 = 2. The second press would
    // take the top to 8, and the bound 10 - 4 makes it 6.
    const struct {
        int row, top;
        bool wrapped;
    } presses[] = {
        {5, 4, false},  // four rows, the scroll top follows by four
        {9, 6, false},  // clamped to rows - page
        {0, 0, true},   // wraps and stops there; the top is clamped back
        {4, 4, false},
    };
    for (const auto& p : presses) {
        SCOPED_TRACE(p.row);
        EXPECT_EQ(tap(ctl, dinput::DIK_DOWN), PAD_RESULT_MOVED);
        EXPECT_EQ(ctl.m_cursorRow, p.row);
        EXPECT_EQ(ctl.m_scrollTop, p.top);
        EXPECT_EQ(ctl.isButtonEnabled(PAD_WRAPPED), p.wrapped);
    }
    // This press is left down so that update queries the inputs once more. With a null label in
    // the page slot, the query for button 0 records the text ##page.
    press(dinput::DIK_DOWN);
    ctl.update(kFrame);
    EXPECT_STREQ(getPadButtonLabel(0), "##page");
}

TEST_F(PadControllerInput, DirectionVariants) {
    // The bits re-map keys to axes. When left and right stand in for up and down, they stop moving
    // sideways, so the column stays 1. With the vertical keys switched off as well, up and down
    // take over the sideways movement. Paging sends right down by the page size, from row 1 to row
    // 3, while the down key still moves one row.
    const struct {
        const char* name;
        std::uint32_t set;
        DWORD key;
        int x, y;  // from (1, 1) on 3 x 6, page size 2
    } cases[] = {
        {"up", 0, dinput::DIK_UP, 1, 0},
        {"down", 0, dinput::DIK_DOWN, 1, 2},
        {"left", 0, dinput::DIK_LEFT, 0, 1},
        {"right", 0, dinput::DIK_RIGHT, 2, 1},
        {"inverted up", bit(PAD_INVERT_VERTICAL), dinput::DIK_UP, 1, 2},
        {"inverted down", bit(PAD_INVERT_VERTICAL), dinput::DIK_DOWN, 1, 0},
        {"no vertical keys", bit(PAD_NO_VERTICAL_KEYS), dinput::DIK_UP, 1, 1},
        {"left is up", bit(PAD_VERTICAL_FROM_LEFT_RIGHT), dinput::DIK_LEFT, 1, 0},
        {"right is down", bit(PAD_VERTICAL_FROM_LEFT_RIGHT), dinput::DIK_RIGHT, 1, 2},
        {"right is up", bit(PAD_VERTICAL_FROM_RIGHT_LEFT), dinput::DIK_RIGHT, 1, 0},
        {"left is down", bit(PAD_VERTICAL_FROM_RIGHT_LEFT), dinput::DIK_LEFT, 1, 2},
        {"up and down move sideways", bit(PAD_VERTICAL_FROM_LEFT_RIGHT) | bit(PAD_NO_VERTICAL_KEYS),
         dinput::DIK_UP, 0, 1},
        {"right pages down", bit(PAD_VERTICAL_PAGING), dinput::DIK_RIGHT, 1, 3},
        {"down still one row", bit(PAD_VERTICAL_PAGING), dinput::DIK_DOWN, 1, 2},
        {"right shoulder", bit(PAD_HORIZONTAL_SHOULDERS), dinput::DIK_P, 2, 1},
        {"left shoulder", bit(PAD_HORIZONTAL_SHOULDERS), dinput::DIK_I, 0, 1},
        {"arrows off with shoulders", bit(PAD_HORIZONTAL_SHOULDERS), dinput::DIK_RIGHT, 1, 1},
        {"shoulders off", 0, dinput::DIK_P, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VNPadController ctl(3, 6, nullptr);
        ctl.m_pageSize = 2;
        ctl.m_flags |= c.set;
        ctl.m_cursorColumn = ctl.m_cursorRow = 1;
        // A row whose target is the start (1, 1) stands for a key that must have no effect, so its
        // expected result is none.
        const bool moves = c.x != 1 || c.y != 1;
        EXPECT_EQ(tap(ctl, c.key), moves ? PAD_RESULT_MOVED : PAD_RESULT_NONE);
        EXPECT_EQ(cursor(ctl), std::pair(c.x, c.y));
    }
    VNPadController list(1, 5, nullptr);
    EXPECT_EQ(tap(list, dinput::DIK_RIGHT), PAD_RESULT_NONE);
    // A single cell has neither axis enabled, yet confirm still works on it.
    VNPadController single(1, 1, nullptr);
    single.setButtonEnabled(PAD_CONFIRM, true, nullptr);
    EXPECT_EQ(tap(single, dinput::DIK_DOWN), PAD_RESULT_NONE);
    EXPECT_EQ(tap(single, dinput::DIK_SEMICOLON), PAD_RESULT_CONFIRMED);
}

TEST_F(PadControllerInput, SkipsCellsThatCannotBeSelected) {
    VNPadController ctl(3, 4, nullptr);
    ctl.disableCell(1, 1);
    // A non-zero cell is not enough to stop on: the selectable bit decides. With (1, 1) and (1, 2)
    // both passed over, down from row 0 lands on row 3.
    ctl.m_cells[2 * 3 + 1] = PAD_CELL_CONFIRMABLE;  // (1, 2): shown, not selectable
    ctl.m_cursorColumn = 1;
    EXPECT_EQ(tap(ctl, dinput::DIK_DOWN), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(1, 3));
    EXPECT_EQ(tap(ctl, dinput::DIK_UP), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(1, 0));
    EXPECT_EQ(tap(ctl, dinput::DIK_UP), PAD_RESULT_MOVED);  // wraps to the last row
    EXPECT_EQ(cursor(ctl), std::pair(1, 3));
    EXPECT_TRUE(ctl.isButtonEnabled(PAD_WRAPPED));

    ctl.m_cursorRow = 0;
    // From column 1 the open cells of row 1 are columns 0 and 2, both one away. The cursor now
    // changes column instead of skipping ahead to row 3.
    ctl.setButtonEnabled(PAD_NEAREST_IN_ROW, true, nullptr);
    EXPECT_EQ(tap(ctl, dinput::DIK_DOWN), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(2, 1));  // equal distance: the right one
    ctl.m_cursorColumn = 1;
    ctl.m_cursorRow = 0;
    ctl.setButtonEnabled(PAD_ROW_SCAN_RIGHT_TO_LEFT, true, nullptr);
    EXPECT_EQ(tap(ctl, dinput::DIK_DOWN), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(0, 1));
}

// The cursor sounds on the engine's player over a device on the audio stand-in: ids 256, 257
// and 261 play cues 0, 1 and 5 of bank 2, and the mix holds them.
TEST(PadController, CursorSoundsReachTheMix) {
    z64test::SoundSession session;
    ASSERT_TRUE(session.ok());
    CursorSounds sounds;
    VNPadController ctl;
    for (std::uint32_t k = 0; k < 3; ++k) ctl.playSound(k);
    EXPECT_EQ(CursorSounds::played(), CursorSounds::of({256, 257, 261}));
    // Three sounds hold exactly three voices, so none has taken a second voice or replaced
    // another.
    EXPECT_EQ(getSoundEffectPlayer().countFreeVoices(), SoundEffectPlayer::kVoices - 3);
    // The device core has to process the started sounds before rendering, and rendering has to
    // happen before the capture holds samples to measure.
    session.rig().core()->update(0);
    session.rig().render(2);
    float peak = 0.0f;
    // The absolute value counts negative swings too. A peak above the limit shows that sound
    // reached the output, not just that voices were marked as playing.
    for (float sample : session.rig().capture()) peak = std::max(peak, std::abs(sample));
    EXPECT_GT(peak, 0.05f);
}

TEST_F(PadControllerInput, DormantUntilUpOrDown) {
    VNPadController ctl(3, 3, nullptr);
    // A dormant controller ignores confirm and sideways keys even though they are enabled. Up or
    // down ends the state.
    ctl.setButtonEnabled(PAD_DORMANT, true, "wake");
    ctl.setButtonEnabled(PAD_CONFIRM, true, nullptr);
    EXPECT_EQ(tap(ctl, dinput::DIK_SEMICOLON), PAD_RESULT_NONE);
    EXPECT_EQ(tap(ctl, dinput::DIK_RIGHT), PAD_RESULT_NONE);
    press(dinput::DIK_DOWN);
    EXPECT_EQ(ctl.update(kFrame), PAD_RESULT_NONE);  // wakes without moving
    EXPECT_STREQ(getPadButtonLabel(15), "wake");
    EXPECT_FALSE(ctl.isButtonEnabled(PAD_DORMANT));
    // Waking starts the full repeat delay, so the same key held on moves the cursor 0.5 s later
    // without a new press.
    EXPECT_EQ(ctl.m_repeatTimer, 0.5f);
    EXPECT_EQ(hold(ctl, 0.25f), PAD_RESULT_NONE);
    EXPECT_EQ(hold(ctl, 0.25f), PAD_RESULT_MOVED);
    EXPECT_EQ(cursor(ctl), std::pair(0, 1));
    release(dinput::DIK_DOWN);
    // Waking makes no sound of its own.
    EXPECT_EQ(CursorSounds::played(), CursorSounds::of({261}));  // the one move
}

TEST_F(PadControllerPadInput, InputKindsAndTheirLabels) {
    const char* const names[7] = {"confirm", "cancel", "vertical", "horizontal",
                                  "paging",  "page",   "wake"};
    // The paging column matters for left, right and the right shoulder: with vertical paging on
    // they show the paging label in slot 4 instead of the horizontal one in slot 3.
    const struct {
        std::uint32_t kind;
        bool paging;
        std::uint32_t button;
        int slot;
        DWORD key;
    } cases[] = {
        {PAD_INPUT_UP, false, 14, 2, dinput::DIK_UP},
        {PAD_INPUT_DOWN, false, 15, 2, dinput::DIK_DOWN},
        {PAD_INPUT_RIGHT, false, 13, 3, dinput::DIK_RIGHT},
        {PAD_INPUT_LEFT, false, 12, 3, dinput::DIK_LEFT},
        {PAD_INPUT_RIGHT, true, 13, 4, dinput::DIK_RIGHT},
        {PAD_INPUT_LEFT, true, 12, 4, dinput::DIK_LEFT},
        {PAD_INPUT_CONFIRM, false, 2, 0, dinput::DIK_SEMICOLON},
        {PAD_INPUT_CANCEL, false, 1, 1, dinput::DIK_L},
        {PAD_INPUT_LEFT_SHOULDER, false, 4, 3, dinput::DIK_I},
        {PAD_INPUT_RIGHT_SHOULDER, false, 7, 3, dinput::DIK_P},
        {PAD_INPUT_RIGHT_SHOULDER, true, 7, 4, dinput::DIK_P},
        {PAD_INPUT_PAGE_MODIFIER, false, 0, 5, dinput::DIK_K},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        VNPadController ctl;
        // Seven different texts are planted, so a label taken from the wrong slot is told apart by
        // name.
        for (int s = 0; s < 7; ++s) ctl.m_labels[s] = names[s];
        ctl.setButtonEnabled(PAD_VERTICAL_PAGING, c.paging, nullptr);
        frame();
        // The label is recorded even when the button is up, so asking about an input is enough to
        // show its text.
        EXPECT_FALSE(ctl.readInput(c.kind, false));
        EXPECT_STREQ(getPadButtonLabel(c.button), names[c.slot]);
        press(c.key);
        // With true, readInput answers for a fresh press; with false, for a key that is down. Both
        // hold in the frame of the press, and one frame later only the second does.
        EXPECT_TRUE(ctl.readInput(c.kind, true));
        EXPECT_TRUE(ctl.readInput(c.kind, false));
        frame();
        EXPECT_FALSE(ctl.readInput(c.kind, true));
        EXPECT_TRUE(ctl.readInput(c.kind, false));
        release(c.key);
    }
    VNPadController ctl;
    // A kind outside the known inputs reads as not pressed.
    EXPECT_FALSE(ctl.readInput(9, false));

    // Left and right standing in for up and down show the vertical label.
    VNPadController grid(3, 3, "move");
    // This separate text is there to be replaced. If it survived, the right button would be
    // described as moving sideways while it moves the cursor vertically.
    grid.setLabel(PAD_HORIZONTAL, "side");
    grid.setButtonEnabled(PAD_VERTICAL_FROM_LEFT_RIGHT, true, nullptr);
    frame();
    // The update copies the vertical label into the horizontal slot before it queries the buttons,
    // so button 13 already shows the new text in this frame.
    grid.update(kFrame);
    EXPECT_STREQ(grid.m_labels[3], "move");
    EXPECT_STREQ(getPadButtonLabel(13), "move");
}

}  // namespace
}  // namespace vantor
