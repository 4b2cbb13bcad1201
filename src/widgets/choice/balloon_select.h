// The common choice list used by the game and local modes.
//
// Provisional: BalloonSelect keeps its state and records what it is asked to do, but draws
// nothing. Every open builds a pad cursor (vantor::VNPadController, one column with a row per
// option); updateInput runs it while the list is shown, has options and is active and puts its
// answer in `result` (-1 nothing, 0 decided, 1 cancelled when the cancel button is enabled,
// 2 moved). A result queued with queueResult (tests) stands for one frame's input: the next
// update of the active list puts it in `result`, where it stays (an input step without input
// leaves it) until the update after. Every call that changes state is appended to the call log
// set with setBalloonCallLog (tests only). Threading: main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vantor {
class VNPadController;
}

// The common choice list.
class BalloonSelect {
public:
    static constexpr std::int32_t RESULT_NONE = -1;
    static constexpr std::int32_t RESULT_DECIDED = 0;
    static constexpr std::int32_t RESULT_CANCELLED = 1;
    static constexpr std::int32_t RESULT_OTHER = 2;

    static constexpr std::int32_t STATE_HIDDEN = 0;
    static constexpr std::int32_t STATE_OPENING = 1;
    static constexpr std::int32_t STATE_ACTIVE = 3;
    static constexpr std::int32_t STATE_DECIDED = 5;
    static constexpr std::int32_t kDefaultVisibleRows = 5;

    // placement: where the list sits (0, 1 or 2; 2 places it at the right).
    explicit BalloonSelect(std::int32_t placement);
    ~BalloonSelect();
    BalloonSelect(const BalloonSelect&) = delete;
    BalloonSelect& operator=(const BalloonSelect&) = delete;

    // State 1, default visible rows, result -1, not cancelled; the list is hidden until the
    // next option setter or open.
    void resetState();
    // While shown with options: opening (1) becomes active (3); in state 3 a decide or a
    // cancel moves the list to 5. An active list delivers a queued result first, or takes back
    // the one it delivered last time.
    void update(float dt);
    // While shown with options and active: the pad cursor's step (its sounds only in state 3)
    // becomes the result.
    void updateInput(float dt);
    // Draws nothing; records the call when shown with options.
    void draw();

    // Fill and open the list (state 1, result -1, default visible rows); initialCursor -1
    // keeps the cursor at the first option.
    void setOptions(const std::vector<std::string>& texts, const std::string& title,
                    bool clearFirst);
    // list: null-terminated; a null list adds no option.
    void setOptionList(const char* const* list, const char* title, bool clearFirst,
                       std::int32_t initialCursor);
    // Values reported for the options in order; empty: the option's index.
    void setValueList(const std::vector<std::int32_t>& values);
    // Whether the cancel button answers 1 (on until set); applies at once to an open list and
    // to later opens.
    void setCancelButton(bool enabled, const char* label);
    // Builds the menu with the current options and visible row count (state opening, then
    // active after the next update).
    void open();
    // Enables or disables input; a decided list becomes active again; disabling clears the
    // result.
    void setActive(bool active);
    bool isActive() const { return m_active; }
    // Places the menu there; the placement kind becomes -1 (open keeps the position).
    void setMenuPosition(float x, float y);
    float menuX() const { return m_menuX; }
    float menuY() const { return m_menuY; }
    // Rows for the next open, which limits them to the option count.
    void setVisibleRows(std::int32_t rows);
    std::int32_t visibleRows() const { return m_visibleRows; }
    // 0 before the first reset, option setter or open; 1 opening, 3 active, 5 decided (by a
    // decide or a cancel).
    std::int32_t getState() const { return m_state; }
    // True when the list reached state 5 through a cancel.
    bool wasCancelled() const { return m_cancelled; }
    // The pad cursor's row, clamped to the options; 0 before the first open.
    void setCursor(std::int32_t index);
    std::int32_t getCursor() const;
    // The pad cursor of the open list; null before the first open.
    vantor::VNPadController* getPad() const { return m_pad.get(); }
    std::int32_t getSelectedValue() const;
    void fadeOut();
    bool isFading() const { return m_fadeLeft > 0.0f; }

    // Tests: the next update of the active list answers this, as if the player's input had
    // given it; -1 queues nothing.
    void queueResult(std::int32_t result) { m_pendingResult = result; }

    std::int32_t placement() const { return m_placement; }
    const std::vector<std::string>& options() const { return m_options; }
    const std::string& title() const { return m_title; }
    bool cancelEnabled() const { return m_cancelEnabled; }
    const std::string& cancelLabel() const { return m_cancelLabel; }
    bool isOpen() const { return m_open; }

    // -1 none, 0 decided, 1 cancelled, 2 the extra button.
    std::int32_t result = RESULT_NONE;

private:
    // After an option setter: opening, result -1, default rows, cursor on the first option.
    void restartAfterFill();
    // Builds the menu: rows limited to the options, shown, opening.
    void openMenu();

    std::int32_t m_placement;
    std::vector<std::string> m_options;
    std::vector<std::int32_t> m_values;
    std::string m_title;
    std::string m_cancelLabel;
    std::unique_ptr<vantor::VNPadController> m_pad;
    std::int32_t m_pendingResult = RESULT_NONE;
    bool m_queuedShown = false;
    float m_fadeLeft = 0.0f;
    float m_menuX = 0.0f;
    float m_menuY = 0.0f;
    std::int32_t m_visibleRows = kDefaultVisibleRows;
    std::int32_t m_state = STATE_HIDDEN;
    bool m_cancelEnabled = true;
    bool m_open = false;
    bool m_active = true;
    bool m_cancelled = false;
};

// Tests: every BalloonSelect call that changes state appends "BalloonSelect::call" here;
// null (the default) records nothing.
void setBalloonCallLog(std::vector<std::string>* log);
