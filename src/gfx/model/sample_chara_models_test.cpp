// The sample characters of sample-data/: every model package, texture set and motion package
// loads through the resource service with the library's loaders, and what comes out is a
// figure of the right size and bones whose motions last, loop and move as the writer says; the
// leader also has its tool hand, its chain of tail bones and the field's motions, its jump in
// five parts; the chest objects' lid swings open about its hinge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/gfx_math.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_resources.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/pose.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/gen/chara_model_samples.h"
#include "testing/gen/chest_object_samples.h"
#include "testing/gen/sample_model_names.h"
#include "testing/known_answer.h"

namespace mgfx::testing {
namespace {

using vantor::VNResourceHandle;

struct CharaExpectation {
    const char* model;
    float minHeight, maxHeight;
    std::vector<const char*> bones;  // names the character tables and later work use
};

const CharaExpectation kCharas[] = {
    {"pc00a",
     150,
     170,
     {"root", "hips", "head", "hand_R", "wp_staff", "cape_0", "cape_2", "mouth_open", "mouth_close",
      "H_4_R_HandAttach", "tail_0", "tail_1", "tail_2", "tail_3"}},
    {"pc01a", 150, 170, {"root", "hand_R", "wp_staff", "cape_0", "cape_1", "cape_2"}},
    {"pc02a", 150, 170, {"root", "hand_R", "wp_staff", "cape_0", "cape_1", "cape_2"}},
    {"pc03a", 150, 170, {"root", "hand_R", "wp_staff", "cape_0", "cape_1", "cape_2"}},
    {"npc_person", 150, 170, {"root", "head", "hand_R", "hand_L"}},
    {"npc_shopkeeper", 150, 175, {"root", "head", "hand_R"}},
    {"enemy_small", 30, 60, {"root", "body", "top"}},
    {"enemy_large", 150, 250, {"root", "hips", "head", "tail_1"}},
};

class SampleCharaModels : public DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        registerModelLoader();
        registerTextureLoader();
    }
    void releaseServices() override {
        vantor::setModelLoader(nullptr);
        vantor::setTextureLoader(nullptr);
    }
    // Copies a file of sample-data/Data/Win32 into the service's folder.
    void copySample(const std::string& path) {
        const std::vector<std::uint8_t> bytes =
            z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
        ASSERT_FALSE(bytes.empty()) << path;
        writeResource(path, bytes);
    }
    template <class T>
    static T* objectOf(const VNResourceHandle* handle) {
        return handle ? dynamic_cast<T*>(handle->get()) : nullptr;
    }
};

