// The title's load of a saved game: waits half a second, opens the save-slot screen in load
// direction through its own save-data manager, then starts play from the loaded game or shows
// in a balloon why the image could not be used, until the player closes it.
//
// The title creates the step (owner: its own manager), calls update every frame and draw from
// its draw, and deletes the step once update answers true. A full-screen picture layer shows
// picture 2 from the start and picture 1 at the end. Game thread only.
#pragma once

#include <cstdint>

#include "widgets/balloon/balloon.h"
#include "widgets/screen/ipu_manager.h"

class GameModeManager;
class SaveDataManager;

namespace mgfx {
class CDX9GraphicsDevice;
}

class TitleLoadStep {
public:
    static constexpr std::int32_t STATE_WAITING = 0;
    static constexpr std::int32_t STATE_LOADING = 1;
    static constexpr std::int32_t STATE_FINISHED = 2;
    static constexpr std::int32_t STATE_MESSAGE = 4;
    // Seconds the step waits before it opens the save-slot screen.
    static constexpr float kStartDelay = 0.5f;
    // The picture shown while the step runs and the one it leaves behind.
    static constexpr std::int32_t kPictureLoading = 2;
    static constexpr std::int32_t kPictureDone = 1;
    // System messages for the unusable images of poll results -2, -3 and -4.
    static constexpr std::int32_t kMessageBadImage = 694;
    static constexpr std::int32_t kMessageReset = 695;
    static constexpr std::int32_t kMessagePlayGo = 697;

    // direction 0 opens the save-slot screen; any other value only prepares the manager's user
    // buffer and opens nothing.
    TitleLoadStep(GameModeManager* owner, std::uint8_t direction);
    ~TitleLoadStep();
    TitleLoadStep(const TitleLoadStep&) = delete;
    TitleLoadStep& operator=(const TitleLoadStep&) = delete;

    // True once the step has finished; the frame that answers true advances neither the
    // picture layer nor the balloon.
    bool update(float dt);
    // Draws the picture layer, then the balloon; nothing without a device. Always false.
    bool draw(mgfx::CDX9GraphicsDevice* device);

    std::int32_t state() const { return m_state; }
    GameModeManager* owner() const { return m_owner; }
    // Null once the outcome is known.
    SaveDataManager* saveManager() const { return m_saveManager; }
    IpuManager& pictures() { return m_pictures; }
    Balloon& balloon() { return m_balloon; }

private:
    void dropSaveManager();
    void finish();
    // Opens the balloon with the message for poll result `code` (-2, -3 or -4).
    void showUnusableImage(std::int32_t code);

    GameModeManager* m_owner;
    SaveDataManager* m_saveManager = nullptr;
    IpuManager m_pictures;
    Balloon m_balloon;
    float m_elapsed = 0.0f;
    std::int32_t m_state = STATE_WAITING;
    std::uint8_t m_direction;
};
