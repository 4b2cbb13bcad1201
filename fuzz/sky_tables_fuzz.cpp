// Fuzz target of the sky tables. The input splits at its NUL bytes into the XML texts of the
// default sky file, map 20's sky file and the weather file, each written as a coded file (a
// missing part leaves no file). The presets load exactly when the default file reads, hold at
// most 24 answered presets each the default row overlaid with the map's set values, the weather
// records lie on maps 0..335 with events of -1 or more, and an environment on the tables rolls
// only known weathers of 240 minutes and applies every preset to a scene without failing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/env/light_set.h"
#include "field/env/weather_table.h"
#include "fuzz_decode.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_sky_tables {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr std::int32_t kMap = 20;

using z64test::fuzzCheck;

struct Loaded {
    bool presets = false;
    bool weather = false;
};

// Writes the three files and loads the tables; the presets into the given table.
Loaded loadTables(const std::vector<std::string_view>& parts, SkyPresetTable& presets) {
    z64test::fuzzDataRoot();
    static const bool tableMade = [] {
        if (FMDataInfomation::instance() == nullptr) (new FMDataInfomation())->load();
        return true;
    }();
    static_cast<void>(tableMade);
    z64test::placeCodedPart(SkyPresetTable::kDefaultFile, parts, 0);
    z64test::placeCodedPart(SkyPresetTable::mapFile(kMap).c_str(), parts, 1);
    z64test::placeCodedPart(WeatherTable::kFiles[0], parts, 2);
    Loaded loaded;
    loaded.presets = presets.load(kMap);
    WeatherTable* weather = WeatherTable::instance();
    fuzzCheck(weather != nullptr);
    loaded.weather = weather->load();
    return loaded;
}

bool sameValue(float a, float b) { return a == b || (a != a && b != b); }

void checkPresets(const SkyPresetTable& presets, bool loaded) {
    std::vector<LightSet> defaults;
    const bool defaultRead = readLightSetTable(SkyPresetTable::kDefaultFile, defaults);
    fuzzCheck(loaded == defaultRead);
    if (!loaded) {
        fuzzCheck(presets.rows().empty());
        return;
    }
    fuzzCheck(presets.rows().size() == defaults.size());
    std::vector<LightSet> overrides;
    if (!readLightSetTable(SkyPresetTable::mapFile(kMap).c_str(), overrides)) overrides.clear();
    for (std::int32_t n = -1; n <= SkyPresetTable::kPresets; ++n) {
        const LightSet* preset = presets.get(n);
        const bool inside =
            n >= 0 && n < SkyPresetTable::kPresets && static_cast<std::size_t>(n) < defaults.size();
        fuzzCheck((preset != nullptr) == inside);
        if (preset == nullptr) continue;
        const std::size_t i = static_cast<std::size_t>(n);
        for (std::size_t v = 0; v < preset->values.size(); ++v) {
            float expected = defaults[i].values[v];
            if (i < overrides.size() && LightSet::isSet(overrides[i].values[v]))
                expected = overrides[i].values[v];
            fuzzCheck(sameValue(preset->values[v], expected));
        }
    }
}

void checkWeather(bool loaded) {
    const WeatherTable* table = WeatherTable::existing();
    fuzzCheck(table != nullptr && table->isLoaded() == loaded);
    if (!loaded) fuzzCheck(table->records().empty());
    for (const auto& [map, record] : table->records()) {
        fuzzCheck(map >= 0 && map < WeatherTable::kMapCount);
        fuzzCheck(table->find(map) == &record);
        fuzzCheck(record.beginEvent >= -1 && record.endEvent >= -1);
    }
    fuzzCheck(table->find(-1) == nullptr && table->find(WeatherTable::kMapCount) == nullptr);
}

// The environment over the tables: every preset applied, a few rolls.
void runEnvironment() {
    static vantor::VNSceneManager* scene = new vantor::VNSceneManager();
    static vantor::VNModelLayerSet* sky = new vantor::VNModelLayerSet();
    EnvironmentManager environment;
    environment.bind(nullptr, nullptr, sky, scene);
    environment.setMap(kMap, 0);
    for (std::int32_t preset = -1; preset <= SkyPresetTable::kPresets; ++preset) {
        environment.setSky(preset, true);
        environment.update(2.5f);
        environment.update(2.5f);
    }
    for (int roll = 0; roll < 4; ++roll) {
        environment.rebuildWeatherQueue(roll % 2 == 0);
        fuzzCheck(!environment.weatherQueue().empty() && environment.weatherQueue().size() <= 2);
        for (const auto& [kind, minutes] : environment.weatherQueue())
            fuzzCheck(kind >= WEATHER_CLEAR && kind <= WEATHER_AFTER_RAIN && minutes == 240);
        environment.passTime(false, 0, 4, 0, 0);
    }
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

std::string valueText(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(sky_tables)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    SkyPresetTable presets;
    const Loaded loaded = loadTables(parts, presets);
    checkPresets(presets, loaded.presets);
    checkWeather(loaded.weather);
    runEnvironment();
    return 0;
}

// What an input reads: whether each table loaded, then the presets' values and the weather
// records in map order.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    SkyPresetTable presets;
    const Loaded loaded = loadTables(parts, presets);
    out.clear();
    appendLine(out, "presets " + std::to_string(loaded.presets) + " rows " +
                        std::to_string(presets.rows().size()) + " weather " +
                        std::to_string(loaded.weather));
    for (std::int32_t n = 0; n < SkyPresetTable::kPresets; ++n) {
        const LightSet* preset = presets.get(n);
        if (preset == nullptr) break;
        std::string line = "preset " + std::to_string(n);
        for (float v : preset->values) line += " " + valueText(v);
        appendLine(out, line);
    }
    for (const auto& [map, r] : WeatherTable::existing()->records()) {
        appendLine(out, "weather " + std::to_string(map) + " " + valueText(r.cloud) + " " +
                            valueText(r.rain) + " " + valueText(r.thunder) + " " +
                            valueText(r.clear) + " " + std::to_string(r.beginEvent) + " " +
                            std::to_string(r.endEvent) + " " + valueText(r.cloud2) + " " +
                            valueText(r.rain2) + " " + valueText(r.thunder2) + " " +
                            valueText(r.clear2));
    }
    return true;
}

}  // namespace z64fuzz_sky_tables
