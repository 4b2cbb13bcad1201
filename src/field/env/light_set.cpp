// The light set: its blend, its reads from and writes into a scene, and the sky preset files.
#include "field/env/light_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "field/data/fm_data_infomation.h"
#include "field/world/fm_portal_core.h"
#include "gfx/model/gfx_math.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "system/files/data/xml_table.h"
#include "system/files/engine_files.h"

namespace {

using LV = LightSet::Value;

constexpr float kLightDegreesToRadians = 0.017453292f;
// Fog distances in a light set are a hundredth of the scene's: a set value of 25 is 2500 in the
// fog entry. apply multiplies by this, capture by the inverse.
constexpr float kLightFogUnit = 100.0f;
constexpr float kLightFogUnitInverse = 0.01f;
constexpr std::uint32_t kLightSetDecodeSlack = 0x40000;

constexpr const char* kLightSetPeriodNames[] = {"MORNING", "DAY", "EVENING", "NIGHT"};
constexpr const char* kLightSetWeatherNames[] = {"CLEAR",         "CLOUDY",        "RAIN",
                                                 "THUNDER_CLOUD", "THUNDER_STORM", "AFTER_RAIN"};
// The stride of a preset index, which is period * 6 + weather. The index functions and the name
// table below depend on the same layout.
constexpr std::int32_t kLightSetWeathers = 6;
constexpr std::int32_t kLightSetPeriods = 4;

// The row a sky file is read into: one float member per column, so that the table reader's
// columns can be declared over it, in value order.
struct LightSetColumns {
    float ambLit_r, ambLit_g, ambLit_b, ambLit_a, parLit_r, parLit_g, parLit_b, parLit_rotX,
        parLit_rotY, clit_dx, clit_dy, clit_dz, clit_r, clit_g, clit_b, clit_a, crim_dx, crim_dy,
        crim_dz, crim_r, crim_g, crim_b, crim_a, cpl_str, fog_start, fog_end, fog_scatG,
        fog_scatPow, fog_amb, fog_mieR, fog_mieG, fog_mieB, fog_rayleR, fog_rayleG, fog_rayleB,
        sphere_mountain, sphere_clear, sphere_cloudy, sphere_night;
};
// Entry i here, kColumns[i] and values[i] must mean the same quantity, because readLightSetTable
// joins the three by index alone. Moving an entry in one list without the others would load a
// column into the wrong value, with no compile error.
constexpr float LightSetColumns::*kLightSetColumnMembers[LightSet::kCount] = {
    &LightSetColumns::ambLit_r,     &LightSetColumns::ambLit_g,
    &LightSetColumns::ambLit_b,     &LightSetColumns::ambLit_a,
    &LightSetColumns::parLit_r,     &LightSetColumns::parLit_g,
    &LightSetColumns::parLit_b,     &LightSetColumns::parLit_rotX,
    &LightSetColumns::parLit_rotY,  &LightSetColumns::clit_dx,
    &LightSetColumns::clit_dy,      &LightSetColumns::clit_dz,
    &LightSetColumns::clit_r,       &LightSetColumns::clit_g,
    &LightSetColumns::clit_b,       &LightSetColumns::clit_a,
    &LightSetColumns::crim_dx,      &LightSetColumns::crim_dy,
    &LightSetColumns::crim_dz,      &LightSetColumns::crim_r,
    &LightSetColumns::crim_g,       &LightSetColumns::crim_b,
    &LightSetColumns::crim_a,       &LightSetColumns::cpl_str,
    &LightSetColumns::fog_start,    &LightSetColumns::fog_end,
    &LightSetColumns::fog_scatG,    &LightSetColumns::fog_scatPow,
    &LightSetColumns::fog_amb,      &LightSetColumns::fog_mieR,
    &LightSetColumns::fog_mieG,     &LightSetColumns::fog_mieB,
    &LightSetColumns::fog_rayleR,   &LightSetColumns::fog_rayleG,
    &LightSetColumns::fog_rayleB,   &LightSetColumns::sphere_mountain,
    &LightSetColumns::sphere_clear, &LightSetColumns::sphere_cloudy,
    &LightSetColumns::sphere_night};

// Sets the value when set.
void lightKeepOr(float& out, float value) {
    // An unset value leaves out untouched; this is what lets a partly filled set change part of a
    // scene.
    if (LightSet::isSet(value)) out = value;
}

}  // namespace

