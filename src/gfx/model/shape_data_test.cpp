// Shape data: the reader's refusals, the blend, shape vertex tables and shape-weight motions.
#include "gfx/model/shape_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"
#include "system/mgfx/streams.h"
#include "testing/failing_allocator.h"
#include "testing/model_file_writer.h"
#include "testing/motion_file_writer.h"
#include "testing/shape_file_writer.h"

namespace {

using z64test::ModelFilePlan;
using z64test::ShapeFilePlan;

// Base: three vertices of 20 bytes with the position at byte 4; the other bytes are marked.
const std::vector<float> kShapeBase = {1, 2, 3, 4, 5, 6, 7, 8, 9};
// Targets hold offsets, not finished positions, since blend adds weight times target to the base.
// This one moves only y, by 2, 4 and 8.
const std::vector<float> kShapeUp = {0, 2, 0, 0, 4, 0, 0, 8, 0};
const std::vector<float> kShapeRight = {4, 0, 0, 8, 0, 0, 16, 0, 0};

// With secondBuffer the model gets another vertex buffer that no part in these tests animates,
// which createShapeVertexTable must share instead of copying.
ModelFilePlan shapeBasePlan(bool secondBuffer) {
    ModelFilePlan plan = z64test::simpleModelPlan(kShapeBase, 20, 4);
    for (z64test::ModelChunkPlan& chunk : plan.chunks) {
        for (z64test::ModelSubChunkPlan& sub : chunk.geometry.subChunks) {
            for (z64test::ModelVertexBufferPlan& buffer : sub.vertexBuffers) {
                for (std::size_t i = 0; i < buffer.data.size(); ++i) {
                    // Position bytes are 4 to 15 of each 20, so 0 to 3 and 16 to 19 get the mark
                    // that markBytesKept looks for after a blend.
                    if (i % 20 < 4 || i % 20 >= 16) buffer.data[i] = 0xA5;
                }
            }
            if (secondBuffer && !sub.vertexBuffers.empty()) {
                z64test::ModelVertexBufferPlan more;
                more.stride = 8;
                more.count = 3;
                sub.vertexBuffers.push_back(more);
            }
        }
    }
    return plan;
}

// Without a position usage shapeFindPositions finds no match and the target loads with an empty
// record. The value 100 would show at once in a blend result if the target were used by mistake.
std::vector<std::uint8_t> shapeNoPositionModel() {
    ModelFilePlan plan = z64test::simpleModelPlan({100, 100, 100, 100, 100, 100, 100, 100, 100});
    for (z64test::ModelChunkPlan& chunk : plan.chunks) {
        for (z64test::ModelSubChunkPlan& sub : chunk.geometry.subChunks) {
            for (z64test::ModelAttributeSetPlan& set : sub.attributeSets) {
                set.elements[0].usage = 3;  // a normal, not a position
            }
        }
    }
    return z64test::writeModelFile(plan);
}

ShapeFilePlan shapeFilePlan(std::vector<std::vector<std::uint8_t>> targets) {
    ShapeFilePlan plan;
    plan.parts.push_back({});
    plan.parts[0].targets = std::move(targets);
    return plan;
}

// The load helpers wrap the bytes in a stream on the stack, which is enough because loading
// finishes before they return. A null allocator leaves the choice to the loader.
class ShapeDataTest : public mgfx::testing::DeviceTest {
protected:
    mgfx::CModelData* loadModel(const std::vector<std::uint8_t>& bytes,
                                mgfx::IMemoryAllocator* allocator = nullptr) {
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::CModelData::CreateModelData(&stream, device, allocator, nullptr);
    }
    mgfx::CShapeData* loadShape(const std::vector<std::uint8_t>& bytes, mgfx::CModelData* base,
                                mgfx::IMemoryAllocator* allocator = nullptr) {
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return mgfx::loadShapeData(&stream, base, device, allocator, nullptr);
    }
    // The three position floats of each vertex of a stream (stride 20, offset 4).
    static std::vector<float> positionsOf(mgfx::CDX9VertexStream* stream) {
        std::vector<float> out;
        const auto* bytes = static_cast<const std::uint8_t*>(stream->lock(0));
        // A stream that cannot be locked gives an empty vector, which then fails the comparison
        // with nine expected floats.
        if (bytes == nullptr) return out;
        for (std::uint32_t i = 0; i < stream->m_size / 20; ++i) {
            float p[3];
            std::memcpy(p, bytes + 20 * i + 4, sizeof p);
            out.insert(out.end(), p, p + 3);
        }
        stream->unlock();
        return out;
    }
    static bool markBytesKept(mgfx::CDX9VertexStream* stream) {
        const auto* bytes = static_cast<const std::uint8_t*>(stream->lock(0));
        bool kept = bytes != nullptr;
        for (std::uint32_t i = 0; kept && i < stream->m_size; ++i) {
            if (i % 20 < 4 || i % 20 >= 16) kept = bytes[i] == 0xA5;
        }
        stream->unlock();
        return kept;
    }
};

// Each file gets a fresh counting allocator, so live() being 0 at the end proves that both the
// accepted and the refused files gave back everything.
TEST_F(ShapeDataTest, CorpusFilesLoadOrAreRefused) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(false)));
    ASSERT_NE(base, nullptr);
    for (const z64test::ShapeCorpusFile& file : z64test::shapeFileCorpus()) {
        z64test::FailingAllocator allocator;
        mgfx::CShapeData* shape = loadShape(file.bytes, base, &allocator);
        EXPECT_EQ(shape != nullptr, file.valid) << file.name;
        if (shape != nullptr) {
            EXPECT_EQ(shape->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0) << file.name;
    }
    // The count reaches zero because shape data copies positions from the base and keeps no
    // reference to it.
    EXPECT_EQ(base->release(), 0);
}

