// Effect control: objects read from a stream and cloned, the container's message operations and
// typed senders, the timer helpers, object queries, links and manager parameters, the
// technique-set tests, the display list's small helpers and the effect system's stream, clone and
// begin-only entries.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_container.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_value.h"
#include "gfx/effect/particle/particle_effect.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_group_kinds.h"
#include "gfx/effect/particle/particle_messages.h"
#include "gfx/effect/particle/particle_spawn.h"
#include "system/mgfx/streams.h"
#include "testing/effect_data_writer.h"
#include "testing/failing_allocator.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"
#include "testing/recording_attachment.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace {

using Bytes = std::vector<std::uint8_t>;
using z64test::RecordingEffect;

// A byte stream that notes where each read starts and how much was skipped before it.
class ControlLoggingStream : public CByteArrayInputStream {
public:
    // Both fields are taken at the moment a read begins. skippedBefore is a running total over the
    // stream's life, not the gap since the previous read, so it equals the gap of one record only
    // while no earlier skip took place.
    struct Read {
        std::uint32_t at;
        std::uint32_t skippedBefore;
    };
    // The view starts at from and runs to the end of bytes. The size is an unsigned subtraction,
    // so from must not be larger than bytes.size() or it wraps to a huge length. The raw pointer
    // goes to setBuffer, so keep bytes alive and unresized while the stream is in use.
    explicit ControlLoggingStream(const Bytes& bytes, std::uint32_t from = 0) {
        setBuffer(bytes.data(), from, static_cast<std::uint32_t>(bytes.size()) - from);
    }
    // The entry is pushed before the base class reads, because getPosition() moves on with the
    // read. Logged afterwards, at would be the end of the read instead of its start.
    std::uint32_t read(void* buffer, std::uint32_t offset, std::uint32_t size) override {
        reads.push_back({getPosition(), skipped});
        return CByteArrayInputStream::read(buffer, offset, size);
    }
    std::uint32_t skip(std::uint32_t count) override {
        // Counts what the base class reports as done rather than what was asked for, so a skip
        // that stops early at the end of the data is not overstated.
        const std::uint32_t done = CByteArrayInputStream::skip(count);
        skipped += done;
        return done;
    }
    std::vector<Read> reads;
    std::uint32_t skipped = 0;
};

// A resource whose last release does nothing, so it can live on a test's stack. The tests take one
// reference themselves first, which gives a base count of 1 and lets each object holding it show
// up as one more.
class ControlTextures : public CResource {
public:
    void onFinalRelease() override {}
};

// A plan of n containers: container i at x = 10 + i, duration 1 + i, with i + 1 effects whose
// durations are 100 i + j.
z64test::EffectDataPlan controlPlan(std::size_t n) {
    // The values differ for each container and effect, so an element that lands in the wrong place
    // is noticed: for i = 1 they are x = 11, duration 2 and effect durations 100 and 101. The
    // number of effects is 1 + 2 + ... + n, so controlPlan(2) holds three; the allocation counts
    // in the failure tests rest on that.
    z64test::EffectDataPlan plan;
    plan.containers.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        plan.containers[i].matrix[12] = 10.0f + static_cast<float>(i);
        plan.containers[i].timer.duration = 1.0f + static_cast<float>(i);
        plan.containers[i].effects.resize(i + 1);
        for (std::size_t j = 0; j <= i; ++j)
            plan.containers[i].effects[j].timer.duration = static_cast<float>(100 * i + j);
    }
    return plan;
}

// Builds the whole object in one call from a stream local to this function, so the result must not
// go back to that stream later. The caller gets the one reference and has to release it; a refused
// file or failed allocation comes back as nullptr.
CEffectObject* controlObjectOf(const Bytes& bytes, IMemoryAllocator* allocator) {
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    return CEffectObject::createFromStream(&stream, allocator, nullptr);
}

// A particle block of groups of the given kinds.
Bytes controlGroupsBlock(const std::vector<std::uint32_t>& kinds) {
    // Kinds select the layout: kind 2 gets its own particle size, and kinds from 10 up get the
    // plain template size and no pools. The lambda returns the record positions in the order of
    // kinds, so group g of the effect has kinds[g].
    return z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
        std::vector<std::size_t> at;
        for (const std::uint32_t kind : kinds) {
            z64test::ParticleGroupPlan g;
            g.kind = kind;
            if (kind == 2) g.particleSize = 168;
            if (kind >= 10) {
                g.particleSize = kPlainTemplateBytes10;
                g.poolA = 0;
                g.poolB = 0;
            }
            at.push_back(z64test::placeParticleGroup(w, g).record);
        }
        return at;
    });
}

CParticleGroup* controlGroup(CEffectObject* object, std::uint32_t c, std::uint32_t e,
                             std::uint32_t g) {
    // The cast is unchecked. It holds for effects built from a particle block, but not while
    // ScopedRecordingEffects is in force, since the effects are then RecordingEffect objects.
    return static_cast<CParticleEffect*>(object->getContainer(c)->getEffect(e))->group(g);
}

// ---- Stream creation ------------------------------------------------------------------------

TEST(EffectControlStream, FindsTheFirstContainerBehindTheTableAndReadsOnBackToBack) {
    // While this object lives, the effects made from a stream are RecordingEffect instances, which
    // note what they receive and allocate no particle pools.
    z64test::ScopedRecordingEffects recording;
    struct Case {
        std::size_t containers;
        std::uint32_t gap;  // zero bytes in front of the first record
        std::uint32_t first;
        std::uint32_t skipped;
    };
    // The header takes 20 bytes and each container adds a 4-byte offset, so one container's record
    // starts at 24 and three containers' at 20 + 3 * 4 = 32. After the header and the first offset
    // the stream stands at 24, so skipped is first - 24; with a gap of 12 that is 36 - 24 = 12.
    const Case cases[] = {{1, 0, 24, 0}, {2, 0, 28, 4}, {3, 0, 32, 8}, {1, 12, 36, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.containers * 100 + c.gap);
        z64test::EffectDataPlan plan = controlPlan(c.containers);
        // Has bits set above the low four to show that those are dropped: 0xFFF5 in the file
        // becomes 0x5 in the object.
        plan.objectFlags = 0xFFF5;
        if (c.gap != 0) plan.gaps = {c.gap};
        const Bytes bytes = z64test::effectData(plan);
        ControlLoggingStream stream(bytes);
        z64test::FailingAllocator heap;
        CEffectObject* object = CEffectObject::createFromStream(&stream, &heap, nullptr);
        ASSERT_NE(object, nullptr);
        // The header, the first offset, then the first record's matrix.
        ASSERT_GE(stream.reads.size(), 3u);
        // The order of these reads is part of the check. With two containers the third read starts
        // at 28 after a skip of 4, so the second table entry is passed over and not read.
        EXPECT_EQ(stream.reads[0].at, 0u);
        EXPECT_EQ(stream.reads[1].at, 20u);
        EXPECT_EQ(stream.reads[2].at, c.first);
        EXPECT_EQ(stream.reads[2].skippedBefore, c.skipped);
        // Ending exactly at the end of the data shows that later records are taken one behind the
        // other. A reader that lost its place by a few bytes would stop short or fail.
        EXPECT_EQ(stream.getPosition(), stream.getLength());
        EXPECT_EQ(object->getRefCount(), 1);
        EXPECT_EQ(object->flags(), 0x5u);
        ASSERT_EQ(object->getContainerCount(), c.containers);
        for (std::uint32_t i = 0; i < c.containers; ++i) {
            const CEffectContainer* container = object->getContainer(i);
            EXPECT_EQ(container->localMatrix.m[12], 10.0f + static_cast<float>(i));
            EXPECT_EQ(container->timer.duration, 1.0f + static_cast<float>(i));
            ASSERT_EQ(container->getEffectCount(), i + 1);
            for (std::uint32_t j = 0; j <= i; ++j) {
                EXPECT_EQ(container->getEffect(j)->timer().duration,
                          static_cast<float>(100 * i + j));
                // The owner must be the container in its final place inside the object. A pointer
                // to a temporary container used while loading would fail here.
                EXPECT_EQ(container->getEffect(j)->owner(), container);
            }
        }
        // release() returns the count that is left, so 0 means this was the last reference. The
        // heap check after it then covers the object, its arrays and its effects.
        EXPECT_EQ(object->release(), 0);
        EXPECT_EQ(heap.live(), 0);
    }
}

