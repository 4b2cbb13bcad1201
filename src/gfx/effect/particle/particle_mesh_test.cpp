// Mesh particles (group kind 7): the record check, the oriented-box culling, the frame selection
// and the sub-mesh each registration carries, the container references of groups and clones, the
// messages and the particle step; the frame's mesh-part table through the batcher, the display
// list and the duplicator; the debris sample played, and drawn instanced through the effect
// shader.
#include "gfx/effect/particle/particle_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_camera.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_duplicator.h"
#include "gfx/effect/effect_mesh.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/shader/effect_shader.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "system/mgfx/streams.h"
#include "testing/byte_writer.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_draw_record_writer.h"
#include "testing/effect_mesh_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/effect_random_reset.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_frame_records.h"
#include "testing/particle_mesh_records.h"
#include "testing/recording_effect_engine.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace particle_mesh_test {

using Bytes = std::vector<std::uint8_t>;
using MeshVec3 = std::array<float, 3>;

// The two flag sets differ in PARTICLE_VISIBLE alone. The draw pass tests a particle's box first
// and this bit second, so a hidden particle is still culled and, if the group asks for it, killed;
// it is just not registered.
constexpr std::uint8_t kMeshShown = PARTICLE_ALIVE | PARTICLE_VISIBLE | PARTICLE_EMITTING;
constexpr std::uint8_t kMeshHidden = PARTICLE_ALIVE | PARTICLE_EMITTING;

// The records are raw bytes, so values go in and out through memcpy; a cast pointer would break
// the aliasing rules.
std::uint32_t meshTestWord(const std::uint8_t* p, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
float meshTestFloat(const std::uint8_t* p, std::size_t at) {
    float v;
    std::memcpy(&v, p + at, sizeof v);
    return v;
}
void meshTestPut(std::uint8_t* p, std::size_t at, float v) { std::memcpy(p + at, &v, sizeof v); }
void meshTestPutWord(std::uint8_t* p, std::size_t at, std::uint32_t v) {
    std::memcpy(p + at, &v, sizeof v);
}
// Carries a float through a u32 field unchanged. The frame parameter needs this: the same four
// bytes are a slot number in mode 1 and a float offset in modes 3 and 5.
std::uint32_t meshTestBits(float f) {
    std::uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    return v;
}

// A block of the one group.
Bytes meshTestBlock(const z64test::MeshGroupPlan& plan) {
    // The callback returns the offset of each group record it placed; here that is a list of one.
    return z64test::particleSystemBlock({}, [&plan](z64test::ParticleBlockWriter& w) {
        return std::vector<std::size_t>{
            z64test::placeParticleGroup(w, z64test::meshParticleGroup(plan)).record};
    });
}

// Kind 1, an identity head and a timer, then the block; the effect made from it (null on
// failure).
CParticleEffect* meshTestEffect(const Bytes& block, IMemoryAllocator* allocator) {
    Bytes record;
    z64test::appendWord(record, kEffectKindParticle);
    // Entries 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, and these are the indexes that i %
    // 5 == 0 picks.
    for (int i = 0; i < 16; ++i) z64test::appendFloat(record, i % 5 == 0 ? 1.0f : 0.0f);
    z64test::appendFloat(record, 0.0f);
    z64test::appendFloat(record, 0.0f);
    z64test::appendFloat(record, 10.0f);
    z64test::appendWord(record, 3);
    record.insert(record.end(), block.begin(), block.end());
    // The cursor starts behind the kind word, so the size handed over is shorter by the same 4
    // bytes.
    const std::uint8_t* cursor = record.data() + 4;
    return CParticleEffect::createFromMemory(&cursor, record.size() - 4, allocator, nullptr,
                                             nullptr);
}

// The container comes back with one reference, which belongs to the caller.
// MeshParticleTest::container() records it for TearDown; a test that calls this function directly
// must release it itself.
CEffectMeshContainer* meshTestContainer(CDX9GraphicsDevice* device, IMemoryAllocator* allocator,
                                        const Bytes& file) {
    CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    return CEffectMeshContainer::CreateEffectMeshContainer(device, &stream, allocator, nullptr);
}
// One triangle mesh with 'parts' sub-meshes.
Bytes meshTestFile(std::uint32_t parts) {
    z64test::EffectMeshFilePlan plan;
    plan.parts.assign(parts, z64test::EffectMeshPartPlan{});
    return z64test::effectMeshFile(plan);
}

// The group record in a block of its own; pool blocks of live particles added by the test.
class MeshTestGroup {
public:
    // An empty system block goes in first and the group record behind it. That makes the block
    // longer, so word 0, its byte size, is written again at the end. The table links in the record
    // are self-relative and survive the copy into m_bytes.
    explicit MeshTestGroup(const z64test::MeshGroupPlan& plan) {
        z64test::ParticleBlockWriter w;
        w.place(z64test::emptyParticleSystemBlock());
        m_record = z64test::placeParticleGroup(w, z64test::meshParticleGroup(plan)).record;
        w.putWord(0, static_cast<std::uint32_t>(w.size()));
        m_bytes = w.bytes();
    }
    // The container reference is dropped first, through the group's own operation, while the
    // record that holds the pointer still exists. A fixture that later expects its container's
    // count to reach 0 depends on this. The pool blocks go next, and the allocator can then be
    // checked for leftovers.
    ~MeshTestGroup() {
        opsOf(group()).setMeshContainer(group(), nullptr);
        freeBlockChain(group()->firstBlock());
        group()->setFirstBlock(nullptr);
        EXPECT_EQ(m_allocator.live(), 0);
    }
    MeshTestGroup(const MeshTestGroup&) = delete;
    MeshTestGroup& operator=(const MeshTestGroup&) = delete;

    // The group is a view into m_bytes and owns nothing, so m_bytes must not be resized once the
    // constructor is done.
    CParticleGroup* group() { return CParticleGroup::at(m_bytes.data() + m_record); }
    const S_PARTICLE_GROUP_OPS& ops() { return opsOf(group()); }
    // 'count' shown particles in a new first block, in list order.
    std::vector<std::uint8_t*> add(std::uint32_t count) {
        S_PARTICLE_BLOCK* block =
            createStandaloneBlock(&m_allocator, group()->renderDescription(), count);
        EXPECT_NE(block, nullptr);
        if (block == nullptr) return {};
        group()->setFirstBlock(block);
        // Taking 'count' records moves the whole block onto its used list, which is the list the
        // draw pass walks.
        for (std::uint32_t i = 0; i < count; ++i) EXPECT_NE(takeRecord(block, nullptr), nullptr);
        std::vector<std::uint8_t*> out;
        // The used list is read in the same order as in the draw pass, so out[i] matches the i-th
        // registration as long as nothing is culled or hidden. The flags are overwritten, not
        // merged.
        for (std::uint8_t* p = block->usedList; p != nullptr;) {
            p[kParticleFlagByte] = kMeshShown;
            out.push_back(p);
            // The next pointer is stored inside the record. The source address is worked out
            // before the copy overwrites p, so p can be both the source's base and the
            // destination.
            std::memcpy(&p, p + kParticleRecordNextOffset, sizeof p);
        }
        return out;
    }
    std::uint32_t live() {
        return group()->firstBlock() != nullptr ? group()->firstBlock()->live : 0;
    }

private:
    z64test::FailingAllocator m_allocator;
    Bytes m_bytes;
    std::size_t m_record = 0;
};

// Clip X = x, Y = y, Z = (z - 64) / 128, W = z / 128: the near side lies at z = 32, and with
// far 128 the view distance c_W x far is z. Without depth Z is 0: everything ahead is in view.
CEffectCamera meshTestCamera(bool depth = true) {
    CEffectCamera camera;
    const float z = depth ? 1.0f / 128 : 0.0f;
    // Points are row vectors, so the last four entries are the translation. At z = 96 this gives Z
    // = 0.75 - 0.5 = 0.25 and W = 0.75. With depth off, the Z column is all zero, so the box has
    // no Z extent either and particles nearer than z = 32 can be drawn.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, z, 1.0f / 128, 0, 0, depth ? -0.5f : 0, 0};
    std::memcpy(camera.effectViewProjection, m, sizeof m);
    camera.nearDistance = 1.0f;
    camera.farDistance = 128.0f;
    return camera;
}

// The particle's matrix: its axes (turned: x along y, y along -x) and position, and its sizes.
void meshTestPlace(std::uint8_t* p, const MeshVec3& at, const MeshVec3& size = {1, 1, 1},
                   bool turned = false) {
    // The rows are the x, y and z axes and the position. The fourth column is 0 for the axes and 1
    // for the position, so the camera's translation enters the box centre but not its extents.
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, at[0], at[1], at[2], 1};
    // A quarter turn about z. With sizes {3, 1, 1} the width now adds 3 to the box's Y extent, and
    // the height adds 1 to its X extent.
    if (turned) {
        m[0] = 0;
        m[1] = 1;
        m[4] = -1;
        m[5] = 0;
    }
    std::memcpy(p + MESH_PARTICLE_MATRIX, m, sizeof m);
    meshTestPut(p, MESH_PARTICLE_WIDTH, size[0]);
    meshTestPut(p, MESH_PARTICLE_HEIGHT, size[1]);
    meshTestPut(p, MESH_PARTICLE_DEPTH, size[2]);
}