// Starts from one plan that loads and breaks a single field in each copy, so a null result points
// to the check of that field.
TEST_F(ShapeDataTest, VersionAndCountsAreChecked) {
    const std::vector<std::uint8_t> up =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeUp));
    ShapeFilePlan good = shapeFilePlan({up});
    mgfx::CShapeData* shape = loadShape(z64test::writeShapeFile(good), nullptr);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->partCount, 1u);
    EXPECT_EQ(shape->part(0)->targetCount, 1u);
    EXPECT_EQ(shape->part(0)->bufferIndex, -1);  // no base given
    EXPECT_EQ(shape->part(1), nullptr);
    EXPECT_EQ(shape->release(), 0);

    ShapeFilePlan version = good;
    version.version = "0021";
    ShapeFilePlan tag = good;
    tag.tag = "_H9W";
    ShapeFilePlan parts = good;
    // One more than CShapeData::kMaxParts, which is 64; the reader refuses the count before it
    // reads the offset table.
    parts.partCountOverride = 65;
    ShapeFilePlan targets = good;
    // One more than CShapePartData::kMaxTargets, refused before the part is allocated.
    targets.parts[0].targetCountOverride = 65;
    ShapeFilePlan longPart = good;
    longPart.parts[0].sizeOverride = 100000;  // ends past the next offset: a negative skip
    ShapeFilePlan offset = good;
    // With one part the offset table ends at byte 20, so the first offset has to be at least that.
    offset.offsetOverrides = {8};  // before the end of the offset table
    for (const ShapeFilePlan* plan : {&version, &tag, &parts, &targets, &longPart, &offset}) {
        EXPECT_EQ(loadShape(z64test::writeShapeFile(*plan), nullptr), nullptr);
    }
}

// Both files load, because the reader allows 64 parts; only the table for 33 is refused.
TEST_F(ShapeDataTest, VertexTablesServeAtMost32Parts) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(false)));
    ASSERT_NE(base, nullptr);
    for (std::size_t parts : {32u, 33u}) {
        ShapeFilePlan plan;
        plan.parts.resize(parts);
        mgfx::CShapeData* shape = loadShape(z64test::writeShapeFile(plan), base);
        ASSERT_NE(shape, nullptr);
        mgfx::SShapeVertexTable* table = shape->createShapeVertexTable(base);
        EXPECT_EQ(table != nullptr, parts == 32u);
        // Called for the refused table too, as releaseShapeVertexTable accepts null.
        shape->releaseShapeVertexTable(table);
        EXPECT_EQ(shape->release(), 0);
    }
    EXPECT_EQ((*base->vertexBuffers)[0].stream->getRefCount(), 1);
    EXPECT_EQ(base->release(), 0);
}