TEST(EffectControlStream, AnEmptyFileNeedsNoOffsetTable) {
    z64test::EffectDataPlan plan;
    plan.containers.clear();
    plan.objectFlags = 0x000A;
    const Bytes bytes = z64test::effectData(plan);
    // Guards the premise of the test: with no containers the writer emits the bare 20-byte header,
    // so a reader that tried to fetch a first offset would run off the end.
    ASSERT_EQ(bytes.size(), 20u);
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(bytes, &heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getContainerCount(), 0u);
    EXPECT_EQ(object->flags(), 0xAu);
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

TEST(EffectControlStream, RefusedFilesAndFailedAllocationsKeepNothing) {
    z64test::ScopedRecordingEffects recording;
    // Kept unspoiled for the allocation loop below; the refused cases each build their own plan.
    const Bytes good = z64test::effectData(controlPlan(2));
    struct Case {
        const char* name;
        void (*spoil)(z64test::EffectDataPlan&);
    };
    // Each entry breaks one thing in a plan of two containers, whose table ends at 28. Cutting at
    // 19 leaves the header one byte short, cutting at 22 ends inside the first offset at 20 to 23,
    // and offset 24 points at the second table entry. The unknown kind sits on the last effect of
    // the last container, so everything built before it has to be given back.
    const Case cases[] = {
        {"short header", [](z64test::EffectDataPlan& p) { p.cutAt = 19; }},
        {"wrong tag", [](z64test::EffectDataPlan& p) { p.tag = 0x56394659u; }},
        {"version in file order", [](z64test::EffectDataPlan& p) { p.version = 0x35323030u; }},
        {"count beyond the total size",
         [](z64test::EffectDataPlan& p) { p.containerCount = 1000; }},
        {"first offset inside the table", [](z64test::EffectDataPlan& p) { p.offsets = {24}; }},
        {"first offset past the end", [](z64test::EffectDataPlan& p) { p.offsets = {5000}; }},
        {"short offset", [](z64test::EffectDataPlan& p) { p.cutAt = 22; }},
        {"record cut short", [](z64test::EffectDataPlan& p) { p.cutAt = 100; }},
        {"unknown effect kind",
         [](z64test::EffectDataPlan& p) { p.containers[1].effects[1].kind = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::EffectDataPlan plan = controlPlan(2);
        c.spoil(plan);
        z64test::FailingAllocator heap;
        // A null result alone would not show a leak, so each case has a fresh allocator whose live
        // count must be back at 0.
        EXPECT_EQ(controlObjectOf(z64test::effectData(plan), &heap), nullptr);
        EXPECT_EQ(heap.live(), 0);
    }
    // A null stream is refused even with no allocator given, so the stream has to be tested before
    // anything else is used.
    EXPECT_EQ(CEffectObject::createFromStream(nullptr, nullptr, nullptr), nullptr);

    // Each allocation in turn fails: the object, the effect arrays, the effects.
    z64test::FailingAllocator heap;
    // Walks the point of failure forward one allocation at a time until creation succeeds. The
    // value left in failing is then the number of allocations one creation makes, and the limit of
    // 20 stops the loop if it never succeeds.
    long failing = 0;
    for (;; ++failing) {
        SCOPED_TRACE(failing);
        ASSERT_LT(failing, 20);
        // The position is relative to the requests made so far, because the same allocator serves
        // all rounds. With failing = 0 the very next request is refused.
        heap.failAt(heap.requests() + failing);
        CEffectObject* object = controlObjectOf(good, &heap);
        if (object != nullptr) {
            EXPECT_EQ(object->release(), 0);
            break;
        }
        EXPECT_EQ(heap.live(), 0);
    }
    // One object, two effect arrays and three effects make six. Requests 0 to 5 fail in turn, and
    // at failing = 6 the chosen request is never reached, so the object is complete.
    EXPECT_EQ(failing, 1 + 2 + 3);
}

TEST(EffectControlStream, TheEffectsArrayGrowsAsEffectsArrive) {
    z64test::ScopedRecordingEffects recording;
    z64test::EffectDataPlan plan;
    // Forty effects force the pointer array to be enlarged along the way. Numbering the durations
    // 0 to 39 shows that the earlier entries keep their order when it moves.
    plan.containers[0].effects.resize(40);
    for (std::size_t j = 0; j < 40; ++j)
        plan.containers[0].effects[j].timer.duration = static_cast<float>(j);
    const Bytes bytes = z64test::effectData(plan);
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(bytes, &heap);
    ASSERT_NE(object, nullptr);
    const CEffectContainer* c = object->getContainer(0);
    ASSERT_EQ(c->getEffectCount(), 40u);
    for (std::uint32_t j = 0; j < 40; ++j)
        EXPECT_EQ(c->getEffect(j)->timer().duration, static_cast<float>(j));
    // An exact count of 42: any smaller array replaced during growth must have been freed, or the
    // number would be higher.
    EXPECT_EQ(heap.live(), 1 + 1 + 40);  // the object, one array, the effects
    EXPECT_EQ(object->release(), 0);

    // A count the stream cannot back: the effects end, nothing stays.
    plan.containers[0].effectCount = 0x40000000u;
    EXPECT_EQ(controlObjectOf(z64test::effectData(plan), &heap), nullptr);
    EXPECT_EQ(heap.live(), 0);
}

// ---- Cloning --------------------------------------------------------------------------------

TEST(EffectControlClone, TwoContainersOfThreeEffectsGiveSixNewOnesThatOutliveTheSource) {
    // Uses real particle effects, without the recording scope, because the copy's blocks, groups
    // and pools are what is under test.
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    for (std::size_t i = 0; i < 2; ++i) {
        plan.containers[i].matrix[13] = 5.0f + static_cast<float>(i);
        // The fields are elapsed, start delay, duration and flags. Flag 1 is the active bit, so
        // time advances when the copy is stepped further down, and running is still clear.
        plan.containers[i].timer = {0.0f, 0.25f, 3.0f, 1};
        plan.containers[i].effects.resize(3);
        for (auto& effect : plan.containers[i].effects) effect.block = controlGroupsBlock({0, 10});
    }
    plan.objectFlags = 0x3;
    const Bytes bytes = z64test::effectData(plan);
    z64test::FailingAllocator heap;
    ControlTextures textures;
    // The test's own reference makes the count 1. The source adds the second and the copy the
    // third, so the counts of 3, 2 and 1 below follow who is still alive.
    textures.addRef();
    CEffectObject* source = controlObjectOf(bytes, &heap);
    ASSERT_NE(source, nullptr);
    source->setTextureResource(&textures);
    // Puts one live particle into the source's last effect, so that the copy's count of 0 proves
    // particles are left behind; with an empty source it would prove nothing.
    ASSERT_NE(allocateParticle(controlGroup(source, 1, 2, 0)), nullptr);
    ASSERT_EQ(source->countLiveParticles(), 1);
    const long sourceBlocks = heap.live();

    CEffectObject* copy = source->clone(&heap, nullptr);
    ASSERT_NE(copy, nullptr);
    // The copy's blocks are the growth over the source's. This number is used again once the
    // source is gone, when exactly these blocks must remain.
    const long copyBlocks = heap.live() - sourceBlocks;
    EXPECT_GE(copyBlocks, 1 + 2 + 6);  // the object, two arrays, six effects (and their pools)
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->flags(), source->flags());
    EXPECT_EQ(copy->textureResource(), &textures);
    EXPECT_EQ(textures.getRefCount(), 3);
    ASSERT_EQ(copy->getContainerCount(), 2u);
    std::vector<const CEffect*> made;
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        CEffectContainer* from = source->getContainer(i);
        CEffectContainer* to = copy->getContainer(i);
        EXPECT_EQ(to->localMatrix.m[13], 5.0f + static_cast<float>(i));
        EXPECT_EQ(to->timer.startDelay, 0.25f);
        EXPECT_EQ(to->timer.duration, 3.0f);
        // Context entry 0 is the container itself. It has to be set anew in a copy; carried over
        // as it was, it would point into the source and dangle after the source's release.
        EXPECT_EQ(to->getContext(0), to);
        ASSERT_EQ(to->getEffectCount(), 3u);
        for (std::uint32_t e = 0; e < 3; ++e) {
            const auto* effect = static_cast<const CParticleEffect*>(to->getEffect(e));
            EXPECT_NE(effect, from->getEffect(e));
            EXPECT_EQ(effect->owner(), to);
            EXPECT_EQ(effect->container(), to);
            EXPECT_EQ(effect->groupCount(), 2u);
            const auto* original = static_cast<const CParticleEffect*>(from->getEffect(e));
            // Each effect needs its own block. Groups keep their state inside it, so a shared
            // block would let one object's particles and resets show up in the other.
            EXPECT_NE(effect->block(), original->block());
            made.push_back(effect);
        }
    }
    EXPECT_EQ(made.size(), 6u);
    EXPECT_EQ(copy->countLiveParticles(), 0);  // a copy starts without particles

    // From here on the copy stands alone: anything it still borrowed from the source would now be
    // freed memory, which the steps below would touch.
    EXPECT_EQ(source->release(), 0);
    EXPECT_EQ(heap.live(), copyBlocks);
    EXPECT_EQ(textures.getRefCount(), 2);
    for (std::uint32_t i = 0; i < 2; ++i) {
        CEffectContainer* c = copy->getContainer(i);
        // Three steps of 0.125 bring elapsed to 0.375, past the start delay of 0.25 and well short
        // of the duration of 3, so the container is running. The steps are exact binary fractions,
        // so no rounding is involved.
        for (int frame = 0; frame < 3; ++frame) c->advance(0.125f);
        EXPECT_TRUE(c->isRunning());
        // The low 16 bits are the operation, bits 16 to 23 the effect index and bits 24 to 31 the
        // element index. 0xFF in an index field stands for all of them, so 0xFFFF8001 is operation
        // 0x8001 for each effect.
        c->handleMessage(0xFFFF8001u, 0, 0);  // every effect resets its block
    }
    // A fresh particle after the source is gone and the blocks were reset shows that the copy's
    // pools are its own and still usable.
    ASSERT_NE(allocateParticle(controlGroup(copy, 0, 1, 0)), nullptr);
    EXPECT_EQ(copy->countLiveParticles(), 1);
    EXPECT_EQ(copy->release(), 0);
    EXPECT_EQ(heap.live(), 0);
    EXPECT_EQ(textures.getRefCount(), 1);
}

TEST(EffectControlClone, AFailedCopyKeepsNothing) {
    // Recording effects need one allocation each, so the number of requests is known exactly; real
    // particle effects would add their pools.
    z64test::ScopedRecordingEffects recording;
    z64test::FailingAllocator heap;
    CEffectObject* source = controlObjectOf(z64test::effectData(controlPlan(2)), &heap);
    ASSERT_NE(source, nullptr);
    ControlTextures textures;
    textures.addRef();
    source->setTextureResource(&textures);
    const long before = heap.live();
    // The object, two arrays and three effects: each fails in turn.
    for (long failing = 0; failing < 6; ++failing) {
        SCOPED_TRACE(failing);
        heap.failAt(heap.requests() + failing);
        EXPECT_EQ(source->clone(&heap, nullptr), nullptr);
        EXPECT_EQ(heap.live(), before);
        EXPECT_EQ(textures.getRefCount(), 2);
    }
    // Clears the planned failure so that the next copy gets its memory.
    heap.failAt(-1);
    CEffectObject* copy = source->clone(&heap, nullptr);
    ASSERT_NE(copy, nullptr);
    // Made from the source's effects, not read again.
    EXPECT_EQ(z64test::recordingEffect(*copy->getContainer(1), 1)->clonedFrom,
              z64test::recordingEffect(*source->getContainer(1), 1));
    EXPECT_EQ(copy->release(), 0);
    EXPECT_EQ(source->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

// ---- Container messages ---------------------------------------------------------------------

// Container 0 of the plan read from a stream (the record only).
bool controlLoadContainer(CEffectContainer& c, const z64test::EffectDataPlan& plan,
                          IMemoryAllocator* allocator) {
    const Bytes bytes = z64test::effectData(plan);
    // The first table entry sits at byte 20, right behind the header. It is copied out with memcpy
    // because a byte array need not be aligned for a 32-bit read.
    std::uint32_t first = 0;
    std::memcpy(&first, bytes.data() + 20, 4);
    // The stream begins at the record, so the container is loaded without the object's header or
    // offset table. Both bytes and stream end with this function; the loaded container must not
    // depend on them.
    ControlLoggingStream stream(bytes, first);
    return c.loadFromStream(&stream, allocator, nullptr);
}

// What the container operations can change.
struct ControlSnapshot {
    std::array<float, 16> matrix{};
    float elapsed = 0, delay = 0, duration = 0;
    std::uint32_t flags = 0;
    std::vector<std::uint32_t> effectFlags;
    std::vector<int> resets;
    std::vector<std::vector<float>> bursts;
    std::vector<std::size_t> messages;
    // The defaulted comparison goes member by member and compares floats exactly, which is fine
    // here because the values are stored or copied, not computed with rounding.
    bool operator==(const ControlSnapshot&) const = default;
};

ControlSnapshot controlSnapshot(const CEffectContainer& c) {
    ControlSnapshot s;
    std::memcpy(s.matrix.data(), c.localMatrix.m, sizeof c.localMatrix.m);
    s.elapsed = c.timer.elapsed;
    s.delay = c.timer.startDelay;
    s.duration = c.timer.duration;
    s.flags = c.timer.flags;
    for (std::uint32_t i = 0; i < c.getEffectCount(); ++i) {
        // Works only for containers loaded under ScopedRecordingEffects, as resets, bursts and
        // messages are notes kept by RecordingEffect.
        const RecordingEffect* e = z64test::recordingEffect(c, i);
        s.effectFlags.push_back(e->flags());
        s.resets.push_back(e->resets);
        s.bursts.push_back(e->bursts);
        s.messages.push_back(e->messages.size());
    }
    return s;
}

constexpr float kControlRow[4] = {1.5f, 2.5f, 3.5f, 1.0f};
// Differs from the plan's matrix of 1 to 16 in all sixteen places, so a partial copy would be
// seen.
constexpr float kControlMatrix[16] = {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 7, 8, 9, 1};

z64test::EffectDataPlan controlTwoEffects() {
    z64test::EffectDataPlan plan;
    for (int i = 0; i < 16; ++i) plan.containers[0].matrix[i] = static_cast<float>(i + 1);
    // Elapsed 0.75, delay 0.5, duration 2, with running set and active clear, while the effects
    // below start with both bits set (3). The start state is mixed on purpose for the checks:
    // setting active is visible on the container, clearing it is visible on the effects, and a
    // reset is visible on both.
    plan.containers[0].timer = {0.75f, 0.5f, 2.0f, S_EFFECT_TIMER::kRunning};
    plan.containers[0].effects.resize(2);
    for (auto& e : plan.containers[0].effects) e.timer = {0.5f, 0.0f, -1.0f, 3};
    return plan;
}

// Codes with a small operation number act on the container itself; operations from 0x8000 up are
// passed to the effects that the index fields name. The messages counter tells the two apart:
// operation 1 resets the effects by direct calls and leaves it unchanged, while 0xFFFF8001 raises
// it.
TEST(EffectControlContainer, MessageOperations) {
    z64test::ScopedRecordingEffects recording;
    const auto pointer = [](const void* p) { return reinterpret_cast<std::uintptr_t>(p); };
    struct Case {
        const char* name;
        std::uint32_t code;
        std::uintptr_t value;
        void (*expect)(ControlSnapshot&);
    };
    // Each lambda edits the snapshot into the state expected after the message; an empty one means
    // nothing may change. A float argument travels as its bit pattern, so 2.5f is passed as an
    // integer and must arrive as a burst of 2.5. With two effects, index 2 in 0x00028001 and index
    // 0xFE in 0x00FE8000 both reach none; 0xFF is the wildcard.
    const Case cases[] = {
        {"0 with a value sets active everywhere", 0x0000, 5,
         [](ControlSnapshot& s) { s.flags |= 1; }},
        {"0 with 0 clears active everywhere", 0x0000, 0,
         [](ControlSnapshot& s) {
             for (auto& f : s.effectFlags) f &= ~1u;
         }},
        {"1 resets the timer and every effect", 0x0001, 0,
         [](ControlSnapshot& s) {
             s.elapsed = 0;
             s.flags &= ~2u;
             for (auto& f : s.effectFlags) f &= ~2u;
             for (auto& r : s.resets) ++r;
         }},
        {"2 replaces the position row", 0x0002, pointer(kControlRow),
         [](ControlSnapshot& s) { std::memcpy(s.matrix.data() + 12, kControlRow, 16); }},
        {"3 replaces the matrix", 0x0003, pointer(kControlMatrix),
         [](ControlSnapshot& s) { std::memcpy(s.matrix.data(), kControlMatrix, 64); }},
        {"2 without a row", 0x0002, 0, [](ControlSnapshot&) {}},
        {"3 without a matrix", 0x0003, 0, [](ControlSnapshot&) {}},
        {"4 starts with the value as a float", 0x0004, std::bit_cast<std::uint32_t>(2.5f),
         [](ControlSnapshot& s) {
             s.flags |= 1;
             for (auto& b : s.bursts) b.push_back(2.5f);
         }},
        {"5 does nothing", 0x0005, 1, [](ControlSnapshot&) {}},
        {"6 without a query", 0x0006, 0, [](ControlSnapshot&) {}},
        {"7 does nothing", 0x0007, 1, [](ControlSnapshot&) {}},
        {"the effects' reset, every effect", 0xFFFF8001u, 0,
         [](ControlSnapshot& s) {
             for (auto& f : s.effectFlags) f &= ~2u;
             for (auto& r : s.resets) ++r;
             for (auto& m : s.messages) ++m;
         }},
        {"the effects' reset, effect 1", 0x00018001u, 0,
         [](ControlSnapshot& s) {
             s.effectFlags[1] &= ~2u;
             ++s.resets[1];
             ++s.messages[1];
         }},
        {"an effect index at the count reaches none", 0x00028001u, 0, [](ControlSnapshot&) {}},
        {"an effect index past the count reaches none", 0x00FE8000u, 0, [](ControlSnapshot&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        z64test::FailingAllocator heap;
        // Declared after heap, so it is destroyed first and the allocator still exists when the
        // container goes. A fresh container for each case keeps one message from colouring the
        // next.
        CEffectContainer container;
        ASSERT_TRUE(controlLoadContainer(container, controlTwoEffects(), &heap));
        // Taken before the message and then edited. The order matters, because the expectation is
        // the old state plus the named change.
        ControlSnapshot expected = controlSnapshot(container);
        c.expect(expected);
        container.handleMessage(c.code, c.value, 0);
        EXPECT_EQ(controlSnapshot(container), expected);
    }
}

struct ControlSeenQuery {
    int calls = 0;
    std::uint32_t format = 0;
    std::vector<float> values;
};
// Global because the getter is a plain function pointer and cannot carry a test's local state.
// Each case resets it before sending the query.
ControlSeenQuery g_controlQuery;

// Stands in for a caller that wants the answer handed over instead of written to its own buffer.
// It notes what it was given and then overwrites the data, which shows whether out is a copy or
// the container's own matrix.
void* controlQueryGetter(S_EFFECT_VALUE* value, void* out) {
    ++g_controlQuery.calls;
    g_controlQuery.format = value->format;
    auto* floats = static_cast<float*>(out);
    // The low half of the format is the size in bytes: 0x30010 gives 16 bytes or 4 floats, and
    // 0x40040 gives 64 bytes or 16 floats.
    const std::size_t n = (value->format & 0xFFFF) / 4;
    g_controlQuery.values.assign(floats, floats + n);
    for (std::size_t i = 0; i < n; ++i) floats[i] = -1.0f;  // must not reach the container
    return out;
}

TEST(EffectControlContainer, QueryOperationAnswersThroughTheRecord) {
    z64test::ScopedRecordingEffects recording;
    z64test::FailingAllocator heap;
    CEffectContainer container;
    ASSERT_TRUE(controlLoadContainer(container, controlTwoEffects(), &heap));
    const std::vector<float> matrix(container.localMatrix.m, container.localMatrix.m + 16);
    // Elements 12 to 15 are the position row, here 13, 14, 15 and 16.
    const std::vector<float> row(matrix.begin() + 12, matrix.end());
    struct Case {
        std::uint32_t id;
        bool getter;
        std::uint32_t format;  // 0: no answer
        std::vector<float> answer;
    };
    // Id 0 asks for the position row, id 1 for the whole matrix and id 2 for nothing known. Each
    // is tried with and without a getter, since the two ways deliver the answer to different
    // places.
    const Case cases[] = {
        {0, false, 0x30010, row},   {1, false, 0x40040, matrix}, {0, true, 0x30010, row},
        {1, true, 0x40040, matrix}, {2, false, 0, {}},           {2, true, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id * 10 + c.getter);
        g_controlQuery = {};
        // Filled with 99, which does not occur in the matrix, so a write beyond the answer's size
        // is seen.
        std::vector<float> destination(16, 99.0f);
        S_EFFECT_VALUE query;
        query.id = c.id;
        // A marker that must survive an unknown id: the record's format is set only when there is
        // an answer, and a caller can tell the two cases apart by it.
        query.format = 0x1234;
        query.value.pointer = destination.data();
        if (c.getter) query.getter = &controlQueryGetter;
        container.handleMessage(0x0006, reinterpret_cast<std::uintptr_t>(&query), 0);
        EXPECT_EQ(query.format, c.format != 0 ? c.format : 0x1234u);
        std::vector<float> untouched(16, 99.0f);
        if (c.getter) {
            EXPECT_EQ(g_controlQuery.calls, c.format != 0 ? 1 : 0);
            EXPECT_EQ(g_controlQuery.format, c.format);
            EXPECT_EQ(g_controlQuery.values, c.answer);
            // With a getter the query's own destination stays as it was; the answer goes to the
            // getter alone.
            EXPECT_EQ(destination, untouched);
        } else {
            std::vector<float> expected = c.answer;
            // Pads the answer with the marker value. For the position row this means 4 values
            // followed by 12 times 99, so a write of the full matrix would fail.
            expected.resize(16, 99.0f);
            EXPECT_EQ(destination, expected);
        }
        // The getter has just written -1 over what it received. The matrix still being whole shows
        // that it worked on a copy.
        EXPECT_EQ(std::vector<float>(container.localMatrix.m, container.localMatrix.m + 16),
                  matrix);
    }
}

TEST(EffectControlContainer, ResetStartFadeCountsAndQueries) {
    z64test::ScopedRecordingEffects recording;
    z64test::FailingAllocator heap;
    CEffectContainer container;
    ASSERT_TRUE(controlLoadContainer(container, controlTwoEffects(), &heap));
    EXPECT_TRUE(container.isRunning());
    EXPECT_EQ(container.timerPointer(), &container.timer);
    EXPECT_EQ(container.localMatrixPointer(), container.localMatrix.m);
    EXPECT_EQ(container.positionRow(), container.localMatrix.m + 12);
    EXPECT_EQ(container.getParent(), nullptr);
    z64test::RecordingAttachment model;
    // Set directly on the field. The attachment is a local declared after the container, so it is
    // gone before the container is destroyed.
    container.parent = &model;
    EXPECT_EQ(container.getParent(), &model);
    EXPECT_TRUE(container.isDrawable());
    // Bit 1 alone does not make the container drawable.
    container.drawFlags = 2;
    EXPECT_FALSE(container.isDrawable());

    // The order of the three calls matters for the counts below: one reset per effect comes from
    // here, so neither setFade nor start may reset the effects again.
    container.reset();
    EXPECT_FALSE(container.isRunning());
    EXPECT_EQ(container.timer.elapsed, 0.0f);
    container.setFade(0.25f);
    container.start(3.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RecordingEffect* e = z64test::recordingEffect(container, i);
        EXPECT_EQ(e->resets, 1);
        EXPECT_EQ(e->fades, std::vector<float>{0.25f});
        EXPECT_EQ(e->bursts, std::vector<float>{3.0f});
    }
    // start() turns the active bit on. Whether the timer is running is left to advancing it past
    // the start delay.
    EXPECT_EQ(container.timer.flags & S_EFFECT_TIMER::kActive, S_EFFECT_TIMER::kActive);
    std::int32_t live = 0, capacity = 0;
    // The totals are written through the two pointers. Recording effects hold no particles, so
    // live comes out as 0.
    container.countParticles(&live, &capacity);
    EXPECT_EQ(live, 0);
    EXPECT_EQ(container.sumCountA() + container.sumCountB() + container.sumCountC(), 0);
}

TEST(EffectControlContainer, ParticleCountsAddEveryEffect) {
    z64test::EffectDataPlan plan;
    plan.containers[0].effects.resize(2);
    for (auto& e : plan.containers[0].effects) e.block = controlGroupsBlock({0, 0});
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(z64test::effectData(plan), &heap);
    ASSERT_NE(object, nullptr);
    // One particle goes into the first effect's second group and two into the second effect's
    // first group. The total of 3 is reached only if groups and effects are both added up.
    ASSERT_NE(allocateParticle(controlGroup(object, 0, 0, 1)), nullptr);
    ASSERT_NE(allocateParticle(controlGroup(object, 0, 1, 0)), nullptr);
    ASSERT_NE(allocateParticle(controlGroup(object, 0, 1, 0)), nullptr);
    std::int32_t live = 0, capacity = 0;
    object->getContainer(0)->countParticles(&live, &capacity);
    EXPECT_EQ(live, 3);
    // A lower bound, because the real pool sizes come from the plan's defaults; the pools must at
    // least hold the three particles just allocated.
    EXPECT_GE(capacity, 3);
    EXPECT_EQ(object->release(), 0);
}

// ---- Typed senders --------------------------------------------------------------------------

constexpr float kControlPosition[4] = {1, 2, 3, 1};
constexpr float kControlDirection[4] = {0, 0, 1, 0};
// A second matrix at a different address, so that a sender that swapped its two matrix arguments
// or passed one of them twice would be noticed.
constexpr float kControlSecond[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
// Has its top bit set, so an accidental sign extension to 64 bits would show in the comparison of
// the whole word.
constexpr std::uint32_t kControlColour = 0x80402010u;

// An empty function with the right signature. The tests compare its address and do not need it to
// do anything.
void controlSourceTarget(CParticleGroup*, std::uint8_t*, float) {}

std::uintptr_t controlWord(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(EffectControlContainer, TypedSendersCodesAndRecords) {
    z64test::ScopedRecordingEffects recording;
    using Send = void (*)(CEffectContainer&, std::uint32_t effect, std::uint32_t element);
    // Describes one sender call and the message a recorder should note. The name, code and record
    // words are all spelled out, so a change to a code or a record layout has to be made here as
    // well.
    struct Case {
        const char* name;
        Send send;
        bool all;              // every effect; else effect 1 with the element index 3
        std::uint32_t code;    // as received
        std::uint32_t id;      // word 0 (a selector record: its selector)
        std::uint32_t format;  // word 1
        std::uintptr_t word2;  // an int or float: its 32 bits
        std::uintptr_t word3;
        bool selector = false;  // a two-word record {selector, word2}
    };
    // Turns a float into the word that carries it: the bits of 1.5f are 0x3FC00000, with the upper
    // half of the word zero.
    const auto bits = [](float f) -> std::uintptr_t { return std::bit_cast<std::uint32_t>(f); };
    // The codes follow one pattern: 0x03019106 is element 3, effect 1, operation 0x9106, and
    // 0xFFFF9106 is the same for everything. In emit records word 1 tells what the pointers are: 0
    // none, 1 a position, 2 a matrix, 5 and 6 the same two with a direction (plus 4), and 10 two
    // matrices. The template word is given by address but travels by value, so word2 is the colour
    // itself.
    const Case cases[] = {
        {"first source node",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.setEmitterSourceNode1(-3); },
         true, 0xFFFF9106u, 18, 4, 0xFFFFFFFDu, 0},
        {"second source node",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.setEmitterSourceNode2(9); },
         true, 0xFFFF9106u, 20, 4, 9, 0},
        {"rate",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.setEmitterRate(e, m, 1.5f);
         },
         false, 0x03019106u, 2, 0x10004, bits(1.5f), 0},
        {"emit", [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.emitAll(7); }, true,
         0xFFFF9105u, 7, 0, 0, 0},
        {"emit at a position",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.emitAllAtPosition(7, kControlPosition);
         },
         true, 0xFFFF9105u, 7, 1, controlWord(kControlPosition), 0},
        {"emit at a matrix",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.emitAllAtMatrix(7, kControlMatrix);
         },
         true, 0xFFFF9105u, 7, 2, controlWord(kControlMatrix), 0},
        {"emit at a position toward",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.emitAllAtPositionToward(7, kControlPosition, kControlDirection);
         },
         true, 0xFFFF9105u, 7, 5, controlWord(kControlPosition), controlWord(kControlDirection)},
        {"emit at a matrix toward",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.emitAllAtMatrixToward(7, kControlMatrix, kControlDirection);
         },
         true, 0xFFFF9105u, 7, 6, controlWord(kControlMatrix), controlWord(kControlDirection)},
        {"emit at matrices",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.emitAllAtMatrices(7, kControlMatrix, kControlSecond);
         },
         true, 0xFFFF9105u, 7, 10, controlWord(kControlMatrix), controlWord(kControlSecond)},
        {"emit, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) { c.emitOne(e, m, 2); }, false,
         0x03019105u, 2, 0, 0, 0},
        {"emit at a position, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.emitOneAtPosition(e, m, 2, kControlPosition);
         },
         false, 0x03019105u, 2, 1, controlWord(kControlPosition), 0},
        {"emit at a matrix, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.emitOneAtMatrix(e, m, 2, kControlMatrix);
         },
         false, 0x03019105u, 2, 2, controlWord(kControlMatrix), 0},
        {"emit at a position toward, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.emitOneAtPositionToward(e, m, 2, kControlPosition, kControlDirection);
         },
         false, 0x03019105u, 2, 5, controlWord(kControlPosition), controlWord(kControlDirection)},
        {"emit at a matrix toward, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.emitOneAtMatrixToward(e, m, 2, kControlMatrix, kControlDirection);
         },
         false, 0x03019105u, 2, 6, controlWord(kControlMatrix), controlWord(kControlDirection)},
        {"emit at matrices, one",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.emitOneAtMatrices(e, m, 2, kControlMatrix, kControlSecond);
         },
         false, 0x03019105u, 2, 10, controlWord(kControlMatrix), controlWord(kControlSecond)},
        {"template word",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.setManagerTemplateWord(15, &kControlColour);
         },
         true, 0xFFFF9306u, 15, 0x20004, kControlColour, 0},
        {"template int",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.setManagerTemplateInt(16, 5); },
         true, 0xFFFF9306u, 16, 4, 5, 0},
        {"template float",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) {
             c.setManagerTemplateFloat(11, 0.5f);
         },
         true, 0xFFFF9306u, 11, 0x10004, bits(0.5f), 0},
        {"source target",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.setManagerSourceTarget(e, m, 4, &controlSourceTarget, 9);
         },
         false, 0x03019308u, 4, 0, reinterpret_cast<std::uintptr_t>(&controlSourceTarget), 9},
        {"control words",
         [](CEffectContainer& c, std::uint32_t e, std::uint32_t m) {
             c.setManagerControlWords(e, m, 4, 6, 9);
         },
         false, 0x03019309u, 4, 0, 6, 9},
        {"collision group",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.setCollisionGroup(12); }, true,
         0xFFFF950Au, 1, 0, 12, 0, true},
        {"collision mask",
         [](CEffectContainer& c, std::uint32_t, std::uint32_t) { c.setCollisionMask(-1); }, true,
         0xFFFF950Au, 2, 0, 0xFFFFFFFFu, 0, true},
    };
    z64test::FailingAllocator heap;
    CEffectContainer container;
    ASSERT_TRUE(controlLoadContainer(container, controlTwoEffects(), &heap));
    // The helper returns a const pointer, while the test has to clear the recorded messages
    // between cases. The effects themselves are not const objects, so casting it away is allowed.
    auto effect = [&](std::uint32_t i) {
        return const_cast<RecordingEffect*>(z64test::recordingEffect(container, i));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One container serves all cases, so old messages must go before each call or the count of
        // exactly one would fail.
        for (std::uint32_t i = 0; i < 2; ++i) effect(i)->messages.clear();
        // The arguments name effect 1 and element 3. Senders that address everything ignore them,
        // which is why they share one signature.
        c.send(container, 1, 3);
        for (std::uint32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const auto& messages = effect(i)->messages;
            // A sender for one effect must not touch the other. Effect 0 is the one that would
            // receive it if the index were lost.
            if (!c.all && i == 0) {
                EXPECT_TRUE(messages.empty());
                continue;
            }
            ASSERT_EQ(messages.size(), 1u);
            const RecordingEffect::Message& m = messages[0];
            EXPECT_EQ(m.code, c.code);
            // A two-word record is noted differently: its selector appears in bits and its second
            // word in object. For the mask of -1 that word must be 0xFFFFFFFF, which means widened
            // with zeros and not with the sign.
            if (c.selector) {
                EXPECT_EQ(m.bits, c.id);
                EXPECT_EQ(controlWord(m.object), c.word2);
                continue;
            }
            EXPECT_EQ(m.id, c.id);
            EXPECT_EQ(m.format, c.format);
            EXPECT_EQ(m.bits, static_cast<std::uint32_t>(c.word2));
            // Pointers and raw words travel whole; ints and floats fill the low 32 bits.
            if (c.format != 4 && c.format != 0x10004) {
                EXPECT_EQ(m.word2, c.word2);
            }
            EXPECT_EQ(m.word3, c.word3);
        }
        if (c.all) continue;
        // Indices that address nothing send nothing: the effect count, 0xFF, an element past
        // 0xFF.
        for (std::uint32_t i = 0; i < 2; ++i) effect(i)->messages.clear();
        // Effect 0xFF would turn into the wildcard and element 0x100 would not fit its 8-bit
        // field; shifted into bit 24 it would be cut to 0 and reach element 0. Such indices
        // therefore have to be rejected before the code is put together.
        c.send(container, 2, 0);
        c.send(container, 0xFF, 0);
        c.send(container, 1, 0x100);
        EXPECT_TRUE(effect(0)->messages.empty());
        EXPECT_TRUE(effect(1)->messages.empty());
        // 0xFF names every element.
        c.send(container, 0, 0xFF);
        ASSERT_EQ(effect(0)->messages.size(), 1u);
        // The effect field is 0 here, so the rate sender, for example, must give 0xFF009106.
        EXPECT_EQ(effect(0)->messages[0].code, (c.code & 0xFFFFu) | 0xFF000000u);
    }
}