// Keeps one reference on each container it hands out. Groups and effects made in a test body must
// be gone before TearDown, because a reference they still held would make the final release return
// more than 0.
class MeshParticleTest : public testing::DeviceTest {
protected:
    // The containers were made with the device, so they are released before the base class tears
    // down. The heap is checked last, when everything allocated from it should have been returned.
    void TearDown() override {
        for (CEffectMeshContainer* c : containers) EXPECT_EQ(c->release(), 0);
        containers.clear();
        DeviceTest::TearDown();
        EXPECT_EQ(heap.live(), 0);
    }
    CEffectMeshContainer* container(const Bytes& file) {
        CEffectMeshContainer* c = meshTestContainer(device, &heap, file);
        // A non-void function cannot use the ASSERT macros, so a failure is recorded here and null
        // returned; callers stop with their own ASSERT_NE.
        EXPECT_NE(c, nullptr);
        if (c != nullptr) containers.push_back(c);
        return c;
    }
    // Draws the group through a recorder with the test camera.
    std::vector<z64test::RecordingEffectEngine::Draw> draw(MeshTestGroup& g, bool depth = true) {
        // The recorder ends with this call, but the records in the returned draws point into the
        // group's particle blocks, so they stay readable while g lives.
        z64test::RecordingEffectEngine engine;
        CEffectCamera camera = meshTestCamera(depth);
        g.ops().drawParticles(g.group(), &engine, &camera);
        return engine.draws;
    }
    // A registration carries its sub-mesh as a pointer turned into an integer, so the expected
    // value is built the same way.
    static std::uintptr_t partWord(const CEffectMeshContainer* c, std::uint32_t i) {
        return reinterpret_cast<std::uintptr_t>(c->getPart(i));
    }

    z64test::FailingAllocator heap;
    std::vector<CEffectMeshContainer*> containers;
};

// ---- The record check --------------------------------------------------------------------------