TEST_F(ShapeDataTest, BlendEqualsTheHandResult) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(false)));
    ASSERT_NE(base, nullptr);
    const std::vector<std::uint8_t> up =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeUp));
    // Stride 24 and offset 8 differ from the base layout. Extraction packs both into 16-byte
    // positions, so blend needs no matching layouts.
    const std::vector<std::uint8_t> right =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeRight, 24, 8));
    // The target without positions sits in the middle and must keep its slot: weight 2 still
    // belongs to the last target.
    mgfx::CShapeData* shape = loadShape(
        z64test::writeShapeFile(shapeFilePlan({up, shapeNoPositionModel(), right})), base);
    ASSERT_NE(shape, nullptr);
    mgfx::CShapePartData* part = shape->part(0);
    EXPECT_EQ(part->bufferIndex, 0);
    EXPECT_EQ(part->positionOffset, 4);
    EXPECT_EQ(part->targets[1].positions, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(part->base->positions) % 128, 0u);
    // The loader has prepared the part already, so a second call reports false.
    EXPECT_FALSE(part->prepareBase(base, nullptr, nullptr));

    mgfx::SShapeVertexTable* table = shape->createShapeVertexTable(base);
    ASSERT_NE(table, nullptr);
    mgfx::CDX9VertexStream* animated = (*table)[0].stream;
    struct Case {
        std::vector<float> weights;
        std::vector<float> expected;
    };
    // Adds in the same order as blend, so the floats can be compared exactly. For weights 0.5 and
    // 0.25 vertex 0 is (1, 2, 3) + (0, 1, 0) + (1, 0, 0) = (2, 3, 3).
    auto sum = [](float w0, float w2) {
        std::vector<float> out(9);
        for (int i = 0; i < 9; ++i) out[i] = kShapeBase[i] + w0 * kShapeUp[i] + w2 * kShapeRight[i];
        return out;
    };
    // The second and third rows sit on either side of the 0.05 threshold, and 0.05f itself counts.
    // In the fourth, -1 falls below it, and 5 belongs to the target without positions.
    const Case cases[] = {
        {{0.5f, 1.0f, 0.25f}, sum(0.5f, 0.25f)},  // the target without positions adds nothing
        {{0.049f, 0.0f, 0.049f}, kShapeBase},
        {{0.05f, 0.0f, 0.0f}, sum(0.05f, 0.0f)},
        {{-1.0f, 5.0f, 1.0f}, sum(0.0f, 1.0f)},
        {{1.0f}, sum(1.0f, 0.0f)},                     // fewer weights than targets
        {{0.0f, 0.0f, 0.0f, 1.0f, 1.0f}, kShapeBase},  // more weights than targets
    };
    // All cases write into the same stream, so a blend that added to the previous result instead
    // of the base would fail from the second case on.
    for (const Case& c : cases) {
        part->blend(table, c.weights.data(), static_cast<std::uint32_t>(c.weights.size()));
        EXPECT_EQ(positionsOf(animated), c.expected);
        EXPECT_TRUE(markBytesKept(animated));
    }
    // The model's own stream was never written.
    EXPECT_EQ(positionsOf((*base->vertexBuffers)[0].stream), kShapeBase);
    shape->releaseShapeVertexTable(table);
    EXPECT_EQ(shape->release(), 0);
    EXPECT_EQ(base->release(), 0);
}

TEST_F(ShapeDataTest, BlendWritesOnlyVerticesEveryArrayHas) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(false)));
    ASSERT_NE(base, nullptr);
    // A target of two vertices against a base of three.
    const std::vector<std::uint8_t> small =
        z64test::writeModelFile(z64test::simpleModelPlan({0, 1, 0, 0, 1, 0}));
    mgfx::CShapeData* shape = loadShape(z64test::writeShapeFile(shapeFilePlan({small})), base);
    ASSERT_NE(shape, nullptr);
    mgfx::SShapeVertexTable* table = shape->createShapeVertexTable(base);
    ASSERT_NE(table, nullptr);
    const float weight = 1.0f;
    // The two shared vertices gain 1 in y: (1, 2, 3) becomes (1, 3, 3) and (4, 5, 6) becomes (4,
    // 6, 6). The third keeps the (7, 8, 9) that the stream copy brought along.
    shape->part(0)->blend(table, &weight, 1);
    EXPECT_EQ(positionsOf((*table)[0].stream), (std::vector<float>{1, 3, 3, 4, 6, 6, 7, 8, 9}));
    // An unprepared part blends nothing.
    mgfx::CShapeData* loose = loadShape(z64test::writeShapeFile(shapeFilePlan({small})), nullptr);
    ASSERT_NE(loose, nullptr);
    // A weight that would be seen at once: had anything been written, y would be 4 and 7 instead
    // of 3 and 6.
    const float two = 2.0f;
    loose->part(0)->blend(table, &two, 1);
    EXPECT_EQ(positionsOf((*table)[0].stream), (std::vector<float>{1, 3, 3, 4, 6, 6, 7, 8, 9}));
    EXPECT_EQ(loose->release(), 0);
    shape->releaseShapeVertexTable(table);
    EXPECT_EQ(shape->release(), 0);
    EXPECT_EQ(base->release(), 0);
}

