// The game-over screen (type 14): shows its layout over a white flash that fades in, waits while
// music channel 0 still plays (20 s at most), fades to black and adds a new title above itself
// on layer 0. It takes no pad input and no event command. When the party collapses the field
// clears its layer and adds this mode there. Game thread only.
#pragma once

#include <cstdint>

#include "app/modes/game_mode.h"

template <class T>
class UtilMode;
class Contrast;

namespace vantor {
class UIDataBase;
}

class GameModeGameOver : public GameModeBase {
public:
    static constexpr const char* kLayoutPath = "Saves/ui/gameover/uil_gameover.xml";
    static constexpr std::int32_t kContrastType = -1;
    static constexpr float kFadeInSeconds = 1.0f;
    static constexpr float kMusicWaitSeconds = 20.0f;
    static constexpr float kFadeOutSeconds = 1.0f;
    static constexpr float kChannel1FadeSeconds = 1.0f;
    static constexpr std::int32_t kDrawPriority = 100;

    enum Step : std::int32_t { STEP_FADE_IN = 0, STEP_WAIT_MUSIC = 1, STEP_FADE_OUT = 2 };

    explicit GameModeGameOver(GameModeManager* manager);
    ~GameModeGameOver() override;

    // Once the title is requested, asks for the pop of layer 0's top group.
    bool preUpdate(float dt) override;
    // The steps, the layout's animation and the filter.
    bool postUpdate(float dt) override;
    // The layout, then the filter over it.
    bool draw() override;
    std::int32_t drawPriority() override { return kDrawPriority; }
    // Fades channel 1 out, starts the first step and turns the screen white at once.
    void onPushed() override;

    // The current step, -1 before onPushed.
    std::int32_t step() const;
    Contrast* contrast() const { return m_contrast; }
    vantor::UIDataBase* layout() const { return m_layout; }
    float timer() const { return m_timer; }
    bool titleRequested() const { return m_titleRequested != 0; }

private:
    void enterFadeIn();
    std::int32_t updateFadeIn(float dt);
    void enterWaitMusic();
    std::int32_t updateWaitMusic(float dt);
    void enterFadeOut();
    std::int32_t updateFadeOut(float dt);

    UtilMode<GameModeGameOver>* m_steps = nullptr;
    vantor::UIDataBase* m_layout = nullptr;
    Contrast* m_contrast = nullptr;
    float m_timer = 0.0f;
    std::uint8_t m_titleRequested = 0;
};