TEST(MeshParticleCheck, TheKindsFieldsAreCheckedAgainstTheBlock) {
    // Each case makes one edit to a default plan and sends the finished block through the whole
    // system check, not just through the mesh kind's own field check.
    struct Case {
        const char* name;
        void (*edit)(z64test::MeshGroupPlan&);
        bool accepted;
    };
    const Case cases[] = {
        {"two frames",
         [](z64test::MeshGroupPlan& p) {
             p.thresholds = {1, 2};
             p.frameNumbers = {4, 5};
         },
         true},
        {"no frames and no tables",
         [](z64test::MeshGroupPlan& p) {
             // With a count of 0 the field check returns before it looks at either table, so
             // missing tables are no error here.
             p.thresholds.clear();
             p.frameNumbers.clear();
         },
         true},
        {"a container pointer from data",
         [](z64test::MeshGroupPlan& p) { p.containerSlot = std::uint64_t{1} << 40; }, false},
        {"frames without thresholds", [](z64test::MeshGroupPlan& p) { p.thresholdsLink = 0; },
         false},
        {"frame numbers past the block",
         [](z64test::MeshGroupPlan& p) { p.frameNumbersLink = 0x100000; }, false},
        {"frame numbers before the block",
         [](z64test::MeshGroupPlan& p) { p.frameNumbersLink = -0x100000; }, false},
        {"more frames than the tables hold",
         [](z64test::MeshGroupPlan& p) { p.frameCount = 0x4000; }, false},
        // The tables are read-only: one laid over the group record, which the runtime writes.
        {"thresholds inside the group record",
         [](z64test::MeshGroupPlan& p) { p.thresholdsLink = -40; }, false},
        {"a particle record short of the frame state",
         [](z64test::MeshGroupPlan& p) { p.group.particleSize = MESH_PARTICLE_BYTES - 4; }, false},
    };
    for (const Case& c : cases) {
        z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
        c.edit(plan);
        const Bytes block = meshTestBlock(plan);
        EXPECT_EQ(checkParticleSystemBlock(block.data(), block.size()), c.accepted) << c.name;
    }
}

// ---- Culling and the frames --------------------------------------------------------------------

TEST_F(MeshParticleTest, OrientedBoxCulling) {
    // The limit on X or Y is the box's extent on that axis plus Wmax, compared strictly. All
    // numbers here are exact in binary, so a centre at 1 + 97/128 = 1.7578125 sits precisely on
    // the limit and fails. The turned box of width 3 reaches 3 + 0.7578125 on Y and takes in 3.5;
    // unturned, its Y limit is 1.7578125 and 3.5 lies outside.
    struct Case {
        const char* name;
        MeshVec3 at;
        MeshVec3 size;
        bool turned;
        // The group's box scale, which multiplies the particle's own size. A factor of 2 on the
        // width moves the X limit from 1.7578125 to 2.7578125, which is enough to bring in a
        // centre at 2.5.
        MeshVec3 scale;
        bool drawn;
    };
    // At z = 96 a unit box has Wmax = 97/128: x and y pass while |c| < 1 + 97/128.
    const Case cases[] = {
        {"in view", {0, 0, 96}, {1, 1, 1}, false, {1, 1, 1}, true},
        {"x inside its margin", {1.75f, 0, 96}, {1, 1, 1}, false, {1, 1, 1}, true},
        {"x on its margin", {1.7578125f, 0, 96}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"x on the other margin", {-1.7578125f, 0, 96}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"y inside its margin", {0, -1.75f, 96}, {1, 1, 1}, false, {1, 1, 1}, true},
        {"y on its margin", {0, 1.7578125f, 96}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"just past the near side", {0, 0, 33}, {1, 1, 1}, false, {1, 1, 1}, true},
        {"reaching the near side", {0, 0, 32}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"behind the camera", {0, 0, -96}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"a box scaled wide reaches in", {2.5f, 0, 96}, {1, 1, 1}, false, {2, 1, 1}, true},
        {"unscaled it does not", {2.5f, 0, 96}, {1, 1, 1}, false, {1, 1, 1}, false},
        {"turned, its width spans y", {0, 3.5f, 96}, {3, 1, 1}, true, {1, 1, 1}, true},
        {"unturned its height does", {0, 3.5f, 96}, {3, 1, 1}, false, {1, 1, 1}, false},
    };
    // One container serves all the cases: each group takes its own reference and gives it back
    // when it is destroyed at the end of its pass.
    CEffectMeshContainer* mesh = container(meshTestFile(1));
    ASSERT_NE(mesh, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
        // With this flag a culled particle is also killed, so each case shows its result twice, in
        // the number of draws and in the live count.
        plan.group.drawFlags = CParticleGroup::DRAW_CULL_OUTSIDE;
        plan.boxScale = {c.scale[0], c.scale[1], c.scale[2], 0.0f};
        MeshTestGroup g(plan);
        g.ops().setMeshContainer(g.group(), mesh);
        const std::vector<std::uint8_t*> p = g.add(1);
        ASSERT_EQ(p.size(), 1u);
        meshTestPlace(p[0], c.at, c.size, c.turned);
        const auto draws = draw(g);
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(g.live(), c.drawn ? 1u : 0u);  // what fails is killed
        if (c.drawn) {
            // The registered record is the draw record inside the particle, 32 bytes past its
            // start, and not a copy.
            EXPECT_EQ(draws[0].record, p[0] + 32);
        }
    }
}

TEST_F(MeshParticleTest, KeysAreWmaxClampedAndOnlyShownParticlesRegister) {
    CEffectMeshContainer* mesh = container(meshTestFile(1));
    ASSERT_NE(mesh, nullptr);
    // Both passes must register the same two draws; the flag changes just what becomes of the
    // particle outside the view.
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill);
        z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
        plan.group.drawFlags = kill ? CParticleGroup::DRAW_CULL_OUTSIDE : 0;
        MeshTestGroup g(plan);
        g.ops().setMeshContainer(g.group(), mesh);
        const std::vector<std::uint8_t*> p = g.add(4);
        ASSERT_EQ(p.size(), 4u);
        meshTestPlace(p[0], {0, 0, 96});
        // The box's depth counts towards the key: 200/128 from the centre plus 4/128 from the
        // extent gives about 1.59, which is then cut to kMeshKeyLimit.
        meshTestPlace(p[1], {0, 0, 200}, {1, 1, 4});  // Wmax 204/128, past the clamp
        meshTestPlace(p[2], {0, 0, 64});              // hidden, in view: kept, not drawn
        p[2][kParticleFlagByte] = kMeshHidden;
        // At z = 64 a unit box has Wmax 65/128, so the X limit is about 1.51 and a centre at 9 is
        // far outside.
        meshTestPlace(p[3], {9, 0, 64});  // hidden, out of view: killed with bit 3 only
        p[3][kParticleFlagByte] = kMeshHidden;
        const auto draws = draw(g);
        ASSERT_EQ(draws.size(), 2u);
        // An exact comparison works because 96/128 + 1/128 has no rounding in a float.
        EXPECT_EQ(draws[0].depth, 97.0f / 128.0f);
        EXPECT_EQ(draws[1].depth, kMeshKeyLimit);
        EXPECT_EQ(meshTestBits(kMeshKeyLimit), 0x3F7FFF38u);
        EXPECT_EQ(g.live(), kill ? 3u : 4u);
    }
}

