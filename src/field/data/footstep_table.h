// The footstep areas of the field maps, read from the coded table
// "Saves/FieldMap/footstep/footstep.xml" and grouped by field map in row order.
//
// One table for the run, made on first use by whichever thread asks first (the loading step may
// meet a user that came earlier) and freed by the game data's release at shut-down. Filled once
// on the loading thread; read on the game thread afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

// One area: a vertical cylinder (form 1, diameter sizeX) or a box turned by odir degrees.
struct FieldFootstepArea {
    std::int32_t form = 0;
    float odir = 0.0f;
    float posX = 0.0f, posY = 0.0f, posZ = 0.0f;
    float sizeX = 0.0f, sizeY = 0.0f, sizeZ = 0.0f;
    std::int32_t se = -1;  // sound effect, -1 when none or unknown
};

class FootstepTable {
public:
    static constexpr const char kFile[] = "Saves/FieldMap/footstep/footstep.xml";
    static constexpr std::uint32_t kTableDecodeSlack = 0x40000;

    using AreaMap = std::map<std::int32_t, std::vector<FieldFootstepArea>>;

    // The table, made when there is none; null only when out of memory.
    static FootstepTable* instance();
    // The table when it exists, else null.
    static FootstepTable* existing();
    // Frees the table; the next instance() makes an empty one.
    static void destroy();

    // Empties the areas and reads the table; false (with no areas) when it cannot be read.
    // Rows whose map name is empty or unknown land under -1.
    bool load();
    // The last load read the table.
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

    // The areas by field map; a map without rows has no key.
    const AreaMap& areas() const { return m_areas; }
    // The areas of the map, in row order; makes an empty list when the map has none.
    std::vector<FieldFootstepArea>& areasOf(std::int32_t map) { return m_areas[map]; }

private:
    AreaMap m_areas;
    std::atomic<bool> m_read{false};
};

// Loader step 6: makes the table when needed and loads it.
bool loadFootstepTableStep();
