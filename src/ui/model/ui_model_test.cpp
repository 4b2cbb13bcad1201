// Model nodes: the character follows the node's world transform and colour, the scene draws
// between a depth clear and the layout's camera, bones resolve by exact name, clones and
// unlisted tags carry no character, and the character goes back when the node goes.
#include "ui/model/ui_model.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/tables/tag_converters.h"
#include "platform/d3d9/d3d9.h"
#include "scene/chara/chara_base.h"
#include "scene/manager/scene_manager.h"
#include "system/files/resource_objects.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/model/ui_chara_services.h"
#include "ui/model/ui_chara_test_support.h"

namespace vantor {
namespace {

constexpr float kUIModelHalfPi = 1.5707964f;
// Direct3D's render state of the cull mode; its value for no culling.
constexpr unsigned kUIModelCullState = 22;
constexpr unsigned kUIModelCullNone = 1;

class UIModelTest : public testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        if (HasFatalFailure()) return;
        install = std::make_unique<ScopedUICharaServices>(&charas);
        db = std::make_unique<UIDataBase>();
    }
    void TearDown() override {
        db.reset();
        install.reset();
        EXPECT_TRUE(charas.live.empty());
        UILayoutTest::TearDown();
    }

    // Loads a layout made of the root's content.
    void loadLayout(const std::string& content) {
        writeLayout("uil_model.xml", "<root>" + content + "</root>");
        ASSERT_TRUE(db->load(layoutPath("uil_model.xml").c_str()));
    }
    UIModel* model(const char* path) {
        UINode* node = db->getRoot()->findNode(path);
        return node != nullptr ? node->asModel() : nullptr;
    }
    UIModelNode* modelNode(const char* path) {
        UINode* node = db->getRoot()->findNode(path);
        return node != nullptr ? node->asModelNode() : nullptr;
    }

    ui_chara_test::UITestCharaServices charas;
    std::unique_ptr<ScopedUICharaServices> install;
    std::unique_ptr<UIDataBase> db;
};

TEST_F(UIModelTest, TheSceneSeesThroughTheLayoutCameraWithOneWhiteLight) {
    loadLayout("<model name=\"m\"/>");
    UIModel* m = model("m");
    ASSERT_NE(m, nullptr);
    VNSceneManager* scene = m->getSceneManager();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->camera, &db->camera());
    EXPECT_EQ(scene->recordCapacity, 1024);
    EXPECT_EQ(scene->lightList.ambientCount(), 1);
    const Vector4& ambient = scene->lightList.ambientLight();
    EXPECT_EQ(ambient.x, 1.0f);
    EXPECT_EQ(ambient.w, 1.0f);
    const VNLightParam* light = scene->lightRegistry.findLight(0);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->kind, 0);
    EXPECT_EQ(light->start, 0.0f);
    EXPECT_EQ(light->end, 1.0f);
    EXPECT_EQ(light->vector.y, 1.0f);
    // Without "chara_tag" nothing is asked for and nothing draws.
    EXPECT_EQ(m->getCharacter(), nullptr);
    EXPECT_EQ(charas.acquired, 0);
}

TEST_F(UIModelTest, TheTagPicksTheCharacterNumber) {
    loadLayout(
        "<model name=\"known\" chara_tag=\"CHARA_PC01\"/>"
        "<model name=\"unknown\" chara_tag=\"CHARA_NOBODY\"/>"
        "<model name=\"lower\" chara_tag=\"chara_pc01\"/>");
    ASSERT_NE(model("known"), nullptr);
    VNCharacterBase* character = model("known")->getCharacter();
    ASSERT_NE(character, nullptr);
    EXPECT_EQ(charas.acquired, 1);
    EXPECT_EQ(charas.lastNumber, charaTagToIndex("CHARA_PC01"));
    EXPECT_GE(charas.lastNumber, 0);
    // Placed into the model's own scene, list 0.
    const auto& list = model("known")->getSceneManager()->renderLists[0];
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], character);
    EXPECT_EQ(model("unknown")->getCharacter(), nullptr);
    EXPECT_EQ(model("lower")->getCharacter(), nullptr);
}

