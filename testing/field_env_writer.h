// Writer of the field environment's documents for tests, fuzz corpora and sample data: the
// effect placement document (placements in, XML text out) as the game writes it, a map's
// settings document (plain XML text, or coded as the game stores it) and the rows of the sky
// preset tables.
//
// Written with the C library's formatting and std::to_chars, not with the game's readers or its
// XML library, so that what the game reads and saves can be checked against it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// One element of an effect placement document.
struct EffectPlacementEntry {
    std::int32_t number = 0;
    float position[3] = {0.0f, 0.0f, 0.0f};  // metres
    float rotation[3] = {0.0f, 0.0f, 0.0f};  // degrees
    float scale[3] = {0.0f, 0.0f, 0.0f};
    // An element without attributes (the reader's defaults apply).
    bool bare = false;
    // The element's name; the reader places only "effect".
    std::string element = "effect";
};

// The document: root `root` (or the given name), one element per entry in order, each with
// eff_no ("%d") and pos, rot and scale ("%0.2f,%0.2f,%0.2f"), indented by four spaces, one
// element a line; no entry gives "<root/>".
std::string effectPlacementDocument(const std::vector<EffectPlacementEntry>& entries,
                                    const std::string& root = "root");

// What a reader of the document places, one line per "effect" entry in order:
// "effect <number> <pos> <rot> <scale>", each vector as the values its two-decimal text reads
// back to ("%.9g,%.9g,%.9g"); a bare entry reads number 0 and zero vectors. The first line is
// "placements <count>".
std::string effectPlacementReadBack(const std::vector<EffectPlacementEntry>& entries);

// The placements the saved known answer and the corpus pin: values that two decimals round up
// and down, a negative value rounding to zero, a large one, effect numbers 0 and -1.
std::vector<EffectPlacementEntry> effectPlacementSampleEntries();

// ---- the settings document ----
//
// Every field is one attribute: an empty optional leaves the attribute out (the reader's
// default applies). Numbers are written in their shortest exact form ("0.3", "1e+06"),
// vectors as their components joined by ",", texts as they stand (escaped for XML). Units are
// the file's: metres and degrees.

using SettingsVec3 = std::array<float, 3>;
using SettingsVec4 = std::array<float, 4>;

// `point` of an `area`.
struct FieldCameraPointEntry {
    std::optional<SettingsVec3> diffPosition, position;
    std::optional<float> length, radian, heightLowerLimit, lookRad, lookRadOffsetMin,
        lookRadOffsetMax, pitchMax, pitchMin, fov, bumperFollowSpeed, bumperMaxDistance, zoomTime,
        zoomDistance;
};

// `area` of `camera`, its points in order.
struct FieldCameraAreaEntry {
    std::optional<SettingsVec3> tlPosition, brPosition;
    std::optional<std::string> tag;
    std::vector<FieldCameraPointEntry> points;
};

struct FieldCameraEntry {
    std::optional<SettingsVec3> centerPosition, pivotPosition, boundaryMin, boundaryMax;
    std::optional<std::string> zoomMode, freeCamera, trackingYVector;
    std::optional<float> bbScale;
    std::vector<FieldCameraAreaEntry> areas;
};

struct FieldFogEntry {
    std::optional<float> start, end, ambient, mieG, rayleighPow;
    std::optional<SettingsVec4> mieRGB, rayleighRGB;
};

// `param` of `light`: whatever its type, only the attributes given are written.
struct FieldLightParamEntry {
    std::optional<std::string> type, name;
    std::optional<SettingsVec4> color, ambient;
    std::optional<SettingsVec3> dir, rot, pos;
    std::optional<float> att0, att1, att2, range, inner, outer;
    std::optional<std::int32_t> attach;
};

struct FieldLightEntry {
    std::optional<SettingsVec4> ambient;
    std::vector<FieldLightParamEntry> params;
};

struct FieldSphereEntry {
    std::optional<SettingsVec3> offset, scale;
    std::optional<std::string> trackingCamera;
};

