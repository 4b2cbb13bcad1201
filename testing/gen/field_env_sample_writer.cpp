// The sample field environment: sky presets, weather chances, rain placements and map 20's
// settings file.
#include "testing/gen/field_env_sample_writer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "testing/codec_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {
namespace {

using EnvBytes = std::vector<std::uint8_t>;

constexpr const char* kMapName = "S01_PLAIN_01";
constexpr std::int32_t kMap = 20;

EnvBytes envText(const std::string& text) { return EnvBytes(text.begin(), text.end()); }

EnvBytes envCoded(const std::string& text) {
    return codedFile(envText(text), CodedHeader::Version2, 0x1234);
}

// Three decimals are plenty for a light value and keep the files readable.
float rounded(double v) { return static_cast<float>(std::round(v * 1000.0) / 1000.0); }

using Colour = std::array<double, 3>;

// The colour moved toward its own grey by g, then scaled by k.
Colour greyed(const Colour& c, double g, double k) {
    const double grey = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2];
    Colour out{};
    for (std::size_t i = 0; i < 3; ++i) out[i] = (c[i] + (grey - c[i]) * g) * k;
    return out;
}

// The light of a period of the day under a clear sky.
struct PeriodLight {
    Colour ambient, sun;
    double sunRotX, sunRotY;  // elevation and azimuth, degrees
    Colour chara, rim;
    double pointStrength;
    double fogStart, fogEnd;  // metres
    Colour mie, rayleigh;
    double fogAmbient;
    double clearSky, nightSky;  // the clear and night layers' alphas
};

// Morning, day, evening, night.
constexpr PeriodLight kPeriods[4] = {
    {{0.46, 0.45, 0.48},
     {1.0, 0.86, 0.7},
     18.0,
     70.0,
     {0.78, 0.74, 0.7},
     {0.8, 0.72, 0.62},
     0.3,
     50.0,
     320.0,
     {1.0, 0.9, 0.8},
     {0.62, 0.72, 0.95},
     0.85,
     1.0,
     0.0},
    {{0.44, 0.46, 0.5},
     {1.0, 0.96, 0.88},
     50.0,
     30.0,
     {0.77, 0.77, 0.77},
     {0.77, 0.77, 0.77},
     0.3,
     60.0,
     380.0,
     {1.0, 0.97, 0.92},
     {0.6, 0.74, 1.0},
     0.9,
     1.0,
     0.0},
    {{0.42, 0.36, 0.36},
     {1.0, 0.66, 0.42},
     12.0,
     -65.0,
     {0.8, 0.62, 0.5},
     {0.9, 0.6, 0.4},
     0.35,
     45.0,
     300.0,
     {1.0, 0.7, 0.48},
     {0.7, 0.55, 0.7},
     0.8,
     0.7,
     0.3},
    {{0.16, 0.18, 0.28},
     {0.36, 0.42, 0.62},
     40.0,
     150.0,
     {0.34, 0.38, 0.52},
     {0.3, 0.36, 0.56},
     0.5,
     30.0,
     220.0,
     {0.3, 0.34, 0.46},
     {0.12, 0.16, 0.32},
     0.5,
     0.0,
     1.0},
};

// How a weather changes a period's clear light: the light's strength and greyness, the sun's
// own share, how near the fog comes, and the sky layers.
struct WeatherShade {
    double light, grey, sun, fog;
    double mieG, rayleighPow;
    double cloudySky, clearSky, nightSky, mountains;
};

// Clear, cloudy, rain, thunder cloud, thunder storm, after rain.
constexpr WeatherShade kWeathers[6] = {
    {1.0, 0.0, 1.0, 1.0, 0.55, 8.0, 0.0, 1.0, 1.0, 1.0},
    {0.85, 0.45, 0.6, 0.75, 0.62, 7.0, 0.8, 0.35, 0.4, 0.9},
    {0.62, 0.75, 0.3, 0.3, 0.75, 4.0, 1.0, 0.0, 0.1, 0.45},
    {0.7, 0.65, 0.35, 0.5, 0.7, 5.0, 1.0, 0.0, 0.1, 0.7},
    {0.5, 0.85, 0.2, 0.22, 0.8, 3.0, 1.0, 0.0, 0.05, 0.35},
    {0.92, 0.25, 0.85, 0.85, 0.6, 7.5, 0.45, 0.7, 0.6, 0.95},
};

