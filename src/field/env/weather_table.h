// The weather table of the environment: per field map the chances of cloud, rain and thunder,
// and a second set of chances for the window between two story events, read from the coded
// table "Saves/FieldMap/sky/sky_weather.xml" (every child element of the root is one row).
//
// A row's `tag` names its map ("FIELDMAP_" + tag); a row of no known map is dropped, and a later
// row of a map replaces an earlier one. A missing chance reads FLT_MAX, a present non-number 0;
// an empty or unknown event name is -1. A file that cannot be read leaves the table empty (it is
// named on standard error once).
//
// The table is made on first use, whichever thread comes first; the start-up loader step loads
// it on the loading thread, and it is freed at shut-down. Reads after the load are game thread.
#pragma once

#include <cstdint>
#include <map>

struct WeatherRecord {
    float cloud = 0.0f;
    float rain = 0.0f;
    float thunder = 0.0f;
    float clear = 0.0f;  // kept, not used by the roll
    std::int32_t beginEvent = -1;
    std::int32_t endEvent = -1;
    float cloud2 = 0.0f;
    float rain2 = 0.0f;
    float thunder2 = 0.0f;
    float clear2 = 0.0f;
};

class WeatherTable {
public:
    static constexpr const char* kFiles[] = {"Saves/FieldMap/sky/sky_weather.xml"};
    static constexpr std::int32_t kMapCount = 336;

    // The table, made (empty) on first use; null only when out of memory.
    static WeatherTable* instance();
    // The table when it exists, else null.
    static WeatherTable* existing();
    static void destroy();

    // Empties the table and reads the weather file; false when it cannot be read.
    bool load();
    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

    // The record of map n; null outside 0..335 or without a row.
    const WeatherRecord* find(std::int32_t map) const;
    const std::map<std::int32_t, WeatherRecord>& records() const { return m_records; }

private:
    bool m_loaded = false;
    std::map<std::int32_t, WeatherRecord> m_records;
};

// The start-up loader step: makes the table when needed and loads it.
bool loadWeatherTable();
