// The gathering-level keeper: the player's gathering level 0..4 in the current area (-1 before
// the first map) and the meter towards the next level. Gatherings and battles add points (scaled
// by the exploration equipment's gathering factors); the frame's update raises the level by one
// when the meter reaches the level's threshold, re-rolls the map's gathering points, reports the
// achievement and lights the minimap's level (not on maps of area kind 19..21). Created and
// deleted by the field world; getCollectLevel answers 0 while none exists. The world's calls are
// recorded in `calls`. Game thread only.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"
#include "field/world/fm_call_log.h"

class FMCollectLevelManager : public vantor::VNSingleton<FMCollectLevelManager> {
public:
    static constexpr std::int32_t kMaxLevel = 4;
    // The exploration-equipment effect action that scales the points.
    static constexpr std::int32_t kPointFactorAction = 322;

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
    // Recorded ("addPoints 1"). Each exploration unit with the factor action multiplies the
    // amount by (its parameter + 100) / 100; a result that is not positive adds nothing.
    void addPoints(float amount);
    // Recorded.
    void initialize();
    // Recorded. At most one level a frame (none at level 4 or before the first map); the
    // minimap follows the level outside area kinds 19..21.
    void update(float dt);

    std::int32_t level() const { return m_level; }
    std::int32_t shownLevel() const { return m_shownLevel; }
    float points() const { return m_points; }
    // Points needed to leave level 0..3.
    std::int32_t threshold(std::int32_t level) const;

    FMCallLog calls;

private:
    void traceMeter() const;
    void showOnMinimap();

    std::int32_t m_level = -1;
    std::int32_t m_shownLevel = -1;
    float m_points = 0.0f;
    std::int32_t m_thresholds[kMaxLevel] = {6, 12, 18, 24};
};

// The keeper's level; 0 when there is no keeper (-1 before the first map).
std::int32_t getCollectLevel();
bool collectLevelExists();