// The character lights keep the directions of the settings file's defaults.
constexpr double kCharaDirection[3] = {2.0, -1.0, -1.0};
constexpr double kRimDirection[3] = {2.56, -2.67, 1.0};

LightSetValues presetValues(const PeriodLight& p, const WeatherShade& w) {
    std::vector<double> v;
    const Colour ambient = greyed(p.ambient, w.grey, std::sqrt(w.light));
    v.insert(v.end(), {ambient[0], ambient[1], ambient[2], 1.0});
    const Colour sun = greyed(p.sun, w.grey, w.light * w.sun);
    v.insert(v.end(), {sun[0], sun[1], sun[2], p.sunRotX, p.sunRotY});
    const double charaScale = std::pow(w.light, 0.7);
    const Colour chara = greyed(p.chara, w.grey, charaScale);
    v.insert(v.end(), std::begin(kCharaDirection), std::end(kCharaDirection));
    v.insert(v.end(), {chara[0], chara[1], chara[2], 0.2});
    const Colour rim = greyed(p.rim, w.grey, charaScale);
    v.insert(v.end(), std::begin(kRimDirection), std::end(kRimDirection));
    v.insert(v.end(), {rim[0], rim[1], rim[2], 0.14 * w.light, p.pointStrength});
    v.insert(v.end(), {p.fogStart * w.fog, p.fogEnd * w.fog, w.mieG, w.rayleighPow,
                       p.fogAmbient * (0.7 + 0.3 * w.light)});
    const double fogScale = 0.6 + 0.4 * w.light;
    const Colour mie = greyed(p.mie, w.grey, fogScale);
    const Colour rayleigh = greyed(p.rayleigh, w.grey, fogScale);
    v.insert(v.end(), {mie[0], mie[1], mie[2], rayleigh[0], rayleigh[1], rayleigh[2]});
    v.insert(v.end(), {w.mountains, p.clearSky * w.clearSky, w.cloudySky, p.nightSky * w.nightSky});
    if (v.size() != kLightSetColumnCount) throw std::logic_error("a sky preset of the wrong size");
    LightSetValues values;
    for (std::size_t i = 0; i < kLightSetColumnCount; ++i) values[i] = rounded(v[i]);
    return values;
}

// Map 20's own values: an open plain sees further on a clear day, and its rain comes nearer.
struct SkyOverride {
    std::size_t preset;
    const char* column;
    float value;
};
constexpr SkyOverride kPlainOverrides[] = {
    {0, "fog_start", 70.0f}, {0, "fog_end", 360.0f}, {6, "fog_start", 80.0f},
    {6, "fog_end", 450.0f},  {8, "fog_end", 90.0f},
};

// Map 20's weather chances: mostly clear.
constexpr const char* kCloudy = "0.1";
constexpr const char* kRain = "0.05";
constexpr const char* kThunder = "0.02";
constexpr const char* kClear = "0.83";

// The rain placements beside the square of event 5 round (-2, 0, -6) m.
std::vector<EffectPlacementEntry> rainPlacements() {
    std::vector<EffectPlacementEntry> entries(2);
    const float positions[2][3] = {{-5.0f, 0.05f, -4.0f}, {1.0f, 0.05f, -8.0f}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        entries[i].number = kSampleRainSplashEffect;
        for (int k = 0; k < 3; ++k) {
            entries[i].position[k] = positions[i][k];
            entries[i].scale[k] = 1.0f;
        }
        entries[i].rotation[1] = i == 0 ? 0.0f : 40.0f;
    }
    return entries;
}

// One camera point on the line z = 36 m of the camera area.
FieldCameraPointEntry cameraPoint(float x, float length, float yaw, float look, float fov,
                                  float offsetY) {
    FieldCameraPointEntry p;
    p.position = SettingsVec3{x, 0.0f, 36.0f};
    p.diffPosition = SettingsVec3{0.0f, offsetY, 0.0f};
    p.length = length;
    p.radian = yaw;
    p.lookRad = look;
    p.fov = fov;
    return p;
}

