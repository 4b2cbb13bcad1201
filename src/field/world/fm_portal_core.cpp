// The field stage core: the map load and its release, the frame, the part fades, the prefetch
// and the post-effect values.
#include "field/world/fm_portal_core.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/framework/locks.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/effect/effect_manager.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_manager.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_player.h"
#include "field/data/fm_data_infomation.h"
#include "field/element/fm_effect_core.h"
#include "field/element/fm_wind.h"
#include "field/world/field_mode_link.h"
#include "field/world/fm_world.h"
#include "gfx/collision/pair/box_segment.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/win32/win32.h"
#include "scene/collision/collision_scene.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/envelope.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "scene/stage/field_stage.h"
#include "scene/stage/map_parts.h"
#include "system/files/resource_requests.h"

namespace {

// Exclusive bound: loadMap takes 335 and refuses 336.
constexpr std::int32_t kPortalMapCount = 336;
constexpr std::int32_t kPortalSceneCapacity = 1024;
constexpr std::int32_t kPortalStageShader = 41;
// The resource service refuses longer names.
constexpr std::size_t kPortalPathLimit = 127;
constexpr const char* kPortalSkyPrefix = "Field/C_SPHERE/";
constexpr const char* kPortalLoadStep = "VNField::load";
constexpr std::uint32_t kPortalMapCollisionGroup = 2;
constexpr std::uint32_t kPortalObjectCollisionGroup = 4;
constexpr std::uint32_t kPortalTimerVector = 30;
constexpr std::int32_t kPortalAnchorKind = 2;
// Floor for a box half extent after its margin is added, so a negative margin can't turn the box
// inside out.
constexpr float kPortalMinimumHalfExtent = 0.001f;
// The position in this array is the list index: prefix i fills occlusion[i], which is tested with
// margins[i].
constexpr const char* kPortalOcclusionPrefixes[3] = {"xCT_", "xCT2_", "xCT3_"};
// Prefix 0 is faded by the first distance given to fadeDistantParts, prefix 1 by the second. The
// closing underscore matters: "xFT2_" does not contain "xFT_", so such a part stays out of the
// first list.
constexpr const char* kPortalDistancePrefixes[2] = {"xFT_", "xFT2_"};
constexpr Vector4 kPortalWhite{1.0f, 1.0f, 1.0f, 1.0f};

// "Field/<name>/<name><suffix>", joined without a fixed buffer.
std::string portalPackagePath(const std::string& name, const char* suffix) {
    // A map named "A" gives "Field/A/A.vantor.gz" with the map suffix and
    // "Field/A/A_Obj.vantor.gz" with the object suffix.
    return "Field/" + name + "/" + name + suffix;
}

// The name occurs twice in each path, so the object path has 2n + 21 characters for a name of n. A
// name of 53 gives 127 and passes; one of 54 gives 129 and fails.
bool portalPathsFit(const std::string& mapPath, const std::string& objectPath) {
    return mapPath.size() <= kPortalPathLimit && objectPath.size() <= kPortalPathLimit;
}

// Text for the call log: "%g" drops trailing zeros, so 0.85 reads "0.85" and 1.0 reads "1".
std::string portalNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// The name of the map's entry row; empty without the table or a name.
std::string portalMapName(std::int32_t map) {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* entry = table != nullptr ? table->getMapEntry(map) : nullptr;
    return entry != nullptr && entry->name != nullptr ? entry->name : "";
}

// Looked up at each use and not kept, because the camera can be destroyed while the core lives.
// Callers in the fades treat null as nothing to do.
Camera* portalGameCamera() {
    const FMCamera* holder = FMCamera::instance();
    return holder != nullptr ? holder->camera() : nullptr;
}

// Null while there is no manager or no glow. The setters therefore store their value first and
// pass it on only when this answers.
PostEffectGlow* portalGlow() {
    PostEffectManager* manager = fieldModeLink().postEffectManager();
    return manager != nullptr ? manager->glow() : nullptr;
}

// The colour target is white, so only the alpha differs between fades. The fade is merely started
// here; part->color still holds the old alpha when this returns.
void portalFade(vantor::VNFieldObject* part, float alpha) {
    part->fadeColor(Vector4{1.0f, 1.0f, 1.0f, alpha}, FMPortalCore::kFadeTime, 0);
}

// One frame of the running time in the global shader vector 30: x seconds, y wraps of z, w dt.
void portalAdvanceTimerVector(float dt) {
    // Each link of this chain may be missing, and then the frame leaves the vector as it was.
    mgfx::CShaderStateManager* states = mgfx::CShaderStateManager::instance();
    mgfx::CShaderParameterBlock* global =
        states != nullptr ? states->block(mgfx::CShaderStateManager::BLOCK_GLOBAL) : nullptr;
    const mgfx::SShaderParamSlot* slot =
        global != nullptr ? global->slot(kPortalTimerVector) : nullptr;
    if (slot == nullptr) return;
    float v[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Only inline storage is read back. For any other kind the count starts from zeros.
    if (slot->storage == mgfx::SHADER_STORAGE_INLINE) {
        for (int i = 0; i < 4; ++i) v[i] = slot->value.f[i];
    }
    v[0] += dt;
    // The wrap subtracts the period instead of zeroing, so the remainder is kept: with z = 10, x =
    // 9.99 and dt = 0.02, x becomes 0.01 and y goes up by one. At most one period is taken off per
    // call.
    if (v[0] > v[2]) {
        v[0] -= v[2];
        v[1] += 1.0f;
    }
    v[3] = dt;
    mgfx::setCachedShaderVector(global, kPortalTimerVector, v);
}

// Returned by reference for an index out of range, so it has to outlive the call.
const std::vector<vantor::VNFieldObject*> kPortalNoParts;

}  // namespace

// The part lists borrow their pointers from the stage's part set and must be emptied before the
// stage is deleted. The prefetch handles are held until release() gives them back. Margins survive
// both a release and a new load.
struct FMPortalCore::Detail {
    // The named step a load is timed under.
    struct LoadTimer {
        const char* step = kPortalLoadStep;
        win32::DWORD started = 0;
        std::uint32_t milliseconds = 0;
        void start() { started = win32::GetTickCount(); }
        // Unsigned subtraction stays right when the tick counter wraps during a load: from
        // 0xFFFFFFF0 to 0x10 gives 32.
        void stop() { milliseconds = win32::GetTickCount() - started; }
    };

