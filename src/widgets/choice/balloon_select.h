// The common choice list: a vertical list of text options shown in a simple menu, sized from its
// widest text and placed left, right or beside the message balloon, that reports what the player
// did (-1 nothing, 0 decided, 1 cancelled, 2 the cursor moved).
//
// Users fill and open it (setOptions / setOptionList / setOptionGroup), then every frame call
// updateInput, update and read `result`; draw runs in the draw pass. States: 1 opening, 3 active
// (after the first update while shown), 5 decided (a decision or a cancel). While hidden, without
// options or without a menu nothing changes. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace vantor {
class SimpleMenu;
class VNPadController;
}  // namespace vantor

class BalloonSelect {
public:
    static constexpr std::int32_t RESULT_NONE = -1;
    static constexpr std::int32_t RESULT_DECIDED = 0;
    static constexpr std::int32_t RESULT_CANCELLED = 1;
    static constexpr std::int32_t RESULT_MOVED = 2;

    static constexpr std::int32_t STATE_OPENING = 1;
    static constexpr std::int32_t STATE_ACTIVE = 3;
    static constexpr std::int32_t STATE_DECIDED = 5;
    static constexpr std::int32_t kDefaultVisibleRows = 5;

    // Placement kinds of open: 0 left, 1 right, 2 beside the message balloon; any other value
    // puts it where setMenuPosition last put it, else where its layout puts it.
    static constexpr std::int32_t PLACE_LEFT = 0;
    static constexpr std::int32_t PLACE_RIGHT = 1;
    static constexpr std::int32_t PLACE_BALLOON = 2;
    static constexpr std::int32_t PLACE_KEEP = -1;

    // The menu style every list is built from.
    static constexpr const char kMenuStyle[] = "common_menu_balloon_select";

    explicit BalloonSelect(std::int32_t placement);
    ~BalloonSelect();
    BalloonSelect(const BalloonSelect&) = delete;
    BalloonSelect& operator=(const BalloonSelect&) = delete;

    // --- Options ---
    void addOption(const char* text);
    // Empties the options; the values stay.
    void clearOptions();
    // Optionally clears, appends the texts, resets (resetState) and opens with the help label.
    void setOptions(const std::vector<std::string>& texts, const std::string& helpLabel,
                    bool clearFirst);
    // The same from a null-terminated array (a null array adds nothing).
    void setOptionList(const char* const* list, const char* helpLabel, bool clearFirst);
    // setOptionList with the texts of a choice group (outside 0..14: the one error text).
    void setOptionGroup(std::int32_t group, const char* helpLabel, bool clearFirst);
    // Values reported for the options in order; rows past them report their index.
    void setValues(const std::vector<std::int32_t>& values);
    void setValues(const std::int32_t* values, std::size_t count);

    // --- Menu ---
    // Builds, sizes and places the menu with the current options and visible rows (limited to
    // the option count), with the help label on the cursor movement.
    void open(const char* helpLabel);
    // open with the stored help label.
    void open();
    // State 1, default visible rows, cancel value 0, not cancelled, result -1.
    void resetState();
    void clearResult() { result = RESULT_NONE; }
    // Rows for the next open; the option setters and resetState restore the default.
    void setVisibleRows(std::int32_t rows) { m_visibleRows = rows; }
    std::int32_t visibleRows() const { return m_visibleRows; }
    void setPlacement(std::int32_t placement) { m_placement = placement; }
    std::int32_t placement() const { return m_placement; }

    // Input on or off; activating a decided list returns it to 3, deactivating clears the result.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Cancel (pad button 2) for this and later opens, with the help label "Return".
    void setCancelButton(bool enabled, const char* label);
    bool cancelEnabled() const { return m_cancelEnabled; }
    // Any pad button of the open menu's controller, with its help label.
    void setButtonHelp(std::uint32_t button, bool enabled, const char* label);
    // Moves the menu there; the placement becomes -1, so later opens put the menu there again
    // instead of placing it.
    void setMenuPosition(float x, float y, float z = 0.0f, float w = 0.0f);
    // The menu's position; all zero without a menu.
    Vector4 getMenuRect() const;
    // (window width, window height, 0, 1); (0, 0, 0, 1) without a menu.
    Vector4 getMenuSize() const;

    // --- Cursor ---
    void setCursor(std::int32_t index);
    // The first option with that value; no match (or no values) leaves the cursor.
    void setCursorByValue(std::int32_t value);
    std::int32_t getCursor() const;
    // The cursor row's value, or the row itself past the values.
    std::int32_t getSelectedValue() const;
    // The menu's pad controller; null without a menu.
    vantor::VNPadController* getPad() const;
    void disableOption(std::int32_t index);
    void enableOption(std::int32_t index);

    // --- Fades ---
    void fadeIn();
    void fadeOut();
    bool isFading() const;

    // --- Frame ---
    // While shown, with options and active: the menu's input step becomes the result (the
    // cursor sounds only in state 3).
    bool updateInput(float dt);
    // While shown with options: animates the menu; 1 becomes 3; in 3 a decision or a cancel
    // moves to 5.
    bool update(float dt);
    // The menu, while shown with options.
    bool draw();

    // --- State ---
    std::int32_t getState() const { return m_state; }
    bool isShown() const { return m_shown; }
    void setShown(bool shown) { m_shown = shown; }
    bool wasCancelled() const { return m_cancelled; }
    // What the choice-list game mode answers when the player cancelled.
    std::int32_t getCancelValue() const { return m_cancelValue; }
    void setCancelValue(std::int32_t value) { m_cancelValue = value; }
    std::size_t getOptionCount() const { return m_options.size(); }
    const std::vector<std::string>& options() const { return m_options; }
    // The help label of the last open.
    const std::string& helpLabel() const { return m_helpLabel; }
    // The menu; null before the first open.
    vantor::SimpleMenu* getMenu() const { return m_menu.get(); }
    bool isOpen() const { return m_menu != nullptr; }

    // -1 nothing, 0 decided, 1 cancelled, 2 the cursor moved.
    std::int32_t result = RESULT_NONE;

private:
    void resetFields();
    void build(const char* helpLabel);

    std::unique_ptr<vantor::SimpleMenu> m_menu;
    std::int32_t m_defaultVisibleRows = kDefaultVisibleRows;
    std::int32_t m_visibleRows = kDefaultVisibleRows;
    std::vector<std::string> m_options;
    std::vector<std::int32_t> m_values;
    std::int32_t m_state = STATE_OPENING;
    bool m_active = true;
    bool m_shown = true;
    bool m_cancelled = false;
    bool m_cancelEnabled = true;
    std::int32_t m_cancelValue = 0;
    std::int32_t m_placement;
    std::string m_helpLabel;
    Vector4 m_keptPosition{0.0f, 0.0f, 0.0f, 0.0f};
    bool m_hasKeptPosition = false;
};

// Tests: the list's calls that change state append "BalloonSelect::<call>" here; null (the
// default) records nothing.
void setBalloonCallLog(std::vector<std::string>* log);