TEST_F(MeshParticleTest, DistanceFramesKeepTheirCursorFromParticleToParticle) {
    // Thresholds 10, 20, 40: 25 shows the third entry, 5 the first, 50 the third; the cursor
    // carried on from each particle finds the same entries as a fresh one.
    CEffectMeshContainer* mesh = container(meshTestFile(3));
    ASSERT_NE(mesh, nullptr);
    z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
    plan.frameMode = MESH_FRAME_BY_DISTANCE;
    plan.thresholds = {10, 20, 40};
    plan.frameNumbers = {0, 1, 2};
    MeshTestGroup g(plan);
    g.ops().setMeshContainer(g.group(), mesh);
    // A threshold is the end of its entry and no part of it: 10 already shows the second entry and
    // 40 the third. The last entry has no upper end, so 50 and 200 stay on it. The order jumps up
    // and down on purpose: from 25 to 5 the cursor walks from 2 back to 0, and from 5 to 50 it
    // walks forward to 2 again.
    const float distances[] = {25, 5, 50, 15, 40, 10, 200};
    const std::uint32_t entries[] = {2, 0, 2, 1, 2, 1, 2};
    const std::vector<std::uint8_t*> p = g.add(7);
    ASSERT_EQ(p.size(), 7u);
    for (std::size_t i = 0; i < p.size(); ++i) meshTestPlace(p[i], {0, 0, distances[i]});
    // Depth is off because unit boxes at 5, 10, 15 and 25 lie before the near side at z = 32 and
    // would otherwise be culled before a frame is chosen.
    const auto draws = draw(g, false);
    ASSERT_EQ(draws.size(), 7u);
    for (std::size_t i = 0; i < draws.size(); ++i) {
        SCOPED_TRACE(distances[i]);
        EXPECT_EQ(draws[i].record, p[i] + 32);
        EXPECT_EQ(draws[i].extra, partWord(mesh, entries[i]));
        // The number is stored plus one, so that 0 is free to mean that no sub-mesh was found.
        EXPECT_EQ(meshTestWord(p[i], MESH_PARTICLE_CHOSEN), entries[i] + 1);
    }
}

TEST_F(MeshParticleTest, FramesByNumberAgeAndRelativeAge) {
    struct Case {
        const char* name;
        std::uint16_t mode;
        std::vector<float> thresholds;
        float age, life;
        // Raw bits: a slot number for the fixed mode, and the bits of a float time offset for the
        // two offset modes.
        std::uint32_t parameter;
        std::uint32_t entry;
    };
    // The time is wrapped by the last threshold, then the first threshold above it wins. Relative
    // age 1.3 wraps at 1 to 0.3, and 0.5 is the first above it: entry 1. Age 5 wraps at 4 to
    // exactly 1, which is not below threshold 1, so entry 1 again. An age of 0.5 plus an offset of
    // 3 gives 3.5, which is entry 2.
    const std::vector<float> life = {0.25f, 0.5f, 1.0f};
    const std::vector<float> time = {1, 2, 4};
    // A lifetime of 0 makes the relative age infinite and its remainder NaN. No threshold compares
    // greater than NaN, so the search runs out and gives the default. The single-threshold case
    // returns before any distance is used.
    const Case cases[] = {
        {"relative age 1.3 leaves 0.3", MESH_FRAME_BY_LIFE, life, 1.3f, 1.0f, 0, 1},
        {"relative age 0.1", MESH_FRAME_BY_LIFE, life, 0.1f, 1.0f, 0, 0},
        {"relative age and an offset", MESH_FRAME_BY_LIFE_OFFSET, life, 0.2f, 1.0f,
         meshTestBits(0.5f), 2},
        {"no lifetime: the default", MESH_FRAME_BY_LIFE, life, 0.5f, 0.0f, 0, 0},
        {"age 5 over a cycle of 4", MESH_FRAME_BY_AGE, time, 5.0f, 9.0f, 0, 1},
        {"age and an offset", MESH_FRAME_BY_AGE_OFFSET, time, 0.5f, 9.0f, meshTestBits(3.0f), 2},
        {"slot 1", MESH_FRAME_FIXED, time, 0, 1, 1, 1},
        {"slot 2", MESH_FRAME_FIXED, time, 0, 1, 2, 2},
        {"a slot at the table's end: the default", MESH_FRAME_FIXED, time, 0, 1, 3, 0},
        {"a slot far past it: the default", MESH_FRAME_FIXED, time, 0, 1, 0xFFFFFFFFu, 0},
        {"mode 6: the default", 6, time, 1.5f, 1, 0, 0},
        {"one threshold by distance: the default", MESH_FRAME_BY_DISTANCE, {1}, 0, 1, 0, 0},
    };
    // Entry k shows sub-mesh numbers[k]; the default is the first entry's.
    const std::uint32_t numbers[] = {3, 1, 2};
    CEffectMeshContainer* mesh = container(meshTestFile(4));
    ASSERT_NE(mesh, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
        plan.frameMode = c.mode;
        plan.thresholds = c.thresholds;
        // Both tables have to be of one length, so the case with a single threshold takes just the
        // first number.
        plan.frameNumbers.assign(numbers, numbers + c.thresholds.size());
        MeshTestGroup g(plan);
        g.ops().setMeshContainer(g.group(), mesh);
        const std::vector<std::uint8_t*> p = g.add(1);
        ASSERT_EQ(p.size(), 1u);
        meshTestPlace(p[0], {0, 0, 96});
        meshTestPut(p[0], z64test::kMeshAgeOffset, c.age);
        meshTestPut(p[0], z64test::kMeshLifetimeOffset, c.life);
        meshTestPutWord(p[0], MESH_PARTICLE_FRAME_PARAMETER, c.parameter);
        const auto draws = draw(g);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].extra, partWord(mesh, numbers[c.entry]));
    }
}

