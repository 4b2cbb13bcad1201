// The pad grid cursor that every list embeds, and its number-input form.
//
// VNPadController moves a cursor over a grid of cells from the pad with auto-repeat (0.5 s,
// then every 0.12 s of frame time), wrapping, paging and skipping of cells that cannot be
// selected; keeps the scroll top around the cursor; plays the cursor sounds and answers
// -1 nothing, 0 confirmed, 1 cancelled, 2 moved. VNPadControllerNo steps a value instead.
// Plain members of their owners; game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/memory/std_allocator.h"

namespace vantor {

// Flag bits of the controller.
enum : std::uint32_t {
    PAD_ACTIVE = 0,
    PAD_CONFIRM = 1,
    PAD_CANCEL = 2,
    PAD_NO_VERTICAL_KEYS = 4,
    PAD_VERTICAL_FROM_LEFT_RIGHT = 5,
    PAD_VERTICAL_FROM_RIGHT_LEFT = 6,
    PAD_NEAREST_IN_ROW = 7,
    PAD_NEAREST_IN_COLUMN = 8,
    PAD_VERTICAL = 9,
    PAD_HORIZONTAL = 10,
    PAD_HORIZONTAL_SHOULDERS = 11,
    PAD_SHOULDERS_TOO = 12,
    PAD_VERTICAL_PAGE_MODIFIER = 13,
    PAD_HORIZONTAL_PAGE_MODIFIER = 14,
    PAD_VERTICAL_PAGING = 15,
    PAD_WRAP_VERTICAL = 16,
    PAD_WRAP_HORIZONTAL = 17,
    PAD_WRAP_ON_PRESS_ONLY = 18,
    PAD_SOUNDS = 19,
    PAD_SOUND_CONFIRM = 20,
    PAD_SOUND_CANCEL = 21,
    PAD_SOUND_MOVE = 22,
    PAD_SOUND_FOURTH = 23,
    PAD_PAGE_SCROLL = 24,
    PAD_ROW_SCAN_RIGHT_TO_LEFT = 25,
    PAD_READING_ORDER = 26,
    PAD_INVERT_VERTICAL = 27,
    PAD_WRAPPED = 28,
    PAD_DORMANT = 29,
};

// Cell flags.
enum : std::uint8_t { PAD_CELL_SELECTABLE = 1, PAD_CELL_CONFIRMABLE = 2 };

// Update results.
enum : std::int32_t {
    PAD_RESULT_NONE = -1,
    PAD_RESULT_CONFIRMED = 0,
    PAD_RESULT_CANCELLED = 1,
    PAD_RESULT_MOVED = 2,
};

// Input kinds of readInput.
enum : std::uint32_t {
    PAD_INPUT_UP,
    PAD_INPUT_DOWN,
    PAD_INPUT_RIGHT,
    PAD_INPUT_LEFT,
    PAD_INPUT_CONFIRM,
    PAD_INPUT_CANCEL,
    PAD_INPUT_LEFT_SHOULDER,
    PAD_INPUT_RIGHT_SHOULDER,
    PAD_INPUT_PAGE_MODIFIER,
};

// Sound kinds: 0 confirm, 1 cancel, 2 move, 3 the fourth slot. Sets the sound-effect id of one.
void setPadControllerCommand(std::uint32_t kind, std::int32_t soundId);
std::int32_t getPadControllerCommand(std::uint32_t kind);

class VNPadController {
public:
    VNPadController();
    VNPadController(std::int32_t columns, std::int32_t rows, const char* label);
    VNPadController(std::int32_t rows, const char* label);
    virtual ~VNPadController() = default;
    virtual std::int32_t update(float frameTime);

    void setGridSize(std::int32_t columns, std::int32_t rows, const char* label);
    void restart();
    void setButtonEnabled(std::uint32_t bit, bool on, const char* label);
    bool isButtonEnabled(std::uint32_t bit) const;
    void setLabel(std::uint32_t bit, const char* label);
    void enableCell(std::int32_t column, std::int32_t row);
    void disableCell(std::int32_t column, std::int32_t row);
    void clampCursor();
    void refresh();
    void resetToSelectable();
    bool moveBy(std::int32_t dx, std::int32_t dy, bool wrap, std::int32_t count);
    bool moveOne(std::int32_t dx, std::int32_t dy, bool wrap);
    bool readInput(std::uint32_t kind, bool pressed);
    void playSound(std::uint32_t kind);

    // The cell flags at (column, row); 0 outside the grid.
    std::uint8_t getCell(std::int32_t column, std::int32_t row) const;
    bool isSelectable(std::int32_t column, std::int32_t row) const;

    Vector<std::uint8_t> m_cells;
    std::uint32_t m_flags = 0x007F0001u;
    std::int32_t m_columns = 0;
    std::int32_t m_rows = 0;
    std::int32_t m_cursorColumn = 0;
    std::int32_t m_cursorRow = 0;
    std::int32_t m_pageSize = 1;
    std::int32_t m_scrollTop = 0;
    float m_repeatTimer = 0.0f;
    const char* m_labels[7] = {};

protected:
    // Index of the cell at (column, row); size_t(-1) outside the grid or past the cell vector.
    std::size_t cellIndex(std::int32_t column, std::int32_t row) const;
    bool flag(std::uint32_t bit) const { return (m_flags >> bit) & 1u; }
    void setFlag(std::uint32_t bit, bool on) {
        m_flags = on ? (m_flags | (1u << bit)) : (m_flags & ~(1u << bit));
    }
};

class VNPadControllerNo : public VNPadController {
public:
    VNPadControllerNo();
    VNPadControllerNo(float value, float minimum, float maximum, float step, const char* label);
    std::int32_t update(float frameTime) override;

    void setRange(float value, float minimum, float maximum, float step, const char* label);
    void setValue(float value);
    bool stepBy(std::int32_t delta, bool wrap);

    bool m_accelerate = true;
    float m_minimumValue = 0.0f;
    float m_maximumValue = 1.0f;
    float m_value = 0.0f;
    float m_step = 1.0f;
    std::int32_t m_minimumIndex = 0;
    std::int32_t m_maximumIndex = 0;
    std::int32_t m_index = 0;
    std::int32_t m_threshold = 10;
    std::int32_t m_repeatCount = 0;
};

}  // namespace vantor