// The smallest box round every vertex of every vertex buffer (positions at offset 0).
void vertexBounds(const CModelData& data, float lo[3], float hi[3]) {
    for (int i = 0; i < 3; ++i) {
        lo[i] = 1e30f;
        hi[i] = -1e30f;
    }
    CCreateModelDataCallBack callback;
    for (std::uint32_t b = 0; b < data.vertexBuffers->count; ++b) {
        const S_MODEL_VERTEX_BUFFER& vb = (*data.vertexBuffers)[b];
        void* bytes = nullptr;
        callback.lockStream(&bytes, 0, vb.stream);
        ASSERT_NE(bytes, nullptr);
        const std::uint32_t count = vb.stream->m_size / vb.stride;
        for (std::uint32_t v = 0; v < count; ++v) {
            float p[3];
            std::memcpy(p, static_cast<const std::uint8_t*>(bytes) + std::size_t{v} * vb.stride,
                        sizeof p);
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
        callback.unlockStream(vb.stream);
    }
}

std::uint32_t triangleCount(const CModelData& data) {
    std::uint32_t triangles = 0;
    for (std::uint32_t s = 0; s < data.submeshes->count; ++s) {
        const S_MODEL_SUBMESH* sub = (*data.submeshes)[s];
        for (std::uint32_t r = 0; r < sub->itemCount(); ++r)
            triangles += sub->ranges()[r].primitiveCount;
    }
    return triangles;
}

float poseDifference(const S_MODEL_MESH_GROUP* group, const CMotionData* motion, float a, float b) {
    const std::uint32_t bones = group->skeleton->boneCount;
    std::vector<S_MODEL_BONE> first(group->bones, group->bones + bones);
    std::vector<S_MODEL_BONE> second = first;
    samplePose(group, first.data(), 0, motion, a);
    samplePose(group, second.data(), 0, motion, b);
    float most = 0.0f;
    for (std::uint32_t k = 0; k < bones; ++k) {
        for (int i = 0; i < 4; ++i)
            most = std::max(most, std::fabs(first[k].rotation[i] - second[k].rotation[i]));
        for (int i = 0; i < 3; ++i)
            most = std::max(most, std::fabs(first[k].translation[i] - second[k].translation[i]));
    }
    return most;
}

std::int32_t boneIndex(const std::vector<std::pair<std::string, std::int32_t>>& found,
                       const char* name) {
    for (const auto& [bone, index] : found) {
        if (bone == name) return index;
    }
    return -1;
}

// The tool hand hangs from the right hand; the four tail bones are one chain of consecutive
// bones, each the parent of the next, as a bone chain's head and tail indices name it.
void expectLeaderSkeleton(const S_MODEL_MESH_GROUP* group,
                          const std::vector<std::pair<std::string, std::int32_t>>& found) {
    const std::int32_t hand = boneIndex(found, "hand_R");
    const std::int32_t tool = boneIndex(found, "H_4_R_HandAttach");
    ASSERT_GE(hand, 0);
    ASSERT_GE(tool, 0);
    EXPECT_EQ(group->bones[tool].parent, hand);
    const std::int32_t first = boneIndex(found, "tail_0");
    ASSERT_GE(first, 0);
    EXPECT_EQ(group->bones[first].parent, boneIndex(found, "head"));
    for (std::int32_t k = 1; k < 4; ++k) {
        const std::string name = "tail_" + std::to_string(k);
        EXPECT_EQ(boneIndex(found, name.c_str()), first + k) << name;
        EXPECT_EQ(group->bones[first + k].parent, first + k - 1) << name;
    }
}

// A field motion's parts (the leader's divisions of it) cover the clip end to end; each moves,
// and a part that loops ends in the pose it starts with: the leap's five (the fall loops) and
// the pick-up's two.
template <std::size_t N>
void expectDivisions(const S_MODEL_MESH_GROUP* group, const std::vector<VNResourceHandle*>& clips,
                     const std::string& clip, const z64test::SampleMotionDivision (&divisions)[N]) {
    SCOPED_TRACE(clip);
    const CMotionData* motion = nullptr;
    for (const VNResourceHandle* handle : clips) {
        if (handle != nullptr && handle->name().rfind("pc00a_" + clip + ".", 0) == 0)
            motion = dynamic_cast<const CMotionData*>(handle->get());
    }
    ASSERT_NE(motion, nullptr);
    EXPECT_EQ(divisions[0].start, 0);
    EXPECT_NEAR(static_cast<float>(divisions[N - 1].end) / 30.0f, motion->duration(), 1e-4f);
    for (std::size_t d = 0; d < N; ++d) {
        SCOPED_TRACE(d);
        if (d > 0) {
            EXPECT_EQ(divisions[d].start, divisions[d - 1].end);
        }
        const float start = static_cast<float>(divisions[d].start) / 30.0f;
        const float end = static_cast<float>(divisions[d].end) / 30.0f;
        EXPECT_GT(poseDifference(group, motion, start, start + (end - start) / 4), 1e-3f);
        if (divisions[d].loops) {
            EXPECT_LT(poseDifference(group, motion, start, end), 1e-3f);
        } else {
            EXPECT_GT(poseDifference(group, motion, start, end), 1e-3f);
        }
    }
}

TEST_F(SampleCharaModels, EveryCharacterLoadsWithItsBonesTexturesAndMotions) {
    for (const CharaExpectation& chara : kCharas) {
        SCOPED_TRACE(chara.model);
        const std::string model = chara.model;
        const std::string folder = z64test::charaSampleFolder(model) + "/";
        const std::string packagePath = folder + model + ".vantor.gz";
        const std::string texturePath = folder + model + ".v9t";
        const std::string motionPath = folder + model + "/" + model + "_field.vantor.gz";
        copySample(packagePath);
        copySample(texturePath);
        copySample(motionPath);
        if (HasFatalFailure()) return;

        VNResourceHandle* package = vantor::requestModelArchive(packagePath.c_str(), 1);
        VNResourceHandle* textures = vantor::requestTexture(texturePath.c_str(), 1);
        VNResourceHandle* motions = vantor::requestMotion(motionPath.c_str(), 1);
        ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
        ASSERT_EQ(textures->wait(), vantor::RESOURCE_LOADED);
        ASSERT_EQ(motions->wait(), vantor::RESOURCE_LOADED);

        // The package: model, texture set, bone names.
        const auto& items = package->subHandles();
        ASSERT_GE(items.size(), 3u);
        auto* data = objectOf<CModelData>(items[0]);
        ASSERT_NE(data, nullptr);
        EXPECT_NE(objectOf<CDX9TexContext>(items[1]), nullptr);
        auto* names = objectOf<vantor::VNResourceOid>(items[2]);
        ASSERT_NE(names, nullptr);
        auto* set = objectOf<CDX9TexContext>(textures);
        ASSERT_NE(set, nullptr);
        EXPECT_GE(set->m_count, 1u);

        // The stated bounds are the vertices' own, and the figure stands on the ground.
        ASSERT_NE(data->vertexBuffers, nullptr);
        float lo[3], hi[3];
        vertexBounds(*data, lo, hi);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(data->boundsA[i], lo[i], 1e-3f) << i;
            EXPECT_NEAR(data->boundsB[i], hi[i], 1e-3f) << i;
        }
        EXPECT_NEAR(lo[1], 0.0f, 1.0f);
        EXPECT_GE(hi[1] - lo[1], chara.minHeight);
        EXPECT_LE(hi[1] - lo[1], chara.maxHeight);
        const std::uint32_t triangles = triangleCount(*data);
        EXPECT_GE(triangles, 100u);
        EXPECT_LE(triangles, 1500u);

        // Bones: as many names as bones, the named ones present, "root" first.
        ASSERT_NE(data->meshGroups, nullptr);
        ASSERT_GE(data->meshGroups->setZeroCount, 1u);
        EXPECT_EQ(data->meshGroups->setOneCount, 1u);  // the shadow casters
        const S_MODEL_MESH_GROUP* group = data->meshGroups->setZero[0];
        ASSERT_NE(group->skeleton, nullptr);
        const std::uint32_t bones = group->skeleton->boneCount;
        EXPECT_EQ(names->size(), bones);
        std::vector<std::pair<std::string, std::int32_t>> found;
        names->collectNames(found, "");
        for (const char* bone : chara.bones) {
            const auto it = std::find_if(found.begin(), found.end(),
                                         [&](const auto& e) { return e.first == bone; });
            EXPECT_NE(it, found.end()) << bone;
            if (it != found.end()) {
                EXPECT_LT(static_cast<std::uint32_t>(it->second), bones);
            }
        }
        EXPECT_EQ(names->indexOf("root"), 0);

        // Motions: one clip per sample motion, named "<model>_<motion>", of its length, and
        // the leader's (or the person's) field motions after them; loops end where they start,
        // the field motions end at rest as they start; every clip moves (the idle breathes).
        std::vector<std::pair<std::string, z64test::SampleMotionTiming>> expected;
        for (std::size_t m = 0; m < std::size(z64test::kSampleMotions); ++m)
            expected.push_back({z64test::kSampleMotions[m], z64test::kSampleMotionTimings[m]});
        const bool leader = model == z64test::kLeaderModel;
        if (leader) {
            for (const z64test::LeaderFieldMotion& m : z64test::kLeaderFieldMotions)
                expected.push_back({m.clip, m.timing});
        }
        if (model == z64test::kPersonModel) {
            for (const z64test::LeaderFieldMotion& m : z64test::kPersonFieldMotions)
                expected.push_back({m.clip, m.timing});
        }
        const auto& clips = motions->subHandles();
        ASSERT_EQ(clips.size(), expected.size());
        for (std::size_t m = 0; m < clips.size(); ++m) {
            const std::string name = model + "_" + expected[m].first;
            SCOPED_TRACE(name);
            ASSERT_NE(clips[m], nullptr);
            EXPECT_EQ(clips[m]->name().substr(0, clips[m]->name().find('.')), name);
            const auto* motion = objectOf<CMotionData>(clips[m]);
            ASSERT_NE(motion, nullptr);
            const z64test::SampleMotionTiming timing = expected[m].second;
            EXPECT_NEAR(motion->duration(), timing.length, 1e-4f);
            const float length = timing.length;
            const float ends = poseDifference(group, motion, 0.0f, length);
            if (timing.loops || m >= std::size(z64test::kSampleMotions)) {
                EXPECT_LT(ends, 1e-3f);
            }
            EXPECT_GT(poseDifference(group, motion, 0.0f, length / 4), 1e-3f);
        }
        if (leader) {
            expectLeaderSkeleton(group, found);
            expectDivisions(group, clips, "leap", z64test::kLeaderJumpDivisions);
            expectDivisions(group, clips, "pick", z64test::kLeaderPickDivisions);
            ASSERT_EQ(std::size(z64test::kLeaderJumpDivisions), 5u);
            for (std::size_t d = 0; d < std::size(z64test::kLeaderJumpDivisions); ++d)
                EXPECT_EQ(z64test::kLeaderJumpDivisions[d].loops, d == 3) << d;
        }
        package->release();
        textures->release();
        motions->release();
    }
}