TEST_F(MeshParticleTest, AFrameNumberPastTheSubMeshesStillRegistersWithoutOne) {
    CEffectMeshContainer* mesh = container(meshTestFile(2));
    ASSERT_NE(mesh, nullptr);
    z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
    // The two sub-meshes are numbered 0 and 1, so 2 is the first number without one.
    plan.frameNumbers = {2};
    MeshTestGroup g(plan);
    g.ops().setMeshContainer(g.group(), mesh);
    const std::vector<std::uint8_t*> p = g.add(1);
    ASSERT_EQ(p.size(), 1u);
    meshTestPlace(p[0], {0, 0, 96});
    // A stale value is put in first; the 0 found later must therefore have been written by the
    // draw pass.
    meshTestPutWord(p[0], MESH_PARTICLE_CHOSEN, 7);
    const auto draws = draw(g);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].extra, 0u);
    EXPECT_EQ(meshTestWord(p[0], MESH_PARTICLE_CHOSEN), 0u);
}

TEST_F(MeshParticleTest, NothingIsDrawnWithoutFramesOrContainer) {
    CEffectMeshContainer* mesh = container(meshTestFile(1));
    ASSERT_NE(mesh, nullptr);
    // The first pass has a container but no frame table, the second has frames but no container.
    // Either one missing makes the draw pass return before it walks the particles.
    for (const bool frames : {false, true}) {
        SCOPED_TRACE(frames);
        z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
        if (!frames) {
            plan.thresholds.clear();
            plan.frameNumbers.clear();
        }
        MeshTestGroup g(plan);
        if (!frames) g.ops().setMeshContainer(g.group(), mesh);
        const std::vector<std::uint8_t*> p = g.add(1);
        ASSERT_EQ(p.size(), 1u);
        meshTestPlace(p[0], {0, 0, 96});
        EXPECT_TRUE(draw(g).empty());
    }
}

// ---- The container's references ----------------------------------------------------------------

TEST_F(MeshParticleTest, TheGroupAndItsClonesHoldOneReferenceEach) {
    CEffectMeshContainer* mesh = container(meshTestFile(1));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getRefCount(), 1);
    const Bytes block = meshTestBlock(z64test::meshGroupPlan());
    CParticleEffect* effect = meshTestEffect(block, &heap);
    ASSERT_NE(effect, nullptr);
    // Reads the slot in the group record directly. This adds no reference, so the counts checked
    // below are not disturbed.
    const auto held = [](const CParticleEffect* e) {
        return e->group(0)->pointer<CEffectMeshContainer>(MESH_GROUP_CONTAINER);
    };
    // The slot is empty at first because the block check refuses data with a pointer in it.
    EXPECT_EQ(held(effect), nullptr);
    effect->setMeshContainer(mesh);
    EXPECT_EQ(mesh->getRefCount(), 2);
    // The new reference is taken before the old one is dropped, so the count goes from 2 to 3 and
    // back. In the other order, a group that was the sole owner would destroy the container it is
    // about to store.
    effect->setMeshContainer(mesh);  // itself again: no change
    EXPECT_EQ(mesh->getRefCount(), 2);
    EXPECT_EQ(held(effect), mesh);

    // The clone's record is a copy and already holds the pointer; clearing its run-time state adds
    // the reference that belongs to it.
    CEffect* clone = effect->clone(nullptr, &heap, nullptr);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(mesh->getRefCount(), 3);
    EXPECT_EQ(held(static_cast<CParticleEffect*>(clone)), mesh);
    clone->release();  // its pool goes and its reference with it
    EXPECT_EQ(mesh->getRefCount(), 2);

    // A clone that cannot build its pool gives its reference back.
    z64test::FailingAllocator failing(1);
    // The copied record takes its reference before the clone is given up, so the clean-up has to
    // return it; otherwise the count would stay at 3.
    EXPECT_EQ(effect->clone(nullptr, &failing, nullptr), nullptr);
    EXPECT_EQ(failing.live(), 0);
    EXPECT_EQ(mesh->getRefCount(), 2);

    effect->setMeshContainer(nullptr);
    EXPECT_EQ(mesh->getRefCount(), 1);
    effect->setMeshContainer(mesh);
    // The container is still set here. Freeing the pool drops the reference, so an owner need not
    // hand in null before it releases the effect.
    effect->release();
    EXPECT_EQ(mesh->getRefCount(), 1);
}

// ---- Messages and the step ---------------------------------------------------------------------

