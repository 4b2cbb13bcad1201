// The people of the field maps, read from the binary cache "Saves/FieldMap/npc/fm_data_npc.dat"
// (a data file stream: version 256, then the maps). Provisional: the load checks the file's
// version and keeps no people yet; the maps, weekdays, markers, people, messages and placements
// come with the field's people.
//
// One table for the run, made by the field data manager at start-up (or on first use by whichever
// thread asks first) and emptied and freed by it at shut-down; the game data's release frees it
// when it is still there.
#pragma once

#include <atomic>
#include <cstdint>

class FMDataNpcManager {
public:
    static constexpr const char kFile[] = "ROOT:Saves/FieldMap/npc/fm_data_npc.dat";
    static constexpr std::uint32_t kVersion = 256;

    // The table, made when there is none; null only when out of memory.
    static FMDataNpcManager* instance();
    // The table when it exists, else null.
    static FMDataNpcManager* existing();
    // Frees the table; the next instance() makes an empty one.
    static void destroy();

    // Reads the cache; false when it cannot be read or does not start with version 256.
    bool load();
    // The last load read the cache.
    bool isRead() const { return m_read.load(std::memory_order_acquire); }
    // Forgets what the last load read; the table stays.
    void clear() { m_read.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_read{false};
};

// Makes the table when needed and loads it (the people's part of loader step 24).
bool loadFieldPeopleStep();