    vantor::VNCurve<Vector4> lightCurve;
    std::vector<vantor::VNFieldObject*> occlusion[3];
    std::vector<vantor::VNFieldObject*> distance[2];
    Vector4 margins[3] = {};
    Vector4 cameraCentre{0.0f, 0.0f, 0.0f, 0.0f};
    vantor::VNResourceHandle* prefetch[2] = {};
    mgfx::CShader* stageShader = nullptr;  // borrowed from the shader list
    LoadTimer timer;
};

// The allocation may fail, so methods that use m_detail test it first. collectParts relies on
// loadStage having done so.
FMPortalCore::FMPortalCore() : VNSingleton(this), m_detail(vantor::newObject<Detail>()) {
    if (m_detail != nullptr) m_detail->stageShader = vantor::getShaderByNumber(kPortalStageShader);
}

FMPortalCore::~FMPortalCore() {
    // Has to come before Detail is deleted, since it reads the prefetch handles and the curve from
    // there.
    release();
    vantor::deleteObject(m_detail);
}

void FMPortalCore::initialize() {
    // A second call keeps the existing wind and only passes the glow values again. release()
    // deletes the wind, so a later load has none to bind until this runs again.
    if (m_wind == nullptr) m_wind = vantor::newObject<FMWind>();
    calls.add(m_wind != nullptr ? "wind made" : "wind not made");
    passGlowValues();
}

// Without a glow effect nothing is lost: the values stay in the members, and
// reapplyPostEffectValues can pass them later.
void FMPortalCore::passGlowValues() {
    PostEffectGlow* glow = portalGlow();
    if (glow == nullptr) return;
    glow->setHdrThreshold(m_hdrThreshold);
    glow->setGlowAddRate(m_glowAddRate);
    calls.add("glow " + portalNumber(m_hdrThreshold) + " " + portalNumber(m_glowAddRate));
}

// ---- Load ---------------------------------------------------------------------------------------

bool FMPortalCore::loadMap(std::int32_t mapIndex) {
    // A refused index changes nothing: the earlier map number and a stage already built both stay.
    if (mapIndex < 0 || mapIndex >= kPortalMapCount) {
        calls.add("loadMap " + std::to_string(mapIndex) + " refused");
        return false;
    }
    // Set before the load because loadStage takes the sky names from this map's row. It keeps the
    // new number even if the load then fails.
    m_loadedMap = mapIndex;
    calls.add("loadMap " + std::to_string(mapIndex));
    return loadStage(portalMapName(mapIndex));
}

// Asked between the load's steps. When it stops the load, whatever was built so far stays in the
// members until release() or the next loadStage takes it down.
bool FMPortalCore::loadStopsHere() {
    const bool quitting = fieldModeLink().isQuitting();
    calls.add(quitting ? "quit check: quitting" : "quit check");
    return quitting;
}

bool FMPortalCore::loadStage(const std::string& name) {
    // The sole check of m_detail for the whole load; the timer and collectParts below depend on
    // it.
    if (m_detail == nullptr) return false;
    // A second load without a release first takes the first one down.
    if (m_scene != nullptr || m_stage != nullptr || m_collision != nullptr || m_sky != nullptr) {
        // The lists go first because they point at parts of the stage that the next call deletes.
        clearPartLists();
        releaseSceneObjects();
    }
    Camera* camera = portalGameCamera();

    m_scene = vantor::newObject<vantor::VNSceneManager>();
    // The scene is the one object the load can't do without. A missing collision scene, stage, sky
    // or wind is skipped over by null checks instead.
    if (m_scene == nullptr) {
        calls.add("scene not made");
        return false;
    }
    m_scene->setup(camera, kPortalSceneCapacity);
    calls.add("scene set-up " + std::to_string(kPortalSceneCapacity));

    // Made before the stage, whose load is handed both the scene and the collision scene.
    m_collision = vantor::newObject<vantor::VNCollisionScene>();
    if (m_collision != nullptr) m_collision->createWorld();
    calls.add(m_collision != nullptr ? "collision world" : "collision not made");
    if (loadStopsHere()) return false;

    const std::string mapPath = portalPackagePath(name, ".vantor.gz");
    const std::string objectPath = portalPackagePath(name, "_Obj.vantor.gz");
    // The two paths serve this check alone; the stage load below is given the bare name.
    if (!portalPathsFit(mapPath, objectPath)) {
        calls.add("stage name too long");
        return false;
    }
    m_stage = vantor::newObject<vantor::VNFieldStage>();
    bool loaded = false;
    if (m_stage != nullptr) {
        // Only the stage's own load is timed, not the scene, collision or sky around it.
        m_detail->timer.start();
        loaded = m_stage->load(name.c_str(), m_scene, camera, vantor::getGraphicsDevice(),
                               m_collision, true);
        m_detail->timer.stop();
    }
    // The stage answers loaded for a map package it could not read (the loader named it): the
    // field goes on without ground.
    const vantor::VNResourceHandle* package = m_stage != nullptr ? m_stage->mapPackage() : nullptr;
    // Success needs all three: the load's answer, a package handle and a package that really
    // reached the loaded state.
    if (!loaded || package == nullptr || package->state() != vantor::RESOURCE_LOADED) {
        if (m_stage != nullptr) {
            // The scene lives on without this stage, so the parts are taken out of it before they
            // are freed.
            m_stage->removePartsFromScene(m_scene);
            m_stage->release();
            vantor::deleteObject(m_stage);
            m_stage = nullptr;
        }
        calls.add("stage " + name + " not loaded");
    } else {
        calls.add("stage " + name);
    }
    if (loadStopsHere()) return false;

    // Null after a failed stage load, which tells the scene that it has no ground.
    m_scene->fieldStage = m_stage;
    if (const FMEffectCore* effects = FMEffectCore::instance()) {
        m_scene->effectManager = effects->effectManager();
    }
    if (PostEffectManager* postEffects = fieldModeLink().postEffectManager()) {
        m_scene->setPostEffectManager(postEffects);
        postEffects->setEnabled(true);
        postEffects->setHdrMode(0);
    }
    calls.add("scene stage, effects and post effects, HDR mode 0");

    // Collision entries are read from the stage, so without one the collision world stays up but
    // empty.
    if (m_collision != nullptr && m_stage != nullptr) {
        // The model is the terrain's height field, or an "OC9V" mesh of the map's ground and
        // walls, which joins the map's group.
        if (mgfx::CCollisionHeightFieldData* field = m_stage->getCollisionModel())
            m_collision->addModel(field);
        else
            m_collision->loadCollisionEntry(m_stage->getCollisionModelEntry(),
                                            kPortalMapCollisionGroup);
        m_collision->loadCollisionEntry(m_stage->getMapCollisionEntry(), kPortalMapCollisionGroup);
        m_collision->loadCollisionEntry(m_stage->getObjectCollisionEntry(),
                                        kPortalObjectCollisionGroup);
        calls.add("collision model, map 2, objects 4");
    }

    if (m_sky == nullptr) {
        m_sky = vantor::newObject<vantor::VNModelLayerSet>();
        const FMDataInfomation* table = FMDataInfomation::instance();
        // The row comes from m_loadedMap and not from the name argument, so calling loadStage
        // directly gives the sky of the last map accepted by loadMap.
        const FMMapEntryRow* entry = table != nullptr ? table->getMapEntry(m_loadedMap) : nullptr;
        const char* names[kFieldMapSkySets] = {};
        std::string line = std::string("sky ") + kPortalSkyPrefix;
        for (int i = 0; i < kFieldMapSkySets; ++i) {
            // A set with no name is passed on as null; the "-" appears only in the log line.
            names[i] = entry != nullptr ? entry->skySets[i] : nullptr;
            line += " " + std::string(names[i] != nullptr ? names[i] : "-");
        }
        if (m_sky != nullptr) {
            m_sky->load(kPortalSkyPrefix, names[0], names[1], names[2], names[3], m_scene);
            calls.add(line);
        }
    }
    if (loadStopsHere()) return false;

    // Runs last among the stage's steps and finds nothing to do when the stage failed, leaving the
    // lists empty.
    collectParts();
    if (m_wind != nullptr) {
        // Needed after each load, since the stage and sky are new objects. The stage may be null
        // here.
        m_wind->bind(m_stage, m_sky);
        calls.add("wind bound");
    }
    return true;
}

// Sorts the stage's parts into the fade lists by the marker in their names. A part named
// "wall_xCT_a" goes to occlusion list 0, for example. The fades walk these lists each frame
// instead of searching names.
void FMPortalCore::collectParts() {
    if (m_stage == nullptr) return;
    vantor::VNMapPartSet& parts = m_stage->parts();
    std::string line = "parts";
    for (int i = 0; i < 3; ++i) {
        parts.selectParts(kPortalOcclusionPrefixes[i], m_detail->occlusion[i], 0);
        line += " " + std::string(kPortalOcclusionPrefixes[i]) + " " +
                std::to_string(m_detail->occlusion[i].size());
    }
    for (int i = 0; i < 2; ++i) {
        parts.selectParts(kPortalDistancePrefixes[i], m_detail->distance[i], 0);
        line += " " + std::string(kPortalDistancePrefixes[i]) + " " +
                std::to_string(m_detail->distance[i].size());
    }
    calls.add(line);
}

// ---- Release ------------------------------------------------------------------------------------

void FMPortalCore::clearPartLists() {
    if (m_detail == nullptr) return;
    for (auto& list : m_detail->occlusion) list.clear();
    for (auto& list : m_detail->distance) list.clear();
    calls.add("part lists emptied");
}

// The order follows who points at whom. The scene holds a pointer to the stage, so the stage is
// freed last, after the scene; its light maps are cleared while both still exist. Every pointer is
// set to null, which makes a repeated call harmless and lets loadStage see that nothing is left.
void FMPortalCore::releaseSceneObjects() {
    if (m_sky != nullptr) {
        m_sky->release();
        vantor::deleteObject(m_sky);
        m_sky = nullptr;
        calls.add("sky released");
    }
    if (m_collision != nullptr) {
        m_collision->release();
        vantor::deleteObject(m_collision);
        m_collision = nullptr;
        calls.add("collision released");
    }
    if (m_stage != nullptr) {
        m_stage->clearLightMapTextures();
        calls.add("light maps cleared");
    }
    if (m_scene != nullptr) {
        vantor::deleteObject(m_scene);
        m_scene = nullptr;
        calls.add("scene finalised");
    }
    if (m_stage != nullptr) {
        m_stage->release();
        vantor::deleteObject(m_stage);
        m_stage = nullptr;
        calls.add("stage released");
    }
}

// May run more than once, as the destructor calls it again: each object is checked and then set to
// null. m_loadedMap is kept, so prefetchPackages still works on the last map afterwards.
void FMPortalCore::release() {
    clearPartLists();
    if (m_detail != nullptr) {
        for (int i = 0; i < 2; ++i) {
            // A reference to the array's slot, so that setting it to null below clears the stored
            // handle and not a copy.
            vantor::VNResourceHandle*& handle = m_detail->prefetch[i];
            if (handle == nullptr) continue;
            // A request still in progress is waited for, which can block the game thread, before
            // its handle is given up.
            if (!handle->isLoaded()) handle->wait();
            handle->release();
            handle = nullptr;
            calls.add("prefetch " + std::to_string(i) + " released");
        }
    }
    releaseSceneObjects();
    if (m_wind != nullptr) {
        vantor::deleteObject(m_wind);
        m_wind = nullptr;
        calls.add("wind deleted");
    }
    m_stageColor = kPortalWhite;
    // Without this, a curve still running would go on recolouring the next stage from the old map.
    if (m_detail != nullptr) m_detail->lightCurve.clearKeys();
    calls.add("stage colour white, curve released");
}

// ---- Frame --------------------------------------------------------------------------------------

bool FMPortalCore::preUpdate(float /*dt*/) {
    // False tells the caller there is no collision world. The step takes no time argument, so dt
    // goes unused.
    if (m_collision == nullptr) return false;
    m_collision->step();
    return true;
}

// The stage colour and the part fades are settled first, then wind, stage and sky advance, and the
// scene comes last so that it sees this frame's state of them all.
bool FMPortalCore::update(float dt) {
    if (m_scene == nullptr) return false;
    portalAdvanceTimerVector(dt);
    if (m_detail != nullptr) {
        vantor::VNCurve<Vector4>& curve = m_detail->lightCurve;
        curve.advance(dt);
        // While a curve runs it replaces the stage colour each frame. Once it has ended or been
        // cleared, the colour stays as last set.
        if (curve.isRunning()) {
            m_stageColor = curve.evaluate();
            if (m_stage != nullptr) m_stage->setColor(m_stageColor);
        }
    }
    fadeOccludingParts();
    fadeDistantParts();
    if (m_wind != nullptr) m_wind->update(dt);
    if (m_stage != nullptr) m_stage->update(dt);
    if (m_sky != nullptr) m_sky->update(dt);
    m_scene->update(dt);
    return true;
}

bool FMPortalCore::draw() {
    if (m_scene == nullptr) return false;
    // With a scene but no device nothing is drawn, yet the answer is still true.
    if (mgfx::CDX9GraphicsDevice* device = vantor::getGraphicsDevice()) m_scene->draw(device);
    return true;
}

// ---- Part fades ---------------------------------------------------------------------------------

void FMPortalCore::fadeOccludingParts() {
    // For each part two tests are made: whether the camera sphere touches its box, and whether the
    // box cuts the line from the player's anchor to the eye. The stored state then decides which
    // fade to start, so a fade begins on a change of state and isn't restarted every frame.
    Detail* d = m_detail;
    if (d == nullptr) return;
    // Leaves before the eye is stored, so on a map without such parts cameraCentre() keeps its
    // earlier value.
    if (d->occlusion[0].empty() && d->occlusion[1].empty() && d->occlusion[2].empty()) return;
    const Camera* camera = portalGameCamera();
    if (camera == nullptr) return;
    d->cameraCentre = Vector4{camera->eye[0], camera->eye[1], camera->eye[2], 0.0f};
    mgfx::SCollisionSphere sphere;
    sphere.centre = d->cameraCentre;
    sphere.radius = m_cameraRadius;
    // Without a player there is no line of sight to block.
    const FMCharacterCore* characters = FMCharacterCore::instance();
    const FMICharacter* player = characters != nullptr ? characters->getPlayer() : nullptr;
    mgfx::SCollisionSegment segment;
    // The segment is filled only for a player; the test below checks the player first and so never
    // reads an unset one.
    if (player != nullptr) {
        const Vector4 anchor = player->getAnchorPosition(kPortalAnchorKind);
        segment.p0 = Vector4{anchor.x, anchor.y, anchor.z, 0.0f};
        segment.p1 = d->cameraCentre;
    }
    for (int i = 0; i < 3; ++i) {
        const Vector4& margin = d->margins[i];
        for (vantor::VNFieldObject* part : d->occlusion[i]) {
            const Vector4& h = part->touchBox.halfExtents;
            // The margin is added on each side: a half extent of 50 with margin 100 gives 150,
            // while margin -100 gives -50, which is raised to 0.001. The part's own box is not
            // changed.
            const Vector4 half{std::max(h.x + margin.x, kPortalMinimumHalfExtent),
                               std::max(h.y + margin.y, kPortalMinimumHalfExtent),
                               std::max(h.z + margin.z, kPortalMinimumHalfExtent), 0.0f};
            mgfx::SCollisionBox box;
            box.set(part->touchBox.centre, part->touchBox.axes, half);
            const bool near = mgfx::overlapSphereBox(sphere, box);
            const bool blocks = player != nullptr && mgfx::overlapSegmentBox(segment, box);
            // The alpha as it is now, perhaps in the middle of a fade, not the value the fade is
            // heading for.
            const float alpha = part->color.w;
            switch (part->state) {
                case kFadedOut:
                    if (blocks) {
                        portalFade(part, 0.5f);
                        part->state = kHalf;
                    } else if (!near) {
                        // A part already at full alpha needs no fade but still returns to the
                        // opaque state.
                        if (alpha < 1.0f) portalFade(part, 1.0f);
                        part->state = kOpaque;
                    }
                    break;
                case kOpaque:
                    // Blocking is tested before touching. A part that does both goes to half
                    // first, and out on the next frame through the kHalf case.
                    if (blocks) {
                        portalFade(part, 0.5f);
                        part->state = kHalf;
                    } else if (near && alpha > 0.0f) {
                        // Reached only with some alpha left: a part that is already invisible
                        // keeps kOpaque and starts no fade.
                        portalFade(part, 0.0f);
                        part->state = kFadedOut;
                    }
                    break;
                case kHalf:
                    if (!blocks && !near) {
                        if (alpha < 1.0f) portalFade(part, 1.0f);
                        part->state = kOpaque;
                    } else if (near && alpha > 0.0f) {
                        portalFade(part, 0.0f);
                        part->state = kFadedOut;
                    }
                    break;
                // kFar lands here: a part put away by distance is left to the distance fade.
                default:
                    break;
            }
        }
    }
}

void FMPortalCore::fadeDistantParts() {
    const FMWorld* world = FMWorld::instance();
    if (world == nullptr) return;
    fadeDistantParts(world->displayDistances[1], world->displayDistances[2]);
}

void FMPortalCore::fadeDistantParts(float distance, float farDistance) {
    Detail* d = m_detail;
    // Two empty lists end the work before the camera is looked up.
    if (d == nullptr || (d->distance[0].empty() && d->distance[1].empty())) return;
    const Camera* camera = portalGameCamera();
    if (camera == nullptr) return;
    const float distances[2] = {distance, farDistance};
    for (int i = 0; i < 2; ++i) {
        const float limit = distances[i];
        // Written as a negated comparison so that NaN is skipped along with negative limits. A
        // limit of 0 is accepted.
        if (!(limit >= 0.0f)) continue;
        // Parts return nearer than they left, so a camera hovering at the limit doesn't make them
        // flicker. A limit of 1000 lets them back at 700; one of 100 would give -200, is raised to
        // 0, and lets them back only at distance 0.
        const float back = std::max(limit - kDistanceHysteresis, 0.0f);
        for (vantor::VNFieldObject* part : d->distance[i]) {
            // Measured from the part's first transform, not from its touch box, so a large part
            // counts by its origin.
            const Vector4& at = part->transforms[0].translation;
            const float dx = at.x - camera->eye[0];
            const float dy = at.y - camera->eye[1];
            const float dz = at.z - camera->eye[2];
            const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
            const float alpha = part->color.w;
            // Only opaque parts may go far, and only far ones may return, so parts that the
            // occlusion fade holds at half or out are not touched. Exactly at the limit a part
            // stays.
            if (part->state == kOpaque && length > limit && alpha > 0.0f) {
                portalFade(part, 0.0f);
                part->state = kFar;
                part->visible = false;
            } else if (part->state == kFar && length <= back && alpha < 1.0f) {
                portalFade(part, 1.0f);
                part->state = kOpaque;
                part->visible = true;
            }
        }
    }
}

// ---- Prefetch -----------------------------------------------------------------------------------

void FMPortalCore::prefetchPackages() {
    Detail* d = m_detail;
    // One pair of requests at a time: while either handle is held nothing new is asked for, and
    // only release() lets them go.
    if (d == nullptr || m_loadedMap < 0 || d->prefetch[0] != nullptr || d->prefetch[1] != nullptr)
        return;
    const std::string name = portalMapName(m_loadedMap);
    const std::string mapPath = portalPackagePath(name, ".vantor.gz");
    const std::string objectPath = portalPackagePath(name, "_Obj.vantor.gz");
    // An empty name means that the map has no row or no name, and no path can be built from it.
    if (name.empty() || !portalPathsFit(mapPath, objectPath)) return;
    d->prefetch[0] = vantor::requestPackage(mapPath.c_str(), 1, -1);
    d->prefetch[1] = vantor::requestPackageGroups(objectPath.c_str(), 1, -1);
    calls.add("prefetch " + mapPath + " " + objectPath);
}

// ---- Colour, post effects, settings -------------------------------------------------------------

void FMPortalCore::setLightColor(const Vector4& colour) {
    // Does not stop a running curve, which would replace this colour at the next update.
    m_stageColor = colour;
    if (m_stage != nullptr) m_stage->setColor(colour);
}

void FMPortalCore::startLightColorCurve(const Vector4& colour, float seconds, std::int32_t easing) {
    if (m_detail == nullptr) return;
    // A curve of no length would never run: the colour is set at once.
    if (!(seconds > 0.0f)) {
        // The old curve has to go too, or it would overwrite the colour set on the next line.
        m_detail->lightCurve.clearKeys();
        setLightColor(colour);
        return;
    }
    // Starts from the present stage colour, so a curve begun while another runs carries on without
    // a jump. The easing number is an offset from the engine's base and isn't range-checked here.
    m_detail->lightCurve.start(vantor::getCurveEasingBase() + easing, m_stageColor, colour,
                               seconds);
}

// The colour stays at the value it had reached; it neither jumps to the end nor goes back.
void FMPortalCore::stopLightColorCurve() {
    if (m_detail != nullptr) m_detail->lightCurve.clearKeys();
}

bool FMPortalCore::isLightColorCurveFinished() const {
    // True as well when no curve was ever started or the last one was stopped.
    return m_detail == nullptr || !m_detail->lightCurve.isRunning();
}

void FMPortalCore::setHdrThreshold(float value) {
    m_hdrThreshold = value;
    if (PostEffectGlow* glow = portalGlow()) glow->setHdrThreshold(value);
}

void FMPortalCore::setGlowAddRate(float value) {
    m_glowAddRate = value;
    if (PostEffectGlow* glow = portalGlow()) glow->setGlowAddRate(value);
}

// Stored only; unlike the two setters above it passes nothing to the glow.
void FMPortalCore::setPostEffectValue(float value) { m_postEffectValue = value; }

// Runs each stored value through its own setter, which changes no member but hands threshold and
// add rate to the glow that exists now.
void FMPortalCore::reapplyPostEffectValues() {
    setHdrThreshold(m_hdrThreshold);
    setGlowAddRate(m_glowAddRate);
    setPostEffectValue(m_postEffectValue);
}

void FMPortalCore::setCameraSphere(float radius) {
    m_cameraRadius = radius;
    // Only until the next occlusion fade, which puts the eye back here.
    if (m_detail != nullptr) m_detail->cameraCentre = Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

void FMPortalCore::setOcclusionMargin(std::int32_t list, const Vector4& margin) {
    if (m_detail == nullptr || list < 0 || list > 2) return;
    m_detail->margins[list] = margin;
}

// ---- Accessors ----------------------------------------------------------------------------------

const Vector4& FMPortalCore::cameraCentre() const {
    // The result is a reference, so the fallback must be static.
    static const Vector4 none{0.0f, 0.0f, 0.0f, 0.0f};
    return m_detail != nullptr ? m_detail->cameraCentre : none;
}

Vector4 FMPortalCore::occlusionMargin(std::int32_t list) const {
    if (m_detail == nullptr || list < 0 || list > 2) return Vector4{0.0f, 0.0f, 0.0f, 0.0f};
    return m_detail->margins[list];
}

// The reference is to the live list: a release or a new load empties it, and the parts in it die
// with the stage.
const std::vector<vantor::VNFieldObject*>& FMPortalCore::occlusionList(std::int32_t list) const {
    if (m_detail == nullptr || list < 0 || list > 2) return kPortalNoParts;
    return m_detail->occlusion[list];
}

const std::vector<vantor::VNFieldObject*>& FMPortalCore::distanceList(std::int32_t list) const {
    if (m_detail == nullptr || list < 0 || list > 1) return kPortalNoParts;
    return m_detail->distance[list];
}

// The core keeps the handle; the pointer is no longer valid for the caller after release().
vantor::VNResourceHandle* FMPortalCore::prefetchHandle(std::int32_t which) const {
    if (m_detail == nullptr || which < 0 || which > 1) return nullptr;
    return m_detail->prefetch[which];
}

std::uint32_t FMPortalCore::lastLoadMilliseconds() const {
    // Also covers a stage load that failed, and is 0 before the first one.
    return m_detail != nullptr ? m_detail->timer.milliseconds : 0;
}