// The column names as the sky files spell them, in the order of kLightSetColumnMembers.
const char* const LightSet::kColumns[LightSet::kCount] = {
    "ambLit_r",     "ambLit_g",      "ambLit_b",    "ambLit_a",    "parLit_r",   "parLit_g",
    "parLit_b",     "parLit_rotX",   "parLit_rotY", "clit_dx",     "clit_dy",    "clit_dz",
    "clit_r",       "clit_g",        "clit_b",      "clit_a",      "crim_dx",    "crim_dy",
    "crim_dz",      "crim_r",        "crim_g",      "crim_b",      "crim_a",     "cpl_str",
    "fog_start",    "fog_end",       "fog_scatG",   "fog_scatPow", "fog_amb",    "fog_mieR",
    "fog_mieG",     "fog_mieB",      "fog_rayleR",  "fog_rayleG",  "fog_rayleB", "sphere_mountain",
    "sphere_clear", "sphere_cloudy", "sphere_night"};

std::int32_t makeSkyIndex(std::int32_t period, std::int32_t weather) {
    // -1 in either part means no preset. Otherwise period 2 and weather 3 give 2 * 6 + 3 = 15, the
    // evening thunder cloud. Other values are not range checked here.
    if (period == -1 || weather == -1) return -1;
    return period * kLightSetWeathers + weather;
}

std::int32_t skyIndexToTimeZone(std::int32_t preset) {
    // The -1 test is needed because integer division truncates towards zero: -1 / 6 is 0, which
    // would read as the first period. Preset 15 gives 15 / 6 = 2.
    return preset == -1 ? -1 : preset / kLightSetWeathers;
}

std::int32_t skyIndexWithWeather(std::int32_t preset, std::int32_t weather) {
    if (preset == -1 || weather == -1) return -1;
    // The division drops the old weather: preset 15 with weather 0 gives period 2 and so preset
    // 12.
    const std::int32_t period = preset / kLightSetWeathers;
    // Presets from -11 to -6 also divide to -1, and are answered as no preset.
    if (period == -1) return -1;
    return period * kLightSetWeathers + weather;
}

// Literals, so that naming a preset allocates nothing (a table built on first use would stay
// allocated until after the heaps' closing report).
const char* skyPresetName(std::int32_t preset) {
    // The order must follow the index layout, six weathers for each period, so that entry 15 is
    // EVENING_THUNDER_CLOUD.
    static constexpr const char* kNames[kLightSetPeriods * kLightSetWeathers] = {
        "FM_SKY_MORNING_CLEAR",
        "FM_SKY_MORNING_CLOUDY",
        "FM_SKY_MORNING_RAIN",
        "FM_SKY_MORNING_THUNDER_CLOUD",
        "FM_SKY_MORNING_THUNDER_STORM",
        "FM_SKY_MORNING_AFTER_RAIN",
        "FM_SKY_DAY_CLEAR",
        "FM_SKY_DAY_CLOUDY",
        "FM_SKY_DAY_RAIN",
        "FM_SKY_DAY_THUNDER_CLOUD",
        "FM_SKY_DAY_THUNDER_STORM",
        "FM_SKY_DAY_AFTER_RAIN",
        "FM_SKY_EVENING_CLEAR",
        "FM_SKY_EVENING_CLOUDY",
        "FM_SKY_EVENING_RAIN",
        "FM_SKY_EVENING_THUNDER_CLOUD",
        "FM_SKY_EVENING_THUNDER_STORM",
        "FM_SKY_EVENING_AFTER_RAIN",
        "FM_SKY_NIGHT_CLEAR",
        "FM_SKY_NIGHT_CLOUDY",
        "FM_SKY_NIGHT_RAIN",
        "FM_SKY_NIGHT_THUNDER_CLOUD",
        "FM_SKY_NIGHT_THUNDER_STORM",
        "FM_SKY_NIGHT_AFTER_RAIN"};
    // This catches -1 as well as indices past the table, so callers get a printable name for them
    // too.
    if (preset < 0 || preset >= kLightSetPeriods * kLightSetWeathers) return "FM_SKY_NONE";
    return kNames[preset];
}

