// The game-over screen's steps: white in, the wait for the music, black out, the new title.
#include "app/screens/game_over.h"

#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "app/modes/create_data.h"
#include "sound/calls/sound_calls.h"
#include "ui/database/ui_database.h"
#include "widgets/screen/contrast.h"

GameModeGameOver::GameModeGameOver(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_GAMEOVER) {
    m_steps = vantor::newObject<UtilMode<GameModeGameOver>>(this);
    if (m_steps != nullptr) {
        m_steps->addStep(&GameModeGameOver::enterFadeIn, &GameModeGameOver::updateFadeIn, nullptr);
        m_steps->addStep(&GameModeGameOver::enterWaitMusic, &GameModeGameOver::updateWaitMusic,
                         nullptr);
        m_steps->addStep(&GameModeGameOver::enterFadeOut, &GameModeGameOver::updateFadeOut,
                         nullptr);
    }
    // A missing layout leaves an empty screen under the filter.
    m_layout = vantor::newObject<vantor::UIDataBase>();
    if (m_layout != nullptr) m_layout->load(kLayoutPath);
    m_contrast = vantor::newObject<Contrast>(kContrastType);
}

GameModeGameOver::~GameModeGameOver() {
    vantor::deleteObject(m_contrast);
    vantor::deleteObject(m_layout);
    vantor::deleteObject(m_steps);
}

bool GameModeGameOver::preUpdate(float) {
    if (m_titleRequested) requestPopGroup(0);
    return true;
}

bool GameModeGameOver::postUpdate(float dt) {
    if (m_steps != nullptr) m_steps->run(dt);
    if (m_layout != nullptr) m_layout->animate(dt);
    if (m_contrast != nullptr) m_contrast->update(dt);
    return true;
}

bool GameModeGameOver::draw() {
    if (m_layout != nullptr) m_layout->render(false);
    if (m_contrast != nullptr) m_contrast->draw();
    return true;
}

void GameModeGameOver::onPushed() {
    stopBgm(kChannel1FadeSeconds, 1);
    if (m_steps != nullptr) m_steps->changeStep(STEP_FADE_IN);
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_WHITE_OUT, 0.0f);
}

std::int32_t GameModeGameOver::step() const {
    return m_steps != nullptr ? m_steps->currentStepId() : -1;
}

void GameModeGameOver::enterFadeIn() {
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_WHITE_IN, kFadeInSeconds);
}

std::int32_t GameModeGameOver::updateFadeIn(float) {
    if (m_contrast == nullptr || !m_contrast->isRunning()) m_steps->changeStep(STEP_WAIT_MUSIC);
    return 0;
}

void GameModeGameOver::enterWaitMusic() { m_timer = kMusicWaitSeconds; }

// The timer is read before it runs down: the step ends on the first round after the wait, or as
// soon as channel 0 is silent.
std::int32_t GameModeGameOver::updateWaitMusic(float dt) {
    if (m_timer < 0.0f || !isBgmPlaying(0)) m_steps->changeStep(STEP_FADE_OUT);
    m_timer -= dt;
    return 0;
}

void GameModeGameOver::enterFadeOut() {
    if (m_contrast != nullptr) m_contrast->start(CONTRAST_MODE_BLACK_OUT, kFadeOutSeconds);
}

// Asks for the title once: a title that could not be built must not be asked for again in every
// pass of the same frame.
std::int32_t GameModeGameOver::updateFadeOut(float) {
    if (m_contrast != nullptr && m_contrast->isRunning()) return 0;
    if (m_titleRequested) return 0;
    requestAdd(0, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    m_titleRequested = 1;
    return 0;
}