FieldCameraEntry cameraSection() {
    FieldCameraEntry camera;
    // The ground square of the map.
    camera.boundaryMin = SettingsVec3{-64.0f, 0.0f, -64.0f};
    camera.boundaryMax = SettingsVec3{448.0f, 0.0f, 448.0f};
    camera.zoomMode = "XZ";
    camera.freeCamera = "true";
    camera.trackingYVector = "false";
    camera.bbScale = 1.0f;
    // Area 0 blends along x between four points: from the usual view at its west end down to
    // a near, high, turned view and back out to a wider one at its east end.
    FieldCameraAreaEntry close;
    close.tlPosition = SettingsVec3{4.0f, 0.0f, 30.0f};
    close.brPosition = SettingsVec3{16.0f, 0.0f, 42.0f};
    close.tag = "CLOSELY_X";
    close.points = {cameraPoint(5.0f, 15.0f, 0.0f, 0.0f, 22.5f, 1.5f),
                    cameraPoint(8.5f, 9.0f, 20.0f, 15.0f, 28.0f, 1.2f),
                    cameraPoint(12.0f, 6.0f, -30.0f, 30.0f, 35.0f, 1.0f),
                    cameraPoint(15.5f, 12.0f, 45.0f, 10.0f, 24.0f, 1.5f)};
    close.points[1].pitchMax = 25.0f;
    close.points[1].pitchMin = 5.0f;
    close.points[3].zoomDistance = 2.0f;
    // Area 1 covers the whole map with the usual view (15 m behind, level, the look-at point
    // 1.5 m up), so that the camera outside area 0 keeps it rather than the empty point's.
    FieldCameraAreaEntry plain;
    plain.tlPosition = SettingsVec3{-70.0f, 0.0f, -70.0f};
    plain.brPosition = SettingsVec3{460.0f, 0.0f, 460.0f};
    plain.tag = "CLOSELY_X";
    plain.points = {cameraPoint(0.0f, 15.0f, 0.0f, 0.0f, 22.5f, 1.5f)};
    plain.points[0].position = SettingsVec3{0.0f, 0.0f, 0.0f};
    camera.areas = {close, plain};
    return camera;
}

FieldLightEntry lightSection() {
    FieldLightEntry light;
    light.ambient = SettingsVec4{0.44f, 0.46f, 0.5f, 1.0f};
    FieldLightParamEntry sun;
    sun.type = "PARALLEL";
    sun.color = SettingsVec4{1.0f, 0.96f, 0.88f, 1.0f};
    sun.rot = SettingsVec3{40.0f, 30.0f, 0.0f};
    // A warm glow over the glade by the entry, lit by day in fair weather (group "xOP_").
    FieldLightParamEntry glade;
    glade.type = "POINT";
    glade.name = "glade_xOP_sun";
    glade.pos = SettingsVec3{20.0f, 3.0f, 18.0f};
    glade.color = SettingsVec4{1.0f, 0.9f, 0.7f, 1.0f};
    glade.ambient = SettingsVec4{0.2f, 0.18f, 0.14f, 1.0f};
    glade.att0 = 1.0f;
    glade.att1 = 0.001f;
    glade.att2 = 0.1f;
    glade.range = 8.0f;
    // The leader's lantern, following the leader, lit at night and in rain and storm (group
    // "xCL_").
    FieldLightParamEntry lantern;
    lantern.type = "POINT";
    lantern.name = "lantern_xCL_leader";
    lantern.pos = SettingsVec3{20.0f, 1.8f, 10.0f};
    lantern.color = SettingsVec4{1.0f, 0.78f, 0.5f, 1.0f};
    lantern.ambient = SettingsVec4{0.25f, 0.2f, 0.14f, 1.0f};
    lantern.att0 = 1.0f;
    lantern.att1 = 0.001f;
    lantern.att2 = 0.2f;
    lantern.range = 5.0f;
    lantern.attach = 1;
    light.params = {sun, glade, lantern};
    return light;
}

