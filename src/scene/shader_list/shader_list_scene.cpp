// Filling a graphics scene's named shader slots from the shader list.
#include "gfx/scene/scene.h"
#include "scene/shader_list/shader_list.h"

namespace vantor {

namespace {

// Slot id takes the entry's name key, then its shader (null when none was created). Ids
// outside the scene's slots reach neither table.
void shaderListSceneFill(mgfx::CScene& scene, const VNShaderListEntry& entry) {
    if (entry.id < 0 || entry.id >= static_cast<std::int32_t>(mgfx::CScene::kShaderSlots)) return;
    const auto slot = static_cast<std::uint32_t>(entry.id);
    scene.setShaderName(slot, entry.name.c_str());
    scene.setShader(slot, getShaderByNumber(entry.number));
}

}  // namespace

void registerShaderListWithScene(mgfx::CScene& scene) {
    const std::size_t count = getShaderListSize();
    for (std::size_t n = 0; n < count; ++n) {
        const VNShaderListEntry* entry = getShaderListEntry(static_cast<std::int32_t>(n));
        if (entry && entry->autoload != 0 && entry->resource) shaderListSceneFill(scene, *entry);
    }
}

void registerShaderListEntryWithScene(mgfx::CScene& scene, std::int32_t n) {
    const VNShaderListEntry* entry = getShaderListEntry(n);
    if (entry && entry->resource) shaderListSceneFill(scene, *entry);
}

}  // namespace vantor
