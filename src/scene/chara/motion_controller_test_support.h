// Fixtures of the motion controller tests: motions and packages handed out by the resource
// service, a skeleton model whose pose can be read back, and a face model that shows which
// face parts were applied.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/shape_data.h"
#include "scene/chara/chara_base.h"
#include "scene/chara/motion_controller.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/motion_file_writer.h"
#include "testing/test_model_builder.h"

namespace vantor::motion_test {

constexpr std::uint8_t kModeFrames = 0x20;   // quaternion channels, time mode 0 (refresh steps)
constexpr std::uint8_t kModeSeconds = 0x21;  // quaternion channels, time mode 1 (speed x dt)
constexpr int kNodes = 6;
constexpr float kRestX = 100.0f;  // rest translation x of bone b is kRestX + b

// A body motion: each (node, x) pair holds the node at the identity rotation and translation
// (x, 0, 0) for the whole motion.
inline z64test::MotionFilePlan bodyPlan(float duration, std::uint8_t flags,
                                        const std::vector<std::pair<int, float>>& nodes = {}) {
    z64test::MotionFilePlan plan;
    plan.duration = duration;
    plan.flags = flags;
    plan.groups.resize(1);
    for (const auto& [node, x] : nodes) {
        plan.groups[0].channels.push_back(
            {static_cast<std::uint32_t>(node), 4,
             z64test::constantMotionCurves({0, 0, 0, 1, x, 0, 0}, duration + 1.0f)});
    }
    return plan;
}

// A face motion of one face part: one weight channel per value list (linear over frames).
inline z64test::MotionFilePlan facePlan(std::uint8_t part, float duration,
                                        const std::vector<std::vector<float>>& channels) {
    z64test::MotionFilePlan plan;
    plan.kind = mgfx::kMotionKindShapeWeight;
    plan.flags = kModeSeconds;
    plan.shapePart = part;
    plan.duration = duration;
    plan.groups.resize(1);
    for (const std::vector<float>& values : channels) {
        plan.groups[0].channels.push_back(
            {0, mgfx::kMotionChannelWeight, {z64test::linearMotionCurve(values, 1.0f)}});
    }
    return plan;
}

// Model data with one mesh group: nodes 0..5 map to bones 0..5 (identity rotation, rest
// translation (kRestX + b, 0, 0)); one reference.
inline z64test::TestModelData* motionTestModel() {
    z64test::TestModelSpec spec;
    spec.skeleton = z64test::chainSkeleton(kNodes, kNodes);
    for (int b = 0; b < kNodes; ++b)
        spec.skeleton->bones[static_cast<std::size_t>(b)].translation[0] = kRestX + b;
    return z64test::TestModelData::create(spec);
}

// Three face parts; applying part i swaps vertex-buffer entry i of the model with the shape
// table's (the parts hold no base, so nothing is blended), which the test reads back.
struct MotionTestFace {
    static constexpr int kParts = 3;
    using Table = mgfx::SShapeVertexTable;

    MotionTestFace() {
        modelTable()->count = kParts;
        shapeTable()->count = kParts;
        for (int i = 0; i < kParts; ++i) {
            (*modelTable())[i] = {16, 0, reinterpret_cast<mgfx::CDX9VertexStream*>(&drawn[i])};
            (*shapeTable())[i] = {16, 0, reinterpret_cast<mgfx::CDX9VertexStream*>(&spare[i])};
            parts[i].bufferIndex = i;
            partList[i] = &parts[i];
        }
        shape.parts = partList;
        shape.partCount = kParts;
    }
    ~MotionTestFace() { shape.parts = nullptr; }

    Table* modelTable() { return reinterpret_cast<Table*>(modelBytes.data()); }
    Table* shapeTable() { return reinterpret_cast<Table*>(shapeBytes.data()); }
    // Which part entries changed since the last call.
    std::array<bool, kParts> appliedSinceLastLook() {
        std::array<bool, kParts> out{};
        for (int i = 0; i < kParts; ++i) {
            mgfx::CDX9VertexStream* now = (*modelTable())[i].stream;
            out[i] = now != seen[i];
            seen[i] = now;
        }
        return out;
    }
    void attach(mgfx::CModelObject& object, mgfx::CModelData& data) {
        data.vertexBuffers = modelTable();
        object.shapeData = &shape;
        object.shapeVertexTable = shapeTable();
        for (int i = 0; i < kParts; ++i) seen[i] = (*modelTable())[i].stream;
    }

