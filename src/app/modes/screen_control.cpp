// The screen-area adjustment mode and the screen-area values.
#include "app/modes/screen_control.h"

#include <algorithm>

#include "app/framework/locks.h"
#include "app/input/input.h"
#include "app/input/pad_controller.h"
#include "gfx/device/graphics_device.h"
#include "save/image/save_data_manager.h"
#include "sound/calls/sound_calls.h"
#include "widgets/screen/ipu.h"

namespace {
// Both values outlive the mode: onPushed places the cursor from them, and readInput and state 2
// write the cursor back.
std::int16_t g_areaHorizontal = 100;
std::int16_t g_areaVertical = 100;

constexpr std::uint32_t kConfirmButtons[] = {11, 2};
// Flag bits of the pad controller: the wraps off, the inverted vertical keys on.
constexpr std::uint32_t kOffButtons[] = {vantor::PAD_WRAP_VERTICAL, vantor::PAD_WRAP_HORIZONTAL};
constexpr std::uint32_t kOnButton = vantor::PAD_INVERT_VERTICAL;

// Both limits are included. The grid has 102 columns, so a step right from 100 lands on 101, still
// on the grid, and is clamped back to 100.
std::int32_t clampArea(std::int32_t value) {
    return std::clamp(value, ScreenControl::kAreaMin, ScreenControl::kAreaMax);
}
}  // namespace

namespace vantor {
void getScreenArea(std::int16_t& horizontal, std::int16_t& vertical) {
    horizontal = g_areaHorizontal;
    vertical = g_areaVertical;
}
void setScreenArea(std::int16_t horizontal, std::int16_t vertical) {
    g_areaHorizontal = horizontal;
    g_areaVertical = vertical;
}
}  // namespace vantor

ScreenControl::ScreenControl(GameModeManager* owner, bool saveOnExit)
    : GameModeBase(owner, GAME_MODE_TYPE_INFO_SCREEN_CONTROLLER),
      m_saveOnExit(saveOnExit ? 1 : 0) {}

// The mode owns all four objects. State 5 may already have deleted the saver, and it leaves a null
// pointer for this delete.
ScreenControl::~ScreenControl() {
    delete m_saver;
    delete m_pad;
    delete m_background;
    delete m_frame;
}

void ScreenControl::onPushed() {
    // A repeated push keeps the existing controller and its cursor.
    if (m_pad == nullptr) {
        m_pad = new vantor::VNPadController(kGridSize, kGridSize, nullptr);
        std::int16_t horizontal = 0;
        std::int16_t vertical = 0;
        vantor::getScreenArea(horizontal, vertical);
        m_pad->m_cursorColumn = horizontal;
        m_pad->m_cursorRow = vertical;
        for (std::uint32_t bit : kOffButtons) m_pad->setButtonEnabled(bit, false, nullptr);
        m_pad->setButtonEnabled(kOnButton, true, nullptr);
    }
    // The fade started here also holds preUpdate in state 0 until the frame picture is fully in.
    if (m_frame == nullptr && m_background == nullptr) {
        m_frame = new Ipu(kPictureShaderKind);
        m_frame->setPicture(kFramePicture, false);
        m_frame->fadeIn(kFadeSeconds);
        m_background = new Ipu(kPictureShaderKind);
        m_background->setPicture(kBackgroundPicture, false);
        // The background gets this single update of zero seconds; postUpdate advances only the
        // frame picture.
        m_background->update(0.0f);
    }
    m_state = 0;
    if (m_saveOnExit != 0 && m_saver == nullptr) m_saver = new SaveDataManager(manager);
}

void ScreenControl::readInput(float dt) {
    if (m_pad == nullptr) return;
    const std::int32_t result = m_pad->update(dt);
    // The first pressed button returns at once, so the sound plays once even when both are down.
    for (std::uint32_t button : kConfirmButtons) {
        if (!vantor::isPadButton(button, vantor::PAD_QUERY_PRESSED, nullptr)) continue;
        playSe(kConfirmSound);
        if (m_frame != nullptr) m_frame->fadeOut(kFadeSeconds);
        m_state = 2;
        return;
    }
    // The clamped position goes back into the controller, so the next move starts within 80..100.
    // The area follows the cursor while the player is still adjusting.
    if (result == vantor::PAD_RESULT_MOVED) {
        m_pad->m_cursorColumn = clampArea(m_pad->m_cursorColumn);
        m_pad->m_cursorRow = clampArea(m_pad->m_cursorRow);
        vantor::setScreenArea(static_cast<std::int16_t>(m_pad->m_cursorColumn),
                              static_cast<std::int16_t>(m_pad->m_cursorRow));
    }
}

bool ScreenControl::preUpdate(float dt) {
    // A running fade stops both the states and the input. The fade-out therefore delays state 2,
    // and with it the save and the pop.
    if (m_frame != nullptr && m_frame->isFading()) return true;
    // The state at entry decides about input below: the frame that goes from 0 to 1 already reads
    // it, while states 2 and up ignore the pad.
    const std::int32_t state = m_state;
    switch (state) {
        case 0:
            m_state = 1;
            break;
        case 2:
            if (m_pad != nullptr)
                vantor::setScreenArea(static_cast<std::int16_t>(m_pad->m_cursorColumn),
                                      static_cast<std::int16_t>(m_pad->m_cursorRow));
            if (m_saveOnExit != 0 && m_saver != nullptr) {
                m_saveFailed = m_saver->saveSystem() < 0;
                m_state = 3;
            } else {
                m_state = 4;
            }
            break;
        case 3: {
            const std::int32_t result = m_saver != nullptr ? m_saver->poll() : kSavePollWritten;
            // Any result but idle ends the wait, errors included, so a failed save cannot keep the
            // mode open.
            if (result != kSavePollIdle || m_saveFailed) m_state = 4;
            break;
        }
        case 4:
            m_state = 5;
            break;
        case 5:
            delete m_saver;
            m_saver = nullptr;
            // State 6 has no case above, so the pop is requested only once.
            m_state = 6;
            requestPopGroup(0);
            break;
        default:
            break;
    }
    if (state == 0 || state == 1) readInput(dt);
    return true;
}

bool ScreenControl::postUpdate(float dt) {
    if (m_frame != nullptr) m_frame->update(dt);
    return true;
}

bool ScreenControl::draw() {
    mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice();
    // Without the depth test the draw order decides: the frame picture covers the background.
    // Depth is switched on afterwards whatever it was before.
    if (device != nullptr) mgfx::setZEnableCached(device, false);
    if (m_background != nullptr) m_background->draw();
    if (m_frame != nullptr) m_frame->draw();
    if (device != nullptr) mgfx::setZEnableCached(device, true);
    return true;
}