TEST(MeshParticleRow, ParameterBlocksMoveFourKindWordsAndTheRestIsShared) {
    MeshTestGroup g(z64test::meshGroupPlan());
    CParticleGroup* group = g.group();
    // The template's draw header begins 32 bytes in, and the four words that belong to the mesh
    // kind are at 16 to 28 from there.
    std::uint8_t* header = group->renderDescription() + 32;
    std::uint8_t block[32] = {};
    // The words become 0xB0, 0xB4, 0xB8 and 0xBC, all different, so a copy that swapped or shifted
    // them would show.
    for (std::size_t at = 16; at < 32; at += 4) meshTestPutWord(block, at, 0xA0 + at);
    S_EFFECT_VALUE value;
    value.value.pointer = block;
    g.ops().handleMessage(group, 12, &value, 0);
    for (std::size_t at = 16; at < 32; at += 4) EXPECT_EQ(meshTestWord(header, at), 0xA0 + at);
    // New values go into the header before the read-back; without them, operation 13 could do
    // nothing and the block would still hold matching words.
    for (std::size_t at = 16; at < 32; at += 4) meshTestPutWord(header, at, 0xB0 + at);
    g.ops().handleMessage(group, 13, &value, 0);
    for (std::size_t at = 16; at < 32; at += 4) EXPECT_EQ(meshTestWord(block, at), 0xB0 + at);

    // Control operation 0 is the shared one: no value turns the updates off.
    g.ops().handleMessage(group, 0, nullptr, 0);
    EXPECT_EQ(group->flags() & PARTICLE_GROUP_UPDATES, 0u);
    EXPECT_EQ(g.ops().getVerticesPerParticle(group), 2);
    EXPECT_EQ(g.ops().getColourLocation(group, header), header + 48);
}

TEST(MeshParticleRow, TheStepAnimatesTheRectangleAndEndsTheLife) {
    z64test::MeshGroupPlan plan = z64test::meshGroupPlan();
    plan.group.drawFlags = CParticleGroup::DRAW_DIE_OF_AGE;
    plan.group.frameAnimation =
        z64test::frameAnimationRecord(0, 0.0f, {{0.25f, 0.5f, 0.75f, 1.0f}});
    MeshTestGroup g(plan);
    const std::vector<std::uint8_t*> p = g.add(1);
    ASSERT_EQ(p.size(), 1u);
    // The record was taken straight from the block, so the test writes the lifetime and age
    // itself.
    meshTestPut(p[0], z64test::kMeshLifetimeOffset, 1.0f);
    meshTestPut(p[0], z64test::kMeshAgeOffset, 0.0f);
    g.ops().updateAll(g.group(), 0.25f, false);
    ASSERT_EQ(g.live(), 1u);
    EXPECT_EQ(meshTestFloat(p[0], z64test::kMeshAgeOffset), 0.25f);
    const float expected[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(meshTestFloat(p[0], MESH_PARTICLE_RECT + 4 * i), expected[i]);
    // The age goes from 0.25 to 1.25, past the lifetime of 1, and the group's die-of-age flag ends
    // the particle. Its record must not be read after this.
    g.ops().updateAll(g.group(), 1.0f, false);
    EXPECT_EQ(g.live(), 0u);
}

// ---- The frame's mesh-part table ---------------------------------------------------------------

TEST(MeshPartTable, TheBatcherNumbersEachPartOnceInTheFramesTable) {
    z64test::FailingAllocator heap;
    S_EFFECT_MESH_PART parts[3] = {};
    z64test::EffectDrawPlan plan;
    plan.kind = DRAW_KIND_MESH;
    plan.material = 128;  // an instanced technique
    Bytes mesh = z64test::effectFrameRecord(plan, z64test::kDrawRecordIdentity);

    // The duplicator carries a registration's part in its wrapped record, not in its extra.
    CEffectDuplicator* duplicator = createDuplicator(&heap, 1024);
    ASSERT_NE(duplicator, nullptr);
    z64test::RecordingEffectEngine real;
    std::array<float, 16> placement = z64test::kDrawRecordIdentity;
    placement[7] = 1.0f / kEffectWeightScale;
    // The duplicator's state is set by hand: its output goes to the recorder, records are written
    // from the start of its buffer, and the placement is a local that must outlive the call to
    // registerDraw.
    duplicator->displayList = &real;
    duplicator->recordCursor = duplicator->bufferStart;
    duplicator->currentMatrix = placement.data();
    duplicator->registerDraw(mesh.data(), 0.5f, reinterpret_cast<std::uintptr_t>(&parts[1]));
    ASSERT_EQ(real.draws.size(), 1u);
    EXPECT_EQ(real.draws[0].extra, 0u);
    S_EFFECT_INDIRECT_RECORD wrapped;
    std::memcpy(&wrapped, real.draws[0].record, sizeof wrapped);
    EXPECT_EQ(wrapped.meshPart, &parts[1]);

    std::vector<S_EFFECT_VERTEX> vertices(64);
    std::vector<S_EFFECT_COMMAND> commands(16);
    // Two places for three parts, so that the third finds the table full. Numbers count from 1,
    // which leaves 0 for a mesh drawn without an entry.
    const S_EFFECT_MESH_PART* table[2] = {};
    S_EFFECT_RENDER_CONTEXT context;
    S_EFFECT_BATCH_TARGET target;
    target.writePosition = reinterpret_cast<std::uint8_t*>(vertices.data());
    target.vertexBytes = static_cast<std::uint32_t>(vertices.size() * sizeof(S_EFFECT_VERTEX));
    target.commands = commands.data();
    target.commandCapacity = static_cast<std::uint32_t>(commands.size());
    target.renderContext = &context;
    target.meshParts = table;
    target.meshPartCapacity = 2;
    // The same part twice, a second, none, a third with the table full, the wrapped record.
    struct Item {
        std::uint8_t* record;
        const S_EFFECT_MESH_PART* part;
        std::uint32_t number;
    };
    // The last item passes no part of its own and still expects number 2: the batcher has to find
    // parts[1] in the wrapped record and recognise it as already listed.
    const Item list[] = {{mesh.data(), &parts[0], 1}, {mesh.data(), &parts[0], 1},
                         {mesh.data(), &parts[1], 2}, {mesh.data(), nullptr, 0},
                         {mesh.data(), &parts[2], 0}, {real.draws[0].record, nullptr, 2}};
    // The vector gets its full size at once because the items link to each other by address;
    // growing it later would leave those links dangling.
    std::vector<S_EFFECT_DRAW_ITEM> items(std::size(list));
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i].record = list[i].record;
        items[i].meshPart = list[i].part;
        items[i].key = 0.5f;
        items[i].next = i + 1 < items.size() ? &items[i + 1] : nullptr;
    }
    CEffectBatcher batcher;
    batcher.buildBatch(items.data(), target, 16);
    ASSERT_EQ(target.frontCount, std::size(list));
    for (std::size_t i = 0; i < std::size(list); ++i)
        EXPECT_EQ(commands[i].meshPart(), list[i].number) << i;
    EXPECT_EQ(target.meshPartCount, 2u);
    EXPECT_EQ(table[0], &parts[0]);
    EXPECT_EQ(table[1], &parts[1]);

    // The next batch of the frame keeps the table.
    S_EFFECT_DRAW_ITEM again{};
    again.record = mesh.data();
    again.meshPart = &parts[1];
    // The target is used again without a reset. The front count starts over and becomes 1, while
    // the part table carries on, so parts[1] is still number 2 instead of becoming number 1.
    batcher.buildBatch(&again, target, 16);
    ASSERT_EQ(target.frontCount, 1u);
    EXPECT_EQ(commands[0].meshPart(), 2u);
    // The wrapped record lies in the duplicator's memory and was used by the first batch, so the
    // duplicator is released after the batches.
    EXPECT_EQ(duplicator->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

TEST_F(MeshParticleTest, TheDisplayListBuildsEachFramesTableFromItsDraws) {
    CDX9EffectDisplayList* list = createEffectDisplayList(device, 64, 8, 64, 2, &heap, 0);
    ASSERT_NE(list, nullptr);
    CCamera viewer;
    const float eye[4] = {0, 0, 5, 1}, target[4] = {0, 0, 0, 1}, up[4] = {0, 1, 0, 0};
    viewer.setup(eye, target, up, 0.0f, 0.8f, 1.0f, 100.0f, 1.0f, 1.0f);
    S_EFFECT_MESH_PART parts[2] = {};
    z64test::EffectDrawPlan plan;
    plan.kind = DRAW_KIND_MESH;
    plan.material = 128;
    Bytes meshes[3] = {z64test::effectFrameRecord(plan, z64test::kDrawRecordIdentity),
                       z64test::effectFrameRecord(plan, z64test::kDrawRecordIdentity),
                       z64test::effectFrameRecord(plan, z64test::kDrawRecordIdentity)};
    Bytes sprite = z64test::effectSpriteRecord(z64test::EffectDrawPlan{}, {0, 0, 0, 1});
    CEffectBatcher batcher;

    ASSERT_TRUE(list->begin(1, viewer, nullptr, nullptr));
    // Far to near: part 0, a sprite, part 1, part 0 again.
    list->engine()->registerDraw(meshes[0].data(), 0.5f,
                                 reinterpret_cast<std::uintptr_t>(&parts[0]));
    list->engine()->registerDraw(sprite.data(), 0.375f, 0);
    list->engine()->registerDraw(meshes[1].data(), 0.25f,
                                 reinterpret_cast<std::uintptr_t>(&parts[1]));
    list->engine()->registerDraw(meshes[2].data(), 0.125f,
                                 reinterpret_cast<std::uintptr_t>(&parts[0]));
    list->end(&batcher);
    const CDX9EffectDisplayList::S_FRAME& first = list->frame(list->currentFrame());
    ASSERT_EQ(first.frontCount, 4u);
    ASSERT_EQ(first.meshPartCount, 2u);
    EXPECT_EQ(first.meshParts[0], &parts[0]);
    EXPECT_EQ(first.meshParts[1], &parts[1]);
    std::vector<std::uint32_t> numbers;
    for (std::uint32_t i = 0; i < first.frontCount; ++i) {
        // The sprite's command names no part, so it is skipped. The three left read 1, 2, 1
        // because the second use of part 0 finds its earlier entry.
        if (isInstancedBlendIndex(first.commands[i].blendIndex()))
            numbers.push_back(first.commands[i].meshPart());
    }
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2, 1}));

    // The next frame starts its own table.
    ASSERT_TRUE(list->begin(1, viewer, nullptr, nullptr));
    // A frame with nothing but a sprite must end with an empty table; a count of 2 here would mean
    // that the last frame's parts were carried over.
    list->engine()->registerDraw(sprite.data(), 0.5f, 0);
    list->end(&batcher);
    EXPECT_EQ(list->frame(list->currentFrame()).meshPartCount, 0u);
    EXPECT_EQ(list->release(), 0);
}

