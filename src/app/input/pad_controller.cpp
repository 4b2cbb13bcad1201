// The pad grid cursor: input, auto-repeat, moves with wrap and paging, scroll top, sounds.
#include "app/input/pad_controller.h"

#include <algorithm>
#include <limits>

#include "app/input/input.h"
#include "sound/se/sound_effect_player.h"

namespace vantor {
namespace {

// Keeps a cursor and a scroll top over a grid of cell flags and turns pad input into at most one
// result per update(). update() tries confirm, then cancel, then vertical and horizontal movement;
// a movement goes through moveBy(), which repeats moveOne() and ends in clampCursor(), so the
// scroll top follows the cursor. The flag word chooses which inputs drive which axis and how edges
// behave. Both axes share one repeat timer, and all controllers share one table of sound ids.
constexpr float kRepeatDelay = 0.5f;
constexpr float kRepeatInterval = 0.12f;
constexpr std::size_t kNoCell = static_cast<std::size_t>(-1);

// Sound ids of confirm, cancel, move and the fourth slot; -1 until the application sets them.
std::int32_t g_soundIds[4] = {-1, -1, -1, -1};

// The label slot a flag bit stores into; -1 when it has none.
int labelSlotOfBit(std::uint32_t bit) {
    // Some bits share a slot, such as the two page modifiers, so the label stored last serves
    // both.
    switch (bit) {
        case PAD_CONFIRM:
            return 0;
        case PAD_CANCEL:
            return 1;
        case PAD_VERTICAL:
            return 2;
        case PAD_HORIZONTAL:
        case PAD_HORIZONTAL_SHOULDERS:
            return 3;
        case PAD_VERTICAL_PAGING:
            return 4;
        case PAD_VERTICAL_PAGE_MODIFIER:
        case PAD_HORIZONTAL_PAGE_MODIFIER:
            return 5;
        case PAD_DORMANT:
            return 6;
        default:
            return -1;
    }
}

// Scroll arithmetic runs in 64 bits and is saturated here, so large row counts or page sizes can't
// overflow the 32-bit member.
std::int32_t toInt32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

// The table is global: a change reaches every controller at once. A kind of 4 or more is ignored.
void setPadControllerCommand(std::uint32_t kind, std::int32_t soundId) {
    if (kind < 4) g_soundIds[kind] = soundId;
}

std::int32_t getPadControllerCommand(std::uint32_t kind) {
    return kind < 4 ? g_soundIds[kind] : -1;
}

// The initial flags 0x007F0001 are bit 0 and bits 16 to 22: active, both wraps, wrap on press
// only, and the sounds with confirm, cancel and move. Confirm and cancel input start off and need
// setButtonEnabled().
VNPadController::VNPadController() = default;

VNPadController::VNPadController(std::int32_t columns, std::int32_t rows, const char* label) {
    setGridSize(columns, rows, label);
}

VNPadController::VNPadController(std::int32_t rows, const char* label) {
    setGridSize(1, rows, label);
}

// Makes every cell selectable and confirmable again, so earlier disableCell() calls are lost. The
// cursor is kept and only clamped: at row 7, a cut to 4 rows leaves it at row 3. An axis with one
// cell or none is switched off. Labels are stored as pointers, so their text must outlive the
// controller.
void VNPadController::setGridSize(std::int32_t columns, std::int32_t rows, const char* label) {
    // A negative size is an empty grid.
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    m_cells.assign(static_cast<std::size_t>(m_columns) * static_cast<std::size_t>(m_rows),
                   PAD_CELL_SELECTABLE | PAD_CELL_CONFIRMABLE);
    setFlag(PAD_HORIZONTAL, m_columns > 1);
    if (m_columns > 1 && label) m_labels[3] = label;
    setFlag(PAD_VERTICAL, m_rows > 1);
    if (m_rows > 1 && label) m_labels[2] = label;
    clampCursor();
}

// Enables all cells again at the present size but doesn't send the cursor home; null leaves the
// labels as they are.
void VNPadController::restart() {
    setGridSize(m_columns, m_rows, nullptr);
    clampCursor();
    setFlag(PAD_ACTIVE, true);
}

void VNPadController::setButtonEnabled(std::uint32_t bit, bool on, const char* label) {
    // A shift by 32 or more is undefined, so such bits stop here.
    if (bit >= 32) return;
    // The label is taken only when the input is switched on; switching it off keeps the old one.
    if (bit != PAD_ACTIVE && on) setLabel(bit, label);
    setFlag(bit, on);
}

bool VNPadController::isButtonEnabled(std::uint32_t bit) const { return bit < 32 && flag(bit); }

void VNPadController::setLabel(std::uint32_t bit, const char* label) {
    const int slot = labelSlotOfBit(bit);
    if (slot >= 0 && label) m_labels[slot] = label;
}

std::size_t VNPadController::cellIndex(std::int32_t column, std::int32_t row) const {
    // The column needs its own check: with 4 columns, (4, 0) would otherwise land on index 4,
    // which is (0, 1). The size check below covers the public size members being changed without
    // the cell vector.
    if (column < 0 || row < 0 || column >= m_columns || row >= m_rows) return kNoCell;
    const std::size_t i = static_cast<std::size_t>(row) * static_cast<std::size_t>(m_columns) +
                          static_cast<std::size_t>(column);
    return i < m_cells.size() ? i : kNoCell;
}

std::uint8_t VNPadController::getCell(std::int32_t column, std::int32_t row) const {
    const std::size_t i = cellIndex(column, row);
    return i != kNoCell ? m_cells[i] : 0;
}

bool VNPadController::isSelectable(std::int32_t column, std::int32_t row) const {
    return (getCell(column, row) & PAD_CELL_SELECTABLE) != 0;
}

void VNPadController::enableCell(std::int32_t column, std::int32_t row) {
    const std::size_t i = cellIndex(column, row);
    if (i != kNoCell) m_cells[i] = PAD_CELL_SELECTABLE | PAD_CELL_CONFIRMABLE;
}

void VNPadController::disableCell(std::int32_t column, std::int32_t row) {
    const std::size_t i = cellIndex(column, row);
    if (i == kNoCell) return;
    m_cells[i] = 0;
    // The cursor moves only if it stood on the disabled cell.
    if (column != m_cursorColumn || row != m_cursorRow) return;
    // Forward in reading order, from the last cell back to the first.
    const std::int64_t cells = static_cast<std::int64_t>(m_columns) * m_rows;
    // In a grid of 3 by 2, disabling (2, 1) under the cursor tries (0, 0) next. If nothing is
    // selectable, the last step comes back to the starting cell, so the cursor stays put.
    for (std::int64_t step = 0; step < cells; ++step) {
        if (++m_cursorColumn >= m_columns) {
            m_cursorColumn = 0;
            if (++m_cursorRow >= m_rows) m_cursorRow = 0;
        }
        if (isSelectable(m_cursorColumn, m_cursorRow)) break;
    }
    clampCursor();
}

// Brings the cursor into the grid, then the scroll top to the cursor. An empty grid gives cursor
// (0, 0), because the maximum with 0 is taken last.
void VNPadController::clampCursor() {
    m_cursorColumn = std::max(std::min(m_cursorColumn, m_columns - 1), 0);
    m_cursorRow = std::max(std::min(m_cursorRow, m_rows - 1), 0);
    const std::int64_t row = m_cursorRow;
    const std::int64_t page = m_pageSize;
    if (flag(PAD_PAGE_SCROLL)) {
        // Whole pages: row 7 with a page of 5 gives top 5. The test for page > 0 also guards the
        // division.
        m_scrollTop = (page > 0 && row != 0) ? toInt32(row / page * page) : 0;
        return;
    }
    std::int64_t top = m_scrollTop;
    // First pulls the top back so the last page is full, then shifts it just far enough to show
    // the row. With 20 rows and a page of 5, a top of 18 becomes 15; a top of 0 with the cursor on
    // row 7 becomes 3, showing rows 3 to 7.
    top = std::max<std::int64_t>(std::min<std::int64_t>(top, std::int64_t{m_rows} - page), 0);
    if (row < top)
        top = row;
    else if (row >= top + page)
        top = row - page + 1;
    m_scrollTop = toInt32(top);
}

// Leaves a cell that can't be selected by searching downward first and to the right only if that
// fails. The cursor must be inside the grid before moveOne() starts from it.
void VNPadController::refresh() {
    m_cursorColumn = std::max(std::min(m_cursorColumn, m_columns - 1), 0);
    m_cursorRow = std::max(std::min(m_cursorRow, m_rows - 1), 0);
    if (!isSelectable(m_cursorColumn, m_cursorRow)) moveOne(0, 1, false);
    if (!isSelectable(m_cursorColumn, m_cursorRow)) moveOne(1, 0, false);
    clampCursor();
}

// Tries from the present position, then once more from the first cell. With every cell disabled
// the cursor still ends on one that can't be selected, so callers can't take success for granted.
void VNPadController::resetToSelectable() {
    refresh();
    if (isSelectable(m_cursorColumn, m_cursorRow)) return;
    m_cursorColumn = 0;
    m_cursorRow = 0;
    refresh();
}

// Moves to the next selectable cell in one direction, skipping others. True means that the cursor
// changed; on failure it is untouched, since x and y are working copies.
bool VNPadController::moveOne(std::int32_t dx, std::int32_t dy, bool wrap) {
    const std::int64_t columns = m_columns;
    const std::int64_t rows = m_rows;
    std::int64_t x = m_cursorColumn;
    std::int64_t y = m_cursorRow;
    // Without PAD_WRAP_ON_PRESS_ONLY the axis flag alone allows wrapping, even if the caller
    // passed false, as for auto-repeat.
    if (!flag(PAD_WRAP_ON_PRESS_ONLY) &&
        ((dx != 0 && flag(PAD_WRAP_HORIZONTAL)) || (dy != 0 && flag(PAD_WRAP_VERTICAL))))
        wrap = true;
    const auto selectable = [this](std::int64_t cx, std::int64_t cy) {
        return cx >= 0 && cy >= 0 && cx < m_columns && cy < m_rows &&
               isSelectable(static_cast<std::int32_t>(cx), static_cast<std::int32_t>(cy));
    };

    bool failed = false;
    if (flag(PAD_READING_ORDER) && dx != 0) {
        bool found = false;
        // With 4 columns, a step right from (3, 0) goes to (0, 1). The bound is one lap of the
        // grid, so a wrapped search ends even when nothing is selectable.
        for (std::int64_t i = 0; i < columns * rows; ++i) {
            x += dx;
            if (x < 0) {
                x = columns - 1;
                --y;
            } else if (x >= columns) {
                x = 0;
                ++y;
            }
            if (y < 0 || y >= rows) {
                if (!wrap) break;
                y = y < 0 ? rows - 1 : 0;
            }
            if (selectable(x, y)) {
                found = true;
                break;
            }
        }
        failed = !found;
    } else {
        // One lap of the row or column for a move along a single axis.
        const std::int64_t steps = (dx != 0 ? columns : 1) * (dy != 0 ? rows : 1);
        const std::int64_t startX = x;
        const std::int64_t startY = y;
        int anySelectable = -1;  // computed on first need
        for (std::int64_t i = 0; i < steps; ++i) {
            x += dx;
            y += dy;
            if (wrap) {
                if (x >= columns)
                    x = 0;
                else if (x < 0)
                    x = columns - 1;
                if (y >= rows || y < 0) {
                    y = y < 0 ? rows - 1 : 0;
                    // Only a wrap across the top or bottom edge is recorded; moveBy() stops on it.
                    setFlag(PAD_WRAPPED, true);
                }
            } else if (x < 0 || y < 0 || x >= columns || y >= rows) {
                failed = true;
                break;
            }
            if (selectable(x, y)) break;
            // The whole grid is scanned only after a first miss, and the answer is kept for the
            // rest of the search.
            if (anySelectable < 0)
                anySelectable = std::any_of(m_cells.begin(), m_cells.end(), [](std::uint8_t c) {
                    return (c & PAD_CELL_SELECTABLE) != 0;
                });
            if (!anySelectable) {
                failed = true;
                break;
            }
            // The row reached has no selectable cell at x, so the one nearest the starting column
            // is taken. If the row has none, the outer loop goes on to the next row.
            if (dy != 0 && flag(PAD_NEAREST_IN_ROW) && columns > 0) {
                const std::int64_t dir = flag(PAD_ROW_SCAN_RIGHT_TO_LEFT) ? -1 : 1;
                std::int64_t best = -1;
                std::int64_t bestDistance = 0;
                for (std::int64_t j = 0; j < columns; ++j) {
                    // The % operator keeps the sign, so columns is added before the second one:
                    // with 5 columns, -1 becomes 4.
                    const std::int64_t c = ((x + j * dir) % columns + columns) % columns;
                    if (!selectable(c, y)) continue;
                    const std::int64_t distance = (c - startX) * (c - startX);
                    // A strict comparison lets the first cell found win a tie. From column 2 of 5,
                    // with 1 and 3 selectable, the normal scan meets 3 first and the right-to-left
                    // scan meets 1 first.
                    if (best < 0 || distance < bestDistance) {
                        best = c;
                        bestDistance = distance;
                    }
                }
                if (best >= 0) {
                    x = best;
                    break;
                }
            } else if (dx != 0 && flag(PAD_NEAREST_IN_COLUMN) && rows > 0) {
                std::int64_t best = -1;
                std::int64_t bestDistance = 0;
                // The same search along a column, always scanning downward from y, so a tie goes
                // to the cell met first that way.
                for (std::int64_t j = 0; j < rows; ++j) {
                    const std::int64_t r = ((y + j) % rows + rows) % rows;
                    if (!selectable(x, r)) continue;
                    const std::int64_t distance = (r - startY) * (r - startY);
                    if (best < 0 || distance < bestDistance) {
                        best = r;
                        bestDistance = distance;
                    }
                }
                if (best >= 0) {
                    y = best;
                    break;
                }
            }
        }
    }
    // A wrapped lap that finds nothing ends where it began, so the comparison with the cursor also
    // catches that case.
    if (failed || (x == m_cursorColumn && y == m_cursorRow)) return false;
    m_cursorColumn = static_cast<std::int32_t>(x);
    m_cursorRow = static_cast<std::int32_t>(y);
    return true;
}

bool VNPadController::moveBy(std::int32_t dx, std::int32_t dy, bool wrap, std::int32_t count) {
    bool moved = false;
    for (std::int32_t i = 0; i < count; ++i) {
        if (moveOne(dx, dy, wrap)) moved = true;
        // Only the first step may wrap on the caller's word. In 10 rows with a count of 5, a press
        // at row 7 stops at row 9; the next press wraps to row 0 and ends there through
        // PAD_WRAPPED, which update() clears beforehand.
        wrap = false;
        if (flag(PAD_WRAPPED)) break;
    }
    // Scrolls along with the cursor so it keeps its place in the window: top 0 and row 2 become
    // top 5 and row 7. clampCursor() then limits the result.
    if (moved && flag(PAD_VERTICAL_PAGE_MODIFIER) && isPadButton(0, PAD_QUERY_HELD, "##page"))
        m_scrollTop = toInt32(std::int64_t{m_scrollTop} + std::int64_t{dy} * count);
    clampCursor();
    return moved;
}

bool VNPadController::readInput(std::uint32_t kind, bool pressed) {
    const std::uint32_t mode = pressed ? PAD_QUERY_PRESSED : PAD_QUERY_HELD;
    // With vertical paging, left and right page the list, so they carry that label instead of the
    // horizontal one.
    const char* sideLabel = m_labels[flag(PAD_VERTICAL_PAGING) ? 4 : 3];
    switch (kind) {
        case PAD_INPUT_UP:
            return isPadCommand(0, mode, m_labels[2]);
        case PAD_INPUT_DOWN:
            return isPadCommand(1, mode, m_labels[2]);
        case PAD_INPUT_RIGHT:
            return isPadCommand(2, mode, sideLabel);
        case PAD_INPUT_LEFT:
            return isPadCommand(3, mode, sideLabel);
        case PAD_INPUT_CONFIRM:
            return isPadCommand(4, mode, m_labels[0]);
        case PAD_INPUT_CANCEL:
            return isPadCommand(5, mode, m_labels[1]);
        case PAD_INPUT_LEFT_SHOULDER:
            return isPadButton(4, mode, sideLabel);
        case PAD_INPUT_RIGHT_SHOULDER:
            return isPadButton(7, mode, sideLabel);
        case PAD_INPUT_PAGE_MODIFIER:
            return isPadButton(0, mode, m_labels[5]);
        default:
            return false;
    }
}

void VNPadController::playSound(std::uint32_t kind) {
    // Needs both the master flag and the kind's own bit, which is 20 + kind: a move, kind 2, tests
    // bit 22.
    if (kind >= 4 || !flag(PAD_SOUNDS) || !flag(PAD_SOUND_CONFIRM + kind)) return;
    const std::int32_t id = g_soundIds[kind];
    if (id < 0) return;  // not set up yet
    getSoundEffectPlayer().play(id, id / 128, -1);
}

std::int32_t VNPadController::update(float frameTime) {
    // Cleared first, so that after the call the flag tells of a wrap in this update.
    setFlag(PAD_WRAPPED, false);
    if (!flag(PAD_ACTIVE)) return PAD_RESULT_NONE;

    if (flag(PAD_DORMANT)) {
        // Both directions are queried before the test, so neither call is skipped. The press only
        // wakes the cursor, and the full delay keeps the same held key from moving it at once.
        const bool up = isPadCommand(0, PAD_QUERY_PRESSED, m_labels[6]);
        const bool down = isPadCommand(1, PAD_QUERY_PRESSED, m_labels[6]);
        if (up || down) {
            setFlag(PAD_DORMANT, false);
            m_repeatTimer = kRepeatDelay;
        }
        return PAD_RESULT_NONE;
    }

    // On a cell that isn't confirmable the press is ignored without a sound, and cancel and
    // movement are still looked at.
    if (flag(PAD_CONFIRM) && !m_cells.empty() &&
        (getCell(m_cursorColumn, m_cursorRow) & PAD_CELL_CONFIRMABLE) &&
        readInput(PAD_INPUT_CONFIRM, true)) {
        playSound(0);
        return PAD_RESULT_CONFIRMED;
    }
    if (flag(PAD_CANCEL) && readInput(PAD_INPUT_CANCEL, true)) {
        playSound(1);
        return PAD_RESULT_CANCELLED;
    }

    // A pair of inputs (negative, positive) and its held value.
    struct Pair {
        std::uint32_t negative;
        std::uint32_t positive;
    };
    // Opposite inputs held together cancel out to 0.
    const auto held = [this](const Pair& p) {
        const std::int32_t negative = readInput(p.negative, false) ? -1 : 0;
        return negative + (readInput(p.positive, false) ? 1 : 0);
    };
    const auto fresh = [this](const Pair& p) {
        return readInput(p.negative, true) || readInput(p.positive, true);
    };
    const Pair upDown{PAD_INPUT_UP, PAD_INPUT_DOWN};
    const Pair leftRight{PAD_INPUT_LEFT, PAD_INPUT_RIGHT};

    if (flag(PAD_VERTICAL)) {
        std::int32_t step =
            flag(PAD_VERTICAL_PAGE_MODIFIER) && readInput(PAD_INPUT_PAGE_MODIFIER, false)
                ? m_pageSize
                : 1;
        std::int32_t d = flag(PAD_NO_VERTICAL_KEYS) ? 0 : held(upDown);
        bool hasAlternative = true;
        Pair alternative = leftRight;
        if (flag(PAD_VERTICAL_FROM_LEFT_RIGHT)) {
            // readInput() asks for left and right with the label of slot 3, so the vertical label
            // is copied there.
            m_labels[3] = m_labels[2];
        } else if (flag(PAD_VERTICAL_FROM_RIGHT_LEFT)) {
            // Reversed pair: right now counts as -1, which is up.
            alternative = Pair{PAD_INPUT_RIGHT, PAD_INPUT_LEFT};
            m_labels[3] = m_labels[2];
        } else if (flag(PAD_VERTICAL_PAGING)) {
            // Up and down win and move by single rows; left and right page only while those are
            // idle.
            if (d == 0) step = m_pageSize;
        } else {
            hasAlternative = false;
        }
        const std::int32_t a = hasAlternative ? held(alternative) : 0;
        const Pair* pair = &upDown;
        if (d == 0) {
            d = a;
            pair = &alternative;
        }
        if (d != 0) {
            bool wrap = false;
            if (fresh(*pair)) {
                wrap = flag(PAD_WRAP_VERTICAL);
                m_repeatTimer = kRepeatDelay;
            } else {
                // The timer restarts at the full interval without carrying over the remainder, so
                // the frame time rounds the repeat up: with frames of 0.1 s it moves every 0.2 s.
                // While waiting, d becomes 0 instead of returning, so the horizontal axis still
                // gets its turn.
                m_repeatTimer -= frameTime;
                if (m_repeatTimer > 0.0f)
                    d = 0;
                else
                    m_repeatTimer = kRepeatInterval;
            }
            if (flag(PAD_INVERT_VERTICAL)) d = -d;
            if (d != 0 && moveBy(0, d, wrap, step)) {
                playSound(2);
                return PAD_RESULT_MOVED;
            }
        }
    }

    if (!flag(PAD_HORIZONTAL)) return PAD_RESULT_NONE;
    const std::int32_t step =
        flag(PAD_HORIZONTAL_PAGE_MODIFIER) && readInput(PAD_INPUT_PAGE_MODIFIER, false) ? m_pageSize
                                                                                        : 1;
    Pair pair = leftRight;
    if (flag(PAD_HORIZONTAL_SHOULDERS)) {
        pair = Pair{PAD_INPUT_LEFT_SHOULDER, PAD_INPUT_RIGHT_SHOULDER};
    } else if (flag(PAD_VERTICAL_FROM_LEFT_RIGHT) || flag(PAD_VERTICAL_FROM_RIGHT_LEFT) ||
               flag(PAD_VERTICAL_PAGING)) {
        // Left and right already serve the vertical axis here. The horizontal axis can have up and
        // down only if the vertical one has given them up.
        if (!flag(PAD_NO_VERTICAL_KEYS)) return PAD_RESULT_NONE;
        pair = upDown;
    }
    const std::int32_t d = held(pair);
    if (d == 0) return PAD_RESULT_NONE;
    bool wrap = false;
    if (fresh(pair)) {
        wrap = flag(PAD_WRAP_HORIZONTAL);
        m_repeatTimer = kRepeatDelay;
    } else {
        m_repeatTimer -= frameTime;
        if (m_repeatTimer > 0.0f) return PAD_RESULT_NONE;
        m_repeatTimer = kRepeatInterval;
    }
    // At an edge nothing is reported and no sound plays, though the timer has already been
    // reloaded.
    if (!moveBy(d, 0, wrap, step)) return PAD_RESULT_NONE;
    playSound(2);
    return PAD_RESULT_MOVED;
}

}  // namespace vantor
