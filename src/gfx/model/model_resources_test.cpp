// Models and motions built through the resource service: single requests and the model and
// motion entries of archives, on a real device with the library's loaders registered.
#include "gfx/model/model_resources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/motion_data.h"
#include "gfx/model/shape_data.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service_test_support.h"
#include "testing/model_file_writer.h"
#include "testing/motion_file_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/shape_file_writer.h"

namespace mgfx::testing {
namespace {

using vantor::VNResourceHandle;
using Bytes = std::vector<std::uint8_t>;

// Equal to the tag motion_data.cpp allocates under, so a tagged size of 0 at the end of a test
// means no motion block was left behind.
constexpr std::int32_t kModelTag = 7;

// A single triangle: nine floats give three positions of 12 bytes each.
Bytes mrModelFile() {
    return z64test::writeModelFile(z64test::simpleModelPlan({0, 0, 0, 1, 0, 0, 0, 1, 0}));
}

// Puts one channel into the first group. The curves are built with a value one above the duration,
// for example 3 for a duration of 2.
Bytes mrMotionFile(float duration) {
    z64test::MotionFilePlan plan;
    plan.duration = duration;
    plan.groups.resize(1);
    plan.groups[0].channels.push_back(
        {0, 2, z64test::constantMotionCurves({0, 0, 0, 1}, duration + 1.0f)});
    return z64test::motionFile(plan);
}

// Each test runs with the loaders registered, and ends by comparing heap use and the live object
// count with the state before its requests.
class ModelResources : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // test the code below would run on a half-made fixture.
        if (HasFatalFailure()) return;
        registerModelLoader();
        // Counted after the base setup, so whatever that created belongs to the baseline and only
        // objects made by the test itself show up as a difference.
        objectsBefore = d3d9::liveObjectCount();
    }
    // Takes back the table set by registerModelLoader in SetUp.
    void releaseServices() override { vantor::setModelLoader(nullptr); }

    template <class T>
    static T* objectOf(const VNResourceHandle* handle) {
        // A null handle, a handle without an object and an object of another type all give null. A
        // non-null result therefore proves both that the load worked and that the right loader
        // made the object.
        return handle ? dynamic_cast<T*>(handle->get()) : nullptr;
    }

    std::size_t objectsBefore = 0;
};

// Checks the plain path: one request of each kind, contents inspected while the handles are held,
// then nothing left after release.
TEST_F(ModelResources, SingleModelAndMotionReachTheLoadedState) {
    writeResource("chr/body.m9v", mrModelFile());
    writeResource("mot/idle.a9v", mrMotionFile(2.0f));
    VNResourceHandle* model = vantor::requestModel("chr/body.m9v", 1);
    VNResourceHandle* motion = vantor::requestMotionData("mot/idle.a9v", 1);
    // The wait comes before any look at the object, since the request may still be in progress
    // when it returns its handle.
    ASSERT_EQ(model->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(motion->wait(), vantor::RESOURCE_LOADED);
    auto* data = objectOf<CModelData>(model);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->vertexBuffers, nullptr);
    EXPECT_EQ(data->vertexBuffers->count, 1u);
    // Three vertices of three 4-byte floats: 3 * 12 = 36.
    EXPECT_EQ((*data->vertexBuffers)[0].stream->m_size, 36u);
    auto* motionData = objectOf<CMotionData>(motion);
    ASSERT_NE(motionData, nullptr);
    // The loader subtracts kMotionDurationBias from the stored duration, so the comparison allows
    // a small difference.
    EXPECT_NEAR(motionData->duration(), 2.0f, 1e-4f);
    // From here on data and motionData must not be used, because these releases drop the objects
    // behind them. The leak checks below only mean something after this point.
    EXPECT_EQ(model->release(), 0);
    EXPECT_EQ(motion->release(), 0);
    EXPECT_EQ(heaps->main().getTagUsedSize(kModelTag), 0u);
    EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
}

