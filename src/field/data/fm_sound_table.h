// The placed sounds of the field maps: the point sounds of the coded table
// "Saves/FieldMap/FMSound.xml" and the sound lines of "Saves/FieldMap/FMSoundLine.xml".
// Provisional: the load checks that the files read as tables and keeps no rows yet; the rows,
// keyed by map, come with the field's sound core.
//
// One table for the run, made on first use by whichever thread asks first (the loading step may
// meet a user that came earlier) and freed by the game data's release at shut-down.
#pragma once

#include <atomic>

class FMSoundTable {
public:
    static constexpr const char kPointFile[] = "Saves/FieldMap/FMSound.xml";
    static constexpr const char kLineFile[] = "Saves/FieldMap/FMSoundLine.xml";

    // The table, made when there is none; null only when out of memory.
    static FMSoundTable* instance();
    // The table when it exists, else null.
    static FMSoundTable* existing();
    // Frees the table; the next instance() makes an empty one.
    static void destroy();

    // The point sounds, then (only when they were read) the sound lines; true when both were.
    bool load();
    bool loadPointSounds();
    bool loadLineSounds();
    bool arePointSoundsRead() const { return m_pointsRead.load(std::memory_order_acquire); }
    bool areLineSoundsRead() const { return m_linesRead.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_pointsRead{false};
    std::atomic<bool> m_linesRead{false};
};

// Loader step 10: makes the table when needed and loads it; true whatever the load gave (the
// field plays no placed sounds without it).
bool loadFieldSoundTables();