// ---- The debris sample -------------------------------------------------------------------------

TEST_F(MeshParticleTest, TheDebrisSamplePlaysAndShowsTheCubeThenTheTetrahedron) {
    // The particles are emitted with random values, so the generator is reset to a fixed state to
    // make the run repeatable.
    z64test::resetEffectRandom(3);
    const Bytes block = z64test::sampleMeshDebrisBlock();
    ASSERT_TRUE(checkParticleSystemBlock(block.data(), block.size()));
    CEffectMeshContainer* mesh = container(z64test::effectPackMesh());
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getPartCount(), 2u);
    CParticleEffect* effect = meshTestEffect(block, &heap);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->group(0)->kind(), 7u);
    effect->setMeshContainer(mesh);

    CCamera viewer;
    const float eye[4] = {0, 1.5f, -6, 1}, target[4] = {0, 0.5f, 0, 1}, up[4] = {0, 1, 0, 0};
    viewer.setup(eye, target, up, 0.0f, 0.9f, 0.5f, 200.0f, 16.0f / 9.0f, 1.0f);
    CEffectCamera camera;
    camera.setupFromCamera(viewer);
    std::set<std::uintptr_t> parts;
    std::size_t most = 0;
    float lowest = 0.0f;
    // Sixty steps of 1/60 make one second of play. The recorder is new in each step, so 'most' is
    // the largest number of draws in a single frame, not a running total.
    for (int frame = 0; frame < 60; ++frame) {
        effect->advance(1.0f / 60.0f);
        z64test::RecordingEffectEngine engine;
        effect->draw(&engine, &camera);
        most = std::max(most, engine.draws.size());
        for (const auto& d : engine.draws) {
            EXPECT_EQ(drawRecordU16(d.record, DRAW_KIND), DRAW_KIND_MESH);
            EXPECT_GT(d.depth, 0.0f);
            EXPECT_LT(d.depth, 1.0f);
            parts.insert(d.extra);
            // Byte 52 of the placement is float 13 of the 4x4 matrix, the y of its position row.
            lowest = std::min(lowest, drawRecordFloat(d.record, DRAW_PLACEMENT + 52));
        }
    }
    // About 14 a second, none at its end of life yet: a dozen or so in view.
    EXPECT_GE(most, 8u);
    // Comparing the whole set also proves that no draw came without a sub-mesh, since that would
    // have added a 0.
    EXPECT_EQ(parts, (std::set<std::uintptr_t>{partWord(mesh, 0), partWord(mesh, 1)}));
    EXPECT_LT(lowest, -0.5f);  // they fall
    effect->release();
    EXPECT_EQ(mesh->getRefCount(), 1);
}