struct FieldHdrEntry {
    std::optional<float> threshold, glowAddRate, glowLimit;
};

struct FieldCharaShaderEntry {
    std::optional<SettingsVec3> lightDir, rimLightDir;
    std::optional<SettingsVec4> lightColor, rimLightColor, pointLightStrength;
};

struct FieldPatternMapEntry {
    std::optional<float> speedU, speedV, areaWidth, areaHeight;
};

// `camera_ct`.
struct FieldCameraCollisionEntry {
    std::optional<float> transSpeed, cameraRadius;
    std::optional<SettingsVec3> boxSizeOffset, boxSizeOffset2, boxSizeOffset3;
};

// `n_shaker`, `wind` and `v_shaker` of `wind_root`.
struct FieldNodeShakerEntry {
    std::optional<std::string> keyword;
    std::optional<float> weight;
    std::optional<SettingsVec3> axis;
    std::optional<float> axisPower, maxAngle, charRange, charPower;
};
struct FieldWindWaveEntry {
    std::optional<SettingsVec3> dir;
    std::optional<float> power, freq, shift;
};
struct FieldVertexShakerEntry {
    std::optional<std::string> keyword;
    std::optional<float> height, rootHeight, shakeTime, shiftX, shiftZ, weight;
};
// Written in this order: the node shakers, the waves, the vertex shakers.
struct FieldWindEntry {
    std::vector<FieldNodeShakerEntry> nodeShakers;
    std::vector<FieldWindWaveEntry> waves;
    std::vector<FieldVertexShakerEntry> vertexShakers;
};

struct FieldUserZoomEntry {
    std::optional<float> relativeLimit;
};

// `disp_range`.
struct FieldDisplayRangeEntry {
    std::optional<float> chara, obj1, obj2, eff, shadow;
};

struct FieldLightMapEntry {
    std::optional<SettingsVec4> terrainDiffuseScaler3, objectDiffuseScaler3;
};

// A map's settings: an empty section is left out of the document.
struct FieldSettingsEntry {
    std::optional<FieldCameraEntry> camera;
    std::optional<FieldFogEntry> fog;
    std::optional<FieldLightEntry> light;
    std::optional<FieldSphereEntry> sphere;
    std::optional<FieldHdrEntry> hdr;
    std::optional<FieldCharaShaderEntry> charaShader;
    std::optional<FieldPatternMapEntry> patternMap;
    std::optional<FieldCameraCollisionEntry> cameraCollision;
    std::optional<FieldWindEntry> wind;
    std::optional<FieldUserZoomEntry> userZoom;
    std::optional<FieldDisplayRangeEntry> displayRange;
    std::optional<FieldLightMapEntry> lightMap;
    bool ssao = false;  // an empty `ssao` element
};

// The document: an XML declaration, then the root element with the sections in the order the
// game applies them (camera, fog, light, sphere, hdr, chara_shader, pattern_map, camera_ct,
// wind_root, user_zoom, disp_range, light_map, ssao), two spaces of indent a level.
std::string fieldSettingsDocument(const FieldSettingsEntry& settings,
                                  const std::string& root = "field_setting");
// The document in the game's coded form, for the name + ".e" the game reads.
std::vector<std::uint8_t> fieldSettingsCodedFile(const FieldSettingsEntry& settings,
                                                 const std::string& root = "field_setting");

// ---- sky preset tables ----

// The 39 columns of a sky preset row, in light-set order ("ambLit_r" .. "sphere_night").
inline constexpr std::size_t kLightSetColumnCount = 39;
const std::array<const char*, kLightSetColumnCount>& lightSetColumns();
// One table row as (attribute, value) cells for xmlTableText (testing/coded_file_writer.h): a
// cell per given value, in column order, each number in its shortest exact form; an empty
// optional leaves the column out (unset in the game).
using LightSetValues = std::array<std::optional<float>, kLightSetColumnCount>;
std::vector<std::pair<std::string, std::string>> lightSetRow(const LightSetValues& values);

// A number in its shortest exact form, as the documents above write it.
std::string settingsNumber(float value);

}  // namespace z64test
