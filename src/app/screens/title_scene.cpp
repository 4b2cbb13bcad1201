// The title's background scene: build, character, per-frame work, sway and tear-down.
#include "app/screens/title_scene.h"

#include <cmath>
#include <cstdio>

#include "app/framework/framework.h"
#include "app/framework/locks.h"
#include "app/memory/random.h"
#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "camera/camera/event_exec_camera.h"
#include "camera/posteffect/post_effect_manager.h"
#include "event/chara/chara.h"
#include "event/chara/chara_services.h"
#include "field/data/fm_data_infomation.h"
#include "field/env/environment_manager.h"
#include "field/env/scene_settings_file.h"
#include "gfx/shader/shader_parameter_block.h"
#include "platform/win32/win32.h"
#include "save/state/event_state.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"

namespace {

// Builds a small standing scene behind the title, runs and draws it each frame, and takes it down
// again. The build makes the camera first and the scene manager on top of it; if either is missing
// it undoes what was made and stays unbuilt. Character, stage, sky, settings and environment are
// then hung on that scene, and apart from the scene itself each of them may be absent, so later
// code tests their pointers. Tear-down follows the links between these objects instead of simply
// reversing the build. Steps are reported as text lines to an optional log.
constexpr Vector4 kTitleSceneEye{4557.0f, 97.0f, 5401.0f, 1.0f};
constexpr Vector4 kTitleSceneLookAt{4236.0f, 111.0f, 5275.0f, 1.0f};
constexpr float kTitleSceneNear = 10.0f;
constexpr float kTitleSceneFar = 100000.0f;
constexpr float kTitleSceneFovY = 0.40142572f;  // 23 degrees
constexpr std::int32_t kTitleSceneCapacity = 1024;
constexpr Vector4 kTitleSceneCharaPosition{4249.0f, 6.0f, 5344.0f, 0.0f};
constexpr float kTitleSceneCharaYaw = -2.1642082f;
constexpr std::int32_t kTitleSceneCharaMotion = 47;
constexpr const char* kTitleSceneStage = "T01_TOWN_04";
constexpr const char* kTitleSceneSkyPrefix = "Field/C_SPHERE/";
// The same map number picks the sky sets and the environment's map, so changing it moves both
// together.
constexpr std::int32_t kTitleSceneFieldMap = 3;
constexpr const char* kTitleSceneSettings = "Saves/field/T01_TOWN_04.xml";
constexpr const char* kTitleSceneHiddenLights = "xCL_";
constexpr float kTitleSceneTwoPi = 6.2831855f;

std::string titleSceneNumber(float value) {
    // Eight significant digits keep the float constants readable as written, for example
    // 0.40142572, while a whole number such as 4557 prints without a decimal point. 32 characters
    // hold the longest result, sign and exponent included.
    char text[32];
    std::snprintf(text, sizeof text, "%.8g", static_cast<double>(value));
    return text;
}

std::string titleScenePoint(const Vector4& p) {
    return "(" + titleSceneNumber(p.x) + ", " + titleSceneNumber(p.y) + ", " +
           titleSceneNumber(p.z) + ")";
}

bool titleSceneExiting() {
    const vantor::VNFramework* framework = vantor::getFramework();
    // Having no framework counts as not exiting, so a scene can also be built without one.
    return framework != nullptr && framework->exitRequested.load() != 0;
}

Vector4 titleSceneOffset(const Vector4& p, const Vector4& offset) {
    // w is taken from the point and not summed, so an eye or look-at with w = 1 keeps it whatever
    // the offset holds.
    return {p.x + offset.x, p.y + offset.y, p.z + offset.z, p.w};
}

}  // namespace

TitleScene::TitleScene() = default;

TitleScene::~TitleScene() { tearDown(); }

void TitleScene::log(const std::string& line) {
    // Without a log the line is dropped; the caller has already put the text together by then.
    if (m_log != nullptr) m_log->push_back(line);
}

// ---- Build ------------------------------------------------------------------------------------

