// The picture show (type 39): picture 2, a cross-fade to picture 190 held for at least 5 s and
// while music channel 0 plays, a cross-fade back to picture 2, then its layer is cleared for a
// new title with the options back at their defaults. It takes no pad input. No request builds
// it (the factory has no case for its type): its owner constructs and pushes it. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

template <class T>
class UtilMode;
class IpuManager;

class GameModeDemoIpu : public GameModeBase {
public:
    static constexpr std::int32_t kFirstPicture = 2;
    static constexpr std::int32_t kShowPicture = 190;
    static constexpr float kCrossFadeSeconds = 1.0f;
    static constexpr float kHoldSeconds = 5.0f;
    static constexpr float kMusicFadeSeconds = 1.0f;

    enum Step : std::int32_t { STEP_FIRST = 0, STEP_SHOW = 1, STEP_BACK = 2 };

    explicit GameModeDemoIpu(GameModeManager* manager);
    ~GameModeDemoIpu() override;

    bool preUpdate(float dt) override;
    // The steps, then the picture layer.
    bool postUpdate(float dt) override;
    bool draw() override;
    // Fades channels 1 and 0 out and starts the first step.
    void onPushed() override;

    // The current step, -1 before onPushed.
    std::int32_t step() const;
    IpuManager* pictures() const { return m_pictures; }
    float timer() const { return m_timer; }

private:
    void enterFirst();
    std::int32_t updateFirst(float dt);
    void enterShow();
    std::int32_t updateShow(float dt);
    void enterBack();
    std::int32_t updateBack(float dt);

    UtilMode<GameModeDemoIpu>* m_steps = nullptr;
    IpuManager* m_pictures = nullptr;
    float m_timer = 0.0f;
    bool m_done = false;
};
