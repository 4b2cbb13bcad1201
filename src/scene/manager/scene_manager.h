// The engine's scene manager: one per game mode that shows a 3D scene. It owns the graphics
// scene and its light context, the coordinator slot table, two render lists of drawables, the
// character-light parameters and a per-frame work buffer. Game thread only.
//
// Slots 0..13 hold the coordinators of the ordinary kinds, 14..18 the light-map kinds, 19..27
// stay empty and 28 is the shadow-caster coordinator, made by the constructor.
#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"
#include "scene/light/light_list.h"
#include "scene/light/light_registry.h"
#include "scene/manager/chara_light.h"

namespace mgfx {
class CCamera;
class CScene;
class CSceneContext;
class IMemoryAllocator;
class ISceneCoordinator;
}  // namespace mgfx

namespace vantor {

class VNCharacterBase;
class VNEffectManager;
class VNFieldStage;
class VNPostEffectManager;
class VNResourceHandle;

// Told once per frame, before the scene begins.
class IVNSceneManagerListener {
public:
    virtual ~IVNSceneManagerListener() = default;
    virtual void onBeforeDraw() {}
};

class VNSceneManager {
public:
    static constexpr std::uint32_t kSlots = 29;
    static constexpr std::uint32_t kShadowSlot = 28;
    static constexpr std::uint32_t kLightMapSlots = 14;
    static constexpr std::uint32_t kKinds = 14;

    // Slot 28 is made at once (default heap, tag 45); everything else is empty.
    VNSceneManager();
    ~VNSceneManager();
    VNSceneManager(const VNSceneManager&) = delete;
    VNSceneManager& operator=(const VNSceneManager&) = delete;

    // Stores the frame value; with a camera, NaN eye and target coordinates become 0, an eye
    // straight above the target moves 1 along z (matrices recomputed at once), and the
    // character-light directions follow the camera.
    void update(float frameValue);
    // Appends to render list 0 or 1 (no duplicate check; another list index is ignored).
    void addObject(VNCharacterBase* drawable, std::int32_t list);
    // Removes the first occurrence from list 0, else from list 1.
    void removeObject(VNCharacterBase* drawable);
    // A null manager keeps the previous one.
    void setPostEffectManager(VNPostEffectManager* manager);
    void setShaderParameter(const char* name, std::int32_t type, std::uint32_t count,
                            const void* data) {
        charaLight.setShaderParameter(name, type, count, data);
    }
    void applyCharaLight(bool main, bool rim) { charaLight.applyCharaLight(main, rim); }

    static bool setCharaLightShaders(const std::int32_t* numbers, std::uint32_t count) {
        return VNCharaLight::setShaderNumbers(numbers, count);
    }

    // ---- Fields ------------------------------------------------------------------------------
    mgfx::CScene* scene = nullptr;
    mgfx::CSceneContext* sceneContext = nullptr;
    std::uint32_t* workBuffer = nullptr;
    std::uint32_t workBufferUsed = 0;
    std::uint32_t workBufferCapacity = 0;
    mgfx::ISceneCoordinator* coordinators[kSlots] = {};
    std::int32_t recordCapacity = 0;
    std::int32_t shadowCasterCapacity = 0;
    float shadowCasterDistance = -1.0f;
    std::vector<VNCharacterBase*> renderLists[2];
    VNLightRegistry lightRegistry;
    VNLightList lightList;
    mgfx::CCamera* camera = nullptr;
    VNFieldStage* fieldStage = nullptr;
    VNPostEffectManager* postEffectManager = nullptr;
    VNEffectManager* effectManager = nullptr;
    float frameValue = 0.0f;
    bool cullingEnabled = true;
    VNCharaLight charaLight;
    VNResourceHandle* dummyLightMap = nullptr;
    Vector4 sceneColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vector4 stageColor{1.0f, 1.0f, 1.0f, 1.0f};
    float shadowBoundsScale = 1.0f;
    std::bitset<kKinds> passMask;
    std::bitset<kKinds> lightMapPassMask;
    IVNSceneManagerListener* listener = nullptr;

private:
    // Where each coordinator's object came from (null: the C runtime).
    mgfx::IMemoryAllocator* m_coordinatorHeaps[kSlots] = {};
};

}  // namespace vantor
