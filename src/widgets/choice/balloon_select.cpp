// The common choice list over a simple menu: filling, sizing and placing, and the frame step.
#include "widgets/choice/balloon_select.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "app/input/pad_controller.h"
#include "platform/crt/crt_alloc.h"
#include "ui/menu/simple_menu.h"
#include "ui/menu/ui_menu.h"
#include "ui/text/jtext.h"
#include "widgets/choice/balloon_select_data.h"

namespace {

// The layout space and its title-safe edges.
constexpr float kSelectScreenHeight = 720.0f;
constexpr float kSelectSafeMinX = 32.0f;
constexpr float kSelectSafeMaxX = 1248.0f;
// Placement beside the message balloon.
constexpr float kSelectBalloonX = 1000.0f;
// The y of a two-row list; each row beyond two raises the list by the step below.
constexpr float kSelectBalloonBaseY = 410.0f;
constexpr float kSelectBalloonRowStep = 30.0f;
// Sizing: texts measured at this glyph scale, plus a margin, never below the minimum width.
constexpr float kSelectTextScale = 0.7f;
constexpr std::int32_t kSelectWidthMargin = 100;
constexpr std::int32_t kSelectMinWidth = 200;

constexpr const char kSelectCancelLabel[] = "Return";

// Borrowed, not owned: the vector has to stay alive until setBalloonCallLog is given null or
// another one.
std::vector<std::string>* g_selectCallLog = nullptr;

void selectRecord(const char* call) {
    if (g_selectCallLog != nullptr) g_selectCallLog->emplace_back(call);
}

// The input layer keeps help-label pointers until the end of the frame, past a list deleted in
// it: the labels are kept for the run (a handful of distinct texts). They outlive the engine
// heaps, so they take C-runtime memory.
const char* selectKeptLabel(const std::string& label) {
    // A set never moves its elements, so a returned pointer survives later insertions. A repeated
    // label finds the existing element and yields the same pointer, so memory grows only with
    // distinct texts.
    static std::set<platform::CrtString, std::less<>, platform::CrtAllocator<platform::CrtString>>
        labels;
    return labels.emplace(label.begin(), label.end()).first->c_str();
}

// Width of the widest option at the list's glyph scale, truncated.
std::int32_t selectWidestText(const std::vector<std::string>& options) {
    // Stays 0 without options or measurable texts, and the list then gets the minimum width.
    std::int32_t widest = 0;
    for (const std::string& option : options) {
        vantor::JText text(0);
        text.setWidthScale(kSelectTextScale);
        text.setText(option.c_str());
        const float width = text.getWidth();
        // Converting NaN or an out-of-range float to an integer is undefined, so such widths are
        // skipped here and huge ones capped on the next line.
        if (!std::isfinite(width) || width <= 0.0f) continue;
        const float capped = std::min(width, 1.0e6f);
        widest = std::max(widest, static_cast<std::int32_t>(capped));
    }
    return widest;
}

}  // namespace

void setBalloonCallLog(std::vector<std::string>* log) { g_selectCallLog = log; }

BalloonSelect::BalloonSelect(std::int32_t placement) : m_placement(placement) {
    // Room for 32 entries without reallocation; longer lists still work.
    m_options.reserve(32);
    m_values.reserve(32);
}

// Defined here because deleting the menu through its unique_ptr needs the complete SimpleMenu
// type, which the header only declares.
BalloonSelect::~BalloonSelect() { selectRecord("BalloonSelect::~BalloonSelect"); }

// --- Options ---

void BalloonSelect::addOption(const char* text) { m_options.emplace_back(text ? text : ""); }

// An already built menu keeps its rows, but updateInput, update and draw skip the list while the
// options are empty.
void BalloonSelect::clearOptions() { m_options.clear(); }

