// The footstep areas of the field maps, read from the coded table
// "Saves/FieldMap/footstep/footstep.xml". Provisional: the load checks that the file reads as a
// table and keeps no areas yet; the areas, grouped by map, come with the field's footstep
// gimmicks.
//
// One table for the run, made on first use by whichever thread asks first (the loading step may
// meet a user that came earlier) and freed by the game data's release at shut-down.
#pragma once

#include <atomic>

class FootstepTable {
public:
    static constexpr const char kFile[] = "Saves/FieldMap/footstep/footstep.xml";

    // The table, made when there is none; null only when out of memory.
    static FootstepTable* instance();
    // The table when it exists, else null.
    static FootstepTable* existing();
    // Frees the table; the next instance() makes an empty one.
    static void destroy();

    // Reads the table; false when it cannot be read.
    bool load();
    // The last load read the table.
    bool isRead() const { return m_read.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_read{false};
};

// Loader step 6: makes the table when needed and loads it.
bool loadFootstepTableStep();