float blendLightValue(float start, float target, float f) {
    // With one end unset there is nothing to blend, so the other end is taken whole whatever f is.
    // If both are unset the result stays unset.
    if (!LightSet::isSet(start)) return target;
    if (!LightSet::isSet(target)) return start;
    // Clamping keeps the result between the two ends even when a caller's timer runs past its end.
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    // From 10 to 20 at f = 0.25 this is 5 + 7.5 = 12.5.
    return target * f + (1.0f - f) * start;
}

bool LightSet::isZero() const {
    for (float v : values)
        if (v != 0.0f) return false;
    return true;
}

void LightSet::overlay(const LightSet& other) {
    // Set values of the other set win and its unset ones leave this set's values, so the order of
    // successive overlays matters.
    for (std::size_t i = 0; i < values.size(); ++i) lightKeepOr(values[i], other.values[i]);
}

LightSet LightSet::blend(const LightSet& start, const LightSet& target, float f) {
    LightSet out;
    for (std::size_t i = 0; i < out.values.size(); ++i)
        out.values[i] = blendLightValue(start.values[i], target.values[i], f);
    return out;
}

void LightSet::capture(const vantor::VNSceneManager* scene, const vantor::VNModelLayerSet* layers) {
    LightSet& s = *this;
    // The layers are read before the scene is tested, so their alphas are captured even without a
    // scene. A null argument leaves its values in this set as they were.
    if (layers != nullptr) {
        // The layer numbers are clear 0, cloudy 1, night 2 and mountain 3; apply writes with the
        // same numbers, and the two must stay in step.
        s[LV::kSphereMountain] = layers->getLayerAlpha(3);
        s[LV::kSphereClear] = layers->getLayerAlpha(0);
        s[LV::kSphereCloudy] = layers->getLayerAlpha(1);
        s[LV::kSphereNight] = layers->getLayerAlpha(2);
    }
    if (scene == nullptr) return;
    // Without an entry 0 a default VNLightParam stands in, so the fog values are overwritten in
    // either case.
    const vantor::VNLightParam fog = [&] {
        const vantor::VNLightParam* stored = scene->lightRegistry.findLight(0);
        return stored != nullptr ? *stored : vantor::VNLightParam{};
    }();
    s[LV::kFogStart] = fog.start * kLightFogUnitInverse;
    s[LV::kFogEnd] = fog.end * kLightFogUnitInverse;
    s[LV::kFogScatG] = fog.mieG;
    s[LV::kFogScatPow] = fog.rayleighPow;
    s[LV::kFogAmbient] = fog.ambient;
    s[LV::kFogMieR] = fog.mieColor.x;
    s[LV::kFogMieG] = fog.mieColor.y;
    s[LV::kFogMieB] = fog.mieColor.z;
    s[LV::kFogRayleighR] = fog.rayleighColor.x;
    s[LV::kFogRayleighG] = fog.rayleighColor.y;
    s[LV::kFogRayleighB] = fog.rayleighColor.z;

    const vantor::VNLightList& lights = scene->lightList;
    // Without a light in slot 0 the three colour values keep what this set held before, while the
    // angles below are still read.
    if (const vantor::VNDirectionalLight* parallel = lights.directionalLight(0)) {
        s[LV::kParallelR] = parallel->color.x;
        s[LV::kParallelG] = parallel->color.y;
        s[LV::kParallelB] = parallel->color.z;
    }
    // The angles come from the list's own record, where apply puts them, and are not worked back
    // from the direction vector. They are in degrees, as apply converts them to radians.
    const Vector4 angles = lights.directionalAngles(0);
    s[LV::kParallelRotX] = angles.x;
    s[LV::kParallelRotY] = angles.y;
    const Vector4& ambient = lights.ambientLight();
    s[LV::kAmbientR] = ambient.x;
    s[LV::kAmbientG] = ambient.y;
    s[LV::kAmbientB] = ambient.z;
    s[LV::kAmbientA] = ambient.w;

    const vantor::VNCharaLight& chara = scene->charaLight;
    s[LV::kCharaDx] = chara.lightDirection.x;
    s[LV::kCharaDy] = chara.lightDirection.y;
    s[LV::kCharaDz] = chara.lightDirection.z;
    s[LV::kCharaR] = chara.lightColor.x;
    s[LV::kCharaG] = chara.lightColor.y;
    s[LV::kCharaB] = chara.lightColor.z;
    s[LV::kCharaA] = chara.lightColor.w;
    s[LV::kRimDx] = chara.rimLightDirection.x;
    s[LV::kRimDy] = chara.rimLightDirection.y;
    s[LV::kRimDz] = chara.rimLightDirection.z;
    s[LV::kRimR] = chara.rimLightColor.x;
    s[LV::kRimG] = chara.rimLightColor.y;
    s[LV::kRimB] = chara.rimLightColor.z;
    s[LV::kRimA] = chara.rimLightColor.w;
    // The strength is one number kept in x; apply writes it back with y, z and w zero.
    s[LV::kPointStrength] = chara.pointLightStrength.x;
}

