// The screen-area adjustment mode (type 15) and the two screen-area values it sets.
//
// A cursor on a 102 x 102 grid moves the horizontal and vertical screen area, kept within 80..100
// percent, over a background and a frame picture; button 11 or 2 confirms, fades the frame out,
// keeps the area (writing the system file when asked to save on exit) and pops the mode's group.
// States: -1 built, 0 pushed, 1 adjusting, 2 confirmed, 3 saving, 4, 5, 6 popped. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

class Ipu;
class SaveDataManager;

namespace vantor {
class VNPadController;

// The screen area in percent of the screen, horizontal and vertical (100, 100 at start).
void getScreenArea(std::int16_t& horizontal, std::int16_t& vertical);
void setScreenArea(std::int16_t horizontal, std::int16_t vertical);
}  // namespace vantor

class ScreenControl : public GameModeBase {
public:
    static constexpr std::int32_t kGridSize = 102;
    static constexpr std::int32_t kAreaMin = 80;
    static constexpr std::int32_t kAreaMax = 100;
    static constexpr std::int32_t kFramePicture = 8;
    static constexpr std::int32_t kBackgroundPicture = 2;
    static constexpr std::int32_t kPictureShaderKind = 52;
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr std::int32_t kConfirmSound = 256;

    ScreenControl(GameModeManager* owner, bool saveOnExit);
    ~ScreenControl() override;

    void onPushed() override;
    bool preUpdate(float dt) override;
    bool postUpdate(float dt) override;
    // Depth test off, background, frame, depth test on.
    bool draw() override;

    std::int32_t state() const { return m_state; }
    bool saveOnExit() const { return m_saveOnExit != 0; }
    vantor::VNPadController* padController() const { return m_pad; }
    Ipu* framePicture() const { return m_frame; }
    Ipu* backgroundPicture() const { return m_background; }
    SaveDataManager* systemDataSaver() const { return m_saver; }

private:
    void readInput(float dt);

    vantor::VNPadController* m_pad = nullptr;
    Ipu* m_frame = nullptr;
    Ipu* m_background = nullptr;
    std::int32_t m_state = -1;
    std::uint8_t m_saveOnExit = 0;
    SaveDataManager* m_saver = nullptr;
    // The system file could not be written: the saver will report nothing, which ends the wait.
    bool m_saveFailed = false;
};
