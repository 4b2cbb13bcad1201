// Our own sound content: the music table (a file stem and a volume per music number) and the
// environment loops' names and paths. Compiled-in data only; a content set replaces this file.
#pragma once

#include <cstdint>

namespace vantor {

struct MusicRow {
    const char* stem;  // "DISC:Sound/BGM/" + stem + ".zvs" plays it; stem + ".bgl" looks it up
    float volume;      // 0.3..1.0
};

constexpr std::int32_t kMusicCount = 213;
constexpr std::int32_t kWorldMapDayMusic = 16;
constexpr std::int32_t kWorldMapNightMusic = 17;
constexpr std::int32_t kTitleMusic = 150;
constexpr std::int32_t kTitleSecondMusic = 151;

// The row of music number 0..212, or null.
const MusicRow* musicRow(std::int32_t number);

struct EnvironmentRow {
    const char* name;  // upper case
    const char* path;  // "RES:Sound/SE/env/" + two-digit file number + name + ".zvs"
};

constexpr std::int32_t kEnvironmentCount = 37;

// Row 0..36 of the environment loops (row 32 names row 14's file), or null.
const EnvironmentRow* environmentRow(std::int32_t index);
// The row's name, or null outside 0..36.
const char* environmentName(std::int32_t index);

}  // namespace vantor
