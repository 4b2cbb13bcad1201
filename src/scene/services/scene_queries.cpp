/*
 * Answers two yes-or-no questions about the scene through functions registered with
 * setSceneQueries; while one is unset or null, its answer is false.
 */
#include "scene/services/scene_queries.h"

#include <atomic>

namespace vantor {
namespace {

std::atomic<bool (*)()> g_sceneQuittingQuery{nullptr};
std::atomic<bool (*)()> g_sceneDeviceRestoredQuery{nullptr};

}  // namespace

bool sceneQuitting() {
    // Loaded once, so the null test and the call use the same pointer.
    bool (*query)() = g_sceneQuittingQuery.load();
    return query != nullptr && query();
}

bool sceneDeviceRestored() {
    bool (*query)() = g_sceneDeviceRestoredQuery.load();
    return query != nullptr && query();
}

void setSceneQueries(bool (*quitting)(), bool (*deviceRestored)()) {
    g_sceneQuittingQuery.store(quitting);
    g_sceneDeviceRestoredQuery.store(deviceRestored);
}

}  // namespace vantor
