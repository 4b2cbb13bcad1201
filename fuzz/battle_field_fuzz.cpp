// Fuzz target of a battle field's settings file: the input is "Saves/field/BF_POINT02.xml",
// applied by a battle field of number 2 (map 102, its rain preset) on a fresh scene with a post-
// effect and an effect manager, without stage contents. Whatever the text, the light list keeps
// its capacities, every spot light the field keeps is a spot with its direction, a text that does
// not parse leaves the scene and the camera alone, a second application adds no light, and
// frames, a dim and a brighten run before the field goes and takes its weather effect with it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "battle/btl_field.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/data/fm_data_infomation.h"
#include "fuzz_decode.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/scene_manager.h"
#include "system/files/data/xml_document.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_battle_field {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kField = 2;
constexpr std::int32_t kRainPreset = 8;
constexpr const char* kFile = "Saves/field/BF_POINT02.xml";

using z64test::fuzzCheck;

void writeInput(const std::uint8_t* data, std::size_t size) {
    static const bool tableMade = [] {
        if (FMDataInfomation::instance() == nullptr) (new FMDataInfomation())->load();
        return true;
    }();
    static_cast<void>(tableMade);
    const std::filesystem::path path = z64test::fuzzDataRoot() / kFile;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

bool parses(const std::uint8_t* data, std::size_t size) {
    vantor::VNXMLDocument document;
    return document.parse(reinterpret_cast<const char*>(data), size) == vantor::XML_ID_SUCCESS &&
           document.RootElement() != nullptr;
}

struct FieldDelete {
    void operator()(BtlField* field) const { vantor::deleteObject(field); }
};

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(battle_field)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    writeInput(data, size);
    vantor::VNSceneManager scene;
    PostEffectManager postEffects;
    postEffects.initialize();
    EffectManager effects;
    const BtlFieldLinks links{&scene, nullptr, &effects, &postEffects};
    std::unique_ptr<BtlField, FieldDelete> field(BtlField::create(links, kField, kRainPreset));
    fuzzCheck(field != nullptr && field->pollLoaded());
    fuzzCheck(field->stage() == nullptr);

    const vantor::VNLightList& list = scene.lightList;
    fuzzCheck(list.ambientCount() >= 0 && list.ambientCount() <= 1);
    fuzzCheck(list.directionalCount() >= 0 &&
              list.directionalCount() <= vantor::VNLightList::kDirectionalCapacity);
    fuzzCheck(list.pointCount() >= 0 && list.pointCount() <= vantor::VNLightList::kPointCapacity);
    for (const SceneLightParam& spot : field->spotLights()) {
        fuzzCheck(spot.type == SCENE_LIGHT_SPOT && spot.registered);
        fuzzCheck(spot.direction.w == 0.0f);
    }
    if (!parses(data, size)) {
        fuzzCheck(list.ambientCount() == 0 && list.directionalCount() == 0 &&
                  list.pointCount() == 0);
        fuzzCheck(scene.lightRegistry.empty());
        fuzzCheck(field->spotLights().empty());
        const Vector4& d = field->cameraDirection();
        fuzzCheck(d.x == 0.0f && d.y == 0.0f && d.z == 0.0f && d.w == 0.0f);
    }

    // Again onto the same scene: a scene with lights takes no more.
    const std::int32_t ambient = list.ambientCount();
    const std::int32_t directional = list.directionalCount();
    const std::int32_t points = list.pointCount();
    const std::size_t spots = field->spotLights().size();
    field->applySettings();
    fuzzCheck(list.ambientCount() == ambient);
    fuzzCheck(list.directionalCount() == directional);
    fuzzCheck(list.pointCount() == points);
    fuzzCheck(field->spotLights().size() == spots);

    for (int frame = 0; frame < 3; ++frame) fuzzCheck(field->update(1.0f / 60.0f));
    field->dim(0.05f);
    fuzzCheck(field->weatherEffect() == -1);
    field->update(0.1f);
    field->brighten(0.0f);
    const std::int32_t weather = field->weatherEffect();
    fuzzCheck(weather != -1 && effects.getEffect(weather) != nullptr);
    field.reset();
    fuzzCheck(effects.getEffect(weather) == nullptr);
    return 0;
}

// No payload of its own: the replay only runs the inputs.
bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_battle_field
