// Character main and rim lights: shader-number table, collection and parameter writes.
#include "scene/manager/chara_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/model/camera.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/shader_list/shader_list.h"

namespace vantor {

namespace {

// Feeds a main and a rim character light to the shaders named by a process-wide number table.
// collect turns the table into two parallel vectors, shader pointers and parameter handles, and
// the writers walk those vectors; a changed table therefore has no effect on an instance until it
// collects again. Colours and point-light strength are set by parameter name, while vivid blocks
// and directions use the collected handles. setup writes everything except the directions, which
// depend on the camera and come from refreshDirections.
struct CharaLightNumberTable {
    std::int32_t numbers[VNCharaLight::kMaxShaderNumbers];
    std::uint32_t count;
};

CharaLightNumberTable makeEmptyCharaLightTable() {
    CharaLightNumberTable table{};
    // Zero-initialisation alone would leave 0 in the entries, and shaderNumber would return that
    // instead of -1.
    std::fill(std::begin(table.numbers), std::end(table.numbers), -1);
    table.count = 0;
    return table;
}

CharaLightNumberTable g_charaLightNumbers = makeEmptyCharaLightTable();

float charaVividScale(float c, float s) {
    // The upper limit keeps the division below away from zero: 1 - cc is at least 0.03.
    const float cc = std::clamp(c, 0.002f, 0.97f);
    const float k = cc / (1.0f - cc) * 0.5f;
    const float t = cc <= 0.5f ? 0.25f : 0.0f;
    // Up to 0.5 the k terms cancel and the curve is 0.125 + 0.75c; above it is 0.25k + 0.75c. Both
    // give 0.5 at c = 0.5, so there is no jump. For c = 0.8, k is 2 and the curve gives 0.5 + 0.6
    // = 1.1; strength 0.2 blends that with 1 to 1.02.
    return ((k * 0.25f - k * t) + t * 0.5f + c * 0.75f) * s + (1.0f - s);
}

float charaVividOffset(float c, float s) {
    const float cc = std::clamp(c, 0.002f, 0.97f);
    const float t = cc <= 0.5f ? 0.25f : 0.0f;
    // Above 0.5, t is 0 and so is the offset. At c = 0.25 and strength 1 it is 0.25 - 0.125 / 0.25
    // = -0.25, and it rises to 0 at c = 0.5, where the two cases meet.
    return (t - t * 0.5f / c) * s;
}

// A zero-length vector stays zero rather than turning into NaN.
Vector4 charaLightNormalised(float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return {0.0f, 0.0f, 0.0f, 0.0f};
    return {x / length, y / length, z / length, 0.0f};
}

// The normalised direction as a row vector through r, normalised again.
Vector4 charaLightWorldDirection(const Vector4& d, const float r[16]) {
    // Only the direction's ratio matters: (2, -1, -1) becomes about (0.816, -0.408, -0.408).
    const Vector4 n = charaLightNormalised(d.x, d.y, d.z);
    return charaLightNormalised(n.x * r[0] + n.y * r[4] + n.z * r[8],
                                n.x * r[1] + n.y * r[5] + n.z * r[9],
                                n.x * r[2] + n.y * r[6] + n.z * r[10]);
}

}  // namespace

VNVividBlocks computeCharaVividBlocks(const Vector4& color, float strength) {
    VNVividBlocks blocks{};
    blocks.scale = {charaVividScale(color.x, strength), charaVividScale(color.y, strength),
                    charaVividScale(color.z, strength), 0.0f};
    blocks.offset = {charaVividOffset(color.x, strength), charaVividOffset(color.y, strength),
                     charaVividOffset(color.z, strength), 0.0f};
    return blocks;
}

bool VNCharaLight::setShaderNumbers(const std::int32_t* numbers, std::uint32_t count) {
    // Both checks come before the first write, so a refused call cannot leave the table half
    // changed.
    if (count > kMaxShaderNumbers) return false;
    if (count != 0 && !numbers) return false;
    std::copy(numbers, numbers + count, g_charaLightNumbers.numbers);
    // Clears what a longer earlier list left behind: after three numbers, entries 3 to 127 are -1.
    std::fill(g_charaLightNumbers.numbers + count, g_charaLightNumbers.numbers + kMaxShaderNumbers,
              -1);
    g_charaLightNumbers.count = count;
    return true;
}

std::uint32_t VNCharaLight::shaderNumberCount() { return g_charaLightNumbers.count; }

std::int32_t VNCharaLight::shaderNumber(std::uint32_t i) {
    // Tests the table's size rather than the count; entries from the count onward already hold -1.
    return i < kMaxShaderNumbers ? g_charaLightNumbers.numbers[i] : -1;
}

void VNCharaLight::collect() {
    // Emptied first, so a repeated call replaces the lists instead of appending to them.
    charaShaders.clear();
    charaHandles.clear();
    for (std::uint32_t i = 0; i < g_charaLightNumbers.count; ++i) {
        mgfx::CShader* shader = getShaderByNumber(g_charaLightNumbers.numbers[i]);
        if (!shader) continue;
        VNCharaLightHandles h;
        // Names are looked up once here, so the writes made on each update can go by index.
        h.lightDir = shader->ownParameterIndex("atCharaLightDir");
        h.rimLightDir = shader->ownParameterIndex("atCharaRimLightDir");
        h.lightVividScale = shader->ownParameterIndex("atCharaLightVividScale");
        h.lightVividOffset = shader->ownParameterIndex("atCharaLightVividOffset");
        h.rimVividScale = shader->ownParameterIndex("atRimLightVividScale");
        h.rimVividOffset = shader->ownParameterIndex("atRimLightVividOffset");
        // Pushed together with its handles, because entry i of one vector must describe entry i of
        // the other. A number listed twice gives two entries.
        charaShaders.push_back(shader);
        charaHandles.push_back(h);
    }
}

void VNCharaLight::setShaderParameter(const char* name, std::int32_t type, std::uint32_t count,
                                      const void* data) {
    if (!name || !data) return;
    for (mgfx::CShader* shader : charaShaders) writeByName(shader, name, type, count, data);
}

void VNCharaLight::applyCharaLight(bool main, bool rim) {
    // Both vectors are public and could differ in length; the shorter one bounds the loops.
    const std::size_t n = std::min(charaShaders.size(), charaHandles.size());
    if (main) {
        const VNVividBlocks blocks = computeCharaVividBlocks(lightColor, lightColor.w);
        for (std::size_t i = 0; i < n; ++i) {
            writeByHandle(charaShaders[i], charaHandles[i].lightVividScale, blocks.scale);
            writeByHandle(charaShaders[i], charaHandles[i].lightVividOffset, blocks.offset);
        }
    }
    if (rim) {
        // The strength is the main light's w, not rimLightColor.w, so after a change to
        // lightColor.w both the main and the rim blocks need writing again.
        const VNVividBlocks blocks = computeCharaVividBlocks(rimLightColor, lightColor.w);
        for (std::size_t i = 0; i < n; ++i) {
            writeByHandle(charaShaders[i], charaHandles[i].rimVividScale, blocks.scale);
            writeByHandle(charaShaders[i], charaHandles[i].rimVividOffset, blocks.offset);
        }
    }
}

void VNCharaLight::setup() {
    // Has to come first: the writes below loop over the collected shaders and would reach none on
    // a new instance.
    collect();
    setShaderParameter("atCharaLightColor", kVector4Type, 1, lightColor.data());
    applyCharaLight(true, false);
    setShaderParameter("atCharaRimLightColor", kVector4Type, 1, rimLightColor.data());
    applyCharaLight(false, true);
    setShaderParameter("atCharaPointLightStrength", kVector4Type, 1, pointLightStrength.data());
}

void VNCharaLight::refreshDirections(const mgfx::S_CAMERA* camera) {
    if (!camera) return;
    float rotation[16];
    std::memcpy(rotation, camera->view, sizeof rotation);
    // Drops the view's translation in the local copy, leaving only the rotation to invert; the
    // camera itself is not changed.
    rotation[12] = 0.0f;
    rotation[13] = 0.0f;
    rotation[14] = 0.0f;
    rotation[15] = 1.0f;
    float inverse[16];
    // Returns before any write, so the shaders keep the directions they had.
    if (!mgfx::invertRotation(inverse, rotation)) return;
    const Vector4 main = charaLightWorldDirection(lightDirection, inverse);
    const Vector4 rim = charaLightWorldDirection(rimLightDirection, inverse);
    const std::size_t n = std::min(charaShaders.size(), charaHandles.size());
    for (std::size_t i = 0; i < n; ++i) {
        writeByHandle(charaShaders[i], charaHandles[i].lightDir, main);
        writeByHandle(charaShaders[i], charaHandles[i].rimLightDir, rim);
    }
}

void VNCharaLight::writeByName(mgfx::CShader* shader, const char* name, std::int32_t type,
                               std::uint32_t count, const void* data) {
    if (shader) shader->setParameterByName(name, type, count, data);
}

void VNCharaLight::writeByHandle(mgfx::CShader* shader, std::int32_t handle, const Vector4& value) {
    // Lets callers pass handles unchecked: a shader lacking one of the six parameters simply skips
    // that write.
    if (!shader || handle < 0) return;
    shader->setParameter(handle, kVector4Type, 1, value.data(), nullptr);
}

}  // namespace vantor