FieldWindEntry windSection() {
    FieldWindEntry wind;
    // The trees ("xN1_"): upright parts leaning a few degrees with the wind, springing back
    // quickly, shaken within 3 m of their trunk when the leader passes.
    FieldNodeShakerEntry trees;
    trees.keyword = "N1";
    trees.weight = 30.0f;
    trees.axis = SettingsVec3{0.0f, 1.0f, 0.0f};
    trees.axisPower = 3.0f;
    trees.maxAngle = 6.0f;
    trees.charRange = 3.0f;
    trees.charPower = 45.0f;
    wind.nodeShakers = {trees};
    // A slow swell from the south-west and a quicker gust across it.
    FieldWindWaveEntry swell;
    swell.dir = SettingsVec3{1.0f, 0.0f, 1.0f};
    swell.power = 8.0f;
    swell.freq = 3.0f;
    FieldWindWaveEntry gust;
    gust.dir = SettingsVec3{1.0f, 0.0f, -0.4f};
    gust.power = 3.0f;
    gust.freq = 1.3f;
    gust.shift = 0.4f;
    wind.waves = {swell, gust};
    // Grass and bushes ("xV1_") bending in their shaders.
    FieldVertexShakerEntry grass;
    grass.keyword = "V1";
    grass.height = 1.2f;
    grass.rootHeight = 0.0f;
    grass.shakeTime = 2.0f;
    grass.shiftX = 0.2f;
    grass.shiftZ = 0.1f;
    grass.weight = 200.0f;
    wind.vertexShakers = {grass};
    return wind;
}

FieldSettingsEntry plainSettings() {
    FieldSettingsEntry s;
    s.camera = cameraSection();
    s.fog = FieldFogEntry{60.0f,
                          380.0f,
                          0.9f,
                          0.55f,
                          8.0f,
                          SettingsVec4{1.0f, 0.97f, 0.92f, 1.0f},
                          SettingsVec4{0.6f, 0.74f, 1.0f, 1.0f}};
    s.light = lightSection();
    s.sphere = FieldSphereEntry{SettingsVec3{0.0f, -2.0f, 0.0f}, SettingsVec3{1.0f, 1.0f, 1.0f},
                                std::string("true")};
    s.hdr = FieldHdrEntry{0.85f, 0.8f, 1.0f};
    s.charaShader =
        FieldCharaShaderEntry{SettingsVec3{2.0f, -1.0f, -1.0f}, SettingsVec3{2.56f, -2.67f, 1.0f},
                              SettingsVec4{0.76862746f, 0.76862746f, 0.76862746f, 0.2f},
                              SettingsVec4{0.76862746f, 0.76862746f, 0.76862746f, 0.14f},
                              SettingsVec4{0.3f, 0.0f, 0.0f, 0.0f}};
    s.patternMap = FieldPatternMapEntry{0.0777f, 0.0333f, 50.0f, 50.0f};
    s.cameraCollision =
        FieldCameraCollisionEntry{0.5f, 1.5f, SettingsVec3{0.0f, 0.0f, 0.0f},
                                  SettingsVec3{0.0f, 0.0f, 0.0f}, SettingsVec3{0.0f, 0.0f, 0.0f}};
    s.wind = windSection();
    s.userZoom = FieldUserZoomEntry{8.2f};
    s.displayRange = FieldDisplayRangeEntry{100.0f, 100.0f, 150.0f, 80.0f, 50.0f};
    s.lightMap = FieldLightMapEntry{SettingsVec4{1.0f, 1.0f, 1.0f, 1.0f},
                                    SettingsVec4{0.95f, 0.95f, 1.0f, 1.0f}};
    return s;
}

// ---- The workshop (map 0) ---------------------------------------------------------------------

constexpr const char* kWorkshopName = "T01_TOWN_01";

