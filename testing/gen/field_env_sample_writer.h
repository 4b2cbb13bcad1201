// Writer of the sample data's field environment: the 24 default sky presets, map 20's sky
// overrides, the weather table with map 20's chances, map 20's weather effect placements and
// map 20's settings file (camera areas, fog, lights, sky sphere, glow, character lights,
// pattern map, camera collision, wind, zoom limit, display ranges, light-map scalers), the
// workshop's (map 0) settings file (its room's camera, fog, lights and sky sphere, no wind),
// and the fuzz seeds made of them. Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "testing/field_env_writer.h"
#include "testing/gen/field_map_sample_writer.h"

namespace z64test {

// The effect numbers of the sample rain placements on map 20 (the field pack's ground splash).
inline constexpr std::int32_t kSampleRainSplashEffect = 686;

// (path under the data folder, bytes): "Saves/FieldMap/sky/sky_default.xml.e",
// "Saves/FieldMap/sky/S01_PLAIN_01.xml.e", "Saves/FieldMap/sky/sky_weather.xml.e",
// "Saves/FieldMap/sky/effect/S01_PLAIN_01.xml", "Saves/field/S01_PLAIN_01.xml.e" and
// "Saves/field/T01_TOWN_01.xml.e".
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fieldEnvSampleFiles();

// The parts of those files, for tests that change one: the three sky tables' texts (decoded),
// the placements and the settings of map 20.
std::string skyDefaultSampleText();
std::string skyMapSampleText();
std::string skyWeatherSampleText();
std::vector<EffectPlacementEntry> rainPlacementSampleEntries();
FieldSettingsEntry fieldSettingsSample();

// Fuzz seeds: the settings document (decoded) for "field_settings", the three sky tables'
// texts for "sky_tables", and the placement file for "effect_placement" (valid, beside what
// it places).
std::vector<FieldMapCorpusFile> fieldEnvCorpusFiles();

}  // namespace z64test