// Two objects on one model each get their own copy of buffer 0 and share buffer 1, which the
// reference counts below show.
TEST_F(ShapeDataTest, ModelObjectsOwnTheirAnimatedBuffersAndShareTheRest) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(true)));
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->vertexBuffers->count, 2u);
    const std::vector<std::uint8_t> up =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeUp));
    mgfx::CShapeData* shape = loadShape(z64test::writeShapeFile(shapeFilePlan({up})), base);
    ASSERT_NE(shape, nullptr);
    mgfx::CDX9VertexStream* shared = (*base->vertexBuffers)[1].stream;
    mgfx::CDX9VertexStream* own = (*base->vertexBuffers)[0].stream;
    {
        // The objects live in this inner block so that their destructors have dropped the
        // references before the last counts are taken.
        mgfx::CModelObject a;
        mgfx::CModelObject b;
        a.setData(base, nullptr, nullptr, nullptr);
        b.setData(base, nullptr, nullptr, nullptr);
        a.setShapeData(shape);
        b.setShapeData(shape);
        ASSERT_NE(a.shapeVertexTable, nullptr);
        ASSERT_NE(b.shapeVertexTable, nullptr);
        // One reference from the loader and one from each object.
        EXPECT_EQ(shape->getRefCount(), 3);
        EXPECT_EQ((*a.shapeVertexTable)[1].stream, shared);
        EXPECT_EQ((*b.shapeVertexTable)[1].stream, shared);
        // The model's table and the two shape tables hold one reference each.
        EXPECT_EQ(shared->getRefCount(), 3);
        mgfx::CDX9VertexStream* mine = (*a.shapeVertexTable)[0].stream;
        EXPECT_NE(mine, own);
        EXPECT_NE(mine, (*b.shapeVertexTable)[0].stream);
        EXPECT_EQ(mine->m_size, own->m_size);
        // shapeStreamCopy clears bits 1 to 7 of the usage and sets bit 0, so the low seven bits
        // read 1.
        EXPECT_EQ(mine->m_usage & 0x7F, 1u);
        EXPECT_EQ((*a.shapeVertexTable)[0].stride, 20u);
        EXPECT_EQ(positionsOf(mine), kShapeBase);
        EXPECT_TRUE(markBytesKept(mine));
        // Dropping the shape data also drops the object's table, which takes one reference off the
        // shared stream and one off the shape.
        b.setShapeData(nullptr);
        EXPECT_EQ(b.shapeVertexTable, nullptr);
        EXPECT_EQ(shared->getRefCount(), 2);
        EXPECT_EQ(shape->getRefCount(), 2);
    }
    EXPECT_EQ(shared->getRefCount(), 1);
    EXPECT_EQ(shape->release(), 0);
    EXPECT_EQ(base->release(), 0);
}