TEST_F(UIModelTest, TheCharacterFollowsTheWorldTransformAndColour) {
    struct Case {
        const char* attributes;
        float scale;
        float turnY;
        float x;
        std::uint8_t alpha;
    };
    const Case cases[] = {
        {"", 1.0f, 0.0f, 0.0f, 255},
        {"scale=\"2,2,2\"", 2.0f, 0.0f, 0.0f, 255},
        {"rot=\"0,90,0\"", 1.0f, kUIModelHalfPi, 0.0f, 255},
        {"pos=\"40,0,0\" scale=\"2,2,2\" rot=\"0,90,0\"", 2.0f, kUIModelHalfPi, 40.0f, 255},
        {"color=\"255,255,255,128\"", 1.0f, 0.0f, 0.0f, 128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        // The scale and turn come from the parent's world matrix as well.
        loadLayout(std::string("<node name=\"p\" ") + c.attributes +
                   "><model name=\"m\" chara_tag=\"CHARA_PC01\"/></node>");
        UIModel* m = model("p/m");
        ASSERT_NE(m, nullptr);
        VNCharacterBase* character = m->getCharacter();
        ASSERT_NE(character, nullptr);
        db->render(false);

        const VNCharacterMatrix& record = character->transforms[0];
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(record.scale[k], c.scale, 1e-5f) << k;
        EXPECT_NEAR(record.rotation.x, 0.0f, 1e-5f);
        EXPECT_NEAR(record.rotation.y, c.turnY, 1e-5f);
        EXPECT_NEAR(record.rotation.z, 0.0f, 1e-5f);
        EXPECT_NEAR(record.translation.x, c.x, 1e-4f);
        EXPECT_FLOAT_EQ(character->color.w, c.alpha / 255.0f);
        EXPECT_FLOAT_EQ(character->color.x, 1.0f);
        // The bounds are recomputed after the place is set and before the scale: the new
        // place, the scale of the draw before (half extents (1 - 0) x scale + 1).
        EXPECT_NEAR(character->bounds.centre.x, c.x, 1e-4f);
        EXPECT_NEAR(character->bounds.halfExtents.x, 2.0f, 1e-5f);
        db->render(false);
        EXPECT_NEAR(character->bounds.halfExtents.x, c.scale + 1.0f, 1e-5f);
    }
}

// Notes where in the device log the scene began and plays the 3D scene's own states.
class UIModelSceneMark : public IVNSceneManagerListener {
public:
    explicit UIModelSceneMark(mgfx::CDX9GraphicsDevice* device) : m_device(device) {}
    void onBeforeDraw() override {
        mark = m_device->getD3DDevice()->callLog().size();
        m_device->setCullMode(3);
    }
    std::size_t mark = 0;

private:
    mgfx::CDX9GraphicsDevice* m_device;
};

TEST_F(UIModelTest, DepthIsClearedBeforeTheSceneAndTheLayoutCameraComesBackAfter) {
    loadLayout("<model name=\"m\" chara_tag=\"CHARA_PC01\"/>");
    UIModel* m = model("m");
    ASSERT_NE(m, nullptr);
    UIModelSceneMark scene(device);
    m->getSceneManager()->listener = &scene;
    scene.mark = 0;
    device->getD3DDevice()->clearCallLog();
    db->render(false);
    const std::vector<std::string> lines = device->getD3DDevice()->callLog();
    ASSERT_GT(scene.mark, 0u);

    std::vector<std::size_t> depthClears;
    std::vector<std::size_t> cullNone;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        unsigned state = 0;
        unsigned value = 0;
        if (lines[i].rfind("Clear(0,0x2,", 0) == 0) depthClears.push_back(i);
        if (std::sscanf(lines[i].c_str(), "SetRenderState(%u,%u)", &state, &value) == 2 &&
            state == kUIModelCullState && value == kUIModelCullNone) {
            cullNone.push_back(i);
        }
    }
    // One depth-only clear (depth 1), before the scene began.
    ASSERT_EQ(depthClears.size(), 1u);
    EXPECT_LT(depthClears[0], scene.mark);
    EXPECT_NE(lines[depthClears[0]].find(",1,0)"), std::string::npos) << lines[depthClears[0]];
    // The layout's states are set again after the scene.
    ASSERT_FALSE(cullNone.empty());
    EXPECT_GT(cullNone.back(), scene.mark);
    m->getSceneManager()->listener = nullptr;
}

TEST_F(UIModelTest, ANodeWithoutCharacterDrawsNothing) {
    loadLayout("<model name=\"m\"/>");
    UIModelSceneMark scene(device);
    model("m")->getSceneManager()->listener = &scene;
    device->getD3DDevice()->clearCallLog();
    db->render(false);
    for (const std::string& line : device->getD3DDevice()->callLog())
        EXPECT_NE(line.rfind("Clear(", 0), 0u) << line;
    EXPECT_EQ(scene.mark, 0u);
    model("m")->getSceneManager()->listener = nullptr;
}

