// The lighting of one scene as one record of 39 floats (LightSet), a map's 24 sky presets read
// from the sky files (SkyPresetTable), the preset names and the preset index functions.
//
// A value of FLT_MAX is unset: a blend keeps the other side, an overlay skips it and an apply
// leaves the scene's value as it was. Sky files are coded XML tables ("ROOT:" + name + ".e"):
// every child element of the root is one set in document order, each attribute named by a column
// giving that value; an absent attribute is unset, a present non-number reads 0.
// Game thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vantor {
class VNModelLayerSet;
class VNSceneManager;
}  // namespace vantor

// Sky preset index = period x 6 + weather kind (0..23); -1 is none throughout.
std::int32_t makeSkyIndex(std::int32_t period, std::int32_t weather);
std::int32_t skyIndexToTimeZone(std::int32_t preset);
std::int32_t skyIndexWithWeather(std::int32_t preset, std::int32_t weather);
// "FM_SKY_MORNING_CLEAR" (0) .. "FM_SKY_NIGHT_AFTER_RAIN" (23); "FM_SKY_NONE" for any other.
const char* skyPresetName(std::int32_t preset);

// One value of a blend: an unset start gives the target, an unset target the start, otherwise
// target x f + (1 - f) x start with f limited to [0, 1].
float blendLightValue(float start, float target, float f);

struct LightSet {
    static constexpr float kUnset = 3.4028235e38f;  // FLT_MAX

    // The values in file column order.
    enum Value : std::int32_t {
        kAmbientR,
        kAmbientG,
        kAmbientB,
        kAmbientA,
        kParallelR,
        kParallelG,
        kParallelB,
        kParallelRotX,
        kParallelRotY,
        kCharaDx,
        kCharaDy,
        kCharaDz,
        kCharaR,
        kCharaG,
        kCharaB,
        kCharaA,
        kRimDx,
        kRimDy,
        kRimDz,
        kRimR,
        kRimG,
        kRimB,
        kRimA,
        kPointStrength,
        kFogStart,
        kFogEnd,
        kFogScatG,
        kFogScatPow,
        kFogAmbient,
        kFogMieR,
        kFogMieG,
        kFogMieB,
        kFogRayleighR,
        kFogRayleighG,
        kFogRayleighB,
        kSphereMountain,
        kSphereClear,
        kSphereCloudy,
        kSphereNight,
        kCount
    };
    // The column names of the sky files, in value order.
    static const char* const kColumns[kCount];

    static bool isSet(float v) { return v != kUnset; }

    void clear() { values.fill(0.0f); }
    bool isZero() const;
    // Every set value of other replaces this set's value.
    void overlay(const LightSet& other);
    static LightSet blend(const LightSet& start, const LightSet& target, float f);

    // Reads the set from the scene (fog entry 0, directional light 0 with its stored angles,
    // the ambient light, the character lights) and, when given, the layers' alphas. Without a
    // scene only the layers are read.
    void capture(const vantor::VNSceneManager* scene, const vantor::VNModelLayerSet* layers);
    // The field stage core's scene after its saved base fog is written back into fog entry 0,
    // with the core's sky layers; nothing without a field scene.
    void captureFromField();
    // Writes the set into the scene and, when given, the layers; nothing without a scene.
    void apply(vantor::VNSceneManager* scene, vantor::VNModelLayerSet* layers) const;

    float& operator[](Value v) { return values[static_cast<std::size_t>(v)]; }
    float operator[](Value v) const { return values[static_cast<std::size_t>(v)]; }

    std::array<float, kCount> values{};
};

// Reads the sets of one sky file into rows (appended); false when it cannot be read.
bool readLightSetTable(const char* name, std::vector<LightSet>& rows);

// A map's sky presets: the default file's sets, overlaid row by row with the map's own file.
class SkyPresetTable {
public:
    static constexpr std::int32_t kPresets = 24;
    static constexpr const char* kDefaultFile = "Saves/FieldMap/sky/sky_default.xml";

    // "Saves/FieldMap/sky/<map name>.xml"; empty without the map table or for no map.
    static std::string mapFile(std::int32_t mapIndex);

    // Empties the table and reads the default file, then overlays row i of the map's file (when
    // it reads) onto row i for i below 24. False, with the table empty, when the default file
    // cannot be read; a missing or unreadable map file is not an error.
    bool load(std::int32_t mapIndex);
    // Row n for n in 0..23 that the file has; null otherwise.
    const LightSet* get(std::int32_t n) const;
    const std::vector<LightSet>& rows() const { return m_rows; }
    void clear() { m_rows.clear(); }

private:
    std::vector<LightSet> m_rows;
};