// A first load counts the allocation requests; the load is then repeated with request 0, 1, 2 and
// so on failing, so each point where memory can run out is tried in turn.
TEST_F(ShapeDataTest, EveryFailedAllocationLeavesNothing) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(true)));
    ASSERT_NE(base, nullptr);
    const std::vector<std::uint8_t> up =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeUp));
    ShapeFilePlan plan = shapeFilePlan({up, up});
    // The second part makes some failures happen after a complete part has been stored, which the
    // release of the shape data then has to free.
    plan.parts.push_back(plan.parts[0]);
    const std::vector<std::uint8_t> bytes = z64test::writeShapeFile(plan);
    z64test::FailingAllocator counting;
    mgfx::CShapeData* whole = loadShape(bytes, base, &counting);
    ASSERT_NE(whole, nullptr);
    const long requests = counting.requests();
    EXPECT_EQ(whole->release(), 0);
    for (long n = 0; n < requests; ++n) {
        z64test::FailingAllocator allocator(n);
        EXPECT_EQ(loadShape(bytes, base, &allocator), nullptr) << "request " << n;
        EXPECT_EQ(allocator.live(), 0) << "request " << n;
    }
    // A table whose allocation fails is null, and the model's streams keep their counts.
    z64test::FailingAllocator tableAllocator;
    mgfx::CShapeData* shape = loadShape(bytes, base, &tableAllocator);
    ASSERT_NE(shape, nullptr);
    // The number of requests so far is the index of the next one, and that is the table's
    // allocation, the first in createShapeVertexTable.
    tableAllocator.failAt(tableAllocator.requests());
    EXPECT_EQ(shape->createShapeVertexTable(base), nullptr);
    EXPECT_EQ((*base->vertexBuffers)[1].stream->getRefCount(), 1);
    EXPECT_EQ(shape->release(), 0);
    EXPECT_EQ(tableAllocator.live(), 0);
    EXPECT_EQ(base->release(), 0);
}