TEST(EffectControlContainer, ManagerSendersReachOnlyTheManagerNamed) {
    z64test::EffectDataPlan plan;
    plan.containers[0].effects[0].block = controlGroupsBlock({0, 0});
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(z64test::effectData(plan), &heap);
    ASSERT_NE(object, nullptr);
    CEffectContainer* c = object->getContainer(0);
    CParticleGroup* groups[2] = {controlGroup(object, 0, 0, 0), controlGroup(object, 0, 0, 1)};
    // Takes a copy of the 32 bytes from SOURCE_TARGET on, read afresh at each call, so that a
    // write to the wrong group is seen as a difference.
    auto words = [&](std::uint32_t g) {
        const std::uint8_t* at = groups[g]->bytes() + CParticleGroup::SOURCE_TARGET;
        return std::vector<std::uint8_t>(at, at + 32);
    };
    const std::vector<std::uint8_t> before[2] = {words(0), words(1)};

    c->setManagerSourceTarget(0, 1, 4, &controlSourceTarget, 9);
    // The function is stored as an address, followed by the sender's two words, 4 and 9. Group 0
    // keeps its bytes, which shows that manager index 1 was honoured.
    EXPECT_EQ(groups[1]->pointer<void>(CParticleGroup::SOURCE_TARGET),
              reinterpret_cast<void*>(&controlSourceTarget));
    EXPECT_EQ(groups[1]->word(CParticleGroup::SOURCE_TARGET_WORD1), 4u);
    EXPECT_EQ(groups[1]->word(CParticleGroup::SOURCE_TARGET_WORD2), 9u);
    EXPECT_EQ(words(0), before[0]);
    c->setManagerControlWords(0, 0, 4, 6, 9);
    // The three arguments land at offsets 0, 8 and 12 of the control words. The word at offset 4
    // is not one of them.
    EXPECT_EQ(groups[0]->word(CParticleGroup::CONTROL_WORDS), 4u);
    EXPECT_EQ(groups[0]->word(CParticleGroup::CONTROL_WORDS + 8), 6u);
    EXPECT_EQ(groups[0]->word(CParticleGroup::CONTROL_WORDS + 12), 9u);

    // A manager index at the count, or an effect index at the count, reaches nothing.
    const std::vector<std::uint8_t> set[2] = {words(0), words(1)};
    // The effect has two groups, so manager 2 is the first index out of range, and the container
    // has one effect, so effect 1 is as well.
    c->setManagerControlWords(0, 2, 1, 1, 1);
    c->setManagerSourceTarget(0, 2, 1, nullptr, 1);
    c->setManagerControlWords(1, 0, 1, 1, 1);
    EXPECT_EQ(words(0), set[0]);
    EXPECT_EQ(words(1), set[1]);
    EXPECT_EQ(object->release(), 0);
}

