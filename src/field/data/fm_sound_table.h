// The placed sounds of the field maps: the point sounds of the coded table
// "Saves/FieldMap/FMSound.xml" and the sound lines of "Saves/FieldMap/FMSoundLine.xml", kept per
// map in file order. Rows whose map or sound tag is unknown are kept under -1.
//
// One table for the run, made on first use by whichever thread asks first (the loading step may
// meet a user that came earlier) and freed by the game data's release at shut-down. It is
// filled on the loading thread before any field map is entered and only read afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/curve/envelope.h"

// A looping sound at a point, or at an offset from a named map part.
struct FMPointSound {
    std::string objectName;  // empty: the offset is in map coordinates
    vantor::Vector3 offset{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t seIndex = -1;  // sound-effect id
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

// One segment of a sound line; the map and the sound are the keys it is stored under.
struct FMLineSound {
    std::string objectName;  // empty: map coordinates
    vantor::Vector3 startPos{0.0f, 0.0f, 0.0f, 0.0f};
    vantor::Vector3 endPos{0.0f, 0.0f, 0.0f, 0.0f};
    std::int32_t groupNo = 0;
    float maxDistance = 0.0f;
    float minDistance = 0.0f;
    float volume = 0.0f;
};

using FMPointSoundList = std::vector<FMPointSound>;
using FMLineSoundList = std::vector<FMLineSound>;
// A map's lines: sound index to its segments in file order.
using FMMapLineSounds = std::map<std::int32_t, FMLineSoundList>;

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
    // Each empties its table, then reads its file; false (table empty) when it cannot be read.
    bool loadPointSounds();
    bool loadLineSounds();
    // Whether the last load of each file read it.
    bool arePointSoundsRead() const { return m_pointsRead.load(std::memory_order_acquire); }
    bool areLineSoundsRead() const { return m_linesRead.load(std::memory_order_acquire); }

    // The map's point sounds, or null when it has none.
    const FMPointSoundList* findPointSounds(std::int32_t map) const;
    // The map's lines by sound, or null when it has none.
    const FMMapLineSounds* findMapLines(std::int32_t map) const;
    // Empties out, then appends copies of the map's segments of the sound with the group number.
    void collectLineGroup(std::int32_t map, std::int32_t se, std::int32_t group,
                          FMLineSoundList& out) const;

private:
    std::map<std::int32_t, FMPointSoundList> m_points;
    std::map<std::int32_t, FMMapLineSounds> m_lines;
    std::atomic<bool> m_pointsRead{false};
    std::atomic<bool> m_linesRead{false};
};

// Makes the table when needed and loads it; answers the load's result.
bool loadFieldSoundTables();