// The reset comes before build, so a row count set earlier with setVisibleRows is replaced by the
// default. To open with another count, fill with addOption, call setVisibleRows and then open.
void BalloonSelect::setOptions(const std::vector<std::string>& texts, const std::string& helpLabel,
                               bool clearFirst) {
    selectRecord("BalloonSelect::setOptions");
    if (clearFirst) clearOptions();
    for (const std::string& text : texts) addOption(text.c_str());
    resetFields();
    build(helpLabel.c_str());
}

void BalloonSelect::setOptionList(const char* const* list, const char* helpLabel, bool clearFirst) {
    selectRecord("BalloonSelect::setOptionList");
    if (clearFirst) clearOptions();
    for (; list != nullptr && *list != nullptr; ++list) addOption(*list);
    resetFields();
    build(helpLabel);
}

void BalloonSelect::setOptionGroup(std::int32_t group, const char* helpLabel, bool clearFirst) {
    setOptionList(getBalloonSelectGroup(group), helpLabel, clearFirst);
}

// Values are matched to options by index alone. They outlive clearOptions, so refilling the list
// with other options calls for new values too.
void BalloonSelect::setValues(const std::vector<std::int32_t>& values) { m_values = values; }

void BalloonSelect::setValues(const std::int32_t* values, std::size_t count) {
    m_values.clear();
    if (values != nullptr) m_values.assign(values, values + count);
}

// --- Menu ---

void BalloonSelect::resetState() {
    selectRecord("BalloonSelect::resetState");
    resetFields();
}

// Shared by resetState and the option setters, of which only resetState records its name. Active,
// shown, cancel button, placement and values keep their settings.
void BalloonSelect::resetFields() {
    m_state = STATE_OPENING;
    m_visibleRows = m_defaultVisibleRows;
    m_cancelValue = 0;
    m_cancelled = false;
    result = RESULT_NONE;
}

void BalloonSelect::open() {
    selectRecord("BalloonSelect::open");
    // Copied because build assigns to m_helpLabel, and its argument should not point into the
    // string being changed.
    const std::string label = m_helpLabel;
    build(label.c_str());
}

void BalloonSelect::open(const char* helpLabel) {
    selectRecord("BalloonSelect::open");
    build(helpLabel);
}

// Replaces the menu but leaves state and result alone: a list in state 5 that is merely reopened
// stays there until resetState or setActive(true).
void BalloonSelect::build(const char* helpLabel) {
    m_helpLabel = helpLabel != nullptr ? helpLabel : "";
    const auto count = static_cast<std::int32_t>(m_options.size());
    // The limit is stored: three options turn 5 rows into 3, and a later open with more options
    // still uses 3 unless the rows are set or reset first.
    m_visibleRows = std::min(m_visibleRows, count);

    const std::int32_t widest = selectWidestText(m_options);
    // A widest text of 180 gives 280; one of 60 gives 160, which is raised to 200.
    const auto width = static_cast<float>(std::max(widest + kSelectWidthMargin, kSelectMinWidth));

    // The previous menu is destroyed here, so pointers from getMenu or getPad must be fetched
    // again after each open.
    m_menu = std::make_unique<vantor::SimpleMenu>();
    m_menu->load(m_visibleRows, width, false, kMenuStyle);
    m_menu->playFadeIn();

    const vantor::UIMenu* menu = m_menu->getMenu();
    // Read after load, because the right and balloon placements depend on the built window's
    // width, and the vertical centring on its height.
    const float w = menu != nullptr ? menu->getWindowWidth() : 0.0f;
    const float h = menu != nullptr ? menu->getWindowHeight() : 0.0f;
    switch (m_placement) {
        case PLACE_LEFT:
            // Centred vertically: a window 200 high starts at 360 - 100 = 260.
            m_menu->setPosition(kSelectSafeMinX + 40.0f, kSelectScreenHeight * 0.5f - h * 0.5f,
                                0.0f, 0.0f);
            break;
        case PLACE_RIGHT:
            m_menu->setPosition(kSelectSafeMaxX - w, kSelectScreenHeight * 0.5f - h * 0.5f, 0.0f,
                                0.0f);
            break;
        case PLACE_BALLOON: {
            // Pulled left when the right edge would pass 1248: a width of 280 would end at 1280,
            // so x becomes 968, while a width of 200 stays at 1000.
            const float x =
                kSelectBalloonX + w > kSelectSafeMaxX ? kSelectSafeMaxX - w : kSelectBalloonX;
            // Five rows give 410 - 90 = 320, and a single row gives 440.
            const float y =
                kSelectBalloonBaseY - static_cast<float>(m_visibleRows - 2) * kSelectBalloonRowStep;
            m_menu->setPosition(x, y, 0.0f, 0.0f);
            break;
        }
        default:
            // A position set by hand outlives the menu it was set on.
            if (m_hasKeptPosition)
                m_menu->setPosition(m_keptPosition.x, m_keptPosition.y, m_keptPosition.z,
                                    m_keptPosition.w);
            break;
    }

    for (const std::string& option : m_options) m_menu->addItem(option.c_str());
    const char* label = selectKeptLabel(m_helpLabel);
    if (vantor::UIMenu* built = m_menu->getMenu()) built->syncItemCount(label);
    if (vantor::VNPadController* pad = m_menu->getPadController()) {
        // Every added line already sized the grid, without the label.
        pad->setLabel(vantor::PAD_VERTICAL, label);
        // The new controller needs the stored cancel setting again. Only the flag is stored, so a
        // label given to setCancelButton lasts until the next open.
        pad->setButtonEnabled(vantor::PAD_CANCEL, m_cancelEnabled, kSelectCancelLabel);
    }
}

