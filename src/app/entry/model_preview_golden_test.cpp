// Golden previews of the sample models: a whole run on a copy of sample-data/ draws every model of
// kSampleModels alone, one rasterised frame each, through a scene manager of its own under a
// fixed camera (framed from the model's bounds, from its front and a little above) and a fixed
// light (one directional light and an ambient colour on the scene's light list), and compares
// each frame with golden/preview_<model>.png. Characters come from their character rows and
// stand at time 0 of their first motion; props are the town stage's parts, one kind shown at a
// time; the sky is its layer set's day dome seen from inside. Z64_UPDATE_GOLDEN=1 rewrites the
// pictures (docs/testing.md).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/entry/golden_frame_test_support.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/sequence.h"
#include "app/main/tolm_app.h"
#include "app/memory/screen.h"
#include "app/modes/core/object_heap.h"
#include "camera/camera/camera.h"
#include "camera/camera/camera_controller.h"
#include "data/tables/tag_converters.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "scene/manager/model_layer_set.h"
#include "scene/manager/scene_manager.h"
#include "scene/stage/field_stage.h"
#include "testing/gen/sample_model_names.h"
#include "testing/golden_image.h"
#include "testing/scoped_env.h"

namespace model_preview_golden_test {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;
using z64test::GoldenFrame;
using z64test::SampleModelKind;
using z64test::SampleModelName;

constexpr std::size_t kModels = std::size(z64test::kSampleModels);
// A plain grey-blue background (an engine colour word, 0xAABBGGRR).
constexpr std::uint32_t kPreviewBackground = 0xFF6B5A50u;
// The frame's clear leaves the depth surface as it was (the title's scene draws into the post
// effects' target): the preview clears depth and stencil before its scene.
constexpr std::uint32_t kPreviewClearDepthStencil = 0x30;
constexpr float kPreviewFovY = 0.52359878f;       // 30 degrees
constexpr float kPreviewElevation = 0.34906585f;  // 20 degrees above the front
constexpr float kPreviewTurn = 0.52359878f;       // 30 degrees to the viewer's left
constexpr float kPreviewNear = 10.0f;
constexpr float kPreviewFar = 100000.0f;
constexpr std::int32_t kPreviewCapacity = 256;
// Frames a model may take to load before the test gives up on it.
constexpr int kPreviewLoadFrames = 600;
constexpr const char* kPreviewStage = "T01_TOWN_04";
constexpr const char* kPreviewSkyFolder = "Field/C_SPHERE/";
constexpr const char* kPreviewSkySet = "sky_day_clear.vantor.gz";
// The light, warm over a cool ambient, travels right, down and away from the viewer (amounts
// along the view's right, up and the model's front): it comes from the viewer's upper left.
constexpr Vector4 kPreviewAmbient{0.35f, 0.37f, 0.42f, 1.0f};
constexpr Vector4 kPreviewLightColor{1.0f, 0.96f, 0.88f, 1.0f};
constexpr float kPreviewLightRight = 0.74f;
constexpr float kPreviewLightUp = -0.52f;
constexpr float kPreviewLightFront = -0.42f;

// The character row of each sample character (the rows name the model by its file head).
struct PreviewCharaRow {
    const char* model;
    const char* tag;
};
constexpr PreviewCharaRow kPreviewCharaRows[] = {
    {"pc00a", "CHARA_PC00"},         {"pc01a", "CHARA_PC01"},
    {"pc02a", "CHARA_PC02"},         {"pc03a", "CHARA_PC03"},
    {"npc_person", "CHARA_NPC001"},  {"npc_shopkeeper", "CHARA_NPC002"},
    {"enemy_small", "CHARA_MON001"}, {"enemy_large", "CHARA_MON002"},
};

Vector4 previewUnit(const Vector4& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length, 0.0f};
}

