// The weather table of the environment: per field map the chances of cloud, rain and thunder
// and the event window in which they apply, read from "Saves/FieldMap/sky/sky_weather.xml".
//
// Provisional: the load reads the whole file and keeps no rows yet; the rows come with the
// environment. The table is made on first use, whichever thread comes first; the start-up
// loader step loads it on the loading thread, and it is freed at shut-down.
#pragma once

class WeatherTable {
public:
    static constexpr const char* kFiles[] = {"Saves/FieldMap/sky/sky_weather.xml"};

    // The table, made (empty) on first use; null only when out of memory.
    static WeatherTable* instance();
    // The table when it exists, else null.
    static WeatherTable* existing();
    static void destroy();

    // Reads the weather file; false when it cannot be read.
    bool load();
    // True once a load has read the file.
    bool isLoaded() const { return m_loaded; }

private:
    bool m_loaded = false;
};

// The start-up loader step: makes the table when needed and loads it.
bool loadWeatherTable();