// One area over the room (x -6..6 m, z -7..5 m): the camera 6 m behind the leader, 35 degrees
// down onto a look-at point a metre up, with a wide view. It rises above the walls, whose faces
// turn inwards, so a wall between the camera and the party is not drawn.
FieldCameraEntry workshopCameraSection() {
    FieldCameraEntry camera;
    camera.boundaryMin = SettingsVec3{-6.0f, 0.0f, -7.0f};
    camera.boundaryMax = SettingsVec3{6.0f, 0.0f, 5.0f};
    camera.zoomMode = "XZ";
    camera.freeCamera = "true";
    camera.trackingYVector = "false";
    camera.bbScale = 1.0f;
    FieldCameraAreaEntry room;
    room.tlPosition = SettingsVec3{-8.0f, 0.0f, -9.0f};
    room.brPosition = SettingsVec3{8.0f, 0.0f, 7.0f};
    room.tag = "CLOSELY_X";
    FieldCameraPointEntry point;
    point.position = SettingsVec3{0.0f, 0.0f, 0.0f};
    point.diffPosition = SettingsVec3{0.0f, 1.0f, 0.0f};
    point.length = 6.0f;
    point.radian = 0.0f;
    point.lookRad = 35.0f;
    point.fov = 35.0f;
    room.points = {point};
    camera.areas = {room};
    return camera;
}

// A warm room: a soft ambient, a light from high above the door side, and two lamps: one over
// the cauldron, one by the desk.
FieldLightEntry workshopLightSection() {
    FieldLightEntry light;
    light.ambient = SettingsVec4{0.5f, 0.45f, 0.4f, 1.0f};
    FieldLightParamEntry sky;
    sky.type = "PARALLEL";
    sky.color = SettingsVec4{0.75f, 0.7f, 0.62f, 1.0f};
    sky.rot = SettingsVec3{60.0f, 20.0f, 0.0f};
    FieldLightParamEntry hearth;
    hearth.type = "POINT";
    hearth.name = "hearth_lamp";
    hearth.pos = SettingsVec3{1.5f, 2.4f, -2.0f};
    hearth.color = SettingsVec4{1.0f, 0.72f, 0.42f, 1.0f};
    hearth.ambient = SettingsVec4{0.2f, 0.14f, 0.08f, 1.0f};
    hearth.att0 = 1.0f;
    hearth.att1 = 0.001f;
    hearth.att2 = 0.08f;
    hearth.range = 7.0f;
    FieldLightParamEntry desk = hearth;
    desk.name = "desk_lamp";
    desk.pos = SettingsVec3{-3.5f, 2.0f, -5.0f};
    desk.color = SettingsVec4{1.0f, 0.9f, 0.7f, 1.0f};
    desk.range = 5.0f;
    light.params = {sky, hearth, desk};
    return light;
}

FieldSettingsEntry workshopSettings() {
    FieldSettingsEntry s;
    s.camera = workshopCameraSection();
    // No haze in a room of 12 m.
    s.fog = FieldFogEntry{40.0f,
                          120.0f,
                          0.5f,
                          0.55f,
                          8.0f,
                          SettingsVec4{0.3f, 0.26f, 0.22f, 1.0f},
                          SettingsVec4{0.3f, 0.26f, 0.22f, 1.0f}};
    s.light = workshopLightSection();
    s.sphere = FieldSphereEntry{SettingsVec3{0.0f, 0.0f, 0.0f}, SettingsVec3{1.0f, 1.0f, 1.0f},
                                std::string("true")};
    s.hdr = FieldHdrEntry{0.9f, 0.85f, 1.0f};
    s.charaShader = FieldCharaShaderEntry{
        SettingsVec3{2.0f, -1.0f, -1.0f}, SettingsVec3{2.56f, -2.67f, 1.0f},
        SettingsVec4{0.8f, 0.74f, 0.66f, 0.2f}, SettingsVec4{0.8f, 0.7f, 0.56f, 0.14f},
        SettingsVec4{0.3f, 0.0f, 0.0f, 0.0f}};
    s.patternMap = FieldPatternMapEntry{0.0f, 0.0f, 50.0f, 50.0f};
    s.cameraCollision =
        FieldCameraCollisionEntry{0.5f, 1.5f, SettingsVec3{0.0f, 0.0f, 0.0f},
                                  SettingsVec3{0.0f, 0.0f, 0.0f}, SettingsVec3{0.0f, 0.0f, 0.0f}};
    s.userZoom = FieldUserZoomEntry{8.2f};
    s.displayRange = FieldDisplayRangeEntry{40.0f, 40.0f, 40.0f, 40.0f, 30.0f};
    s.lightMap = FieldLightMapEntry{SettingsVec4{1.0f, 1.0f, 1.0f, 1.0f},
                                    SettingsVec4{1.0f, 1.0f, 1.0f, 1.0f}};
    return s;
}

