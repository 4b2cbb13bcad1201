// The game's post effects of sample-data/. Every file copies a picture onto the target through
// the stand-in's screen-quad and copy programs, as the base effects do: the scene for the colour
// filters, the frozen frame ("INPUT") for the cross-fade and the heat wave, and the scene with
// the overlay ("INPUT") blended over it for the texture filter. Their parameters sit in the
// parameter container, where the kinds write them.
#include "testing/game_post_effect_writer.h"

#include <algorithm>

#include "platform/d3d9/programs.h"
#include "testing/glare_zps_plans.h"
#include "testing/hexdof_zps_plans.h"
#include "testing/resource_archive_writer.h"
#include "testing/v9t_writer.h"
#include "testing/zps_writer.h"

namespace z64test {
namespace {

enum class GamePeSource { Scene, Input, SceneAndOverlay };

struct GamePeFile {
    const char* name;
    std::vector<std::pair<const char*, int>> params;  // floats: 1 a scalar, 4 a vector
    std::vector<const char*> textures;                // set by the program
    GamePeSource source = GamePeSource::Scene;
    int techniques = 1;
    void (*extend)(ZpsPlan& plan) = nullptr;  // passes added after the copy
};

std::vector<GamePeFile> gamePeFiles() {
    const std::vector<std::pair<const char*, int>> blur = {
        {"CX", 1}, {"CY", 1}, {"BlurWidth", 1}, {"BlurStart", 1}, {"BlurRate", 1}};
    return {
        {"PostEffectBlur.zps", blur, {}},
        {"PostEffectBlurOld.zps", blur, {}},
        {"PostEffectColor.zps", {{"f4ColorRate", 4}}, {}},
        {"PostEffectCrossFade.zps", {{"f4ColorRate", 4}}, {"INPUT"}, GamePeSource::Input},
        {"PostEffectDOF.zps",
         {{"fEyeToAtLength", 1},
          {"fAperture", 1},
          {"fFov", 1},
          {"fNear", 1},
          {"fFar", 1},
          {"fHexInclination", 1},
          {"fHexScale", 1}},
         {"texZ"},
         GamePeSource::Scene,
         1,
         &addDofHexPass},
        {"PostEffectFade.zps", {{"fColorRate", 1}, {"f4StartColor", 4}, {"f4EndColor", 4}}, {}},
        {"PostEffectGamma.zps", {{"f4GammaParam", 4}}, {}},
        {"PostEffectGlow.zps",
         {{"fHdrThreshold", 1}, {"fGlowAddRate", 1}},
         {},
         GamePeSource::Scene,
         1,
         &addGlowGlarePasses},
        {"PostEffectHue.zps", {{"f4HsvParam", 4}}, {}},
        // Technique 0 from code, 1 when an event command gives the fade-in.
        {"PostEffectMonotone.zps", {{"fWeight", 1}}, {}, GamePeSource::Scene, 2},
        {"PostEffectNegative.zps", {{"fWeight", 1}}, {}},
        {"PostEffectSepia.zps", {{"fWeight", 1}, {"fCb", 1}, {"fCr", 1}}, {}},
        {"PostEffectSepiaOld.zps", {{"Desat", 1}, {"Toned", 1}, {"lColor", 4}, {"dColor", 4}}, {}},
        {"PostEffectTexFilter.zps",
         {{"overlayModifier", 1}},
         {"INPUT"},
         GamePeSource::SceneAndOverlay},
        {"PostEffectWave.zps",
         {{"g_fReflaction", 1},
          {"g_fAmplitude", 1},
          {"g_fVelocity", 1},
          {"g_fWaveLength", 1},
          {"g_fTime", 1},
          {"g_f4ColorRate", 4}},
         {"INPUT"},
         GamePeSource::Input},
    };
}

ZpsPlan gamePePlan(const GamePeFile& entry) {
    std::string technique = entry.name;
    technique.resize(technique.size() - 4);  // without ".zps"
    ZpsPlan plan = zpsCopyPlan(technique, false);
    for (const auto& [name, floats] : entry.params) {
        ZpsParameter p;
        p.name = name;
        p.typeCode = floats == 4 ? 4u : 1u;
        p.value.assign(static_cast<std::size_t>(floats) * 4u, 0);
        plan.parameters.push_back(p);
    }
    for (const char* name : entry.textures) {
        ZpsTexture t;
        t.name = name;
        t.kind = 5;
        plan.textures.push_back(t);
    }
    if (entry.source != GamePeSource::Scene) {
        // Sampler 1 reads texture 1 (the program's "INPUT") with the copy program.
        ZpsSampler input;
        input.name = "s_input";
        input.texture = 1;
        plan.samplers.push_back(input);
        plan.pixelShaders.push_back(
            {zpsPixelCode({}, {"s_input"}, {d3d9::kPixelCopy, 0}), std::nullopt});
        ZpsPass& first = plan.techniques[0].passes[0];
        if (entry.source == GamePeSource::Input) {
            first.samplers = {1};
            first.pixelShader = 1;
        } else {
            ZpsPass overlay = first;
            overlay.name = "Overlay";
            overlay.samplers = {1};
            overlay.pixelShader = 1;
            overlay.alphaBlend = 1;
            plan.techniques[0].passes.push_back(overlay);
        }
    }
    for (int t = 1; t < entry.techniques; ++t) {
        ZpsTechnique extra = plan.techniques[0];
        extra.name += std::to_string(t);
        plan.techniques.push_back(extra);
    }
    if (entry.extend) entry.extend(plan);
    return plan;
}

}  // namespace

std::vector<std::string> gamePostEffectNames() {
    std::vector<std::string> out;
    for (const GamePeFile& entry : gamePeFiles()) out.push_back(entry.name);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::uint8_t> gamePostEffectSamplePack() {
    std::vector<ResourceItem> items;
    for (const ZpsSampleFile& f : zpsSampleEffects()) items.push_back({f.name, f.bytes, 0});
    for (const GamePeFile& entry : gamePeFiles())
        items.push_back({entry.name, zpsFile(gamePePlan(entry)), 0});
    std::sort(items.begin(), items.end(),
              [](const ResourceItem& a, const ResourceItem& b) { return a.name < b.name; });
    return resourceChunkStream(resourceArchive(items));
}

std::vector<std::uint8_t> gamePostEffectOverlayTexture() {
    std::vector<std::uint8_t> texels(64 * 64 * 4);
    for (std::size_t y = 0; y < 64; ++y) {
        for (std::size_t x = 0; x < 64; ++x) {
            const bool line = x % 16 == 0 || y % 16 == 0;
            std::uint8_t* t = &texels[(y * 64 + x) * 4];
            t[0] = t[1] = t[2] = line ? 0xC0 : 0x80;  // B, G, R
            t[3] = line ? 0x80 : 0x00;
        }
    }
    return v9tSingleTexture(6, 6, texels);
}

}  // namespace z64test