void LightSet::captureFromField() {
    FMPortalCore* stage = FMPortalCore::instance();
    vantor::VNSceneManager* scene = stage != nullptr ? stage->sceneManager() : nullptr;
    if (scene == nullptr) return;
    const FMPortalCore::StoredLights& stored = stage->storedLights();
    // The stored fog goes back into the registry before the capture, so the set holds the map's
    // own fog and not what a later apply left there. This changes the scene's entry 0 too. The
    // lights and layer alphas are captured as they stand now.
    if (stored.hasRecord0) {
        vantor::VNLightParam fog;
        // The indices follow the order in which storeFieldSceneLights filled record0. Members of
        // the entry that were not stored take their defaults.
        fog.start = stored.record0[0];
        fog.end = stored.record0[1];
        fog.ambient = stored.record0[2];
        fog.mieG = stored.record0[3];
        fog.rayleighPow = stored.record0[4];
        fog.mieColor = stored.record0ColorA;
        fog.rayleighColor = stored.record0ColorB;
        scene->lightRegistry.setLight(0, fog);
    }
    capture(scene, stage->sky());
}

void LightSet::apply(vantor::VNSceneManager* scene, vantor::VNModelLayerSet* layers) const {
    // Without a scene nothing is written, not even the layer alphas, unlike capture, which reads
    // the layers first.
    if (scene == nullptr) return;
    const LightSet& s = *this;

    // Fog entry 0, each value only when set; written whole in step 4.
    vantor::VNLightParam fog;
    // Working on a copy of the current entry means that unset values are written back as they
    // were.
    if (const vantor::VNLightParam* stored = scene->lightRegistry.findLight(0)) fog = *stored;
    // The test must see the value before scaling, so this cannot go through lightKeepOr with a
    // scaled argument.
    if (isSet(s[LV::kFogStart])) fog.start = s[LV::kFogStart] * kLightFogUnit;
    if (isSet(s[LV::kFogEnd])) fog.end = s[LV::kFogEnd] * kLightFogUnit;
    lightKeepOr(fog.mieG, s[LV::kFogScatG]);
    lightKeepOr(fog.rayleighPow, s[LV::kFogScatPow]);
    lightKeepOr(fog.ambient, s[LV::kFogAmbient]);
    lightKeepOr(fog.mieColor.x, s[LV::kFogMieR]);
    lightKeepOr(fog.mieColor.y, s[LV::kFogMieG]);
    lightKeepOr(fog.mieColor.z, s[LV::kFogMieB]);
    lightKeepOr(fog.rayleighColor.x, s[LV::kFogRayleighR]);
    lightKeepOr(fog.rayleighColor.y, s[LV::kFogRayleighG]);
    lightKeepOr(fog.rayleighColor.z, s[LV::kFogRayleighB]);

    // The parallel light: directional slot 0.
    vantor::VNLightList& lights = scene->lightList;
    // The current light is copied so that members the set does not carry survive the write back;
    // with slot 0 empty, the light starts from zeros.
    vantor::VNDirectionalLight parallel{};
    if (const vantor::VNDirectionalLight* current = lights.directionalLight(0)) parallel = *current;
    const float rotX = s[LV::kParallelRotX];
    const float rotY = s[LV::kParallelRotY];
    // The direction depends on both angles together, so with one of them unset the current
    // direction is kept.
    if (isSet(rotX) && isSet(rotY)) {
        float sinX = 0.0f, cosX = 1.0f, sinY = 0.0f, cosY = 1.0f;
        fastSinCos(rotX * kLightDegreesToRadians, &sinX, &cosX);
        fastSinCos(rotY * kLightDegreesToRadians, &sinY, &cosY);
        // rotX tilts and rotY turns about the vertical: angles (0, 0) give (0, 0, 1), (0, 90) give
        // (1, 0, 0), and rotX = 90 gives (0, -1, 0), straight down.
        Vector4 d{cosX * sinY, -sinX, cosX * cosY, 0.0f};
        // With exact sines and cosines the length is already 1, so the division only takes out
        // numerical error; the test guards against dividing by zero.
        const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (length > 0.0f) {
            d.x /= length;
            d.y /= length;
            d.z /= length;
        }
        parallel.direction = d;
    }
    lightKeepOr(parallel.color.x, s[LV::kParallelR]);
    lightKeepOr(parallel.color.y, s[LV::kParallelG]);
    lightKeepOr(parallel.color.z, s[LV::kParallelB]);
    lights.setDirectionalAngles(0, Vector4{rotX, rotY, 0.0f, 0.0f});
    lights.setDirectionalLight(parallel, 0);

    // The list hands out its ambient light for reading, so the merge is done on a copy and set as
    // a whole.
    Vector4 ambient = lights.ambientLight();
    lightKeepOr(ambient.x, s[LV::kAmbientR]);
    lightKeepOr(ambient.y, s[LV::kAmbientG]);
    lightKeepOr(ambient.z, s[LV::kAmbientB]);
    lightKeepOr(ambient.w, s[LV::kAmbientA]);
    lights.setAmbientLight(ambient, 0);

    // The merged copy goes in with one call after all fog values are settled.
    scene->lightRegistry.setLightFields(0, fog.start, fog.end, fog.mieColor, fog.rayleighColor,
                                        fog.mieG, fog.rayleighPow, fog.ambient);

    // From here an unset value leaves the scene's value as it was.
    if (layers != nullptr) {
        if (isSet(s[LV::kSphereClear])) layers->setLayerAlpha(0, s[LV::kSphereClear]);
        if (isSet(s[LV::kSphereCloudy])) layers->setLayerAlpha(1, s[LV::kSphereCloudy]);
        if (isSet(s[LV::kSphereNight])) layers->setLayerAlpha(2, s[LV::kSphereNight]);
        if (isSet(s[LV::kSphereMountain])) layers->setLayerAlpha(3, s[LV::kSphereMountain]);
    }

    // This is a reference, so the merges below change the scene's own values at once, before the
    // shader parameters are set.
    vantor::VNCharaLight& chara = scene->charaLight;
    lightKeepOr(chara.lightDirection.x, s[LV::kCharaDx]);
    lightKeepOr(chara.lightDirection.y, s[LV::kCharaDy]);
    lightKeepOr(chara.lightDirection.z, s[LV::kCharaDz]);
    // w is forced to 0 because this is a direction, not a point.
    chara.lightDirection.w = 0.0f;
    lightKeepOr(chara.lightColor.x, s[LV::kCharaR]);
    lightKeepOr(chara.lightColor.y, s[LV::kCharaG]);
    lightKeepOr(chara.lightColor.z, s[LV::kCharaB]);
    lightKeepOr(chara.lightColor.w, s[LV::kCharaA]);
    // This has to come after the merge, since it passes the merged colour. It runs even when the
    // set held no colour, and then sends the scene's current one.
    scene->setShaderParameter("atCharaLightColor", vantor::VNCharaLight::kVector4Type, 1,
                              &chara.lightColor);
    // The character light is applied in two halves: this call once the main direction and colour
    // are merged, and the one with the flags swapped once the rim values are.
    scene->applyCharaLight(true, false);

    lightKeepOr(chara.rimLightDirection.x, s[LV::kRimDx]);
    lightKeepOr(chara.rimLightDirection.y, s[LV::kRimDy]);
    lightKeepOr(chara.rimLightDirection.z, s[LV::kRimDz]);
    chara.rimLightDirection.w = 0.0f;
    lightKeepOr(chara.rimLightColor.x, s[LV::kRimR]);
    lightKeepOr(chara.rimLightColor.y, s[LV::kRimG]);
    lightKeepOr(chara.rimLightColor.z, s[LV::kRimB]);
    lightKeepOr(chara.rimLightColor.w, s[LV::kRimA]);
    scene->setShaderParameter("atCharaRimLightColor", vantor::VNCharaLight::kVector4Type, 1,
                              &chara.rimLightColor);
    scene->applyCharaLight(false, true);

    // Setting a strength also clears y, z and w; an unset one keeps the whole vector. The
    // parameter is sent in both cases.
    if (isSet(s[LV::kPointStrength]))
        chara.pointLightStrength = Vector4{s[LV::kPointStrength], 0.0f, 0.0f, 0.0f};
    scene->setShaderParameter("atCharaPointLightStrength", vantor::VNCharaLight::kVector4Type, 1,
                              &chara.pointLightStrength);
}

