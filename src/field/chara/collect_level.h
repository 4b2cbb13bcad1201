// The gathering-level keeper: the player's gathering level 0..4 in the current area (-1 before
// the first map). Created and deleted by its owner; getCollectLevel answers 0 while none exists.
// For now it holds the level, the shown level and the meter, and records the world's calls; the
// meter's rules come later. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

class FMCollectLevelManager : public vantor::VNSingleton<FMCollectLevelManager> {
public:
    static constexpr std::int32_t kMaxLevel = 4;

    // Makes the keeper when there is none; returns it.
    static FMCollectLevelManager* create();
    // Deletes the keeper when there is one.
    static void destroy();

    FMCollectLevelManager();
    ~FMCollectLevelManager() override = default;

    // level and shownLevel -1, points 0.
    void reset();
    // level 0, shownLevel -1; points stay.
    void restartForArea();
    // level := n clamped to -1..4.
    void setLevel(std::int32_t n);
    // Recorded ("addPoints 1"); the amount is added to the meter (no level change yet).
    void addPoints(float amount);
    // Recorded.
    void initialize();
    void update(float dt);

    std::int32_t level() const { return m_level; }
    std::int32_t shownLevel() const { return m_shownLevel; }
    float points() const { return m_points; }

    FMCallLog calls;

private:
    std::int32_t m_level = -1;
    std::int32_t m_shownLevel = -1;
    float m_points = 0.0f;
};

// The keeper's level; 0 when there is no keeper (-1 before the first map).
std::int32_t getCollectLevel();
bool collectLevelExists();
