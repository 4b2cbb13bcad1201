// The field stage: loading a map's packages, the pattern map, and the terrain passes.
#include "scene/stage/field_stage.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "app/memory/memory_allocator.h"
#include "app/memory/screen.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_display_list.h"
#include "gfx/shader/pattern_map.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/collision/collision_scene.h"
#include "scene/manager/scene_manager.h"
#include "scene/services/scene_queries.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/file_faults.h"
#include "system/files/resource_opl2.h"
#include "system/files/resource_requests.h"

namespace vantor {

namespace {

// The resource service refuses longer names.
constexpr std::size_t kStagePathLimit = 127;

// The order sets the index shared by m_mapShaders and m_mapShaderMatrix, so entry i of all three
// belongs to the same shader.
constexpr const char* kStageMapShaders[VNFieldStage::kMapShaderCount] = {"MapSTD", "MapSTD-B0",
                                                                         "MapSTDS", "MapSTDS-N"};
// Used only by clearLightMapTextures, which looks each one up when it runs; the stage keeps no
// pointer to them.
constexpr const char* kStageLightMapShaders[] = {"MapSTD-Lm",   "MapSTD_Shadow-Lm", "MapSTD-B0Lm",
                                                 "MapSTD-LmT0", "MapSTD-B0LmT0",    "MapSTD-EmLm"};
constexpr const char* kStageShadowShader = "MGQRW";
constexpr const char* kStageStreamWater = "Shader/texture/StreamWater.v9t";
// Looked up once per shader in load; a shader without it keeps a negative index, and applyPattern
// then gives it the texture but no matrix.
constexpr const char* kStagePatternParameter = "mW2Pt";

// Texture kinds of the shaders' texture-of-a-kind operation.
constexpr std::uint32_t kStagePatternKind = 7;
constexpr std::uint32_t kStageLightMapKind = 17;

constexpr float kStageIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Entry index of the package; null at or beyond its entry count.
VNResourceHandle* stageEntry(VNResourceHandle* package, std::size_t index) {
    if (package == nullptr) return nullptr;
    // The bound matters because packages differ in length: the sample maps have 8 entries, so
    // index 7 is the last one and index 8 answers null.
    const std::vector<VNResourceHandle*>& entries = package->subHandles();
    return index < entries.size() ? entries[index] : nullptr;
}

// The entry's object when it is a T; null otherwise.
template <class T>
T* stageEntryObject(VNResourceHandle* package, std::size_t index) {
    VNResourceHandle* entry = stageEntry(package, index);
    // The pointer is borrowed from the package and carries no reference of its own. An entry of
    // another type gives null, just like a missing one, so callers need a single check.
    return entry != nullptr ? dynamic_cast<T*>(entry->get()) : nullptr;
}

// The first texture of a set, or null.
const mgfx::S_DX9_GD_TEXTURE* stageFirstTexture(const mgfx::CDX9TexContext* set) {
    if (set == nullptr || set->m_count == 0 || set->m_textures == nullptr) return nullptr;
    return set->m_textures[0];
}

void stageDropHandle(VNResourceHandle*& handle) {
    if (handle == nullptr) return;
    VNResourceHandle* held = handle;
    // The member is cleared before the reference goes, so it never points at a dropped handle, and
    // a second call does nothing.
    handle = nullptr;
    held->release();
}

// "Field/<name>/<name><suffix>", built without a fixed buffer.
std::string stagePackagePath(const char* name, const char* suffix) {
    // For "BF_POINT02" and "_Obj.vantor.gz" this gives
    // "Field/BF_POINT02/BF_POINT02_Obj.vantor.gz".
    std::string path = "Field/";
    path += name;
    path += '/';
    path += name;
    path += suffix;
    return path;
}

}  // namespace

// ---- pattern map

void VNPatternMap::setParams(float speedU, float speedV, float areaWidth, float areaHeight) {
    // The offsets are left alone, so a new speed goes on from the present place; the matrix
    // changes at the next update.
    m_speedU = speedU;
    m_speedV = speedV;
    m_areaWidth = areaWidth;
    m_areaHeight = areaHeight;
}

void VNPatternMap::update(float dt) {
    if (!m_enabled) return;
    float view[16];
    const float eye[3] = {0.0f, 1000.0f, 0.0f};
    const float target[3] = {0.0f, 0.0f, 0.0f};
    // The view looks straight down the y axis, so up has to be another axis: with y as up, it
    // would be parallel to the view and give no sideways direction.
    const float up[3] = {0.0f, 0.0f, 1.0f};
    mgfx::makeLookAt(view, eye, target, up);
    // fmod keeps the sign: a negative sum gives a fraction in (-1, 0]. A sum that is not finite
    // would stay so for ever: it starts again from 0.
    const float u = std::fmod(m_speedU * dt + m_offsetU, 1.0f);
    const float v = std::fmod(m_speedV * dt + m_offsetV, 1.0f);
    // Example: at speed 0.0777 and 1/60 s a step is 0.001295, so an offset of 0.9995 becomes
    // 1.000795 and wraps to 0.000795.
    m_offsetU = std::isfinite(u) ? u : 0.0f;
    m_offsetV = std::isfinite(v) ? v : 0.0f;
    // Stands in for the direction when setLight was given null, which still enables the map.
    const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    mgfx::buildPatternProjection(m_textureMatrix.m, m_light != nullptr ? m_light : none, view,
                                 m_areaWidth, -m_areaHeight, m_offsetU + 0.5f, m_offsetV + 0.5f);
}

// ---- stage

VNFieldStage::VNFieldStage() = default;

// release does not take the parts out of a scene manager, so the owner calls removePartsFromScene
// first.
VNFieldStage::~VNFieldStage() { release(); }

bool VNFieldStage::load(const char* mapName, VNSceneManager* sceneManager, mgfx::CCamera* camera,
                        mgfx::CDX9GraphicsDevice* device, VNCollisionScene* collisionScene,
                        bool full) {
    // Runs before the name is checked, so a call that then fails leaves the stage without its old
    // map. The parts leave the scene while they still exist, then release lets them go.
    if (m_mapPackage != nullptr) {
        removePartsFromScene(sceneManager);
        release();
    }
    // Kept by pointer and read at each full update, so the camera has to outlive its use here.
    m_camera = camera;
    m_full = full;
    if (mapName == nullptr || mapName[0] == '\0') return false;
    const std::string mapPath = stagePackagePath(mapName, ".vantor.gz");
    const std::string objectPath = stagePackagePath(mapName, "_Obj.vantor.gz");
    // The object path is the longer one: 21 characters plus the name twice. A name of 53
    // characters gives 127 and passes; one of 54 gives 129 and is refused.
    if (mapPath.size() > kStagePathLimit || objectPath.size() > kStagePathLimit) return false;

    if (full) {
        // An earlier load whose map package request was refused leaves this handle set with no
        // package, and the release above is then skipped, so it is dropped here before being
        // replaced.
        stageDropHandle(m_streamWater);
        m_streamWater = requestTexture(kStageStreamWater, 1, -1);
        if (m_streamWater != nullptr) m_streamWater->wait();
    }

    m_mapPackage = requestPackage(mapPath.c_str(), 1, -1);
    if (m_mapPackage == nullptr) return false;
    // A failed read is reported but does not end the load; the entry look-ups below answer null
    // for whatever is absent.
    if (m_mapPackage->wait() == RESOURCE_FAILED)
        reportUnreadableFile("field stage package", ("RES:" + mapPath).c_str());
    // Leaves before any entry is read. The package handle stays held, with m_loaded false, until
    // the next load or release drops it.
    if (sceneQuitting()) return false;

    // Has to come before the branch below, since loadPatternOnly walks m_mapShaders. Keeping the
    // indices spares applyPattern a search by name every frame.
    for (int i = 0; i < kMapShaderCount; ++i) {
        m_mapShaders[i] = getShaderByName(kStageMapShaders[i]);
        m_mapShaderMatrix[i] = m_mapShaders[i] != nullptr
                                   ? m_mapShaders[i]->ownParameterIndex(kStagePatternParameter)
                                   : -1;
    }

    if (full) {
        loadFull(device, sceneManager);
    } else {
        loadPatternOnly();
    }

    // Comes after the stream-water wait, as the parts are handed that texture's handle. Entry 4 is
    // the placement data and is passed as null when it has another type.
    m_parts.build(stageEntryObject<VNResourceOpl2>(m_mapPackage, 4), objectPath.c_str(),
                  stageEntry(m_mapPackage, 2), m_streamWater, sceneManager, collisionScene);
    // Set last: update and the terrain passes do nothing until the whole stage is in place.
    m_loaded = true;
    return true;
}

// Picks the package's entries by fixed index: 0 terrain, 1 stage shader, 3 pattern textures, 5, 6
// and 8 collision, 7 terrain textures. Each may be absent, so every use is guarded.
void VNFieldStage::loadFull(mgfx::CDX9GraphicsDevice* device, VNSceneManager* sceneManager) {
    if (device != nullptr) {
        const int width = getScreenWidth();
        const int height = getScreenHeight();
        // Without a positive screen size both textures stay null, and drawTerrain then skips its
        // pre-pass.
        if (width > 0 && height > 0) {
            const auto w = static_cast<std::uint32_t>(width);
            const auto h = static_cast<std::uint32_t>(height);
            m_screenColor = device->createTexture(w, h, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
            m_screenDepth = device->createTexture(w, h, 1, mgfx::FORMAT_D24S8, 0, 0);
        }
        if (m_screenDepth != nullptr) {
            m_screenDepth->m_record.sampler.addressing = 0;
            m_screenDepth->m_record.sampler.filter = 0;
            m_screenDepth->m_record.sampler.anisotropy = 0;
        }
    }

    m_terrain = stageEntryObject<mgfx::CBlendMapTerrain>(m_mapPackage, 0);
    m_stageShader = stageEntryObject<mgfx::CShader>(m_mapPackage, 1);
    if (m_stageShader != nullptr) {
        m_stageShaderMatrix = m_stageShader->ownParameterIndex(kStagePatternParameter);
        // The fade members outlive release, so values set before this load, or for the previous
        // map, reach the new shader here.
        m_stageShader->setParameterByName("fBeginFadeShadow", mgfx::SHADER_PARAM_FLOAT, 1,
                                          &m_shadowFadeBegin);
        m_stageShader->setParameterByName("fEndFadeShadow", mgfx::SHADER_PARAM_FLOAT, 1,
                                          &m_shadowFadeEnd);
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        m_stageShader->setParameterByName("atColor", mgfx::SHADER_PARAM_FLOAT4, 1, white);
    }

    m_patternSet = stageEntryObject<mgfx::CDX9TexContext>(m_mapPackage, 3);
    // These three stay as handles, not cast objects, so that the getters can offer both the typed
    // object and the entry as it was built.
    m_collisionModel = stageEntry(m_mapPackage, 5);
    m_mapCollision = stageEntry(m_mapPackage, 6);
    m_objectCollision = stageEntry(m_mapPackage, 8);
    m_terrainTexture = stageEntryObject<mgfx::CDX9TexContext>(m_mapPackage, 7);
    if (m_terrain != nullptr && m_terrainTexture != nullptr)
        m_terrain->setDefaultTexture(m_terrainTexture);

    m_shadowShader = getShaderByName(kStageShadowShader);
    if (m_terrain != nullptr) {
        // Without a stage shader the terrain keeps the one it has; the second shader is set even
        // when the look-up gave null.
        if (m_stageShader != nullptr) m_terrain->setShader(m_stageShader);
        m_terrain->setSecondShader(m_shadowShader);
        mgfx::IMemoryAllocator* heap = heapForType(HEAP_MAIN);
        // Both lists are created with the terrain's leaf count, 16 for S01_PLAIN_01 and 4 for
        // BF_POINT02. Unlike the terrain, they belong to the stage, and release gives them back.
        m_mainList = mgfx::CTerrainDisplayList::create(m_terrain->getLeafCount(), heap);
        m_shadowList = mgfx::CTerrainDisplayList::create(m_terrain->getLeafCount(), heap);
    }

    if (m_stageShader != nullptr) {
        // Works on a copy of the shader's present key, so the state set selected differs from it
        // only in counts[0].
        mgfx::S_SHADER_STATE0 key = m_stageShader->state0();
        key.counts[0] = 0;
        m_stageShader->selectStateSet0(key);
    }

    if (sceneManager != nullptr) {
        // The pattern map keeps this pointer, so later changes to the light's direction steer the
        // pattern, and the light has to stay alive while the map is updated.
        if (const VNDirectionalLight* light = sceneManager->lightList.directionalLight(0))
            m_patternMap.setLight(light->direction.data());
    }
    // At these speeds the u offset wraps about every 12.9 s and the v offset about every 30 s.
    m_patternMap.setParams(0.0777f, 0.0333f, 5000.0f, 5000.0f);
}

void VNFieldStage::loadPatternOnly() {
    m_patternSet = stageEntryObject<mgfx::CDX9TexContext>(m_mapPackage, 3);
    const mgfx::S_DX9_GD_TEXTURE* texture = stageFirstTexture(m_patternSet);
    // Done once per load and without a matrix: update returns before applyPattern on such a stage,
    // so its pattern does not scroll.
    for (mgfx::CShader* shader : m_mapShaders) {
        if (shader != nullptr) shader->onSetParameter(kStagePatternKind, texture, m_patternSet);
    }
}

// Also run by load and the destructor, so it has to cope with a stage that is empty or only partly
// loaded. The camera pointer, the full flag and the fade values are kept.
void VNFieldStage::release() {
    mgfx::safeRelease(m_mainList);
    mgfx::safeRelease(m_shadowList);
    mgfx::safeRelease(m_screenColor);
    mgfx::safeRelease(m_screenDepth);
    stageDropHandle(m_mapPackage);
    stageDropHandle(m_streamWater);
    m_parts.release();
    // Everything below lived in the map package or the shader list.
    m_patternSet = nullptr;
    // Borrowed pointers are only cleared; releasing them here would drop references the stage
    // never took.
    m_collisionModel = nullptr;
    m_mapCollision = nullptr;
    m_objectCollision = nullptr;
    m_terrainTexture = nullptr;
    m_terrain = nullptr;
    m_stageShader = nullptr;
    m_shadowShader = nullptr;
    m_stageShaderMatrix = -1;
    for (int i = 0; i < kMapShaderCount; ++i) {
        m_mapShaders[i] = nullptr;
        m_mapShaderMatrix[i] = -1;
    }
    m_loaded = false;
}

void VNFieldStage::update(float dt) {
    if (!m_loaded) return;
    m_parts.update(dt);
    if (!m_full) return;
    if (m_patternMap.enabled()) {
        // The matrix is remade first, so the shaders get this frame's offsets and not the last
        // one's.
        m_patternMap.update(dt);
        applyPattern();
    }
    // Both lists are the field camera's selection: a shadow list nothing filled would leave the
    // terrain out of every shadow pass.
    if (m_terrain != nullptr && m_camera != nullptr) {
        // The terrain passes read these lists, so a frame's update has to come before its drawing.
        m_terrain->buildDrawList(m_mainList, *m_camera, kStageIdentity, 0.0f);
        m_terrain->buildDrawList(m_shadowList, *m_camera, kStageIdentity, 0.0f);
    }
}

void VNFieldStage::applyPattern() {
    const mgfx::S_DX9_GD_TEXTURE* texture = stageFirstTexture(m_patternSet);
    const float* matrix = m_patternMap.getTextureMatrix().data();
    // The texture is given even when it is null, which replaces whatever the shader held; the
    // matrix needs a valid index.
    auto give = [&](mgfx::CShader* shader, std::int32_t index) {
        if (shader == nullptr) return;
        shader->onSetParameter(kStagePatternKind, texture, m_patternSet);
        if (index >= 0) shader->setParameter(index, mgfx::SHADER_PARAM_MATRIX, 1, matrix, nullptr);
    };
    give(m_stageShader, m_stageShaderMatrix);
    for (int i = 0; i < kMapShaderCount; ++i) give(m_mapShaders[i], m_mapShaderMatrix[i]);
}

void VNFieldStage::drawTerrain(mgfx::CDX9GraphicsDevice* device) {
    if (!m_full || !m_loaded || device == nullptr) return;
    // Sets depth test, depth write and no blending itself, so the terrain does not depend on the
    // state left by earlier passes.
    mgfx::setZEnableCached(device, true);
    device->setZWriteEnable(true);
    mgfx::setAlphaBlendEnableCached(device, 0, false);
    mgfx::CDX9Surface* color = m_screenColor != nullptr ? m_screenColor->surface(0) : nullptr;
    mgfx::CDX9Surface* depth = m_screenDepth != nullptr ? m_screenDepth->surface(0) : nullptr;
    // The pop belongs inside this branch: it may only undo a push that succeeded.
    if (color != nullptr && depth != nullptr &&
        device->pushRenderTargets(&color, depth, 1, false, 31, 0, 1.0f, 0)) {
        if (m_terrain != nullptr) m_terrain->drawOffsetPass(device, m_mainList);
        device->popRenderTargets();
    }
    // Runs with or without the pre-pass, and after the pop, because it takes the colour texture as
    // input and Direct3D 9 does not allow reading a texture that is still the render target.
    if (m_terrain != nullptr) m_terrain->draw(device, m_mainList, m_screenColor, nullptr);
}

void VNFieldStage::drawShadowCasters(mgfx::CDX9GraphicsDevice* device) {
    if (!m_full || !m_loaded || m_terrain == nullptr) return;
    m_terrain->drawWithSecondShader(device, m_shadowList);
}

void VNFieldStage::addShadowCasters(mgfx::SShadowCasterBounds& bounds) {
    if (!m_full || !m_loaded || m_terrain == nullptr) return;
    // Reads the main list, although the casters are drawn from the shadow list; update builds both
    // with the same arguments, so the boxes match.
    m_terrain->collectNodeBoxes(m_mainList, &bounds);
}

void VNFieldStage::setColor(const Vector4& color) {
    // The colour is not kept by the stage: a later full load starts its shader at white again.
    if (m_stageShader != nullptr)
        m_stageShader->setParameterByName("atColor", mgfx::SHADER_PARAM_FLOAT4, 1, color.data());
    for (VNFieldObject* part : m_parts.parts()) {
        if (part != nullptr) part->setColor(color);
    }
}

void VNFieldStage::setShadowFadeBegin(float value) {
    // Kept as well as sent, so a value set while there is no stage shader is applied by the next
    // full load.
    m_shadowFadeBegin = value;
    if (m_stageShader != nullptr)
        m_stageShader->setParameterByName("fBeginFadeShadow", mgfx::SHADER_PARAM_FLOAT, 1, &value);
}

void VNFieldStage::setShadowFadeEnd(float value) {
    m_shadowFadeEnd = value;
    if (m_stageShader != nullptr)
        m_stageShader->setParameterByName("fEndFadeShadow", mgfx::SHADER_PARAM_FLOAT, 1, &value);
}

void VNFieldStage::clearLightMapTextures() {
    // These shaders come from the engine's list and outlive the map package, so a texture left in
    // them would still point into it. Looking them up by name also makes this work on a stage that
    // is not loaded.
    for (const char* name : kStageLightMapShaders) {
        if (mgfx::CShader* shader = getShaderByName(name))
            shader->onSetParameter(kStageLightMapKind, nullptr, nullptr);
    }
    // Takes back what applyPattern or loadPatternOnly gave. The stage shader is left out, as it
    // goes with the package.
    for (const char* name : kStageMapShaders) {
        if (mgfx::CShader* shader = getShaderByName(name))
            shader->onSetParameter(kStagePatternKind, nullptr, nullptr);
    }
}

VNCollisionData* VNFieldStage::getMapCollision() const {
    return m_mapCollision != nullptr ? dynamic_cast<VNCollisionData*>(m_mapCollision->get())
                                     : nullptr;
}

VNCollisionData* VNFieldStage::getObjectCollision() const {
    return m_objectCollision != nullptr ? dynamic_cast<VNCollisionData*>(m_objectCollision->get())
                                        : nullptr;
}

// Answers null when entry 5 has another type; in the sample maps it is a CCollisionObjectSet,
// which getCollisionModelEntry hands over uncast.
mgfx::CCollisionHeightFieldData* VNFieldStage::getCollisionModel() const {
    return m_collisionModel != nullptr
               ? dynamic_cast<mgfx::CCollisionHeightFieldData*>(m_collisionModel->get())
               : nullptr;
}

mgfx::CResource* VNFieldStage::getCollisionModelEntry() const {
    return m_collisionModel != nullptr ? m_collisionModel->get() : nullptr;
}

mgfx::CResource* VNFieldStage::getMapCollisionEntry() const {
    return m_mapCollision != nullptr ? m_mapCollision->get() : nullptr;
}

mgfx::CResource* VNFieldStage::getObjectCollisionEntry() const {
    // Null for a package of 8 entries, such as the sample maps, because this is entry 8.
    return m_objectCollision != nullptr ? m_objectCollision->get() : nullptr;
}

void VNFieldStage::removePartsFromScene(VNSceneManager* sceneManager) {
    // Needed before release, while the parts still exist; a null manager makes it do nothing.
    if (sceneManager != nullptr) m_parts.removeFromScene(sceneManager);
}

float VNFieldStage::getHeightAt(const Vector4& position) const {
    // The y of the position is ignored. The height comes from the terrain's own field, not the
    // collision scene, so it works without one; a stage that is not full has no terrain and
    // answers 0.
    const mgfx::CCollisionHeightFieldData* field =
        m_terrain != nullptr ? m_terrain->heightField() : nullptr;
    return field != nullptr ? field->heightAt(position.x, position.z) : 0.0f;
}

}  // namespace vantor