TEST_F(UIModelTest, BonesResolveByExactNameUnderAModelWithACharacter) {
    loadLayout(
        "<model name=\"m\" chara_tag=\"CHARA_PC01\">"
        "<model_node name=\"head\" node_name=\"head\" pos=\"5,6,0\"/>"
        "<model_node name=\"spine\" node_name=\"spine\"/>"
        "<model_node name=\"tail\" node_name=\"tail\" pos=\"5,6,0\"/>"
        "<model_node name=\"part\" node_name=\"hea\" pos=\"5,6,0\"/>"
        "<model_node name=\"none\" pos=\"5,6,0\"/>"
        "</model>"
        "<model name=\"empty\"><model_node name=\"head\" node_name=\"head\"/></model>"
        "<node name=\"plain\"><model_node name=\"head\" node_name=\"head\" pos=\"5,6,0\"/></node>");
    VNCharacterBase* character = model("m")->getCharacter();
    ASSERT_NE(character, nullptr);
    ASSERT_NE(character->extraData, nullptr);
    const std::size_t names = character->extraData->size();

    struct Case {
        const char* path;
        const char* nodeName;
        std::int32_t bone;
    };
    for (const Case& c :
         {Case{"m/head", "head", 2}, Case{"m/spine", "spine", 1}, Case{"m/tail", "tail", -1},
          Case{"m/part", "hea", -1}, Case{"m/none", "", -1}, Case{"empty/head", "head", -1},
          Case{"plain/head", "head", -1}}) {
        SCOPED_TRACE(c.path);
        UIModelNode* node = modelNode(c.path);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getNodeName(), c.nodeName);
        EXPECT_EQ(node->getBoneIndex(), c.bone);
    }
    // Missing names were looked up, not added.
    EXPECT_EQ(character->extraData->size(), names);

    // An unresolved bone keeps the node's own matrix; a resolved one multiplies it by the bone.
    for (const char* path : {"m/tail", "m/part", "m/none", "plain/head"}) {
        SCOPED_TRACE(path);
        UIModelNode* node = modelNode(path);
        node->updateLocalMatrix();
        const Matrix4& local = node->getLocalMatrix();
        EXPECT_EQ(local(3, 0), 5.0f);
        EXPECT_EQ(local(3, 1), 6.0f);
        EXPECT_EQ(local(0, 0), 1.0f);
    }
    UIModelNode* head = modelNode("m/head");
    head->updateLocalMatrix();
    const Matrix4& bone = *character->getBoneMatrixOfPart(2);
    ASSERT_GT(bone(3, 1), 0.5f);  // the bone is one unit or more up
    EXPECT_NEAR(head->getLocalMatrix()(3, 0), 5.0f + bone(3, 0), 1e-5f);
    EXPECT_NEAR(head->getLocalMatrix()(3, 1), 6.0f + bone(3, 1), 1e-5f);
}

TEST_F(UIModelTest, ClonesCarryNoCharacterAndDropTheirBone) {
    loadLayout(
        "<model name=\"m\" chara_tag=\"CHARA_PC01\">"
        "<model_node name=\"head\" node_name=\"head\"/></model>");
    UIModel* source = model("m");
    ASSERT_NE(source->getCharacter(), nullptr);
    UINode* copy = db->cloneTree(source, db->getRoot());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->asModel(), nullptr);
    EXPECT_EQ(copy->asModel()->getCharacter(), nullptr);
    EXPECT_NE(copy->asModel()->getSceneManager(), nullptr);
    EXPECT_TRUE(copy->asModel()->getSceneManager()->renderLists[0].empty());
    UINode* child = copy->getFirstChild();
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->asModelNode(), nullptr);
    EXPECT_EQ(child->asModelNode()->getNodeName(), "head");
    EXPECT_EQ(child->asModelNode()->getBoneIndex(), -1);
    EXPECT_EQ(charas.acquired, 1);
    // The source keeps its own; applied back onto a node under the source, the bone resolves.
    EXPECT_EQ(modelNode("m/head")->getBoneIndex(), 2);
    modelNode("m/head")->applyTemplate(child);
    EXPECT_EQ(modelNode("m/head")->getBoneIndex(), 2);
}

TEST_F(UIModelTest, TheCharacterGoesBackWithItsNode) {
    loadLayout(
        "<model name=\"a\" chara_tag=\"CHARA_PC01\"/>"
        "<model name=\"b\" chara_tag=\"CHARA_PC01\"/>");
    ASSERT_EQ(charas.live.size(), 2u);
    db->deleteNode(model("a"));
    EXPECT_EQ(charas.released, 1);
    ASSERT_EQ(charas.live.size(), 1u);
    EXPECT_EQ(charas.live[0], model("b")->getCharacter());
    db->unload();
    EXPECT_EQ(charas.released, 2);
    EXPECT_TRUE(charas.live.empty());
}

}  // namespace
}  // namespace vantor
