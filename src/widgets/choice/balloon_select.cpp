// Provisional choice list (state only, no drawing).
#include "widgets/choice/balloon_select.h"

#include <algorithm>
#include <set>

#include "app/input/pad_controller.h"

namespace {

std::vector<std::string>* g_callLog = nullptr;

void record(const char* call) {
    if (g_callLog) g_callLog->emplace_back(call);
}

constexpr float kFadeSeconds = 0.2f;

}  // namespace

void setBalloonCallLog(std::vector<std::string>* log) { g_callLog = log; }

// --- BalloonSelect ---

namespace {

// The help label of the cancel button, whatever label the user gave.
constexpr const char kSelectCancelLabel[] = "Return";

// The input layer keeps label pointers to the end of the frame, past a list deleted in it: the
// lists' titles are kept for the run (a handful of distinct texts).
const char* selectHelpLabel(const std::string& title) {
    static std::set<std::string> labels;
    return labels.insert(title).first->c_str();
}

}  // namespace

BalloonSelect::BalloonSelect(std::int32_t placement) : m_placement(placement) {}

BalloonSelect::~BalloonSelect() { record("BalloonSelect::~BalloonSelect"); }

void BalloonSelect::resetState() {
    record("BalloonSelect::resetState");
    result = RESULT_NONE;
    m_pendingResult = RESULT_NONE;
    m_queuedShown = false;
    if (m_pad) m_pad->m_cursorRow = 0;
    m_fadeLeft = 0.0f;
    m_open = false;
    m_state = STATE_OPENING;
    m_visibleRows = kDefaultVisibleRows;
    m_cancelled = false;
}

void BalloonSelect::restartAfterFill() {
    m_state = STATE_OPENING;
    result = RESULT_NONE;
    m_queuedShown = false;
    m_cancelled = false;
    m_visibleRows = kDefaultVisibleRows;
    openMenu();
}

void BalloonSelect::openMenu() {
    m_visibleRows = std::min(m_visibleRows, static_cast<std::int32_t>(m_options.size()));
    // A new cursor for every open, one row per option, on the first option.
    const auto rows = static_cast<std::int32_t>(m_options.size());
    m_pad = std::make_unique<vantor::VNPadController>(1, rows, selectHelpLabel(m_title));
    m_pad->m_pageSize = m_visibleRows;
    m_pad->setButtonEnabled(vantor::PAD_CONFIRM, true, nullptr);
    m_pad->setButtonEnabled(vantor::PAD_CANCEL, m_cancelEnabled, kSelectCancelLabel);
    m_fadeLeft = 0.0f;
    m_open = true;
    m_state = STATE_OPENING;
}

void BalloonSelect::update(float dt) {
    record("BalloonSelect::update");
    if (m_open && !m_options.empty()) {
        // A queued result stands for one frame's input: delivered here, it holds until the next
        // update, which takes it back.
        if (m_active && m_pendingResult != RESULT_NONE) {
            result = m_pendingResult;
            m_pendingResult = RESULT_NONE;
            m_queuedShown = true;
        } else if (m_active && m_queuedShown) {
            result = RESULT_NONE;
            m_queuedShown = false;
        }
        if (m_state == STATE_OPENING) m_state = STATE_ACTIVE;
        if (m_state == STATE_ACTIVE) {
            if (result == RESULT_DECIDED) {
                m_state = STATE_DECIDED;
            } else if (result == RESULT_CANCELLED) {
                m_cancelled = true;
                m_state = STATE_DECIDED;
            }
        }
    }
    if (m_fadeLeft > 0.0f) {
        m_fadeLeft -= dt;
        if (m_fadeLeft <= 0.0f) {
            m_fadeLeft = 0.0f;
            m_open = false;
        }
    }
}

void BalloonSelect::updateInput(float dt) {
    record("BalloonSelect::updateInput");
    if (!m_open || m_options.empty() || !m_active || !m_pad) return;
    // The cursor sounds only while the list is active.
    m_pad->setButtonEnabled(vantor::PAD_SOUNDS, m_state == STATE_ACTIVE, nullptr);
    const std::int32_t answer = m_pad->update(dt);
    // A queued result being shown is not overwritten by a frame without input.
    if (!m_queuedShown || answer != RESULT_NONE) {
        result = answer;
        m_queuedShown = false;
    }
}

void BalloonSelect::draw() {
    if (m_open && !m_options.empty()) record("BalloonSelect::draw");
}

void BalloonSelect::setOptions(const std::vector<std::string>& texts, const std::string& title,
                               bool clearFirst) {
    record("BalloonSelect::setOptions");
    if (clearFirst) m_options.clear();
    m_options.insert(m_options.end(), texts.begin(), texts.end());
    m_title = title;
    restartAfterFill();
}

void BalloonSelect::setOptionList(const char* const* list, const char* title, bool clearFirst,
                                  std::int32_t initialCursor) {
    record("BalloonSelect::setOptionList");
    if (clearFirst) m_options.clear();
    for (; list && *list; ++list) m_options.emplace_back(*list);
    m_title = title ? title : "";
    restartAfterFill();
    if (initialCursor >= 0) setCursor(initialCursor);
}

void BalloonSelect::setValueList(const std::vector<std::int32_t>& values) { m_values = values; }

void BalloonSelect::setCancelButton(bool enabled, const char* label) {
    record("BalloonSelect::setCancelButton");
    m_cancelEnabled = enabled;
    m_cancelLabel = label ? label : "";
    if (m_pad) m_pad->setButtonEnabled(vantor::PAD_CANCEL, enabled, kSelectCancelLabel);
}

void BalloonSelect::open() {
    record("BalloonSelect::open");
    openMenu();
}

void BalloonSelect::setActive(bool active) {
    record("BalloonSelect::setActive");
    m_active = active;
    if (active) {
        if (m_state == STATE_DECIDED) m_state = STATE_ACTIVE;
    } else {
        result = RESULT_NONE;
        m_queuedShown = false;
    }
}

void BalloonSelect::setMenuPosition(float x, float y) {
    record("BalloonSelect::setMenuPosition");
    m_placement = -1;
    m_menuX = x;
    m_menuY = y;
}

void BalloonSelect::setVisibleRows(std::int32_t rows) { m_visibleRows = rows; }

void BalloonSelect::setCursor(std::int32_t index) {
    record("BalloonSelect::setCursor");
    if (!m_pad) return;
    m_pad->m_cursorRow = index;
    m_pad->clampCursor();
}

std::int32_t BalloonSelect::getCursor() const { return m_pad ? m_pad->m_cursorRow : 0; }

std::int32_t BalloonSelect::getSelectedValue() const {
    const std::int32_t cursor = getCursor();
    if (cursor >= 0 && static_cast<std::size_t>(cursor) < m_values.size()) {
        return m_values[static_cast<std::size_t>(cursor)];
    }
    return cursor;
}

void BalloonSelect::fadeOut() {
    record("BalloonSelect::fadeOut");
    if (m_open) m_fadeLeft = kFadeSeconds;
}