bool readLightSetTable(const char* name, std::vector<LightSet>& rows) {
    vantor::VNXMLTableReader<LightSetColumns> reader;
    // Each column name is bound to its member by index, before load uses the bindings.
    for (std::int32_t i = 0; i < LightSet::kCount; ++i)
        reader.fields.add<vantor::XML_FIELD_FLOAT_OR_MAX>(kLightSetColumnMembers[i],
                                                          LightSet::kColumns[i]);
    // Rows are read into a list of their own first, so a failed load returns with the caller's
    // rows unchanged.
    std::vector<LightSetColumns> read;
    if (!reader.load(name, read, kLightSetDecodeSlack)) return false;
    // New rows are appended behind those already in rows; a caller that wants only the file's rows
    // must pass an empty list.
    rows.reserve(rows.size() + read.size());
    for (const LightSetColumns& row : read) {
        LightSet& set = rows.emplace_back();
        for (std::size_t i = 0; i < set.values.size(); ++i)
            set.values[i] = row.*kLightSetColumnMembers[i];
    }
    return true;
}

std::string SkyPresetTable::mapFile(std::int32_t mapIndex) {
    // A missing table, row or name all give an empty string, which load takes as a map without a
    // file of its own.
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* row = table != nullptr ? table->getMapEntry(mapIndex) : nullptr;
    if (row == nullptr || row->name == nullptr) return {};
    return std::string("Saves/FieldMap/sky/") + row->name + ".xml";
}