// The chest objects: one model of the chest's shapes with its lid on a bone at the hinge, a
// texture set of its own per look, and one clip, the objects' motion 0, in which the lid turns
// back and up about the hinge over its swing and then stays open.
TEST_F(SampleCharaModels, TheChestObjectsLidSwingsOpenAboutItsHingeAndStays) {
    const std::string folder = std::string(z64test::kChestObjectFolder) + "/";
    const std::string model = z64test::kChestObjectModel;
    const std::string packagePath = folder + model + ".vantor.gz";
    const std::string motionPath =
        folder + model + "/" + z64test::kChestObjectMotions + ".vantor.gz";
    copySample(packagePath);
    copySample(motionPath);
    for (const z64test::ChestObjectRow& row : z64test::kChestObjectRows)
        copySample(folder + row.texture + ".v9t");
    if (HasFatalFailure()) return;

    // Three looks, each a set of its own.
    std::vector<std::vector<std::uint8_t>> looks;
    for (const z64test::ChestObjectRow& row : z64test::kChestObjectRows) {
        SCOPED_TRACE(row.texture);
        const std::string path = folder + row.texture + ".v9t";
        VNResourceHandle* textures = vantor::requestTexture(path.c_str(), 1);
        ASSERT_EQ(textures->wait(), vantor::RESOURCE_LOADED);
        auto* set = objectOf<CDX9TexContext>(textures);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_count, 2u);
        textures->release();
        looks.push_back(z64test::readKnownAnswer("sample-data/Data/Win32/" + path));
        for (std::size_t k = 0; k + 1 < looks.size(); ++k) EXPECT_NE(looks[k], looks.back());
    }

    VNResourceHandle* package = vantor::requestModelArchive(packagePath.c_str(), 1);
    VNResourceHandle* motions = vantor::requestMotion(motionPath.c_str(), 1);
    ASSERT_EQ(package->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(motions->wait(), vantor::RESOURCE_LOADED);
    const auto& items = package->subHandles();
    ASSERT_GE(items.size(), 3u);
    auto* data = objectOf<CModelData>(items[0]);
    auto* names = objectOf<vantor::VNResourceOid>(items[2]);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(names, nullptr);
    float lo[3], hi[3];
    vertexBounds(*data, lo, hi);
    EXPECT_NEAR(lo[1], 0.0f, 1.0f);
    EXPECT_NEAR(hi[1] - lo[1], 70.0f, 1.0f);
    EXPECT_NEAR(hi[0] - lo[0], 94.0f, 1.0f);
    const S_MODEL_MESH_GROUP* group = data->meshGroups->setZero[0];
    ASSERT_NE(group->skeleton, nullptr);
    ASSERT_EQ(group->skeleton->boneCount, 2u);
    EXPECT_EQ(names->indexOf("root"), 0);
    const std::int32_t lid = names->indexOf("lid");
    ASSERT_EQ(lid, 1);
    EXPECT_EQ(group->bones[lid].parent, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(group->bones[lid].translation[i], z64test::kChestHinge[i]);

    const auto& clips = motions->subHandles();
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0]->name().substr(0, clips[0]->name().find('.')),
              model + "_" + z64test::kChestOpenClip);
    const auto* open = objectOf<CMotionData>(clips[0]);
    ASSERT_NE(open, nullptr);
    EXPECT_NEAR(open->duration(), z64test::kChestOpenSeconds, 1e-4f);
    // The lid's front edge, 10 cm up and 64 cm forward of the hinge, through the lid's pose.
    const auto frontEdge = [&](float t) {
        std::vector<S_MODEL_BONE> pose(group->bones, group->bones + 2);
        samplePose(group, pose.data(), 0, open, t);
        Matrix4 m{};
        const float zero[3] = {0.0f, 0.0f, 0.0f};
        composeRotationTranslation(m.m, pose[lid].rotation, zero);
        return m.transform({0.0f, 10.0f, 64.0f, 1.0f});
    };
    const Vector4 closed = frontEdge(0.0f);
    EXPECT_NEAR(closed.y, 10.0f, 1e-3f);
    EXPECT_NEAR(closed.z, 64.0f, 1e-3f);
    float lastHeight = closed.y;
    for (float t = 0.1f; t <= 0.55f; t += 0.1f) {
        const Vector4 p = frontEdge(t);
        EXPECT_GT(p.y, lastHeight) << t;  // rising while it swings
        lastHeight = p.y;
    }
    const Vector4 opened = frontEdge(z64test::kChestLidSwingSeconds);
    EXPECT_GT(opened.y, 55.0f);
    EXPECT_LT(opened.z, 0.0f);  // turned back past upright
    EXPECT_LT(poseDifference(group, open, z64test::kChestLidSwingSeconds, open->duration()), 1e-3f);
    // Only the lid moves.
    std::vector<S_MODEL_BONE> rest(group->bones, group->bones + 2);
    std::vector<S_MODEL_BONE> end = rest;
    samplePose(group, end.data(), 0, open, open->duration());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(end[0].rotation[i], rest[0].rotation[i], 1e-5f);
    package->release();
    motions->release();
}

}  // namespace
}  // namespace mgfx::testing