// Map 20's tag without its "FIELDMAP_" prefix, as the weather table names maps.
std::string weatherMapTag() {
    const std::string tag = sampleTag(vantor::TagList::FieldMap, kMap);
    const std::string prefix = "FIELDMAP_";
    if (tag.rfind(prefix, 0) != 0) throw std::runtime_error("no field map tag: " + tag);
    return tag.substr(prefix.size());
}

}  // namespace

std::string skyDefaultSampleText() {
    std::vector<XmlRow> rows;
    for (const PeriodLight& period : kPeriods)
        for (const WeatherShade& weather : kWeathers)
            rows.push_back(lightSetRow(presetValues(period, weather)));
    return xmlTableText(rows, "sky_default", "Data");
}

std::string skyMapSampleText() {
    std::size_t count = 0;
    for (const SkyOverride& o : kPlainOverrides) count = std::max(count, o.preset + 1);
    std::vector<LightSetValues> values(count);
    for (const SkyOverride& o : kPlainOverrides) {
        const auto& columns = lightSetColumns();
        const auto at = std::find_if(columns.begin(), columns.end(),
                                     [&](const char* c) { return std::string(c) == o.column; });
        if (at == columns.end()) throw std::logic_error(std::string("no column ") + o.column);
        values[o.preset][static_cast<std::size_t>(at - columns.begin())] = o.value;
    }
    std::vector<XmlRow> rows;
    for (const LightSetValues& v : values) rows.push_back(lightSetRow(v));
    return xmlTableText(rows, kMapName, "Data");
}

std::string skyWeatherSampleText() {
    const std::vector<XmlRow> rows = {{{"tag", weatherMapTag()},
                                       {"ratio_cloudy", kCloudy},
                                       {"ratio_rain", kRain},
                                       {"ratio_thunder", kThunder},
                                       {"ratio_clear", kClear},
                                       {"begin_event", ""},
                                       {"end_event", ""},
                                       {"ratio_cloudy2", kCloudy},
                                       {"ratio_rain2", kRain},
                                       {"ratio_thunder2", kThunder},
                                       {"ratio_clear2", kClear}}};
    return xmlTableText(rows, "sky_weather", "Data");
}

std::vector<EffectPlacementEntry> rainPlacementSampleEntries() { return rainPlacements(); }

FieldSettingsEntry fieldSettingsSample() { return plainSettings(); }

std::vector<std::pair<std::string, EnvBytes>> fieldEnvSampleFiles() {
    const std::string sky = "Saves/FieldMap/sky/";
    return {
        {sky + "sky_default.xml.e", envCoded(skyDefaultSampleText())},
        {sky + kMapName + ".xml.e", envCoded(skyMapSampleText())},
        {sky + "sky_weather.xml.e", envCoded(skyWeatherSampleText())},
        {sky + "effect/" + kMapName + ".xml", envText(effectPlacementDocument(rainPlacements()))},
        {std::string("Saves/field/") + kMapName + ".xml.e",
         fieldSettingsCodedFile(plainSettings())},
        {std::string("Saves/field/") + kWorkshopName + ".xml.e",
         fieldSettingsCodedFile(workshopSettings())},
    };
}

std::vector<FieldMapCorpusFile> fieldEnvCorpusFiles() {
    const std::vector<EffectPlacementEntry> placements = rainPlacements();
    return {
        {"field_settings", "sample_plain", envText(fieldSettingsDocument(plainSettings()))},
        {"sky_tables", "sample_default", envText(skyDefaultSampleText())},
        {"sky_tables", "sample_plain", envText(skyMapSampleText())},
        {"sky_tables", "sample_weather", envText(skyWeatherSampleText())},
        {"effect_placement", "sample_plain", envText(effectPlacementDocument(placements)), true,
         envText(effectPlacementReadBack(placements))},
    };
}

}  // namespace z64test
