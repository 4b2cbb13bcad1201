// The settings file "Z64Config.ini" in the user's documents folder: screen type, window mode,
// multisampling and shadow type, read once at start-up.
#pragma once

#include <cstdint>
#include <vector>

struct PcConfig {
    std::int32_t screenType = 0;
    std::uint8_t windowMode = 1;
    std::int32_t multiSample = 0;
    std::int32_t shadowType = 2;

    // Writes all four keys to the file (the game itself never does); false at the first key
    // that cannot be written. Every write replaces the file whole or leaves it as it was.
    bool write(const char* file) const;
};

struct DisplayModeEntry {
    std::int32_t width;
    std::int32_t height;
    std::int32_t frequency;
};

// The folder "<documents>\Harbeck\Z64\" (also the save folder); empty when the documents folder
// cannot be found.
const char* getPcConfigFolder();
// Reads the four keys with their defaults.
void loadPcConfig();
namespace vantor {
PcConfig& getPcConfig();
}
void getScreenTypeSize(std::int32_t type, std::int32_t* width, std::int32_t* height);
std::int32_t findScreenType(std::int32_t width, std::int32_t height);
bool isScreenTypeSize(std::int32_t width, std::int32_t height);
// The type when the primary display has a mode of its size at exactly 60 Hz with the default
// fixed output; -1 otherwise.
std::int32_t findDisplayModeForScreenType(std::int32_t type);
std::vector<DisplayModeEntry> listScreenTypeDisplayModes();
void getShadowMapSize(std::int32_t type, std::int32_t* width, std::int32_t* height);
// Creates the folder when missing and writes the value as a decimal integer; false when the
// file cannot be replaced (it is then unchanged).
bool writePcConfigValue(const char* file, const char* section, const char* key, std::int32_t value);