// Activating does not clear the old result. After a decision, updateInput or clearResult has to
// run before update, or update reads the old 0 or 1 and returns the list to state 5.
void BalloonSelect::setActive(bool active) {
    selectRecord("BalloonSelect::setActive");
    m_active = active;
    if (active) {
        if (m_state == STATE_DECIDED) m_state = STATE_ACTIVE;
    } else {
        result = RESULT_NONE;
    }
    if (m_menu) m_menu->setActive(active);
}

// Without a menu only the flag is kept, and build applies it later. A null label becomes an empty
// text here, whereas setButtonHelp passes null on.
void BalloonSelect::setCancelButton(bool enabled, const char* label) {
    selectRecord("BalloonSelect::setCancelButton");
    m_cancelEnabled = enabled;
    if (vantor::VNPadController* pad = getPad())
        pad->setButtonEnabled(vantor::PAD_CANCEL, enabled,
                              selectKeptLabel(label != nullptr ? label : ""));
}

void BalloonSelect::setButtonHelp(std::uint32_t button, bool enabled, const char* label) {
    if (vantor::VNPadController* pad = getPad())
        pad->setButtonEnabled(button, enabled, label != nullptr ? selectKeptLabel(label) : nullptr);
}

void BalloonSelect::setMenuPosition(float x, float y, float z, float w) {
    selectRecord("BalloonSelect::setMenuPosition");
    m_placement = PLACE_KEEP;
    // Kept even without a menu, so a position set before the first open is applied by build.
    m_keptPosition = Vector4{x, y, z, w};
    m_hasKeptPosition = true;
    if (m_menu) m_menu->setPosition(x, y, z, w);
}