void TitleScene::build(PostEffectManager* postEffects) {
    // A second call on a built scene does nothing, so the objects it holds are not overwritten and
    // lost.
    if (isBuilt() || titleSceneExiting()) return;
    m_device = vantor::getGraphicsDevice();
    buildCamera();
    buildScene(postEffects);
    // The scene manager can be missing because it or the camera was not made. The tear-down then
    // frees a camera that was, and the other parts are not attempted.
    if (!isBuilt()) {
        tearDown();
        return;
    }
    createCharacter();
    buildStage();
    buildSky();
    // The targets copy the pointers as they are now, so stage and sky have to be made before this
    // line. A sky that was not found goes in as null.
    const SceneSettingsTargets targets{m_scene, m_sky, m_stage, postEffects};
    log(loadSceneSettings(kTitleSceneSettings, targets) ? "settings read" : "settings not read");
    // Done after the stage and the settings have been loaded, so that lights of this name which
    // are in the list by then are switched off too.
    m_scene->lightList.enablePointLightsByName(kTitleSceneHiddenLights, false);
    log(std::string("point lights ") + kTitleSceneHiddenLights + " off");
    buildEnvironment();
}

void TitleScene::buildCamera() {
    m_camera = vantor::newObject<Camera>();
    if (m_camera == nullptr) return;
    setupScreenCamera(*m_camera);
    log("camera screen set-up");
    m_camera->setControllerKind(1);
    log("camera controller kind 1");
    m_camera->setNearPlane(kTitleSceneNear);
    m_camera->setFarPlane(kTitleSceneFar);
    log("camera planes " + titleSceneNumber(kTitleSceneNear) + " " +
        titleSceneNumber(kTitleSceneFar));
    // Both sizes are converted before the division; as whole numbers 1280 / 720 would give 1
    // instead of 1.78.
    const float aspect = static_cast<float>(vantor::getScreenWidth()) /
                         static_cast<float>(vantor::getScreenHeight());
    m_camera->setAspect(aspect);
    log("camera aspect " + titleSceneNumber(aspect));
    m_camera->setFovY(kTitleSceneFovY);
    log("camera field of view " + titleSceneNumber(kTitleSceneFovY));
    if (CameraC* controller = m_camera->controller()) {
        controller->takeOver(kTitleSceneEye, kTitleSceneLookAt);
        log("camera eye " + titleScenePoint(kTitleSceneEye) + " look-at " +
            titleScenePoint(kTitleSceneLookAt));
    }
}

void TitleScene::buildScene(PostEffectManager* postEffects) {
    if (m_camera == nullptr) return;
    m_scene = vantor::newObject<vantor::VNSceneManager>();
    if (m_scene == nullptr) return;
    m_scene->setup(m_camera, kTitleSceneCapacity);
    log("scene set-up " + std::to_string(kTitleSceneCapacity));
    // Post effects are optional: without them the scene is complete at this point and still counts
    // as built.
    if (postEffects == nullptr) return;
    m_scene->setPostEffectManager(postEffects);
    postEffects->setEnabled(true);
    postEffects->setHdrMode(0);
    log("post effects on, HDR mode 0");
}

void TitleScene::buildStage() {
    m_stage = vantor::newObject<vantor::VNFieldStage>();
    if (m_stage == nullptr) return;
    const bool loaded = m_stage->load(kTitleSceneStage, m_scene, m_camera, m_device, nullptr, true);
    // The scene keeps a plain pointer to the stage, which is why the tear-down deletes the scene
    // before the stage. A failed load is only logged; the stage object stays in place.
    m_scene->fieldStage = m_stage;
    log(std::string("stage ") + kTitleSceneStage + " flag 1" + (loaded ? "" : " not loaded"));
    // The animated parts start at different frames so that they do not move in step.
    const std::vector<vantor::VNFieldObject*>& parts = m_stage->parts().parts();
    for (std::size_t i = 0; i < parts.size(); ++i) {
        vantor::VNFieldObject* part = parts[i];
        // A part without motions has no motion 0 to play or measure, so it is left standing still.
        if (part->motionController.motions().empty()) continue;
        const float start = vantor::returnZeroFloat(0.0f);
        const float end = part->motionController.getMotionLength(0);
        vantor::playCharacterMotion(*part, 0, 0.0f, start, end, true, 1.0f);
        // The remainder is taken before the multiplication, giving 0 to 9900 in steps of 100: a
        // draw of 1234 leaves 34 and advances the part by 3400.
        const float advance = static_cast<float>(win32::rand() % 100 * 100);
        part->advance(advance);
        log("stage part " + std::to_string(i) + " motion 0 from " + titleSceneNumber(start) +
            " to " + titleSceneNumber(end) + ", advanced " + titleSceneNumber(advance));
    }
}

