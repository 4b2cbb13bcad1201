// The least field minimap: a record of its calls.
#include "field/hud/fm_minimap.h"

#include <string>

void FMMinimap::initialize() { calls.add("initialize"); }

void FMMinimap::update(float /*dt*/) { calls.add("update"); }

void FMMinimap::draw() { calls.add("draw"); }

void FMMinimap::rebuild(std::int32_t map) { calls.add("rebuild " + std::to_string(map)); }

void FMMinimap::refreshSymbols() { calls.add("refreshSymbols"); }

void FMMinimap::showCollectLevel(std::int32_t level, bool quiet) {
    m_collectLevel = level;
    calls.add("showCollectLevel " + std::to_string(level) + (quiet ? " 1" : " 0"));
}