// ---- Instanced draws through the effect shader ---------------------------------------------

class MeshParticleShaderTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves just that function, so the failure has to
        // be looked up here before the device is used.
        if (HasFatalFailure()) return;
        shader = makeShader<CMGFXEffectShader>(z64test::shaderEffectSampleFile().bytes);
        ASSERT_NE(shader, nullptr);
        shader->setEnabled(true);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    }
    // This has to cope with a SetUp that stopped halfway, so the scene is ended only if it was
    // begun. The textures, streams and declaration left bound by a draw are then cleared.
    void releaseExtras() override {
        if (device->isInScene()) device->endScene();
        for (std::uint32_t s = 0; s < 16; ++s) device->setTextureStage(s, nullptr);
        device->setVertexDeclaration(nullptr);
        device->setIndexStream(nullptr);
        device->setVertexStream(0, nullptr, 0, 0);
        device->setVertexStream(1, nullptr, 0, 0);
    }

    CMGFXEffectShader* shader = nullptr;
};

TEST_F(MeshParticleShaderTest, TheDebrisDrawsInstancedCubesAndTetrahedra) {
    z64test::resetEffectRandom(5);
    z64test::FailingAllocator heap;
    const S_EFFECT_SYSTEM_SETTINGS settings{0};
    CEffectSystem* system = createEffectSystem(device, &settings, &heap);
    ASSERT_NE(system, nullptr);
    CDX9EffectDisplayList* list = system->createDisplayList(256, 64, 2, &heap, 0, 0);
    ASSERT_NE(list, nullptr);
    // This container is not in a fixture's list, so the test releases it itself at the end.
    CEffectMeshContainer* mesh = meshTestContainer(device, &heap, z64test::effectPackMesh());
    ASSERT_NE(mesh, nullptr);
    z64test::EffectDataPlan plan;
    plan.containers[0].effects[0].block = z64test::sampleMeshDebrisBlock();
    const Bytes file = z64test::effectData(plan);
    CByteArrayInputStream stream;
    stream.setBuffer(file.data(), 0, static_cast<std::uint32_t>(file.size()));
    CEffectData* data = loadEffectData(&stream, &heap);
    ASSERT_NE(data, nullptr);
    CEffectObject* object = system->createEffectObject(data, nullptr, &heap);
    ASSERT_NE(object, nullptr);
    object->setMeshContainer(mesh);
    EXPECT_EQ(mesh->getRefCount(), 2);
    CEffectContainer* container = object->getContainer(0);
    container->setActive(true);
    // One second is played before the list is built, so that debris of both shapes is there to
    // collect.
    for (int frame = 0; frame < 60; ++frame) container->advance(1.0f / 60.0f);

    CCamera viewer;
    const float eye[4] = {0, 1.5f, -6, 1}, target[4] = {0, 0.5f, 0, 1}, up[4] = {0, 1, 0, 0};
    viewer.setup(eye, target, up, 0.0f, 0.9f, 0.5f, 200.0f, 16.0f / 9.0f, 1.0f);
    ASSERT_TRUE(system->beginDisplayList(list, &viewer, nullptr, nullptr));
    list->collect(object);
    system->endDisplayList();
    const CDX9EffectDisplayList::S_FRAME& built = list->frame(list->currentFrame());
    EXPECT_GT(built.backCount, 0u);  // opaque meshes
    EXPECT_EQ(built.meshPartCount, 2u);

    // The log is emptied here so that the calls counted below come from drawing the list and not
    // from the set-up.
    clearLog();
    EXPECT_TRUE(system->drawDisplayList(list, shader, 0, 0, nullptr));
    // The cube: 8 vertices, 12 triangles; the tetrahedron: 4 vertices, 4 triangles.
    const std::vector<std::string> drawn = calls("DrawIndexedPrimitive");
    const auto count = [&](const std::string& line) {
        return std::count(drawn.begin(), drawn.end(), line);
    };
    // The arguments are the primitive type (4 is a triangle list), base vertex, lowest index,
    // vertex count, first index and triangle count, so 8 and 12 identify the cube.
    EXPECT_GT(count("DrawIndexedPrimitive(4,0,0,8,0,12)"), 0);
    EXPECT_GT(count("DrawIndexedPrimitive(4,0,0,4,0,4)"), 0);
    // One indexed draw for each command at the back: the instances are gathered inside a command,
    // not by repeated calls.
    EXPECT_EQ(drawn.size(), built.backCount);
    EXPECT_FALSE(calls("SetStreamSourceFreq(1,").empty());

    // The mesh's buffers are unbound from the device before the owners are released and their
    // counts checked.
    device->setVertexStream(0, nullptr, 0, 0);
    device->setVertexStream(1, nullptr, 0, 0);
    device->setIndexStream(nullptr);
    device->setVertexDeclaration(nullptr);
    // The object goes first because its group still holds a reference on the mesh; after that the
    // test's own release can bring the mesh to 0.
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(mesh->release(), 0);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(list->release(), 0);
    EXPECT_EQ(system->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

}  // namespace particle_mesh_test
}  // namespace mgfx