void TitleScene::buildSky() {
    const FMDataInfomation* table = FMDataInfomation::instance();
    const FMMapEntryRow* entry =
        table != nullptr ? table->getMapEntry(kTitleSceneFieldMap) : nullptr;
    // Both a missing table and a missing row end here. m_sky stays null, and the settings and the
    // environment are then handed that null.
    if (entry == nullptr) {
        log("no sky");
        return;
    }
    m_sky = vantor::newObject<vantor::VNModelLayerSet>();
    if (m_sky == nullptr) return;
    const char* const* names = entry->skySets;
    std::string line = std::string("sky ") + kTitleSceneSkyPrefix;
    for (int i = 0; i < kFieldMapSkySets; ++i)
        line += " " + std::string(names[i] != nullptr ? names[i] : "-");
    m_sky->load(kTitleSceneSkyPrefix, names[0], names[1], names[2], names[3], m_scene);
    log(line);
}

void TitleScene::buildEnvironment() {
    m_environment = vantor::newObject<EnvironmentManager>();
    if (m_environment == nullptr) return;
    m_environment->applyImmediately();
    // Binding takes the camera, sky and scene pointers, so the environment is built last, when
    // these have been decided.
    m_environment->bind(m_camera, nullptr, m_sky, m_scene);
    m_environment->setMap(kTitleSceneFieldMap, 1);
    m_environment->setSkyImmediate(EnvironmentManager::kSkyDayClear);
    log("environment applied, bound, map " + std::to_string(kTitleSceneFieldMap) + " flag 1, sky " +
        std::to_string(EnvironmentManager::kSkyDayClear));
}

// ---- The character ----------------------------------------------------------------------------

void TitleScene::createCharacter() {
    if (!isBuilt()) return;
    // A repeated call replaces the character. The old one leaves the scene before it is released,
    // so the scene's list does not keep a pointer to a released object.
    if (m_chara != nullptr) {
        m_scene->removeObject(m_chara);
        releaseChara(m_chara);
        log("character removed and released");
    }
    const std::int32_t id = getPlayerCharaId();
    m_chara = acquireChara(id, m_scene->scene, 0, -1, false);
    // The scene remains usable without a character: update skips it and charaReceiver returns
    // null.
    if (m_chara == nullptr) {
        log("character " + std::to_string(id) + " not made");
        return;
    }
    playCharaMotionRaw(m_chara, 0, -1.0f, -1.0f, -1.0f, true, 1.0f);
    // Division 0 of the motion, no blend; a model without the clip plays nothing.
    const bool played = m_chara->playMotion(kTitleSceneCharaMotion, 0, 0.0f);
    const Vector4 white{1.0f, 1.0f, 1.0f, 1.0f};
    m_chara->setColor(white);
    m_chara->setColor2(white);
    m_chara->setPosition(kTitleSceneCharaPosition);
    m_chara->updateBounds();
    m_chara->setYaw(kTitleSceneCharaYaw);
    m_scene->addObject(m_chara, 0);
    log("character " + std::to_string(id) + " (model " + std::to_string(m_chara->modelId) +
        "): raw motion 0, motion " + std::to_string(kTitleSceneCharaMotion) +
        (played ? "" : " not loaded") + ", colours " + titleScenePoint(white) + " " +
        titleSceneNumber(white.w) + ", at " + titleScenePoint(kTitleSceneCharaPosition) + " yaw " +
        titleSceneNumber(kTitleSceneCharaYaw) + ", list 0");
}

void TitleScene::releaseCharacter() {
    if (!isBuilt()) return;
    if (m_chara != nullptr) {
        m_scene->removeObject(m_chara);
        releaseChara(m_chara);
    }
    // Emptied even when there was no character to release, and after the release when there was
    // one.
    emptyAllCharaRegistries();
    log("character released, registries emptied");
}

// ---- Per frame ----------------------------------------------------------------------------------

void TitleScene::update(float dt) {
    if (!isBuilt()) return;
    if (m_chara != nullptr) m_chara->step(dt);
    if (m_camera != nullptr) m_camera->update(dt);
    if (m_stage != nullptr) m_stage->update(dt);
    if (m_sky != nullptr) m_sky->update(dt);
    // The scene is updated after the character, camera, stage and sky, so it works with their
    // state of this frame; the environment follows last.
    m_scene->update(dt);
    if (m_environment != nullptr) m_environment->update(dt);
}