// Draws the sample models one after another once the load step is done; keeps each model's
// frame and ends the run after the last.
class PreviewApp : public TolmApp {
public:
    explicit PreviewApp(d3d9::Script& device) : m_device(device) {}

    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, m_loadWaits)) return 0;
            sawLoaded = true;
            // The models are drawn alone: the boot sequence and its logos go.
            getSequenceManager()->pop();
            setBackgroundColor(kPreviewBackground);
            begin(0);
        }
        if (m_current >= kModels) return 0;
        if (m_capturing) {
            keepFrame();
            next();
            return 0;
        }
        if (m_drawable == nullptr && m_sky == nullptr) {
            next();  // its problem is noted
            return 0;
        }
        stepWorld();
        if (ready()) {
            frameModel();
            stepWorld();
            m_capturing = true;
            m_device.rasterize = true;
        } else if (++m_waited > kPreviewLoadFrames) {
            problems.push_back(std::string(model().name) + " did not load");
            next();
        }
        return 0;
    }

    void onDraw(mgfx::CDX9GraphicsDevice* device) override {
        if (m_scene != nullptr && m_current < kModels) {
            device->clear(kPreviewClearDepthStencil, 0, 1.0f, 0);
            m_scene->draw(device);
        }
        TolmApp::onDraw(device);
    }

    int onFinalize() override {
        tearDownScene();
        return TolmApp::onFinalize();
    }

    bool sawLoaded = false;
    std::vector<GoldenFrame> frames;
    std::vector<std::string> problems;

