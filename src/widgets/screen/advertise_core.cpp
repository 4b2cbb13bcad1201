// The overlay animation singleton.
#include "widgets/screen/advertise_core.h"

#include "app/memory/random.h"
#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"

// Plays a timeline group at a random point of an area and repeats it on an interval. initialize()
// makes the player ready, start() plays at once through replay(), and update() passes time to
// advance(), which replays when the interval is over. Time passes only while both the enabled and
// the active flag are set; start() checks neither.
AdvertiseCore::AdvertiseCore() : VNSingleton(this) {}

AdvertiseCore::~AdvertiseCore() {
    // The player was handed the manager, so it goes first.
    vantor::deleteObject(m_player);
    vantor::deleteObject(m_manager);
}

void AdvertiseCore::initialize() {
    // A second initialisation keeps what the first made.
    if (m_manager == nullptr) m_manager = vantor::newObject<EffectManager>();
    if (m_player == nullptr) m_player = vantor::newObject<EzEffectPlayer>();
    if (m_player != nullptr) {
        m_player->attachEffectManager(m_manager);
        m_player->load(kTimeline);
    }
    m_active = 1;
}

void AdvertiseCore::start(std::int32_t group, bool repeat, float interval) {
    if (group != 0) return;
    m_group = 0;
    m_repeat = repeat ? 1 : 0;
    m_interval = interval;
    replay();
}

void AdvertiseCore::setArea(std::int32_t xFrom, std::int32_t xTo, std::int32_t yFrom,
                            std::int32_t yTo) {
    const std::int32_t halfWidth = vantor::getScreenWidth() / 2;
    const std::int32_t halfHeight = vantor::getScreenHeight() / 2;
    m_xFrom = xFrom - halfWidth;
    m_xTo = xTo - halfWidth;
    // Flipping the axis swaps the order of the ends: on a screen 720 high, 50 and 200 become 310
    // and 160.
    m_yFrom = halfHeight - yFrom;
    m_yTo = halfHeight - yTo;
}

bool AdvertiseCore::update(float dt) {
    if (m_enabled != 0) advance(dt);
    return true;
}

void AdvertiseCore::advance(float dt) {
    if (m_active == 0) return;
    if (m_player != nullptr) m_player->update(dt);
    // Elapsed counts the time before this update.
    if (m_elapsed >= m_interval && m_repeat != 0) replay();
    // After a replay has zeroed the time, this dt already counts toward the next interval.
    m_elapsed += dt;
}

void AdvertiseCore::replay() {
    // x is drawn before y, which fixes the position a given seed leads to. The first bound may be
    // the larger one, as the y bounds are after setArea.
    const std::int32_t x = vantor::randomIntRange(m_xFrom, m_xTo);
    const std::int32_t y = vantor::randomIntRange(m_yFrom, m_yTo);
    if (m_player != nullptr) {
        m_player->play(m_group, {static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f}, 1.0f,
                       0.0f, {0.0f, 0.0f, 0.0f, 0.0f});
    }
    m_elapsed = 0.0f;
}

void AdvertiseCore::reset() {
    m_repeat = 0;
    m_group = -1;
    m_xFrom = 0;
    m_xTo = 0;
    m_yFrom = 0;
    m_yTo = 0;
    m_elapsed = 0.0f;
    m_interval = kDefaultInterval;
    m_flag = 0;
    // The player and its loaded timeline stay, so start() works again without initialize().
    if (m_player != nullptr) m_player->clearInstances();
}

void AdvertiseCore::reload() {
    if (m_player != nullptr) m_player->load(kTimeline);
}
