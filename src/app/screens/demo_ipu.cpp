// The picture show's steps over its picture layer.
#include "app/screens/demo_ipu.h"

#include "app/modes/core/object_heap.h"
#include "app/modes/core/util_mode.h"
#include "app/modes/create_data.h"
#include "save/options/system_options.h"
#include "sound/calls/sound_calls.h"
#include "widgets/screen/ipu_manager.h"

GameModeDemoIpu::GameModeDemoIpu(GameModeManager* manager)
    : GameModeBase(manager, GAME_MODE_TYPE_INFO_DEMO_IPU) {
    m_steps = vantor::newObject<UtilMode<GameModeDemoIpu>>(this);
    if (m_steps != nullptr) {
        // The ids that changeStep takes follow the order of these calls, so it must match the Step
        // enum: the third call is STEP_BACK, 2.
        m_steps->addStep(&GameModeDemoIpu::enterFirst, &GameModeDemoIpu::updateFirst, nullptr);
        m_steps->addStep(&GameModeDemoIpu::enterShow, &GameModeDemoIpu::updateShow, nullptr);
        m_steps->addStep(&GameModeDemoIpu::enterBack, &GameModeDemoIpu::updateBack, nullptr);
    }
}

GameModeDemoIpu::~GameModeDemoIpu() {
    vantor::deleteObject(m_steps);
    vantor::deleteObject(m_pictures);
}

bool GameModeDemoIpu::preUpdate(float) { return true; }

// A step changed during run() is entered by the next frame's run(): frame 1 moves to STEP_SHOW,
// frame 2 starts its cross-fade.
bool GameModeDemoIpu::postUpdate(float dt) {
    if (m_steps != nullptr) m_steps->run(dt);
    if (m_pictures != nullptr) m_pictures->update(dt);
    return true;
}

bool GameModeDemoIpu::draw() {
    if (m_pictures != nullptr) m_pictures->draw();
    return true;
}

// These one-second fades end well inside the five-second hold, so only music started later on
// channel 0 lengthens the show.
void GameModeDemoIpu::onPushed() {
    stopBgm(kMusicFadeSeconds, 1);
    stopBgm(kMusicFadeSeconds, 0);
    if (m_steps != nullptr) m_steps->changeStep(STEP_FIRST);
}

std::int32_t GameModeDemoIpu::step() const {
    return m_steps != nullptr ? m_steps->currentStepId() : -1;
}

// Without a picture layer the show still ends: the first and last steps pass at once and the hold
// keeps its time.
void GameModeDemoIpu::enterFirst() {
    vantor::deleteObject(m_pictures);
    m_pictures = vantor::newObject<IpuManager>();
    if (m_pictures != nullptr) m_pictures->showPicture(kFirstPicture, false);
}

std::int32_t GameModeDemoIpu::updateFirst(float) {
    if (m_pictures == nullptr || !m_pictures->isAnyFading()) m_steps->changeStep(STEP_SHOW);
    return 0;
}

void GameModeDemoIpu::enterShow() {
    m_timer = kHoldSeconds;
    if (m_pictures != nullptr) m_pictures->crossFade(kShowPicture, kCrossFadeSeconds);
}

// Both the hold and the music: the timer is read before it runs down.
std::int32_t GameModeDemoIpu::updateShow(float dt) {
    // At 64 frames a second, 320 rounds bring the timer to exactly 0, which is not below 0; the
    // 321st takes it under and the 322nd moves on if channel 0 is silent.
    if (m_timer < 0.0f && !isBgmPlaying(0)) m_steps->changeStep(STEP_BACK);
    m_timer -= dt;
    return 0;
}

void GameModeDemoIpu::enterBack() {
    if (m_pictures != nullptr) m_pictures->crossFade(kFirstPicture, kCrossFadeSeconds);
}

// The clear deletes this mode when the manager carries it out; nothing here runs after that.
std::int32_t GameModeDemoIpu::updateBack(float) {
    if (m_pictures != nullptr && m_pictures->isAnyFading()) return 0;
    if (m_done) return 0;
    // The requests wait for the manager, so this step may run again before the clear; the flag
    // keeps it to one title.
    m_done = true;
    const std::int32_t layer = getLayer();
    requestClearLayer(layer);
    requestAdd(layer, GAMEMODE_CREATE_DATA(GAME_MODE_TYPE_INFO_TITLE));
    resetOptionsToDefaults();
    return 0;
}