Vector4 BalloonSelect::getMenuRect() const {
    return m_menu ? m_menu->getPosition() : Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

Vector4 BalloonSelect::getMenuSize() const {
    const vantor::UIMenu* menu = m_menu ? m_menu->getMenu() : nullptr;
    if (menu == nullptr) return Vector4{0.0f, 0.0f, 0.0f, 1.0f};
    return Vector4{menu->getWindowWidth(), menu->getWindowHeight(), 0.0f, 1.0f};
}

// --- Cursor ---

void BalloonSelect::setCursor(std::int32_t index) {
    selectRecord("BalloonSelect::setCursor");
    if (vantor::VNPadController* pad = getPad()) {
        // The row is written unchecked and clampCursor then deals with an index outside the list,
        // so the two calls belong together.
        pad->m_cursorRow = index;
        pad->clampCursor();
    }
}

void BalloonSelect::setCursorByValue(std::int32_t value) {
    const auto found = std::find(m_values.begin(), m_values.end(), value);
    if (found == m_values.end()) return;
    setCursor(static_cast<std::int32_t>(found - m_values.begin()));
}

// Without a menu this is row 0, so getSelectedValue then reports the first value, if there is one.
std::int32_t BalloonSelect::getCursor() const {
    const vantor::VNPadController* pad = getPad();
    return pad != nullptr ? pad->m_cursorRow : 0;
}

std::int32_t BalloonSelect::getSelectedValue() const {
    const std::int32_t cursor = getCursor();
    // With values 10 and 20, row 1 reports 20 and row 2 reports 2.
    if (cursor >= 0 && static_cast<std::size_t>(cursor) < m_values.size())
        return m_values[static_cast<std::size_t>(cursor)];
    return cursor;
}

vantor::VNPadController* BalloonSelect::getPad() const {
    return m_menu ? m_menu->getPadController() : nullptr;
}

// Options are rows of column 0. The list stores nothing about disabled rows itself, so callers
// disable them again after an open builds a new menu.
void BalloonSelect::disableOption(std::int32_t index) {
    // The controller moves a cursor on that row on to the next selectable one.
    if (vantor::VNPadController* pad = getPad()) pad->disableCell(0, index);
}

void BalloonSelect::enableOption(std::int32_t index) {
    if (vantor::VNPadController* pad = getPad()) pad->enableCell(0, index);
}

// --- Fades ---

void BalloonSelect::fadeIn() {
    if (m_menu) m_menu->playFadeIn();
}

// Only starts the menu's fade: state and shown flag stay, and update must keep running to animate
// it. Callers can watch isFading before hiding the list.
void BalloonSelect::fadeOut() {
    selectRecord("BalloonSelect::fadeOut");
    if (m_menu) m_menu->playFadeOut();
}

bool BalloonSelect::isFading() const { return m_menu && m_menu->isFading(); }

// --- Frame ---

bool BalloonSelect::updateInput(float dt) {
    selectRecord("BalloonSelect::updateInput");
    // An early return leaves result as it was, so a skipped step does not turn an earlier decision
    // into -1.
    if (!m_shown || m_options.empty() || !m_active || !m_menu) return true;
    // The controller's sounds only while the list takes a choice.
    if (vantor::VNPadController* pad = getPad())
        pad->setButtonEnabled(vantor::PAD_SOUNDS, m_state == STATE_ACTIVE, nullptr);
    m_menu->handleInputs(dt);
    // Overwritten on each input step, so a decision has to be picked up by update before the next
    // one.
    result = m_menu->getInputResult();
    return true;
}

bool BalloonSelect::update(float dt) {
    selectRecord("BalloonSelect::update");
    if (!m_shown || m_options.empty()) return true;
    // Animated even while inactive or decided, so fades go on when input is off.
    if (m_menu) m_menu->animate(dt);
    // Falls through to the check below: a list in state 1 whose result is already 0 goes through 3
    // to 5 in a single update.
    if (m_state == STATE_OPENING) m_state = STATE_ACTIVE;
    if (m_state == STATE_ACTIVE) {
        if (result == RESULT_DECIDED) {
            m_state = STATE_DECIDED;
        } else if (result == RESULT_CANCELLED) {
            // Both outcomes end in state 5; this flag is what still tells a cancel apart after
            // result has changed.
            m_cancelled = true;
            m_state = STATE_DECIDED;
        }
    }
    return true;
}

bool BalloonSelect::draw() {
    if (!m_menu || !m_shown || m_options.empty()) return true;
    // Recorded only when the menu is really rendered, unlike updateInput and update, which record
    // before their checks.
    selectRecord("BalloonSelect::draw");
    m_menu->render();
    return true;
}
