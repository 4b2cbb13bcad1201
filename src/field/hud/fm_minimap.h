// Provisional: the least field minimap. It records its calls and the last gathering level it
// was asked to show; the panel, its symbols and effects come later. Made and deleted by the
// field world. Game thread only.
#pragma once

#include <cstdint>

#include "field/world/fm_call_log.h"

class FMMinimap {
public:
    FMMinimap() = default;
    FMMinimap(const FMMinimap&) = delete;
    FMMinimap& operator=(const FMMinimap&) = delete;

    void initialize();
    void update(float dt);
    void draw();
    void rebuild(std::int32_t map);
    void refreshSymbols();
    // Lights the gathering-level parts for the level (quiet: without the level-up effect).
    void showCollectLevel(std::int32_t level, bool quiet);

    // -1 before the first showCollectLevel.
    std::int32_t shownCollectLevel() const { return m_collectLevel; }

    FMCallLog calls;

private:
    std::int32_t m_collectLevel = -1;
};