void TitleScene::draw() {
    if (!isBuilt() || m_device == nullptr) return;
    m_scene->draw(m_device);
}

void TitleScene::sway() {
    // The sway works through the camera's controller, so without one the phases do not advance
    // either.
    if (!isBuilt() || m_camera == nullptr || m_camera->controller() == nullptr) return;
    const float r1 = vantor::randomFloatRange(0.0f, 0.1f);
    const float r2 = vantor::randomFloatRange(0.0f, 1.0f);
    const float r3 = vantor::randomFloatRange(0.0f, 0.1f);
    m_phaseA += r1 * 0.04f;
    m_phaseD += r3 * 0.04f;
    // r2 lies between 0 and 1 but counts only below 0.1, so this phase moves in about one frame in
    // ten and by at most 0.004.
    if (r2 < 0.1f) m_phaseB += r2 * 0.04f;
    for (float* phase : {&m_phaseA, &m_phaseB, &m_phaseD}) {
        // One subtraction is enough, because a phase grows by no more than 0.004 a frame and so
        // passes the full turn only slightly.
        if (*phase > kTitleSceneTwoPi) *phase -= kTitleSceneTwoPi;
    }
    CameraC* controller = m_camera->controller();
    // Across the view (x) and along it (z), turned about the vertical axis by the view's yaw.
    const float across = std::sin(m_phaseA) * 5.0f;
    const float along = std::cos(m_phaseB) * 3.0f;
    const float yaw = controller->getHeading();
    const float c = std::cos(yaw);
    const float s = std::sin(yaw);
    // At yaw 0 the offset is (across, height, along); at a quarter turn it is (along, height,
    // -across). The camera thus drifts by up to 5 sideways, 4 in height and 3 in depth relative to
    // its own view.
    const Vector4 offset{across * c + along * s, std::cos(m_phaseD) * 4.0f, along * c - across * s,
                         0.0f};
    // Eye and look-at move by the same offset, so the view shifts without turning. The offset is
    // added to the fixed starting points, not to the last position, so the drift cannot build up.
    controller->takeOver(titleSceneOffset(kTitleSceneEye, offset),
                         titleSceneOffset(kTitleSceneLookAt, offset));
}

// ---- Tear-down ----------------------------------------------------------------------------------

void TitleScene::tearDown() {
    // The environment goes first because it was bound to the camera, sky and scene that are
    // deleted below. The null tests let the same code clear up a build that stopped halfway.
    if (m_environment != nullptr) {
        m_environment->stopWeatherEffect();
        vantor::deleteObject(m_environment);
        m_environment = nullptr;
        log("environment weather stopped, deleted");
    }
    if (m_sky != nullptr) {
        m_sky->release();
        vantor::deleteObject(m_sky);
        m_sky = nullptr;
        log("sky released, deleted");
    }
    if (m_stage != nullptr) {
        // The light maps are cleared while the scene still exists; the stage itself is released
        // only after the scene is gone.
        m_stage->clearLightMapTextures();
        log("stage light maps cleared");
    }
    if (m_chara != nullptr) {
        if (m_scene != nullptr) m_scene->removeObject(m_chara);
        releaseChara(m_chara);
        log("character removed and released");
    }
    if (m_camera != nullptr) {
        // The scene outlives the camera by a few lines, so its pointer is cleared first and its
        // destruction cannot reach a deleted camera.
        if (m_scene != nullptr) m_scene->camera = nullptr;
        vantor::deleteObject(m_camera);
        m_camera = nullptr;
        log("camera deleted");
    }
    if (m_scene != nullptr) {
        vantor::deleteObject(m_scene);
        m_scene = nullptr;
        log("scene finalised, deleted");
    }
    if (m_stage != nullptr) {
        m_stage->release();
        vantor::deleteObject(m_stage);
        m_stage = nullptr;
        log("stage released, deleted");
    }
    m_device = nullptr;
}

EventExec* TitleScene::charaReceiver() const {
    // Null while there is no character, so whoever hands commands on has to allow for having no
    // receiver; the camera's receiver below follows the same rule.
    return m_chara != nullptr ? m_chara->currentEventExec() : nullptr;
}

EventExec* TitleScene::cameraReceiver() const {
    return m_camera != nullptr ? m_camera->eventExec() : nullptr;
}