// ---- Timer helpers --------------------------------------------------------------------------

TEST(EffectControlTimer, AdvanceResetAndExpiry) {
    struct Step {
        float dt;
        bool running;
        float elapsed;
    };
    // Elapsed 0, start delay 0.5, duration 1 and no flags. The steps below use quarters so that
    // the sums are exact and can be compared with equality.
    S_EFFECT_TIMER timer{0.0f, 0.5f, 1.0f, 0};
    EXPECT_FALSE(advanceEffectTimer(timer, 1.0f));  // inactive: time stands
    EXPECT_EQ(timer.elapsed, 0.0f);
    setEffectTimerActive(timer, true);
    // Reaching the delay is enough: after 0.25 the timer is not running, at 0.5 it is. The return
    // value tells the state after the step.
    const Step steps[] = {{0.25f, false, 0.25f}, {0.25f, true, 0.5f}, {0.75f, true, 1.25f}};
    for (const Step& s : steps) {
        EXPECT_EQ(advanceEffectTimer(timer, s.dt), s.running);
        EXPECT_EQ(timer.elapsed, s.elapsed);
    }
    // Elapsed is 1.25 and the duration 1, so the timer has expired. The duration is measured from
    // zero and not from the end of the delay, or the limit would be 0.5 + 1 = 1.5 and this would
    // not yet hold.
    EXPECT_EQ(effectTimerExpiry(timer), 1);
    setEffectTimerActive(timer, false);
    // Active and running are separate bits. Clearing active stops the clock but leaves running
    // set, so a paused timer still answers true.
    EXPECT_TRUE(advanceEffectTimer(timer, 1.0f));  // still running, not advancing
    EXPECT_EQ(timer.elapsed, 1.25f);
    // Clears the elapsed time and the running bit; active had already been cleared above, so the
    // flags end at 0. The delay and the duration are not checked here.
    resetEffectTimer(timer);
    EXPECT_FALSE(isEffectTimerRunning(timer));
    EXPECT_EQ(timer.elapsed, 0.0f);
    EXPECT_EQ(timer.flags, 0u);
    EXPECT_EQ(effectTimerExpiry(timer), 0);
    setEffectTimerRunning(timer, true);
    EXPECT_EQ(timer.flags, S_EFFECT_TIMER::kRunning);
    // A negative duration means the timer has no end. The answer is -1 even with 100 elapsed,
    // distinct from 0 for not yet expired and 1 for expired.
    timer.duration = -1.0f;
    timer.elapsed = 100.0f;
    EXPECT_EQ(effectTimerExpiry(timer), -1);
}

