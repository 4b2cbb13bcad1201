// The gathering-level keeper.
#include "field/chara/collect_level.h"

#include <algorithm>
#include <cstdio>
#include <string>

FMCollectLevelManager* FMCollectLevelManager::create() {
    if (FMCollectLevelManager* keeper = instance()) return keeper;
    return new FMCollectLevelManager();
}

void FMCollectLevelManager::destroy() { delete instance(); }

FMCollectLevelManager::FMCollectLevelManager() : vantor::VNSingleton<FMCollectLevelManager>(this) {}

void FMCollectLevelManager::reset() {
    m_level = -1;
    m_shownLevel = -1;
    m_points = 0.0f;
}

void FMCollectLevelManager::restartForArea() {
    m_level = 0;
    m_shownLevel = -1;
}

void FMCollectLevelManager::setLevel(std::int32_t n) { m_level = std::clamp(n, -1, kMaxLevel); }

std::int32_t getCollectLevel() {
    const FMCollectLevelManager* keeper = FMCollectLevelManager::instance();
    return keeper != nullptr ? keeper->level() : 0;
}

bool collectLevelExists() { return FMCollectLevelManager::instance() != nullptr; }

void FMCollectLevelManager::initialize() { calls.add("initialize"); }

void FMCollectLevelManager::update(float /*dt*/) { calls.add("update"); }

void FMCollectLevelManager::addPoints(float amount) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(amount));
    calls.add(std::string("addPoints ") + text);
    m_points += amount;
}