TEST_F(ModelResources, FailingLoadsEndFailedWithNothingLeft) {
    Bytes cut = mrModelFile();
    cut.resize(cut.size() - 5);  // the index data ends early: streams were made, then dropped
    writeResource("chr/cut.m9v", cut);
    writeResource("mot/zero.a9v", mrMotionFile(0.0f));  // a duration of 0 is refused
    VNResourceHandle* model = vantor::requestModel("chr/cut.m9v", 1);
    VNResourceHandle* motion = vantor::requestMotionData("mot/zero.a9v", 1);
    EXPECT_EQ(model->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(motion->wait(), vantor::RESOURCE_FAILED);
    EXPECT_EQ(model->get(), nullptr);
    EXPECT_EQ(motion->get(), nullptr);
    // A failed request still has a handle to give back, even though it holds no object.
    model->release();
    motion->release();
    EXPECT_EQ(heaps->main().getTagUsedSize(kModelTag), 0u);
    EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
}

TEST_F(ModelResources, ArchiveEntriesGetModelsAndMotions) {
    // Model archive: model, texture set (no texture loader here), object ids, a further model,
    // shape slot.
    std::vector<z64test::ResourceItem> items = {{"ma_body", mrModelFile(), 0},
                                                {"ma_tex", Bytes{1, 2, 3}, 0},
                                                {"ma_ids", Bytes{1, 'a', 255}, 0},
                                                {"ma_hat", mrModelFile(), 0},
                                                {"ma_shape", Bytes{9, 9}, 0}};
    writeResource("chr/ma_MODEL.vantor", z64test::resourceArchive(items));
    VNResourceHandle* archive = vantor::requestModelArchive("chr/ma_MODEL.vantor", 1);
    // The archive counts as loaded although two of its entries end without an object, so callers
    // have to check each slot.
    ASSERT_EQ(archive->wait(), vantor::RESOURCE_LOADED);
    const auto& slots = archive->subHandles();
    ASSERT_EQ(slots.size(), 5u);
    EXPECT_NE(objectOf<CModelData>(slots[0]), nullptr);
    EXPECT_EQ(slots[1]->get(), nullptr);
    EXPECT_NE(objectOf<CModelData>(slots[3]), nullptr);
    // Two bytes of 9 are no shape file, so this slot stays empty without affecting the models
    // beside it.
    EXPECT_EQ(slots[4]->get(), nullptr);

    Bytes badMotion = mrMotionFile(1.0f);
    // Inverting the first byte spoils just this entry. The good motions on either side show that a
    // refused entry neither stops the ones after it nor fails the pack.
    badMotion[0] ^= 0xFF;
    std::vector<z64test::ResourceItem> motions = {{"mp_walk", mrMotionFile(1.0f), 0},
                                                  {"mp_bad", badMotion, 0},
                                                  {"mp_run", mrMotionFile(3.0f), 0}};
    writeResource("mot/pack.vantor", z64test::resourceArchive(motions));
    VNResourceHandle* pack = vantor::requestMotion("mot/pack.vantor", 1);
    ASSERT_EQ(pack->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(pack->subHandles().size(), 3u);
    EXPECT_NE(objectOf<CMotionData>(pack->subHandles()[0]), nullptr);
    EXPECT_EQ(pack->subHandles()[1]->get(), nullptr);
    auto* run = objectOf<CMotionData>(pack->subHandles()[2]);
    ASSERT_NE(run, nullptr);
    // The two good motions differ in duration, 1 and 3, so this also proves that the third entry
    // kept its own slot instead of moving up into the empty one.
    EXPECT_NEAR(run->duration(), 3.0f, 1e-4f);

    // Only the archive handles are released. The slot handles are reached through them and get no
    // release of their own here.
    EXPECT_EQ(archive->release(), 0);
    EXPECT_EQ(pack->release(), 0);
    EXPECT_EQ(heaps->main().getTagUsedSize(kModelTag), 0u);
    EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
}

// Loads the same shape file twice, once behind a part model and once without, to show that the
// part decides whether the shape is prepared.
TEST_F(ModelResources, ModelArchiveShapeLoadsPreparedOnItsPartModel) {
    // One part of one target over a base whose positions sit at byte 4 of 20-byte vertices.
    const Bytes partModel =
        z64test::writeModelFile(z64test::simpleModelPlan({1, 2, 3, 4, 5, 6, 7, 8, 9}, 20, 4));
    z64test::ShapeFilePlan plan;
    plan.parts.push_back({});
    // The target has three positions, as many as the part model has vertices.
    plan.parts[0].targets.push_back(
        z64test::writeModelFile(z64test::simpleModelPlan({0, 1, 0, 0, 1, 0, 0, 1, 0})));
    const Bytes shapeFile = z64test::writeShapeFile(plan);

    // Five items: body, texture set, ids, the part, the shape; four: the shape follows the ids.
    const std::vector<z64test::ResourceItem> withPart = {{"ms_body", mrModelFile(), 0},
                                                         {"ms_tex", Bytes{1, 2, 3}, 0},
                                                         {"ms_ids", Bytes{1, 'a', 255}, 0},
                                                         {"ms_face", partModel, 0},
                                                         {"ms_shape", shapeFile, 0}};
    std::vector<z64test::ResourceItem> withoutPart = withPart;
    // Drops ms_face, which moves the shape from slot 4 to slot 3.
    withoutPart.erase(withoutPart.begin() + 3);
    // Turns ms_body into mn_body and so on, so the two archives have no entry name in common.
    for (auto& item : withoutPart) item.name[1] = 'n';
    writeResource("chr/ms_MODEL.vantor", z64test::resourceArchive(withPart));
    writeResource("chr/mn_MODEL.vantor", z64test::resourceArchive(withoutPart));

    VNResourceHandle* archive = vantor::requestModelArchive("chr/ms_MODEL.vantor", 1);
    ASSERT_EQ(archive->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(archive->subHandles().size(), 5u);
    auto* shape = objectOf<CShapeData>(archive->subHandles()[4]);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->partCount, 1u);
    EXPECT_EQ(shape->part(0)->targetCount, 1u);
    EXPECT_EQ(shape->part(0)->bufferIndex, 0);  // prepared on the part model
    // The offset given to simpleModelPlan for the part model. The body model is built without one,
    // so a 4 points to the part as the base.
    EXPECT_EQ(shape->part(0)->positionOffset, 4);
    ASSERT_NE(shape->part(0)->base, nullptr);
    EXPECT_EQ(shape->part(0)->base->count, 3u);

    VNResourceHandle* bare = vantor::requestModelArchive("chr/mn_MODEL.vantor", 1);
    ASSERT_EQ(bare->wait(), vantor::RESOURCE_LOADED);
    ASSERT_EQ(bare->subHandles().size(), 4u);
    // A missing base is no failure: loadShapeResource passes null on and the shape still loads,
    // with its part left unprepared.
    auto* unprepared = objectOf<CShapeData>(bare->subHandles()[3]);
    ASSERT_NE(unprepared, nullptr);
    ASSERT_EQ(unprepared->partCount, 1u);
    EXPECT_EQ(unprepared->part(0)->bufferIndex, -1);  // no part model to prepare it on

    EXPECT_EQ(archive->release(), 0);
    EXPECT_EQ(bare->release(), 0);
    EXPECT_EQ(heaps->main().getTagUsedSize(kModelTag), 0u);
    EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
}

}  // namespace
}  // namespace mgfx::testing