// ---- Objects --------------------------------------------------------------------------------

TEST(EffectControlObject, DrawableAndDetach) {
    z64test::ScopedRecordingEffects recording;
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(z64test::effectData(controlPlan(3)), &heap);
    ASSERT_NE(object, nullptr);
    object->setDrawable(false);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(object->getContainer(i)->drawFlags, 0u);
    // Leaves one container with just one of the two bits, so setDrawable(true) is shown to set
    // both bits on each container whatever they held before.
    object->getContainer(1)->drawFlags = 1;
    object->setDrawable(true);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(object->getContainer(i)->drawFlags, 3u);

    z64test::RecordingAttachment a, b;
    // The same attachment holds containers 0 and 2 with another one between them, so detaching
    // must go through the whole list and not stop at the first match.
    IModelAttachment* parents[3] = {&a, &b, &a};
    for (std::uint32_t i = 0; i < 3; ++i) {
        object->getContainer(i)->parent = parents[i];
        object->getContainer(i)->nodeBase = 5 + static_cast<std::int32_t>(i);
    }
    EXPECT_FALSE(object->detachFrom(nullptr));
    EXPECT_TRUE(object->detachFrom(&a));
    // The second call finds no container on a any more. The result tells whether anything was
    // detached, not whether the argument was valid.
    EXPECT_FALSE(object->detachFrom(&a));
    const IModelAttachment* expectedParents[3] = {nullptr, &b, nullptr};
    // The node base belongs to the attachment and is cleared with it, while container 1 keeps its
    // 6 because it still hangs on b.
    const std::int32_t expectedBases[3] = {0, 6, 0};
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(object->getContainer(i)->parent, expectedParents[i]);
        EXPECT_EQ(object->getContainer(i)->nodeBase, expectedBases[i]);
    }
    EXPECT_EQ(object->release(), 0);
}