private:
    const SampleModelName& model() const { return z64test::kSampleModels[m_current]; }

    // ---- Scenes -----------------------------------------------------------------------------

    // A camera and a scene manager as the title builds them, with the preview's light list.
    bool buildScene() {
        m_camera = vantor::newObject<Camera>();
        if (m_camera == nullptr) return false;
        setupScreenCamera(*m_camera);
        m_camera->setControllerKind(1);
        m_camera->setNearPlane(kPreviewNear);
        m_camera->setFarPlane(kPreviewFar);
        m_camera->setAspect(static_cast<float>(vantor::getScreenWidth()) /
                            static_cast<float>(vantor::getScreenHeight()));
        m_camera->setFovY(kPreviewFovY);
        m_scene = vantor::newObject<vantor::VNSceneManager>();
        if (m_scene == nullptr || m_camera->controller() == nullptr) return false;
        m_scene->setup(m_camera, kPreviewCapacity);
        m_scene->lightList.setAmbientLight(kPreviewAmbient, 0);
        setLight({0.0f, 0.0f, 1.0f, 0.0f}, -1);
        return true;
    }

    // The directional light for a model whose front (a horizontal unit vector) faces the viewer.
    void setLight(const Vector4& front, std::int32_t slot) {
        const Vector4 right{front.z, 0.0f, -front.x, 0.0f};
        const Vector4 travel = previewUnit(
            {right.x * kPreviewLightRight + front.x * kPreviewLightFront, kPreviewLightUp,
             right.z * kPreviewLightRight + front.z * kPreviewLightFront, 0.0f});
        m_scene->lightList.setDirectionalLight({travel, kPreviewLightColor}, slot);
    }

    void tearDownScene() {
        if (m_sky != nullptr) {
            m_sky->release();
            vantor::deleteObject(m_sky);
            m_sky = nullptr;
        }
        if (m_chara != nullptr) {
            if (m_scene != nullptr) m_scene->removeObject(m_chara);
            releaseChara(m_chara);
        }
        if (m_stage != nullptr) {
            if (m_scene != nullptr) m_stage->removePartsFromScene(m_scene);
            m_stage->clearLightMapTextures();
        }
        if (m_scene != nullptr) {
            m_scene->camera = nullptr;
            vantor::deleteObject(m_scene);
            m_scene = nullptr;
        }
        if (m_camera != nullptr) {
            vantor::deleteObject(m_camera);
            m_camera = nullptr;
        }
        if (m_stage != nullptr) {
            m_stage->release();
            vantor::deleteObject(m_stage);
            m_stage = nullptr;
        }
        m_drawable = nullptr;
    }

    // Builds what model index shows; the props share one scene with the town stage's parts.
    void begin(std::size_t index) {
        m_current = index;
        m_waited = 0;
        m_drawable = nullptr;
        if (m_current >= kModels) {
            tearDownScene();
            vantor::requestExit();
            return;
        }
        const SampleModelName& m = model();
        if (m.kind != SampleModelKind::Prop || m_stage == nullptr) {
            tearDownScene();
            if (!buildScene()) {
                problems.push_back(std::string(m.name) + ": no scene");
                return;
            }
        }
        if (m.kind == SampleModelKind::Character) {
            beginChara(m);
        } else if (m.kind == SampleModelKind::Prop) {
            beginProp(m);
        } else {
            m_sky = vantor::newObject<vantor::VNModelLayerSet>();
            if (m_sky != nullptr)
                m_sky->load(kPreviewSkyFolder, kPreviewSkySet, nullptr, nullptr, nullptr, m_scene);
        }
    }

    void beginChara(const SampleModelName& m) {
        std::int32_t id = -1;
        for (const PreviewCharaRow& row : kPreviewCharaRows)
            if (std::strcmp(row.model, m.name) == 0) id = vantor::charaTagToIndex(row.tag);
        const CharaBaseRow* base = getCharaBaseRow(charaModelIdOf(id));
        if (id < 0 || base == nullptr || base->fileHead != m.name) {
            problems.push_back(std::string(m.name) + ": no character row with this model");
            return;
        }
        const CharaCreateRequest request = charaRequestOf(id, m_scene->scene, 0, -1, false);
        m_chara = createChara(request.requestTag, id, request.modelId, request.scene,
                              request.motionSet, request.weaponNo, request.deferUpdate);
        if (m_chara == nullptr) {
            problems.push_back(std::string(m.name) + ": no character");
            return;
        }
        m_chara->setPosition({0.0f, 0.0f, 0.0f, 0.0f});
        m_chara->setYaw(0.0f);
        m_scene->addObject(m_chara, 0);
        m_drawable = m_chara;
    }

    // The town stage (loaded once, its terrain left out): only the first part of the prop's kind
    // is shown.
    void beginProp(const SampleModelName& m) {
        if (m_stage == nullptr) {
            m_stage = vantor::newObject<vantor::VNFieldStage>();
            if (m_stage == nullptr ||
                !m_stage->load(kPreviewStage, m_scene, m_camera, getDevice(), nullptr, false)) {
                problems.push_back(std::string(m.name) + ": the stage did not load");
                return;
            }
        }
        const std::string file = std::string("_") + m.name + ".v9m";
        for (vantor::VNFieldObject* part : m_stage->parts().parts()) {
            const char* name = part->getModelName();
            const std::string text = name != nullptr ? name : "";
            const bool kind = text.size() >= file.size() &&
                              text.compare(text.size() - file.size(), file.size(), file) == 0;
            part->visible = kind && m_drawable == nullptr;
            if (part->visible) m_drawable = part;
        }
        if (m_drawable == nullptr) problems.push_back(std::string(m.name) + ": no such part");
    }

    // ---- Frames -----------------------------------------------------------------------------

    // The frame's work, with no time passing: motions stay at their first frame.
    void stepWorld() {
        if (m_chara != nullptr) m_chara->step(0.0f);
        if (m_camera != nullptr) m_camera->update(0.0f);
        if (m_sky != nullptr) m_sky->update(0.0f);
        if (m_scene != nullptr) m_scene->update(0.0f);
    }

    bool ready() {
        if (m_sky != nullptr) {
            const std::vector<vantor::VNCharacterBase*>& dome = m_sky->layerCharacters[0];
            return !dome.empty() && dome.front()->model != nullptr && dome.front()->isLoaded();
        }
        if (m_drawable == nullptr || m_drawable->model == nullptr || !m_drawable->isLoaded())
            return false;
        if (m_chara != nullptr && !m_chara->active) return false;
        return true;
    }

    // Sky: from inside the dome, towards its horizon and a little up. Others: from the model's
    // front (its +z) turned a little to the viewer's left, and a little above, at the distance
    // where its bounding sphere fills the height of the view; the light turns with the front.
    void frameModel() {
        if (m_chara != nullptr) {
            const std::string idle = std::string(model().name) + "_idle";
            const std::int32_t motion = m_chara->motionController.findMotionByName(idle.c_str());
            if (motion < 0) problems.push_back(std::string(model().name) + ": no motion " + idle);
            playCharaMotionRaw(m_chara, motion, -1.0f, -1.0f, -1.0f, true, 1.0f);
            m_chara->step(0.0f);
        }
        CameraC* controller = m_camera->controller();
        if (m_sky != nullptr) {
            controller->takeOver({0.0f, 200.0f, 0.0f, 1.0f}, {0.0f, 2000.0f, 10000.0f, 1.0f});
            return;
        }
        m_drawable->updateBounds();
        const vantor::CharacterBounds& b = m_drawable->bounds;
        const Vector4& h = b.halfExtents;
        const float radius = std::sqrt(h.x * h.x + h.y * h.y + h.z * h.z);
        const float distance = radius / std::sin(kPreviewFovY / 2.0f);
        const Vector4 front = previewUnit({b.axes[2][0], 0.0f, b.axes[2][2], 0.0f});
        // The view's direction turned from the front towards the viewer's left.
        const float c = std::cos(kPreviewTurn), s = std::sin(kPreviewTurn);
        const Vector4 view{front.x * c - front.z * s, 0.0f, front.z * c + front.x * s, 0.0f};
        const float across = std::cos(kPreviewElevation) * distance;
        const float up = std::sin(kPreviewElevation) * distance;
        const Vector4 eye{b.centre.x + view.x * across, b.centre.y + up,
                          b.centre.z + view.z * across, 1.0f};
        const Vector4 target{b.centre.x, b.centre.y, b.centre.z, 1.0f};
        controller->takeOver(eye, target);
        setLight(front, 0);
    }

    // After the rasterised frame's present.
    void keepFrame() {
        m_capturing = false;
        m_device.rasterize = false;
        GoldenFrame frame;
        frame.name = std::string("preview_") + model().name;
        if (!vantor::golden_test::keepPresentedFrame(getDevice(), frame)) {
            problems.push_back("no presented frame for " + frame.name);
            return;
        }
        frames.push_back(std::move(frame));
    }

    void next() {
        if (m_chara != nullptr) {
            m_scene->removeObject(m_chara);
            releaseChara(m_chara);
        }
        if (m_sky != nullptr) {
            m_sky->release();
            vantor::deleteObject(m_sky);
            m_sky = nullptr;
        }
        begin(m_current + 1);
    }

    d3d9::Script& m_device;
    int m_loadWaits = 0;
    std::size_t m_current = 0;
    int m_waited = 0;
    bool m_capturing = false;
    Camera* m_camera = nullptr;
    vantor::VNSceneManager* m_scene = nullptr;
    vantor::VNFieldStage* m_stage = nullptr;
    vantor::VNModelLayerSet* m_sky = nullptr;
    Chara* m_chara = nullptr;
    vantor::VNCharacterBase* m_drawable = nullptr;
};

class ModelPreviewGolden : public SampleDataRun {
protected:
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
};

TEST_F(ModelPreviewGolden, EverySampleModelMatchesItsPreviewPicture) {
    factory->script().rasterize = false;
    PreviewApp app(factory->script());
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    for (const std::string& problem : app.problems) ADD_FAILURE() << problem;
    EXPECT_EQ(output.find("could not be loaded"), std::string::npos) << output;
    ASSERT_EQ(app.frames.size(), kModels);
    const fs::path outputFolder = fs::path(oldDirectory) / vantor::golden_test::kGoldenOutput;
    for (const GoldenFrame& frame : app.frames)
        vantor::golden_test::expectGoldenFrame(frame, outputFolder);
}

}  // namespace model_preview_golden_test