// Each applied motion blends into the stream that is not drawn and then swaps it with the drawn
// one, so the stream being drawn is not written.
TEST_F(ShapeDataTest, ShapeWeightMotionAlternatesTwoStreams) {
    mgfx::CModelData* base = loadModel(z64test::writeModelFile(shapeBasePlan(false)));
    ASSERT_NE(base, nullptr);
    const std::vector<std::uint8_t> up =
        z64test::writeModelFile(z64test::simpleModelPlan(kShapeUp));
    mgfx::CShapeData* shape = loadShape(z64test::writeShapeFile(shapeFilePlan({up})), base);
    ASSERT_NE(shape, nullptr);

    // Channel 0 a node channel (weight 0 for target 0 is not taken), channel 1 ... : the
    // weight of target j is channel j's curve; target 0 rises 0, 0.5, 1 over time 0..2.
    z64test::MotionFilePlan plan;
    plan.kind = 4;
    plan.duration = 2.0f;
    plan.groups.resize(1);
    plan.groups[0].channels.push_back(
        {0, 401, {z64test::linearMotionCurve({0.0f, 0.5f, 1.0f}, 1.0f)}});
    plan.groups[0].channels.push_back({1, 2, z64test::constantMotionCurves({0, 0, 0, 1}, 3.0f)});
    const std::vector<std::uint8_t> bytes = z64test::motionFile(plan);
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    mgfx::CMotionData* motion = mgfx::loadMotionData(&stream, nullptr);
    ASSERT_NE(motion, nullptr);

    mgfx::CModelObject object;
    object.setData(base, nullptr, nullptr, nullptr);
    object.applyShapeMotion(motion, 1.0f);  // no shape data: nothing happens
    object.setShapeData(shape);
    ASSERT_NE(object.shapeVertexTable, nullptr);
    // These are the two streams the object uses, and they trade places at each step.
    mgfx::CDX9VertexStream* first = (*base->vertexBuffers)[0].stream;
    mgfx::CDX9VertexStream* second = (*object.shapeVertexTable)[0].stream;
    auto expected = [](float w) {
        std::vector<float> out(9);
        for (int i = 0; i < 9; ++i) out[i] = kShapeBase[i] + w * kShapeUp[i];
        return out;
    };
    struct Step {
        float time;
        float weight;
    };
    // Time 1.5 lies halfway between 0.5 and 1 on the curve and gives 0.75. Times outside the curve
    // take its end values: -3 gives 0 and 10 gives 1.
    const Step steps[] = {{1.0f, 0.5f}, {-3.0f, 0.0f}, {1.5f, 0.75f}, {10.0f, 1.0f}};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        mgfx::CDX9VertexStream* drawn = (*base->vertexBuffers)[0].stream;
        const std::vector<float> before = positionsOf(drawn);
        object.applyShapeMotion(motion, steps[i].time);
        EXPECT_EQ(positionsOf(drawn), before) << "step " << i;
        mgfx::CDX9VertexStream* now = (*base->vertexBuffers)[0].stream;
        // The first step brings in second, the next goes back to first, so the parity of i tells
        // which one is drawn.
        EXPECT_EQ(now, i % 2 == 0 ? second : first) << "step " << i;
        // The stream drawn until now has moved into the shape table, ready to be written next.
        EXPECT_EQ((*object.shapeVertexTable)[0].stream, drawn);
        const std::vector<float> blended = positionsOf(now);
        // blend ignores weights under 0.05, so the expected shape is the plain base for those.
        const std::vector<float> want = expected(steps[i].weight < 0.05f ? 0.0f : steps[i].weight);
        ASSERT_EQ(blended.size(), want.size());
        for (std::size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(blended[k], want[k], 1e-4f);
    }
    // A motion of another kind only clamps.
    z64test::MotionFilePlan nodes = plan;
    nodes.kind = 0;
    const std::vector<std::uint8_t> nodeBytes = z64test::motionFile(nodes);
    stream.setBuffer(nodeBytes.data(), 0, static_cast<std::uint32_t>(nodeBytes.size()));
    mgfx::CMotionData* nodeMotion = mgfx::loadMotionData(&stream, nullptr);
    ASSERT_NE(nodeMotion, nullptr);
    mgfx::CDX9VertexStream* drawn = (*base->vertexBuffers)[0].stream;
    // The drawn stream must stay the same, which shows that no swap took place.
    object.applyShapeMotion(nodeMotion, 1.0f);
    EXPECT_EQ((*base->vertexBuffers)[0].stream, drawn);
    EXPECT_EQ(nodeMotion->release(), 0);

    // Two instance copies of one model animate apart: each alternates between two streams of
    // its own, and the source's streams are never written.
    mgfx::CModelData* copyA = base->createInstance();
    mgfx::CModelData* copyB = base->createInstance();
    ASSERT_NE(copyA, nullptr);
    ASSERT_NE(copyB, nullptr);
    mgfx::CDX9VertexStream* sourceDrawn = (*base->vertexBuffers)[0].stream;
    const std::vector<float> sourcePositions = positionsOf(sourceDrawn);
    {
        mgfx::CModelObject onA;
        mgfx::CModelObject onB;
        onA.setData(copyA, nullptr, nullptr, nullptr);
        onB.setData(copyB, nullptr, nullptr, nullptr);
        onA.setShapeData(shape);
        onB.setShapeData(shape);
        std::vector<mgfx::CDX9VertexStream*> seenA;
        for (const Step& step : {Step{2.0f, 1.0f}, Step{0.5f, 0.25f}, Step{1.5f, 0.75f}}) {
            onA.applyShapeMotion(motion, step.time);
            // B stays at weight 0.5 while A changes, so a stream shared between them would spoil
            // one of the results.
            onB.applyShapeMotion(motion, 1.0f);
            mgfx::CDX9VertexStream* drawnA = (*copyA->vertexBuffers)[0].stream;
            mgfx::CDX9VertexStream* drawnB = (*copyB->vertexBuffers)[0].stream;
            EXPECT_NE(drawnA, sourceDrawn);
            EXPECT_NE(drawnB, sourceDrawn);
            EXPECT_NE(drawnA, drawnB);
            const std::vector<float> a = positionsOf(drawnA);
            const std::vector<float> wantA = expected(step.weight);
            const std::vector<float> wantB = expected(0.5f);
            const std::vector<float> b = positionsOf(drawnB);
            for (std::size_t k = 0; k < wantA.size(); ++k) {
                EXPECT_NEAR(a[k], wantA[k], 1e-4f);
                EXPECT_NEAR(b[k], wantB[k], 1e-4f);
            }
            seenA.push_back(drawnA);
        }
        // Three steps over two streams: the first and third draw the same one, the second the
        // other.
        EXPECT_NE(seenA[0], seenA[1]);
        EXPECT_EQ(seenA[0], seenA[2]);
        EXPECT_EQ((*base->vertexBuffers)[0].stream, sourceDrawn);
        EXPECT_EQ(positionsOf(sourceDrawn), sourcePositions);
    }
    EXPECT_EQ(copyA->release(), 0);
    EXPECT_EQ(copyB->release(), 0);

    // Has to come before the releases below: the object still refers to the shape and the model,
    // and their counts would not reach zero.
    object.releaseData();
    EXPECT_EQ(motion->release(), 0);
    EXPECT_EQ(shape->release(), 0);
    EXPECT_EQ(base->release(), 0);
}

}  // namespace