TEST(EffectControlObject, ListLinks) {
    z64test::FailingAllocator heap;
    z64test::EffectDataPlan none;
    none.containers.clear();
    const Bytes bytes = z64test::effectData(none);
    CEffectObject* o[4];
    for (auto*& p : o) {
        p = controlObjectOf(bytes, &heap);
        ASSERT_NE(p, nullptr);
    }
    // Walks forward and checks each backward link on the way, so a list that is right in one
    // direction only is caught.
    auto chain = [&](CEffectObject* from) {
        std::vector<CEffectObject*> out;
        for (CEffectObject* p = from; p != nullptr; p = p->next) {
            out.push_back(p);
            if (p->next != nullptr) {
                EXPECT_EQ(p->next->previous, p);
            }
        }
        return out;
    };
    // The argument is placed next to the object the call is made on: o[0]->insertAfter(o[2]) puts
    // 2 behind 0. Inserting 1 afterwards puts it between them, so both neighbours' links have to
    // be changed.
    o[0]->insertAfter(o[2]);   // 0 2
    o[0]->insertAfter(o[1]);   // 0 1 2
    o[0]->insertBefore(o[3]);  // 3 0 1 2
    EXPECT_EQ(chain(o[3]), (std::vector<CEffectObject*>{o[3], o[0], o[1], o[2]}));
    EXPECT_EQ(o[3]->previous, nullptr);
    // o[0] is in the middle of the list already. It has to be taken out first, so that 3 is joined
    // to 1; otherwise the old links would form a loop.
    o[2]->insertAfter(o[0]);  // moved: 3 1 2 0
    EXPECT_EQ(chain(o[3]), (std::vector<CEffectObject*>{o[3], o[1], o[2], o[0]}));
    o[1]->unlink();  // 3 2 0
    EXPECT_EQ(o[1]->previous, nullptr);
    EXPECT_EQ(o[1]->next, nullptr);
    EXPECT_EQ(chain(o[3]), (std::vector<CEffectObject*>{o[3], o[2], o[0]}));
    // Without this guard an object would become its own neighbour and the chain walk would not
    // end.
    o[2]->insertAfter(o[2]);  // itself: nothing
    o[2]->insertAfter(nullptr);
    EXPECT_EQ(chain(o[3]), (std::vector<CEffectObject*>{o[3], o[2], o[0]}));
    // If the object went away while linked, o[3] and o[0] would keep pointers to freed memory. The
    // chain check right after walks over exactly those links.
    EXPECT_EQ(o[2]->release(), 0);  // the last release unlinks
    EXPECT_EQ(chain(o[3]), (std::vector<CEffectObject*>{o[3], o[0]}));
    for (int i : {0, 1, 3}) EXPECT_EQ(o[i]->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

TEST(EffectControlObject, FlagHelpers) {
    z64test::FailingAllocator heap;
    z64test::EffectDataPlan none;
    none.containers.clear();
    none.objectFlags = 0x9;
    CEffectObject* object = controlObjectOf(z64test::effectData(none), &heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->flags(), 0x9u);
    object->setFlag4(true);
    // Bit 4 is 0x10, so 0x9 becomes 0x19. It lies outside the four file flags and is kept apart
    // from them.
    EXPECT_EQ(object->flags(), 0x19u);
    // Only the low four bits are added: 0xFFF6 gives 6, and 9 | 6 is 0xF. Bit 4, set before,
    // stays, which makes 0x1F.
    object->addFileFlags(0xFFF6);
    EXPECT_EQ(object->flags(), 0x1Fu);
    object->setFlag4(false);
    EXPECT_EQ(object->flags(), 0xFu);
    // Clearing and setting by mask: 0xFF without 0x50 is 0xAF, and 0x0F with 0x50 is 0x5F. Bits
    // outside the mask are left as they are.
    EXPECT_EQ(setEffectBits(0xFFu, 0x50u, false), 0xAFu);
    EXPECT_EQ(setEffectBits(0x0Fu, 0x50u, true), 0x5Fu);
    EXPECT_EQ(object->release(), 0);
}

TEST(EffectControlObject, ManagerKindsAndNestedManagers) {
    z64test::EffectDataPlan plan;
    plan.containers.resize(2);
    plan.containers[0].effects[0].block = controlGroupsBlock({0, 10});
    // Effect 0 of this container keeps the plan's default without groups, and effect 1 gets one
    // group of kind 2. That gives a valid effect for which no manager index can exist.
    plan.containers[1].effects.resize(2);
    plan.containers[1].effects[1].block = controlGroupsBlock({2});
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(z64test::effectData(plan), &heap);
    ASSERT_NE(object, nullptr);
    struct Case {
        std::uint32_t c, e, m;
        std::int32_t kind;
    };
    // A kind of 0 is a real answer, so the missing cases return -1 and not 0. The out-of-range
    // cases test each of the three indices at its count while the others stay valid.
    const Case cases[] = {
        {0, 0, 0, 0},  {0, 0, 1, 10}, {1, 1, 0, 2}, {0, 0, 2, -1},  // manager index at the count
        {0, 1, 0, -1},                                              // effect index at the count
        {2, 0, 0, -1},                                              // container index at the count
        {1, 0, 0, -1},                                              // an effect without managers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c * 100 + c.e * 10 + c.m);
        EXPECT_EQ(object->managerKind(c.c, c.e, c.m), c.kind);
        EXPECT_EQ(object->findNestedManager(c.c, c.e, c.m), nullptr);  // none is nested
    }
    EXPECT_EQ(object->release(), 0);

    // Starts only here, because the first half of the test needs real particle effects. From now
    // on an effect made from a stream has no groups to look into.
    z64test::ScopedRecordingEffects recording;
    object = controlObjectOf(z64test::effectData(controlPlan(1)), &heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->managerKind(0, 0, 0), -1);  // not a particle effect: no managers
    EXPECT_EQ(object->release(), 0);
}

// A parameter block of the sprite kinds: blend, stepped value, queue, texture slot, kind words.
using ControlBlock = std::array<std::uint8_t, PARTICLE_PARAMETER_BLOCK_BYTES>;
ControlBlock controlBlock(std::int32_t blend, std::uint16_t queue, std::uint16_t texture,
                          std::uint32_t word) {
    // Starts from zeros, so bytes that no parameter uses compare equal to a zeroed block that was
    // read into. The three kind words are word, word + 1 and word + 2, which shows whether they
    // keep their order.
    ControlBlock b{};
    const float stepped = -1.0f;  // what a non-stepped type reads back
    std::memcpy(b.data() + PARTICLE_BLOCK_BLEND, &blend, 4);
    std::memcpy(b.data() + PARTICLE_BLOCK_STEPPED, &stepped, 4);
    std::memcpy(b.data() + PARTICLE_BLOCK_QUEUE, &queue, 2);
    std::memcpy(b.data() + PARTICLE_BLOCK_TEXTURE, &texture, 2);
    for (std::uint32_t k = 0; k < 3; ++k) {
        const std::uint32_t w = word + k;
        std::memcpy(b.data() + PARTICLE_BLOCK_KIND_WORDS + 4 * k, &w, 4);
    }
    return b;
}

TEST(EffectControlObject, ManagerParametersWriteAndReadTheManagerNamed) {
    z64test::EffectDataPlan plan;
    plan.containers[0].effects[0].block = controlGroupsBlock({0, 0});
    z64test::FailingAllocator heap;
    CEffectObject* object = controlObjectOf(z64test::effectData(plan), &heap);
    ASSERT_NE(object, nullptr);
    const ControlBlock first = controlBlock(5, 3, 7, 11);
    // The accepted ids. Blend and kind words depend on the id, for example 4 and 104 to 106 for id
    // 4, so data left over from the previous round cannot pass as the new value.
    for (const std::uint32_t id : {0u, 1u, 2u, 4u, 6u, 7u, 8u, 9u, 10u, 11u}) {
        SCOPED_TRACE(id);
        const ControlBlock written = controlBlock(static_cast<std::int32_t>(id), 1, 2, 100 + id);
        object->writeManagerParameter(0, 0, 1, id, written.data());
        ControlBlock read{};
        object->readManagerParameter(0, 0, 1, id, read.data());
        EXPECT_EQ(read, written);
    }
    // Written after the loop over manager 1, and used below as the reference that refused calls
    // must not disturb.
    object->writeManagerParameter(0, 0, 0, 4, first.data());

    struct Case {
        const char* name;
        std::uint32_t c, e, m, id;
    };
    // Id 3 is missing from the accepted ones, and the plan has one container, one effect and two
    // managers. Unlike in the messages, 0xFF is no wildcard here; it is simply out of range.
    const Case refused[] = {
        {"another id", 0, 0, 0, 3},          {"manager at the count", 0, 0, 2, 4},
        {"effect at the count", 0, 1, 0, 4}, {"container at the count", 1, 0, 0, 4},
        {"manager 0xFF", 0, 0, 0xFF, 4},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const ControlBlock other = controlBlock(9, 9, 9, 9);
        // Refusal is checked in both directions: this write must not arrive anywhere, and the read
        // below must leave the caller's 0xEE bytes alone. Manager 0 is then read again to show
        // that it still holds first.
        object->writeManagerParameter(c.c, c.e, c.m, c.id, other.data());
        ControlBlock untouched;
        untouched.fill(0xEE);
        ControlBlock read = untouched;
        object->readManagerParameter(c.c, c.e, c.m, c.id, read.data());
        EXPECT_EQ(read, untouched);
        read = {};
        object->readManagerParameter(0, 0, 0, 4, read.data());
        EXPECT_EQ(read, first);
    }
    EXPECT_EQ(object->release(), 0);
}

TEST(EffectControlObject, NestedManagerParametersReachTheChildNamed) {
    // A nested record of kind 3 with one child, a sprite manager; a second table entry behind
    // the count names it again.
    z64test::ParticleBlockWriter w;
    w.reserve(z64test::kParticleSystemHeadBytes);
    z64test::ParticleGroupPlan childPlan;
    const std::size_t child = z64test::placeParticleGroup(w, childPlan).record;
    const std::size_t nested = w.reserve(600);
    const std::size_t table = w.reserve(8);
    w.link(table, child);
    // Makes the entry behind the count a valid one. Index 1 is then refused because of the count
    // and not because its link happens to be empty.
    w.link(table + 4, child);
    w.putWord(nested + CParticleGroup::KIND, 3);
    w.putWord(nested + 544, 1);
    w.link(nested + 560, table);
    w.reserve(1024);  // the record view's span stays inside the bytes
    Bytes bytes = w.bytes();
    // Points into bytes, so the vector must not be resized or reassigned while the group is in
    // use. Changing single bytes in place, as is done below, is fine.
    CParticleGroup* nestedGroup = CParticleGroup::at(bytes.data() + nested);

    const ControlBlock written = controlBlock(5, 3, 7, 11);
    writeNestedManagerParameter(nestedGroup, 0, 6, written.data());
    ControlBlock read{};
    readNestedManagerParameter(nestedGroup, 0, 6, read.data());
    EXPECT_EQ(read, written);

    ControlBlock untouched;
    untouched.fill(0xEE);
    ControlBlock other = untouched;
    readNestedManagerParameter(nestedGroup, 1, 6, other.data());  // child index at the count
    readNestedManagerParameter(nestedGroup, 0, 5, other.data());  // another id
    readNestedManagerParameter(nullptr, 0, 6, other.data());
    EXPECT_EQ(other, untouched);
    // Changes just the kind and leaves count, table and child as they were, so the refusal can
    // come from nothing but the kind test.
    std::memset(bytes.data() + nested + CParticleGroup::KIND, 0, 4);  // no longer nested
    readNestedManagerParameter(nestedGroup, 0, 6, other.data());
    EXPECT_EQ(other, untouched);
}

// ---- Technique sets, headers, vertex elements -----------------------------------------------

TEST(EffectControlTechniques, MaskTestsOverTheFirst128Techniques) {
    // The masks have to be filled before the first test against them, so this call comes ahead of
    // the table.
    initEffectTechniqueMasks();
    struct Case {
        std::size_t technique;
        bool depth;
        bool third;
    };
    // Pairs a technique in a mask with neighbours that are not, such as 71 with 72 and 74 with 75.
    // The entries 128 + 13 and 128 + 17 have members of the masks as their low parts; both must
    // miss, so an index is not wrapped round at 128.
    const Case cases[] = {
        {12, false, false},       {13, false, true},  {16, false, true},  {17, true, false},
        {33, false, true},        {35, true, false},  {63, false, false}, {64, false, true},
        {71, false, true},        {72, false, false}, {74, false, true},  {75, false, false},
        {76, false, true},        {77, true, false},  {92, true, false},  {128 + 13, false, false},
        {128 + 17, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        EffectTechniqueSet set;
        set.set(c.technique);
        EXPECT_EQ(testDepthTechniqueMask(set), c.depth);
        EXPECT_EQ(testThirdTechniqueMask(set), c.third);
    }
    // The table names seven members of this mask: 13, 16, 33, 64, 71, 74 and 76. The total of nine
    // guards against others being added or dropped unnoticed.
    EXPECT_EQ(effectThirdTechniqueMask().count(), 9u);
    EXPECT_FALSE(testThirdTechniqueMask(EffectTechniqueSet{}));

    EffectTechniqueSet a, b;
    a.set(5);
    a.set(200);
    b.set(200);
    // Both sets contain 200, yet they share nothing. Bit 127 is the last that counts: set in b
    // alone it changes nothing, set in both it does, whichever set comes first.
    EXPECT_FALSE(techniqueSetsShareBit(a, b));  // beyond the first 128
    b.set(127);
    EXPECT_FALSE(techniqueSetsShareBit(a, b));
    a.set(127);
    EXPECT_TRUE(techniqueSetsShareBit(a, b));
    EXPECT_TRUE(techniqueSetsShareBit(b, a));
}

TEST(EffectControlData, HeaderTest) {
    struct Case {
        std::uint32_t tag;
        std::uint32_t version;
        bool accepted;
    };
    // Tag and version are compared as whole 32-bit words, so one accepted pair is set against a
    // version with its bytes reversed, a version off by one and a tag with its bytes reversed.
    const Case cases[] = {
        {0x56394658u, 0x30303235u, true},   // "XF9V", "5200" in file order
        {0x56394658u, 0x35323030u, false},  // "0025" in file order
        {0x56394658u, 0x30303236u, false},
        {0x58463956u, 0x30303235u, false},
    };
    for (const Case& c : cases) {
        // The other 12 bytes stay zero: this test looks at the tag and the version and leaves the
        // counts and sizes to the stream reader.
        std::uint8_t header[20] = {};
        std::memcpy(header, &c.tag, 4);
        std::memcpy(header + 4, &c.version, 4);
        EXPECT_EQ(isEffectDataHeader(header), c.accepted) << std::hex << c.tag << " " << c.version;
    }
    EXPECT_FALSE(isEffectDataHeader(nullptr));
}

TEST(EffectControlData, VertexElementLists) {
    // Two elements, of which only the second is changed in the cases below, so a comparison that
    // stopped after the first would call them all equal.
    const S_DX9_GD_VERTEX_ELEMENT base[2] = {{0, 0, 2, 0, 0, 0}, {0, 12, 4, 0, 10, 0}};
    struct Case {
        const char* name;
        void (*change)(S_DX9_GD_VERTEX_ELEMENT&);
        bool equal;
    };
    const Case cases[] = {
        {"same", [](S_DX9_GD_VERTEX_ELEMENT&) {}, true},
        {"usage index", [](S_DX9_GD_VERTEX_ELEMENT& e) { e.usageIndex = 3; }, true},
        {"stream", [](S_DX9_GD_VERTEX_ELEMENT& e) { e.stream = 1; }, false},
        {"offset", [](S_DX9_GD_VERTEX_ELEMENT& e) { e.offset = 16; }, false},
        {"type", [](S_DX9_GD_VERTEX_ELEMENT& e) { e.type = 1; }, false},
        {"usage", [](S_DX9_GD_VERTEX_ELEMENT& e) { e.usage = 5; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        S_DX9_GD_VERTEX_ELEMENT other[2] = {base[0], base[1]};
        c.change(other[1]);
        EXPECT_EQ(sameVertexElements(base, 2, other, 2), c.equal);
    }
    // The shorter list is a prefix of the longer one, so the counts have to be compared as well.
    // Two empty lists are equal, and a null pointer is fine there as no element is read.
    EXPECT_FALSE(sameVertexElements(base, 2, base, 1));
    EXPECT_TRUE(sameVertexElements(nullptr, 0, base, 0));
}

// ---- Display list helpers and the effect system ---------------------------------------------

TEST(EffectControlDisplayList, FrameCameraFromTheView) {
    CCamera camera;
    // The eye is at (1, 2, 3) and the target straight along negative z, so the camera has no
    // rotation. Its world matrix is then the identity with the eye in elements 12 to 14.
    const float eye[4] = {1, 2, 3, 1};
    const float target[4] = {1, 2, -7, 1};
    const float up[4] = {0, 1, 0, 0};
    camera.setup(eye, target, up, 0.0f, 0.8f, 1.0f, 100.0f, 1.0f, 1.0f);
    CDX9EffectDisplayList::S_FRAME frame;
    CDX9EffectDisplayList::setFrameCamera(frame, camera);
    const float expectedWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    // Allows a small error, since the position has to be worked back from the view and is not
    // simply copied.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(frame.cameraWorld[i], expectedWorld[i], 1e-6f) << i;
    const S_EFFECT_RENDER_CONTEXT& r = frame.renderContext;
    EXPECT_NEAR(r.cameraPos.x, 1.0f, 1e-6f);
    EXPECT_NEAR(r.cameraPos.y, 2.0f, 1e-6f);
    EXPECT_NEAR(r.cameraPos.z, 3.0f, 1e-6f);
    EXPECT_EQ(r.viewDir.x, 0.0f);
    // The view direction points from the eye to the target, here -z, and cameraForward is its
    // opposite. Mixing up the two would turn whatever is aligned to the camera around.
    EXPECT_EQ(r.viewDir.z, -1.0f);
    EXPECT_NEAR(r.cameraForward.z, 1.0f, 1e-6f);  // towards the viewer
}

class EffectControlSystemTest : public testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this test the
        // system would be created on a device that may not exist.
        if (HasFatalFailure()) return;
        const S_EFFECT_SYSTEM_SETTINGS settings{0x10000};
        system = createEffectSystem(device, &settings, &heap);
        ASSERT_NE(system, nullptr);
        const float eye[4] = {0, 0, 0, 1};
        const float target[4] = {0, 0, -1, 1};
        const float up[4] = {0, 1, 0, 0};
        camera.setup(eye, target, up, 0.0f, 0.8f, 1.0f, 1024.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        // The pointer stays null when SetUp gave up early. The system is released before the base
        // class takes down the device it was made with, and the heap is checked last, when nothing
        // should hold memory any more.
        if (system != nullptr) {
            EXPECT_EQ(system->release(), 0);
        }
        DeviceTest::TearDown();
        EXPECT_EQ(heap.live(), 0);
    }

    z64test::FailingAllocator heap;
    CEffectSystem* system = nullptr;
    CCamera camera;
    // Four bytes used for their addresses: each draw needs a distinct record pointer, and the
    // tests put nothing into them.
    std::uint8_t records[4] = {};
};

TEST_F(EffectControlSystemTest, StreamObjectsAndClonesSeeTheSystemCamera) {
    z64test::ScopedRecordingEffects recording;
    ControlTextures textures;
    textures.addRef();
    const Bytes bytes = z64test::effectData(controlPlan(2));
    CByteArrayInputStream stream;
    stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    // The object takes its own reference to the textures, so the count goes from the test's 1 to
    // 2, and the copy made through the system adds a third.
    CEffectObject* object = system->createEffectObjectFromStream(&stream, &textures, &heap);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(textures.getRefCount(), 2);
    CEffectObject* copy = system->cloneEffectObject(object, &heap);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->textureResource(), &textures);
    EXPECT_EQ(textures.getRefCount(), 3);
    // A direct clone with no camera given, in contrast to the one made through the system. Its
    // context entry 1 stays null, so a copy meant to be drawn by this system should be made with
    // cloneEffectObject.
    CEffectObject* plain = object->clone(&heap, nullptr);
    ASSERT_NE(plain, nullptr);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(object->getContainer(i)->getContext(1), &system->camera());
        EXPECT_EQ(copy->getContainer(i)->getContext(1), &system->camera());
        EXPECT_EQ(plain->getContainer(i)->getContext(1), nullptr);  // only entry 0 is copied
    }
    // Null input gives null back. The failed stream call must not keep a texture reference either,
    // or the count at the end would not return to 1.
    EXPECT_EQ(system->cloneEffectObject(nullptr, &heap), nullptr);
    EXPECT_EQ(system->createEffectObjectFromStream(nullptr, &textures, &heap), nullptr);
    for (CEffectObject* o : {plain, copy, object}) EXPECT_EQ(o->release(), 0);
    EXPECT_EQ(textures.getRefCount(), 1);
}

TEST_F(EffectControlSystemTest, BeginOnlyFullnessAndOptionBytes) {
    CDX9EffectDisplayList* list = system->createDisplayList(64, 2, 2, &heap, 0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(system->beginDisplayListOnly(1, nullptr, &camera, nullptr, nullptr), nullptr);
    EXPECT_EQ(system->beginDisplayListOnly(1, list, nullptr, nullptr, nullptr), nullptr);
    // The first argument is the number of openings to register, so one call leaves openCount at 2.
    // The list is not made the system's current one, and no reference is taken, so the caller has
    // to keep it alive.
    EXPECT_EQ(system->beginDisplayListOnly(2, list, &camera, nullptr, nullptr), list);
    EXPECT_EQ(system->currentDisplayList(), nullptr);
    EXPECT_EQ(list->openCount(), 2u);
    EXPECT_EQ(list->getRefCount(), 1);  // no reference taken
    // The list is still open from the call above, so another begin is refused until both openings
    // have been ended.
    EXPECT_EQ(system->beginDisplayListOnly(1, list, &camera, nullptr, nullptr), nullptr);

    EXPECT_FALSE(list->isFull());
    // The list was made for two draws: one leaves room, the second fills it. A third replaces an
    // entry and does not grow the list, so isFull() stays true.
    list->registerDraw(records, 0.5f, nullptr);
    EXPECT_FALSE(list->isFull());
    list->registerDraw(records + 1, 0.25f, nullptr);
    EXPECT_TRUE(list->isFull());
    list->registerDraw(records + 2, 0.125f, nullptr);  // displaces one: still full
    EXPECT_TRUE(list->isFull());
    // Each end closes one opening. Both are needed before the list can be begun again further
    // down.
    EXPECT_EQ(list->end(nullptr), 0u);
    EXPECT_EQ(list->end(nullptr), 0u);  // the second opening closes it

    // The options are kept on the list and show up in the system's batcher after a begin and end
    // through the system. They are set while the list is closed.
    list->setOptionFirstItemKeys(0);
    list->setOptionFrameBlend(7);
    ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
    EXPECT_FALSE(list->isFull());  // a new frame starts empty
    system->endDisplayList();
    EXPECT_EQ(system->batcher().firstItemKeys, 0);
    EXPECT_EQ(system->batcher().frameBlend, 7);
    EXPECT_EQ(list->release(), 0);
}

int g_controlDrawSteps = 0;
// Takes the place of the real drawing and reports whether the frame was already in the drawing
// state. The test expects true from each draw, so the state must be set before the step is called
// and the step's result must be passed on.
bool controlDrawStep(CDX9EffectDisplayList&, const CDX9EffectDisplayList::S_FRAME& frame) {
    ++g_controlDrawSteps;
    return frame.state.load() == CDX9EffectDisplayList::FRAME_DRAWING;
}

TEST_F(EffectControlSystemTest, DrawVariantsHandTheListsFrameToItsDrawStep) {
    CDX9EffectDisplayList* list = system->createDisplayList(64, 2, 2, &heap, 0, 0);
    ASSERT_NE(list, nullptr);
    // The hook is shared by all lists, so it is set back to null at the end of the test; left in
    // place it would replace the drawing of later tests.
    setEffectDisplayListDrawStepForTests(&controlDrawStep);
    g_controlDrawSteps = 0;
    using Draw = bool (*)(CEffectSystem&, CDX9EffectDisplayList*);
    // The three entry points differ in their argument lists, so lambdas without captures bring
    // them to one signature and the same checks can run on each.
    const Draw draws[] = {
        [](CEffectSystem& s, CDX9EffectDisplayList* l) {
            return s.drawDisplayListMeshes(l, nullptr, 0, 0, nullptr);
        },
        [](CEffectSystem& s, CDX9EffectDisplayList* l) {
            return s.drawDisplayListSprites(l, nullptr, 0, 0, nullptr, 1);
        },
        [](CEffectSystem& s, CDX9EffectDisplayList* l) {
            return s.drawDisplayListPasses(l, nullptr, 0, 0, nullptr, 1, 1, 0);
        },
    };
    for (const Draw draw : draws) {
        // Each variant gets a newly filled and closed frame, so none depends on what the draw
        // before it left behind.
        ASSERT_TRUE(system->beginDisplayList(list, &camera, nullptr, nullptr));
        system->endDisplayList();
        EXPECT_FALSE(draw(*system, nullptr));
        EXPECT_TRUE(draw(*system, list));
    }
    // Six calls were made and three had no list. A count of 3 shows that a null list is turned
    // away before the draw step, and the list's own draw count agrees.
    EXPECT_EQ(g_controlDrawSteps, 3);
    EXPECT_EQ(list->drawCount(), 3u);
    setEffectDisplayListDrawStepForTests(nullptr);
    EXPECT_EQ(list->release(), 0);
}

}  // namespace
}  // namespace mgfx