    alignas(
        16) std::array<std::uint8_t, 8 + kParts * sizeof(mgfx::S_MODEL_VERTEX_BUFFER)> modelBytes{};
    alignas(
        16) std::array<std::uint8_t, 8 + kParts * sizeof(mgfx::S_MODEL_VERTEX_BUFFER)> shapeBytes{};
    int drawn[kParts] = {};
    int spare[kParts] = {};
    mgfx::CDX9VertexStream* seen[kParts] = {};
    mgfx::CShapePartData parts[kParts];
    mgfx::CShapePartData* partList[kParts] = {};
    mgfx::CShapeData shape;
};

// The main model of a test character: the model data, its object and its bone matrices.
struct MotionTestBody {
    MotionTestBody() {
        object.modelData = data;
        object.boneMatrices = matrices.data();
    }
    ~MotionTestBody() {
        object.modelData = nullptr;
        object.shapeData = nullptr;
        object.shapeVertexTable = nullptr;
        data->vertexBuffers = nullptr;  // the face fixture's stand-in streams are not counted
        data->release();
    }
    MotionTestBody(const MotionTestBody&) = delete;
    MotionTestBody& operator=(const MotionTestBody&) = delete;
    // The x translation of the node's local matrix.
    float x(int node) const { return matrices[static_cast<std::size_t>(node)].m[12]; }

    z64test::TestModelData* data = motionTestModel();
    mgfx::CModelObject object;
    std::array<Matrix4, kNodes> matrices{};
};

// A character whose models belong to the test: they are taken back before it is destroyed.
struct MotionTestCharacter : VNCharacterBase {
    ~MotionTestCharacter() override {
        model = nullptr;
        for (auto& slot : modelSlots) slot = nullptr;
        parts.clear();
        extraData = nullptr;
        faceData = nullptr;
    }
};

class MotionControllerTest : public resource_test::ResourceServiceTest {
protected:
    void SetUp() override {
        resource_test::ResourceServiceTest::SetUp();
        if (HasFatalFailure()) return;
        chara = std::make_unique<MotionTestCharacter>();
    }
    void TearDown() override {
        chara.reset();  // its controller releases its handles while the service runs
        if (extra != nullptr) extra->release();
        setSceneQueries(nullptr, nullptr);
        setFaceLayerHold(0);
        resource_test::ResourceServiceTest::TearDown();
    }

    VNMotionController& mc() { return chara->motionController; }

    static mgfx::CMotionData* loadMotion(const z64test::MotionFilePlan& plan) {
        const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        mgfx::CMotionData* motion = mgfx::loadMotionData(&stream, nullptr);
        EXPECT_NE(motion, nullptr);
        return motion;
    }
    // A loaded motion resource (one reference for the caller).
    static VNResourceHandle* motionHandle(const std::string& name,
                                          const z64test::MotionFilePlan& plan) {
        return registerResource(name.c_str(), loadMotion(plan), 0);
    }
    // A loaded package holding the item handles (it takes over their references).
    static VNResourceHandle* packageHandle(const std::string& name,
                                           const std::vector<VNResourceHandle*>& items) {
        VNResourceHandle* package = registerResource(name.c_str(), nullptr, 0);
        for (VNResourceHandle* item : items) package->subHandles().push_back(item);
        return package;
    }
    // Adds single motion resources and takes them in.
    void addMotions(const std::vector<std::pair<std::string, z64test::MotionFilePlan>>& list) {
        for (const auto& [name, plan] : list)
            mc().addMotionResource(motionHandle(name, plan), false);
        EXPECT_TRUE(mc().acceptLoadedMotions());
    }
    // Gives the character the body (and the face when asked) and extra data of n names.
    void attachBody(MotionTestBody& body, int extraNames = 0) {
        chara->model = &body.object;
        chara->modelSlots[0] = &body.object;
        if (extraNames > 0) {
            extra = VNResourceOid::create(nullptr, nullptr);
            ASSERT_NE(extra, nullptr);
            for (int i = 0; i < extraNames; ++i) extra->indexOf("bone" + std::to_string(i));
            chara->extraData = extra;
        }
    }

    std::unique_ptr<MotionTestCharacter> chara;
    VNResourceOid* extra = nullptr;
};

}  // namespace vantor::motion_test