bool SkyPresetTable::load(std::int32_t mapIndex) {
    // This drops the previous map's rows, so pointers obtained from get before a load must not be
    // used after it.
    m_rows.clear();
    // The defaults are required: if they cannot be read, the table stays empty, load returns false
    // and get answers null.
    if (!readLightSetTable(kDefaultFile, m_rows)) {
        m_rows.clear();
        return false;
    }
    // The existence test uses the name with the ROOT: prefix and the .e ending, while the reader
    // below is given the plain name.
    const std::string file = mapFile(mapIndex);
    // A map without a file of its own keeps the defaults, and is not reported.
    if (file.empty() || !vantor::fileExists(("ROOT:" + file + ".e").c_str())) return true;
    std::vector<LightSet> overrides;
    // A map file that cannot be read still counts as success, with the defaults unchanged.
    if (!readLightSetTable(file.c_str(), overrides)) return true;
    // Rows are matched by position, so the shortest list sets the limit: six override rows over 24
    // defaults reach no further than row 5, and surplus override rows are ignored.
    const std::size_t n =
        std::min({overrides.size(), m_rows.size(), static_cast<std::size_t>(kPresets)});
    // Only the values set in the map's row replace the default, so a map file may give just the
    // columns it changes.
    for (std::size_t i = 0; i < n; ++i) m_rows[i].overlay(overrides[i]);
    return true;
}

const LightSet* SkyPresetTable::get(std::int32_t n) const {
    // The second upper bound matters when the default file has fewer rows than kPresets. A preset
    // of -1, meaning none, also gives null.
    if (n < 0 || n >= kPresets || static_cast<std::size_t>(n) >= m_rows.size()) return nullptr;
    // The table keeps ownership, and the pointer lasts only until the next load.
    return &m_rows[static_cast<std::size_t>(n)];
}
