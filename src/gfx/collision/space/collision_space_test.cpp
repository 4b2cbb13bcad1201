// Tests of the collision space: creation and settings, membership with the broad phase, the pair
// filter and callbacks, the pass and its dispatch in every run form, rays and height probes, and
// the world's presence.
#include "gfx/collision/space/collision_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

#include "gfx/collision/collision_callback.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/mesh/collision_mesh_data.h"
#include "gfx/collision/mesh/collision_mesh_instance.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/space/collision_character.h"
#include "gfx/collision/world/collision_world.h"
#include "gfx/model/gfx_math.h"
#include "testing/collision_mesh_writer.h"
#include "testing/collision_space_fake.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"
#include "testing/task_queue_double.h"

namespace mgfx {
namespace {

constexpr float kSpaceTestNoHeight = 3.4028235e38f;

// Drops the references it was given when it goes.
struct SpaceTestRefs {
    std::vector<CResource*> held;
    template <class T>
    T* keep(T* r) {
        if (r != nullptr) held.push_back(r);
        return r;
    }
    ~SpaceTestRefs() {
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
    }
};

// A pair callback that records what it is shown, may choose a test and answers a fixed value.
class SpaceTestJudge final : public CollisionCallback {
public:
    SpaceTestJudge(CCollisionSpace* space, unsigned int answer, std::int32_t choice = -1)
        : m_space(space), m_answer(answer), m_choice(choice) {}
    unsigned int invoke() override {
        shown.push_back(*m_pair);
        if (m_choice >= 0) m_space->setPairTest({m_pair->a, m_pair->b, 77, m_choice});
        return m_answer;
    }
    gp::FunctionoidArgument argument(std::size_t index) override {
        if (index == 0) return {&m_pair, sizeof m_pair};
        return {nullptr, 0};
    }
    std::vector<CCollisionBpPair> shown;

private:
    CCollisionSpace* m_space;
    unsigned int m_answer;
    std::int32_t m_choice;
    CCollisionBpPair* m_pair = nullptr;
};

// A narrow-phase callback that keeps copies of what it is handed.
class SpaceTestNarrowLog final : public CollisionCallback {
public:
    unsigned int invoke() override {
        inputs.push_back(*m_input);
        outputs.push_back(*static_cast<const S_CE_BNP_OUTPUT*>(m_output));
        return 0;
    }
    gp::FunctionoidArgument argument(std::size_t index) override {
        if (index == 0) return {&m_input, sizeof m_input};
        if (index == 1) return {&m_output, sizeof m_output};
        return {nullptr, 0};
    }
    std::vector<S_CE_BNP_INPUT> inputs;
    std::vector<S_CE_BNP_OUTPUT> outputs;

private:
    const S_CE_BNP_INPUT* m_input = nullptr;
    const void* m_output = nullptr;
};

class CollisionSpaceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(scoped.world(), nullptr); }

    z64test::ScopedCollisionWorld scoped;
    CCollisionWorld& world = *scoped.world();
    SpaceTestRefs refs;
    CCollisionSpace* space = refs.keep(world.createSpace(128, nullptr));

    CCollisionProxy* put(CCollisionProxy* proxy, std::uint32_t group = 1,
                         CCollisionSpace* into = nullptr) {
        EXPECT_NE(proxy, nullptr);
        refs.keep(proxy);
        proxy->setGroup(group);
        EXPECT_TRUE((into != nullptr ? into : space)->addProxy(proxy));
        return proxy;
    }
    CCollisionProxy* sphere(Vector4 centre, float radius) {
        return world.createSphereProxy(SCollisionSphere{centre, radius});
    }
    CCollisionProxy* box(Vector4 centre, Vector4 half) {
        SCollisionBox b;
        b.setFromAxes(centre, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, half);
        return world.createBoxProxy(b);
    }
    // The jobs of the first queue as (index of a, index of b, test kind).
    std::vector<std::tuple<int, int, int>> jobs(const CCollisionSpace& s) const {
        std::vector<std::tuple<int, int, int>> out;
        for (std::uint32_t k = 0; k < s.pairJobs().jobCount(); ++k) {
            const auto* job = static_cast<const SCollisionPairJob*>(s.pairJobs().recordAt(k));
            out.emplace_back(job->input.a->spaceIndex(), job->input.b->spaceIndex(),
                             job->input.testKind);
        }
        return out;
    }
};

using SpaceTestJobs = std::vector<std::tuple<int, int, int>>;

// ---- creation

TEST(CollisionSpaceCreate, SettingsFillTheirDefaultsAndNeverLeaveAZeroCapacityOrGrowth) {
    z64test::ScopedCollisionWorld scoped;
    SpaceTestRefs refs;
    S_COLLISION_SPACE_DESC zero;
    zero.capacity = 0;
    S_COLLISION_SPACE_DESC given;
    given.capacity = 10;
    given.growth = 3;
    given.jobCapacity = 5;
    struct Case {
        std::uint32_t capacity;
        const S_COLLISION_SPACE_DESC* settings;
        std::uint32_t want[4];  // capacity, growth, job capacity, job growth
    };
    const Case cases[] = {
        {0, nullptr, {32, 32, 32, 32}},       {0, &zero, {32, 32, 32, 32}},
        {128, nullptr, {128, 128, 128, 128}}, {4, &given, {10, 3, 5, 5}},
        {20, &given, {20, 3, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        CCollisionSpace* space = refs.keep(scoped->createSpace(c.capacity, c.settings));
        ASSERT_NE(space, nullptr);
        const S_COLLISION_SPACE_DESC& s = space->settings();
        EXPECT_EQ(s.capacity, c.want[0]);
        EXPECT_EQ(s.growth, c.want[1]);
        EXPECT_EQ(s.jobCapacity, c.want[2]);
        EXPECT_EQ(s.jobGrowth, c.want[3]);
        EXPECT_EQ(space->capacity(), c.want[0]);
        EXPECT_EQ(space->broadPhase().capacity(), c.want[0]);
        EXPECT_TRUE(space->changed());
        EXPECT_EQ(space->callbackCount(0), 1u) << "the default pair callback";
    }
    // A space made with capacity 0 grows past its first 32 members.
    CCollisionSpace* small = refs.keep(scoped->createSpace(0, &zero));
    for (int i = 0; i < 40; ++i) {
        CCollisionProxy* ball =
            refs.keep(scoped->createSphereProxy({{3.0f * static_cast<float>(i), 0, 0, 0}, 1}));
        ASSERT_TRUE(small->addProxy(ball)) << i;
    }
    EXPECT_EQ(small->proxyCount(), 40u);
    EXPECT_EQ(small->capacity(), 64u);
    EXPECT_TRUE(small->runPass(false, false, false, true, nullptr));
}

TEST(CollisionSpaceCreate, AFailureAtAnyStepGivesNullAndLeavesNothingBehind) {
    z64test::ScopedCollisionWorld scoped;
    z64test::FailingAllocator& heap = scoped.allocator();
    const long live = heap.live();
    int failures = 0;
    for (long n = 0; n < 64; ++n) {
        heap.failAt(heap.requests() + n);
        CCollisionSpace* space = scoped->createSpace(16, nullptr);
        heap.failAt(-1);
        if (space == nullptr) {
            ++failures;
            EXPECT_EQ(scoped->spaceCount(), 0u);
            EXPECT_EQ(heap.live(), live) << "request " << n;
            continue;
        }
        space->release();
        EXPECT_EQ(heap.live(), live);
        break;
    }
    EXPECT_GE(failures, 5) << "space, array, broad phase, lock and table each can fail";
}

// ---- membership

TEST_F(CollisionSpaceTest, MembersJoinOnceAndHoldOneReference) {
    CCollisionProxy* ball = refs.keep(sphere({0, 0, 0, 0}, 1));
    EXPECT_FALSE(space->addProxy(nullptr));
    EXPECT_TRUE(space->addProxy(ball));
    EXPECT_FALSE(space->addProxy(ball));
    EXPECT_EQ(space->proxyCount(), 1u);
    EXPECT_EQ(ball->getRefCount(), 2);
    EXPECT_EQ(ball->space(), space);
    EXPECT_EQ(ball->spaceIndex(), 0);
    EXPECT_TRUE(ball->isDirty());
    EXPECT_EQ(space->broadPhase().movedCount(), 1u) << "queued once, not again by its mark";
    EXPECT_TRUE(space->contains(ball));
    // Another space does not take it for its own.
    CCollisionSpace* other = refs.keep(world.createSpace(8, nullptr));
    EXPECT_FALSE(other->contains(ball));
    other->removeProxy(ball);
    EXPECT_EQ(ball->space(), space);
    space->removeProxy(ball);
    space->removeProxy(ball);
    EXPECT_EQ(ball->getRefCount(), 1);
    EXPECT_EQ(ball->space(), nullptr);
    EXPECT_EQ(ball->spaceIndex(), -1);
    EXPECT_EQ(space->proxyCount(), 0u);
}

class SpaceTestRecordingListener final : public ICollisionPairListener {
public:
    void notify(std::int32_t, CCollisionProxy*, CCollisionProxy*, std::int32_t,
                const void*) override {
        ++calls;
    }
    int calls = 0;
};

TEST_F(CollisionSpaceTest, RemovingAMiddleMemberMovesTheLastWithItsRecordAndSlabBits) {
    CCollisionProxy* first = put(box({-20, 0, -20, 0}, {1, 1, 1, 0}));
    CCollisionProxy* second = put(box({0, 0, 0, 0}, {1, 1, 1, 0}));
    CCollisionProxy* third = put(box({20, 0, 20, 0}, {2, 1, 2, 0}));
    SpaceTestRecordingListener listener;
    const std::int32_t slot =
        space->listeners().addListener(SCollisionPairListenerDesc{}, &listener);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(
        space->enterListener(static_cast<std::uint32_t>(slot), second, false, false, false));
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    const CCollisionBroadPhase& bp = space->broadPhase();
    const SCollisionBoxRecord before = bp.record(2);
    std::vector<bool> bits;
    for (int sel = 0; sel < 2; ++sel) {
        const std::uint32_t n = sel == 0 ? bp.primarySlabCount() : bp.secondarySlabCount();
        for (std::uint32_t k = 0; k < n; ++k) bits.push_back(bp.slabBit(sel == 1, k, 2));
    }
    ASSERT_NE(std::find(bits.begin(), bits.end(), true), bits.end());

    space->removeProxy(second);
    EXPECT_EQ(space->proxyCount(), 2u);
    EXPECT_EQ(space->proxyAt(0), first);
    EXPECT_EQ(space->proxyAt(1), third);
    EXPECT_EQ(third->spaceIndex(), 1);
    EXPECT_EQ(third->space(), space);
    EXPECT_EQ(second->spaceIndex(), -1);
    EXPECT_EQ(std::memcmp(bp.record(1).upper, before.upper, sizeof before.upper), 0);
    EXPECT_EQ(std::memcmp(bp.record(1).lower, before.lower, sizeof before.lower), 0);
    std::size_t at = 0;
    for (int sel = 0; sel < 2; ++sel) {
        const std::uint32_t n = sel == 0 ? bp.primarySlabCount() : bp.secondarySlabCount();
        for (std::uint32_t k = 0; k < n; ++k) EXPECT_EQ(bp.slabBit(sel == 1, k, 1), bits[at++]);
    }
    EXPECT_EQ(second->listenerWord(CCollisionPairListenerTable::kWordListeners), 0u);
    EXPECT_EQ(space->listeners().slot(static_cast<std::uint32_t>(slot))->members.size(), 0u);
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_TRUE(space->changed());
}

TEST_F(CollisionSpaceTest, VisitorsDirtyMarksAndQueueingFromManyThreads) {
    std::vector<CCollisionProxy*> balls;
    for (int i = 0; i < 64; ++i) {
        balls.push_back(put(
            sphere({3.0f * static_cast<float>(i % 8), 0, 3.0f * static_cast<float>(i / 8), 0}, 1)));
    }
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_EQ(space->broadPhase().movedCount(), 0u);

    class StopAtTen final : public ICollisionProxyPredicate {
    public:
        std::uint32_t accept(CCollisionProxy* proxy) override {
            seen.push_back(proxy);
            return seen.size() < 10 ? 1u : 0u;
        }
        std::vector<CCollisionProxy*> seen;
    } visitor;
    space->forEachProxy(visitor);
    ASSERT_EQ(visitor.seen.size(), 10u);
    for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(visitor.seen[i], balls[i]);

    // Four threads move their own members several times: each is queued once.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 5; ++round) {
                for (int i = t; i < 48; i += 4) {
                    Vector4 p = balls[static_cast<std::size_t>(i)]->getPosition();
                    p.y += 0.01f;
                    balls[static_cast<std::size_t>(i)]->setPosition(p);
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(space->broadPhase().movedCount(), 48u);
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    space->setAllDirty(true);
    EXPECT_EQ(space->broadPhase().movedCount(), 64u);
    for (CCollisionProxy* ball : balls) EXPECT_TRUE(ball->isDirty());
    space->setAllDirty(false);
    for (CCollisionProxy* ball : balls) EXPECT_FALSE(ball->isDirty());
}

TEST(CollisionSpaceLimit, ASpaceHoldsAtMost65536Members) {
    z64test::ScopedCollisionWorld scoped(4096);
    SpaceTestRefs refs;
    S_COLLISION_SPACE_DESC settings;
    settings.capacity = CCollisionSpace::kMaxMembers;
    CCollisionSpace* space = refs.keep(scoped->createSpace(0, &settings));
    ASSERT_NE(space, nullptr);
    std::vector<CCollisionProxy*> balls;
    balls.reserve(CCollisionSpace::kMaxMembers + 1);
    for (std::uint32_t i = 0; i <= CCollisionSpace::kMaxMembers; ++i) {
        balls.push_back(scoped->createSphereProxy({{0, 0, 0, 0}, 1}));
        ASSERT_NE(balls.back(), nullptr);
    }
    for (std::uint32_t i = 0; i < CCollisionSpace::kMaxMembers; ++i) {
        ASSERT_TRUE(space->addProxy(balls[i]));
    }
    EXPECT_FALSE(space->addProxy(balls.back()));
    EXPECT_EQ(balls.back()->space(), nullptr);
    EXPECT_EQ(space->proxyCount(), CCollisionSpace::kMaxMembers);
    space->clear();
    for (CCollisionProxy* ball : balls) ball->release();
}

// ---- the pair filter and the callbacks

TEST_F(CollisionSpaceTest, WithoutAPairCallbackEveryUnexcludedPairGetsThePenetrationTest) {
    ASSERT_TRUE(space->setCallback(0, 0, 1, nullptr));
    put(sphere({0, 0, 0, 0}, 1), 1);
    put(sphere({1, 0, 0, 0}, 1), 1);
    // Masked against group 1: excluded from both.
    CCollisionProxy* masked = put(sphere({0.5f, 0.5f, 0, 0}, 1), 2);
    masked->setMask(1);
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_EQ(jobs(*space), (SpaceTestJobs{{1, 0, 1}}));
    EXPECT_FALSE(space->changed());
    // Nothing moved: no pairs.
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_TRUE(jobs(*space).empty());
}

TEST_F(CollisionSpaceTest, PairCallbacksAndTheirTestChoicesDecideTheJob) {
    struct Judge {
        std::uint32_t group;
        unsigned int answer;
        std::int32_t choice;
    };
    struct Case {
        const char* name;
        std::vector<Judge> judges;
        int wantKind;  // -1: no job
    };
    const Case cases[] = {
        {"accepted", {{0, 1, -1}}, 1},
        {"rejected", {{0, 0, -1}}, -1},
        {"rejected with an overlap test", {{0, 0, 0}}, 0},
        {"accepted with an overlap test", {{0, 1, 0}}, 0},
        {"overlap then penetration", {{0, 1, 0}, {1, 1, 1}}, 1},
        {"penetration, then no test by force", {{0, 1, 1}, {1, 0, 3}}, -1},
        {"one of two rejects", {{0, 1, -1}, {1, 0, -1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCollisionSpace* s = refs.keep(world.createSpace(8, nullptr));
        CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1), 1, s);
        CCollisionProxy* b = put(sphere({1, 0, 0, 0}, 1), 1, s);
        a->setCallbackUser(3, 1, 0, nullptr);
        b->setCallbackUser(3, 1, 0, nullptr);
        std::vector<std::unique_ptr<SpaceTestJudge>> judges;
        for (const Judge& j : c.judges) {
            judges.push_back(std::make_unique<SpaceTestJudge>(s, j.answer, j.choice));
            ASSERT_TRUE(s->setCallback(j.group, 0, 1, judges.back().get()));
        }
        ASSERT_TRUE(s->runPass(false, false, false, true, nullptr));
        for (const auto& judge : judges) {
            ASSERT_EQ(judge->shown.size(), 1u) << "every selected callback runs";
            EXPECT_EQ(judge->shown[0].a, b) << "the larger index first";
            EXPECT_EQ(judge->shown[0].b, a);
            EXPECT_EQ(judge->shown[0].user, 0u);
        }
        const SpaceTestJobs got = jobs(*s);
        if (c.wantKind < 0) {
            EXPECT_TRUE(got.empty());
        } else {
            EXPECT_EQ(got, (SpaceTestJobs{{1, 0, c.wantKind}}));
        }
        s->clear();
    }
}

TEST_F(CollisionSpaceTest, CallbackModesSelectPairsByClassBits) {
    struct Case {
        std::uint32_t mode;
        std::uint16_t classA, classB;
        bool runs;
    };
    // Group 2 (bit 4).
    const Case cases[] = {
        {0, 4, 4, true}, {0, 4, 1, false}, {0, 1, 1, false}, {1, 4, 4, true},
        {1, 1, 4, true}, {1, 1, 1, false}, {2, 4, 4, false}, {2, 4, 1, true},
        {2, 1, 4, true}, {2, 1, 1, false}, {5, 4, 4, false}, {5, 4, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "mode " << c.mode << " classes " << c.classA << " " << c.classB);
        CCollisionSpace* s = refs.keep(world.createSpace(8, nullptr));
        CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1), 1, s);
        CCollisionProxy* b = put(sphere({1, 0, 0, 0}, 1), 1, s);
        a->setCallbackUser(c.classA, 1, 0, nullptr);
        b->setCallbackUser(c.classB, 1, 0, nullptr);
        SpaceTestJudge judge(s, 1);
        ASSERT_TRUE(s->setCallback(2, 0, c.mode, &judge));
        SpaceTestNarrowLog log;
        ASSERT_TRUE(s->setCallback(0, 1, 1, nullptr));
        ASSERT_TRUE(s->setCallback(2, 1, c.mode, &log));
        ASSERT_TRUE(s->runPass(false, false, false, true, nullptr));
        ASSERT_TRUE(s->dispatchResults());
        EXPECT_EQ(judge.shown.size(), c.runs ? 1u : 0u);
        EXPECT_EQ(log.inputs.size(), c.runs ? 1u : 0u);
        s->clear();
    }
}

TEST_F(CollisionSpaceTest, MaskedGroupsHighGroupsAndReplacedCallbacksAreNeverCalled) {
    SpaceTestJudge replaced(space, 1), latest(space, 1), high(space, 1), byHighBits(space, 1);
    ASSERT_TRUE(space->setCallback(0, 0, 1, &replaced));
    ASSERT_TRUE(space->setCallback(0, 0, 1, &latest));
    ASSERT_TRUE(space->setCallback(20, 0, 1, &high));
    ASSERT_TRUE(space->setCallback(2, 0, 1, &high));
    ASSERT_TRUE(space->setCallback(65536 + 2, 0, 1, &byHighBits));
    EXPECT_EQ(space->callbackCount(0), 3u);
    // Same group, each mask holding it: never shown.
    CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1), 1u << 3);
    CCollisionProxy* b = put(sphere({1, 0, 0, 0}, 1), 1u << 3);
    a->setMask(1u << 3);
    b->setMask(1u << 3);
    CCollisionProxy* c = put(sphere({10, 0, 0, 0}, 1), 1);
    CCollisionProxy* d = put(sphere({11, 0, 0, 0}, 1), 1);
    for (CCollisionProxy* p : {a, b, c, d})
        p->setCallbackUser(0xFFFF, p->getGroup(), p->getMask(), nullptr);
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_TRUE(replaced.shown.empty());
    EXPECT_TRUE(high.shown.empty()) << "group 20 and the replaced group 2";
    ASSERT_EQ(latest.shown.size(), 1u);
    EXPECT_EQ(latest.shown[0].a, d);
    ASSERT_EQ(byHighBits.shown.size(), 1u);
    EXPECT_EQ(jobs(*space), (SpaceTestJobs{{3, 2, 1}}));
}

// ---- the pass and its dispatch

struct SpaceTestTouch {
    int a, b;
    std::uint32_t hit;
    float values[11];
    bool operator==(const SpaceTestTouch& o) const {
        return a == o.a && b == o.b && hit == o.hit &&
               std::memcmp(values, o.values, sizeof values) == 0;
    }
};

enum class SpaceTestForm { Serial, OpenMP, Queue };

// A field of spheres, boxes and capsules over three passes (the second moves a few members),
// run in one form; every dispatched pair as indices and outputs, pass by pass.
std::vector<std::vector<SpaceTestTouch>> spaceTestRunField(SpaceTestForm form) {
    std::vector<std::vector<SpaceTestTouch>> passes;
    z64test::ScopedCollisionWorld scoped(256, 1, form != SpaceTestForm::Serial);
    SpaceTestRefs refs;
    CCollisionSpace* space = refs.keep(scoped->createSpace(16, nullptr));
    std::vector<CCollisionProxy*> members;
    for (int i = 0; i < 30; ++i) {
        const Vector4 at{1.7f * static_cast<float>(i % 6), 0.3f * static_cast<float>(i % 3),
                         1.7f * static_cast<float>(i / 6), 0};
        CCollisionProxy* p = nullptr;
        if (i % 5 == 3) {
            SCollisionBox b;
            b.setFromAxes(at, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.8f, 0.8f, 0.8f, 0});
            p = scoped->createBoxProxy(b);
        } else if (i % 5 == 4) {
            p = scoped->createCapsuleProxy({at, {0, 1, 0, 0}, 0.5f, 0.6f});
        } else {
            p = scoped->createSphereProxy({at, 1.0f});
        }
        refs.keep(p);
        p->setGroup(i == 7 ? 2 : 1);
        if (i == 7) p->setMask(1);  // excluded from every group-1 member
        EXPECT_TRUE(space->addProxy(p));
        members.push_back(p);
    }
    SpaceTestNarrowLog log;
    space->setCallback(0, 1, 1, &log);
    z64test::TaskQueueDouble queue(3);
    IStandardTaskQueue* q = form == SpaceTestForm::Queue ? &queue : nullptr;
    const bool parallel = form != SpaceTestForm::Serial;
    for (int pass = 0; pass < 3; ++pass) {
        if (pass == 1) {
            for (int i : {2, 13, 21}) {
                Vector4 p = members[static_cast<std::size_t>(i)]->getPosition();
                p.x += 0.6f;
                members[static_cast<std::size_t>(i)]->setPosition(p);
            }
        }
        log.inputs.clear();
        log.outputs.clear();
        EXPECT_TRUE(space->runPass(parallel, parallel, parallel, true, q));
        EXPECT_TRUE(space->dispatchResults());
        // Handed in queue order, each with its own job's record.
        std::vector<SpaceTestTouch> touches;
        std::uint32_t next = 0;
        for (std::size_t k = 0; k < log.inputs.size(); ++k) {
            const SCollisionPairJob* job = nullptr;
            while (next < space->pairJobs().jobCount()) {
                job = static_cast<const SCollisionPairJob*>(space->pairJobs().recordAt(next++));
                if (job->output.hit != 0) break;
            }
            EXPECT_NE(job, nullptr);
            if (job == nullptr) break;
            EXPECT_EQ(std::memcmp(&job->input, &log.inputs[k], sizeof job->input), 0);
            SpaceTestTouch t{log.inputs[k].a->spaceIndex(),
                             log.inputs[k].b->spaceIndex(),
                             log.outputs[k].hit,
                             {}};
            std::memcpy(t.values, &log.outputs[k].pointA, 8 * sizeof(float));
            std::memcpy(t.values + 8, log.outputs[k].normal, 3 * sizeof(float));
            touches.push_back(t);
        }
        // Exactly the touching pairs with a moved member (every member moved on pass 0).
        std::vector<std::pair<int, int>> want;
        for (int i = 0; i < 30; ++i) {
            for (int j = 0; j < i; ++j) {
                const bool moved =
                    pass == 0 ||
                    (pass == 1 && (i == 2 || i == 13 || i == 21 || j == 2 || j == 13 || j == 21));
                CCollisionProxy* a = members[static_cast<std::size_t>(i)];
                CCollisionProxy* b = members[static_cast<std::size_t>(j)];
                Vector4 pa, pb, n;
                if (moved && !isCollisionPairExcluded(*a, *b) &&
                    findShapePairPenetration(pa, pb, *a, *b, &n)) {
                    want.emplace_back(i, j);
                }
            }
        }
        std::vector<std::pair<int, int>> got;
        for (const SpaceTestTouch& t : touches) got.emplace_back(t.a, t.b);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want) << "pass " << pass;
        if (pass == 0) {
            EXPECT_GT(want.size(), 20u);
        }
        if (pass == 2) {
            EXPECT_TRUE(want.empty());
        }
        passes.push_back(touches);
    }
    return passes;
}

TEST(CollisionSpacePass, DispatchHandsOverExactlyTheTouchingPairsAlikeInEveryForm) {
    const auto serial = spaceTestRunField(SpaceTestForm::Serial);
    // The OpenMP runtime is not instrumented for the thread checker: under it only the queue
    // form runs in parallel.
#if !defined(Z64_TSAN)
    const auto openmp = spaceTestRunField(SpaceTestForm::OpenMP);
    EXPECT_EQ(serial, openmp);
#endif
    const auto queued = spaceTestRunField(SpaceTestForm::Queue);
    EXPECT_EQ(serial, queued);
}

TEST_F(CollisionSpaceTest, PassesKeepOrClearTheirQueuesAndUpdateLeavesTheMovedList) {
    CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1));
    put(sphere({1, 0, 0, 0}, 1));
    // update refreshes the grid but the next pass still reports the pair.
    ASSERT_TRUE(space->update(true, nullptr));
    EXPECT_FALSE(space->changed());
    EXPECT_EQ(space->broadPhase().movedCount(), 2u);
    EXPECT_TRUE(a->isDirty());
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_EQ(space->pairJobs().jobCount(), 1u);
    EXPECT_FALSE(a->isDirty());
    // Without clearing, a pass appends.
    a->setPosition({0.5f, 0, 0, 0});
    ASSERT_TRUE(space->runPass(false, false, false, false, nullptr));
    EXPECT_EQ(space->pairJobs().jobCount(), 2u);
    SpaceTestNarrowLog log;
    ASSERT_TRUE(space->setCallback(0, 1, 1, &log));
    ASSERT_TRUE(space->dispatchResults());
    EXPECT_EQ(log.inputs.size(), 2u);
    // A contact job is run and handed over with the contact output.
    ASSERT_TRUE(space->queueContactJob({a, space->proxyAt(1), 0, 1}));
    EXPECT_FALSE(space->queuePairJob({a, space->proxyAt(1), 0, 2}));
    ASSERT_TRUE(space->runPass(false, false, false, false, nullptr));
    log.inputs.clear();
    ASSERT_TRUE(space->dispatchResults());
    ASSERT_EQ(log.inputs.size(), 3u);
    EXPECT_EQ(space->contactJobs().jobCount(), 1u);
    const auto* contact =
        static_cast<const SCollisionContactJob*>(space->contactJobs().recordAt(0));
    EXPECT_EQ(contact->output.touching, 1u);
    EXPECT_GT(contact->output.contacts.count, 0);
}

TEST(CollisionSpacePass, AJobThatCannotBeQueuedFailsThePass) {
    z64test::ScopedCollisionWorld scoped;
    SpaceTestRefs refs;
    z64test::FailingAllocator jobs(0);
    S_COLLISION_SPACE_DESC settings;
    settings.jobAllocator = &jobs;
    CCollisionSpace* space = refs.keep(scoped->createSpace(8, &settings));
    ASSERT_NE(space, nullptr);
    for (float x : {0.0f, 1.0f, 1.5f}) {
        CCollisionProxy* p = refs.keep(scoped->createSphereProxy({{x, 0, 0, 0}, 1}));
        ASSERT_TRUE(space->addProxy(p));
    }
    EXPECT_FALSE(space->runPass(false, false, false, true, nullptr));
    // The storage comes on the next try.
    space->setAllDirty(true);
    EXPECT_TRUE(space->runPass(false, false, false, true, nullptr));
    EXPECT_EQ(space->pairJobs().jobCount(), 3u);
    space->clear();
}

TEST_F(CollisionSpaceTest, ListenersSeeTouchingPairsBeforeTheCallbacks) {
    CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1), 1);
    CCollisionProxy* b = put(sphere({1, 0, 0, 0}, 1), 1);
    SpaceTestNarrowLog log;
    ASSERT_TRUE(space->setCallback(0, 1, 1, &log));
    SpaceTestRecordingListener listener;
    SCollisionPairListenerDesc desc;
    desc.mode = kPairListenerModeAll;
    const std::int32_t slot = space->listeners().addListener(desc, &listener);
    ASSERT_GE(slot, 0);
    ASSERT_TRUE(space->enterListener(static_cast<std::uint32_t>(slot), a, false, true, false));
    ASSERT_TRUE(space->enterListener(static_cast<std::uint32_t>(slot), b, false, true, false));
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    ASSERT_TRUE(space->dispatchResults());
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(log.inputs.empty()) << "the listener consumed the pair";
    EXPECT_FALSE(space->listeners().isLocked());
    ASSERT_TRUE(space->leaveListener(static_cast<std::uint32_t>(slot), a));
    a->setPosition({0.5f, 0, 0, 0});
    ASSERT_TRUE(space->runPass(false, false, false, true, nullptr));
    ASSERT_TRUE(space->dispatchResults());
    EXPECT_EQ(log.inputs.size(), 1u);
    // Clearing with members in a slot and on the moved list.
    b->setPosition({0.25f, 0, 0, 0});
    space->clear();
    EXPECT_EQ(space->listeners().listenerCount(), 0u);
    EXPECT_EQ(space->broadPhase().movedCount(), 0u);
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getRefCount(), 1);
}

// ---- rays and height probes

TEST_F(CollisionSpaceTest, HeightProbesAndRaysWithOneMaskAndModeSelectTheSameProxies) {
    put(box({0, 0, 0, 0}, {5, 1, 5, 0}), 1);  // top at 1
    put(box({0, 4, 0, 0}, {5, 1, 5, 0}), 2);  // top at 5
    ASSERT_TRUE(space->update(true, nullptr));
    struct Case {
        std::uint32_t mask;
        std::uint8_t mode;
        float height;
    };
    const Case cases[] = {
        {0, 0, 5.0f},
        {0, 1, 5.0f},
        {1, 1, 1.0f},
        {2, 1, 5.0f},
        {1, 0, 5.0f},
        {2, 0, 1.0f},
        {3, 0, kSpaceTestNoHeight},
        {4, 1, kSpaceTestNoHeight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " mode " << int{c.mode});
        const float h = space->probeHeight(1, 1, c.mask, -10, 20, c.mode);
        if (c.height == kSpaceTestNoHeight) {
            EXPECT_EQ(h, kSpaceTestNoHeight);
        } else {
            EXPECT_NEAR(h, c.height, 1e-4f);
        }
        SCollisionBpRayQuery ray;
        ray.origin = {1, 20, 1, 0};
        ray.direction = {0, -1, 0, 0};
        ray.maxDistance = 30;
        ray.groupMask = c.mask;
        ray.filterMode = c.mode;
        const bool hit = space->castRay(ray);
        EXPECT_EQ(hit, c.height != kSpaceTestNoHeight);
        if (hit) {
            EXPECT_EQ(ray.hitPoint.y, h);
        }
    }
    // The height probe's default mode skips the masked groups.
    EXPECT_NEAR(space->probeHeight(1, 1, 2, -10, 20), 1.0f, 1e-4f);
    // Out of reach.
    EXPECT_EQ(space->probeHeight(1, 1, 0, 6, 20), kSpaceTestNoHeight);
}

TEST_F(CollisionSpaceTest, RaysThatAreNotFiniteOrHaveNoLengthHitNothing) {
    CCollisionProxy* floor = put(box({0, 0, 0, 0}, {5, 1, 5, 0}));
    ASSERT_TRUE(space->update(true, nullptr));
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vector4 origin, direction;
        float distance;
        bool hits;
    };
    const Case cases[] = {
        {"down", {1, 10, 1, 0}, {0, -1, 0, 0}, 20, true},
        {"too short", {1, 10, 1, 0}, {0, -1, 0, 0}, 5, false},
        {"no direction", {1, 10, 1, 0}, {0, 0, 0, 0}, 20, false},
        {"direction not finite", {1, 10, 1, 0}, {0, -inf, 0, 0}, 20, false},
        {"origin not finite", {NAN, 10, 1, 0}, {0, -1, 0, 0}, 20, false},
        {"distance infinite", {1, 10, 1, 0}, {0, -1, 0, 0}, inf, false},
        {"distance not a number", {1, 10, 1, 0}, {0, -1, 0, 0}, NAN, false},
        {"distance 0", {1, 10, 1, 0}, {0, -1, 0, 0}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector4 point{9, 9, 9, 9}, normal{9, 9, 9, 9};
        SCollisionRay ray;
        ray.origin = c.origin;
        ray.direction = c.direction;
        CCollisionProxy* hit = space->castRay(point, normal, ray, c.distance);
        EXPECT_EQ(hit, c.hits ? floor : nullptr);
        if (c.hits) {
            EXPECT_NEAR(point.y, 1.0f, 1e-4f);
            EXPECT_NEAR(normal.y, 1.0f, 1e-4f);
        } else {
            EXPECT_EQ(point.x, 9.0f) << "untouched on a miss";
            EXPECT_EQ(normal.y, 9.0f);
        }
    }
}

TEST(CollisionSpaceQueries, AProbeWithNoHeightRangeCastsNothing) {
    z64test::ScopedCollisionWorld scoped;
    z64test::ScopedRecordingSpaces spaces;
    SpaceTestRefs refs;
    CCollisionSpace* space = refs.keep(scoped->createSpace(8, nullptr));
    ASSERT_EQ(space, spaces.lastSpace());
    spaces.lastSpace()->rayHits = true;
    spaces.lastSpace()->rayPoint = {0, 2, 0, 0};
    EXPECT_EQ(space->probeHeight(0, 0, 0, 3, 3), kSpaceTestNoHeight);
    EXPECT_EQ(space->probeHeight(0, 0, 0, 4, 3), kSpaceTestNoHeight);
    EXPECT_TRUE(spaces.lastSpace()->rays.empty());
    EXPECT_EQ(space->probeHeight(0, 0, 6, 0, 3), 2.0f);
    ASSERT_EQ(spaces.lastSpace()->rays.size(), 1u);
    EXPECT_EQ(spaces.lastSpace()->rays[0].end.y, 0.0f);
    EXPECT_EQ(spaces.lastSpace()->rays[0].mask, 6u);
    EXPECT_EQ(spaces.lastSpace()->rays[0].filterMode, 0);
}

// ---- character bodies as members

TEST_F(CollisionSpaceTest, CharactersJoinAsTheirCapsuleAndSweepAgainstTheNearestMember) {
    CCollisionCharacter* body =
        refs.keep(world.createCharacter({{0, 1, 0, 0}, {0, 1, 0, 0}, 0.5f, 0.5f}));
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(space->addCharacter(nullptr));
    EXPECT_TRUE(space->addCharacter(body));
    EXPECT_FALSE(space->addCharacter(body));
    EXPECT_TRUE(space->contains(body->proxy()));
    EXPECT_EQ(space->proxyCount(), 1u);
    float fraction = 0.0f;
    body->pendingOffset() = {10, 0, 0, 0};
    space->sweepCharacter(fraction, body, 0);
    EXPECT_EQ(fraction, 1.0f) << "its own capsule is no obstacle";
    put(box({4, 1, 0, 0}, {0.5f, 2, 2, 0}));  // near face at 3.5
    put(box({7, 1, 0, 0}, {0.5f, 2, 2, 0}));
    space->sweepCharacter(fraction, body, 0);
    EXPECT_NEAR(fraction, 0.3f, 0.01f);
    space->sweepCharacter(fraction, nullptr, 0);
    EXPECT_EQ(fraction, 1.0f);
    space->collectCharacterContacts(nullptr, 0);
    space->removeCharacter(body);
    EXPECT_FALSE(space->contains(body->proxy()));
    EXPECT_EQ(space->proxyCount(), 2u);
}

TEST_F(CollisionSpaceTest, BadDescriptionsMakeNothing) {
    EXPECT_EQ(world.createSphereProxy({{0, 0, 0, 0}, -1.0f}), nullptr);
    EXPECT_EQ(world.createCapsuleProxy({{0, 0, 0, 0}, {0, 1, 0, 0}, NAN, 1}), nullptr);
    EXPECT_EQ(world.createMeshProxy(SCollisionMeshInstance{}), nullptr);
    const std::vector<std::uint8_t> block =
        z64test::collisionMeshBlock({{{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, {{0, 1, 2}}});
    SCollisionMeshInstance notFinite;
    notFinite.meshData = refs.keep(world.createMeshData(block.data(), block.size()));
    notFinite.matrix = Matrix4{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, NAN, 0, 0, 1}};
    notFinite.scale = 1.0f;
    EXPECT_EQ(world.createMeshProxy(notFinite), nullptr);
    EXPECT_EQ(world.createHeightFieldProxy({nullptr}), nullptr);
}

// ---- Callbacks, pair reports, proxy users, orientations and the world's presence.

struct SpaceTestReceiver {
    std::vector<std::pair<CCollisionBpPair*, int*>> calls;
    unsigned int onPair(CCollisionBpPair* pair, int* extra) {
        calls.emplace_back(pair, extra);
        return 7;
    }
};
using SpaceTestPairCallback =
    gp::LazyConcreteFunctionoid<SpaceTestReceiver, unsigned int, CCollisionBpPair*, int*>;

TEST_F(CollisionSpaceTest, CallbacksKeepOneEntryPerGroupAndKindAndRunWithStoredArguments) {
    SpaceTestReceiver receiver;
    int extra = 0;
    SpaceTestPairCallback first(&receiver, &SpaceTestReceiver::onPair, nullptr, &extra);
    SpaceTestPairCallback unbound;
    EXPECT_TRUE(space->setCallback(2, 0, 2, &first));
    SCollisionCallbackEntry e = space->callback(2, 0);
    EXPECT_EQ(e.callback, &first);
    EXPECT_EQ(e.mode, 2u);
    EXPECT_EQ(e.groupBit, 4u);
    EXPECT_EQ(space->callback(2, 1).callback, nullptr);
    EXPECT_TRUE(space->setCallback(2, 1, 1, &unbound));
    EXPECT_EQ(space->callback(2, 0).callback, &first);
    // Groups match by their low 16 bits: group 65538 overwrites group 2's entry.
    EXPECT_TRUE(space->setCallback(65536 + 2, 0, 0, &unbound));
    e = space->callback(2, 0);
    EXPECT_EQ(e.callback, &unbound);
    EXPECT_EQ(e.group, 65538u);
    EXPECT_EQ(e.mode, 0u);
    EXPECT_FALSE(space->setCallback(2, 2, 1, &first));
    EXPECT_TRUE(space->setCallback(2, 0, 1, nullptr));
    EXPECT_EQ(space->callback(2, 0).callback, nullptr);

    CCollisionBpPair pair;
    EXPECT_EQ(gp::callFunctionoid(first, &pair), 7u);
    ASSERT_EQ(receiver.calls.size(), 1u);
    EXPECT_EQ(receiver.calls[0].first, &pair);
    EXPECT_EQ(receiver.calls[0].second, &extra);  // the bound argument stays
    EXPECT_EQ(first.argument(1).size, sizeof(int*));
    EXPECT_EQ(first.argument(2).address, nullptr);
    EXPECT_EQ(first.argument(2).size, 0u);
    EXPECT_EQ(gp::callFunctionoid(unbound, &pair), 0u);
    EXPECT_EQ(receiver.calls.size(), 1u);
}

TEST_F(CollisionSpaceTest, PairTestsTakeTheCurrentPairByTestKind) {
    CCollisionProxy* a = put(sphere({0, 0, 0, 0}, 1));
    CCollisionProxy* b = put(sphere({5, 0, 0, 0}, 1));
    struct Case {
        std::int32_t first, second;
        bool secondKept;
    };
    const Case cases[] = {{-1, 0, true}, {0, 1, true}, {0, 0, false}, {0, 3, true},  {1, 0, false},
                          {1, 1, false}, {1, 3, true}, {2, 1, false}, {3, 1, false}, {3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.first << " then " << c.second);
        CCollisionSpace* fresh = refs.keep(world.createSpace(8, nullptr));
        EXPECT_EQ(fresh->currentPair().testKind, -1);
        fresh->setPairTest({a, b, 10, c.first});
        fresh->setPairTest({b, a, 20, c.second});
        const CCollisionBpPair pending = fresh->currentPair();
        EXPECT_EQ(pending.user, c.secondKept ? 20u : 10u);
        EXPECT_EQ(pending.testKind, c.secondKept ? c.second : c.first);
        EXPECT_EQ(pending.a, c.secondKept ? b : a);
        EXPECT_EQ(pending.b, c.secondKept ? a : b);
    }
}

TEST_F(CollisionSpaceTest, ProxiesKeepClassBitsAndAUserValue) {
    CCollisionProxy* ball = refs.keep(sphere({0, 0, 0, 0}, 1));
    EXPECT_EQ(ball->getClassBits(), 1u);
    EXPECT_TRUE(ball->inClass(0));
    EXPECT_FALSE(ball->inClass(2));
    EXPECT_EQ(ball->getUser(), nullptr);
    int owner = 0;
    ball->setCallbackUser(4, 0x30, 0x5, &owner);
    EXPECT_EQ(ball->getClassBits(), 4u);
    EXPECT_TRUE(ball->inClass(2));
    EXPECT_FALSE(ball->inClass(0));
    EXPECT_EQ(ball->getGroup(), 0x30u);
    EXPECT_EQ(ball->getMask(), 0x5u);
    EXPECT_EQ(ball->getUser(), &owner);
    ball->setCallbackUser(0xFFFF, 0, 0, nullptr);
    EXPECT_TRUE(ball->inClass(15));
    EXPECT_FALSE(ball->inClass(16));  // 16 bits wide
    EXPECT_FALSE(ball->inClass(31));
}

TEST(CollisionShapeOrientation, AxesAndRowsGoThroughTheirQuaternions) {
    const float h = std::sqrt(0.5f);
    struct Case {
        Vector4 axis;
        Vector4 q;  // the shortest turn of +Y onto the axis
        Vector4 unit;
    };
    const Case cases[] = {
        {{0, 1, 0, 0}, {0, 0, 0, 1}, {0, 1, 0, 0}},
        {{0, -1, 0, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}},  // a half turn about -X
        {{1, 0, 0, 0}, {0, 0, -h, h}, {1, 0, 0, 0}},
        {{0, 0, 2, 0}, {h, 0, 0, h}, {0, 0, 1, 0}},
    };
    auto expect4 = [](const Vector4& got, const Vector4& want) {
        EXPECT_NEAR(got.x, want.x, 1e-6f);
        EXPECT_NEAR(got.y, want.y, 1e-6f);
        EXPECT_NEAR(got.z, want.z, 1e-6f);
        EXPECT_NEAR(got.w, want.w, 1e-6f);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.axis.x << " " << c.axis.y << " " << c.axis.z);
        SCollisionCylinder cylinder{{1, 2, 3, 0}, c.axis, 4, 5};
        SCollisionCapsule capsule{{1, 2, 3, 0}, c.axis, 4, 5};
        expect4(cylinder.orientation(), c.q);
        expect4(capsule.orientation(), c.q);
        cylinder.axis = capsule.axis = Vector4{9, 9, 9, 9};
        cylinder.setOrientation(c.q);
        capsule.setOrientation(c.q);
        expect4(cylinder.axis, c.unit);
        expect4(capsule.axis, c.unit);
        EXPECT_EQ(cylinder.centre.y, 2.0f);
        EXPECT_EQ(cylinder.halfHeight, 4.0f);
        EXPECT_EQ(capsule.radius, 5.0f);
    }

    // Box: rows of a turn about y read back as (0, sin 0.5, 0, cos 0.5) and are written back.
    const Matrix4 r = matrixRotationY(1.0f);
    SCollisionBox box;
    const Vector4 centre{1, 2, 3, 0}, half{4, 5, 6, 0};
    Vector4 rows[3];
    std::memcpy(rows, r.data(), sizeof rows);
    box.set(centre, rows, half);
    Vector4 q = box.orientation();
    expect4(q, Vector4{0, std::sin(0.5f), 0, std::cos(0.5f)});
    SCollisionBox turned;
    turned.setFromAxes(centre, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, half);
    turned.setOrientation(q);
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(turned.axes[row].data()[c], r(row, c), 1e-6f);
        EXPECT_EQ(turned.axes[row].w, 0.0f);
    }
    EXPECT_EQ(turned.centre.z, 3.0f);
    EXPECT_EQ(turned.halfExtents.y, 5.0f);
    // The quaternion of a matrix is not normalised: twice the identity gives w = sqrt 7 / 2.
    const float twice[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    quaternionFromRotationMatrix(q.data(), twice);
    EXPECT_FLOAT_EQ(q.w, std::sqrt(7.0f) / 2.0f);
}

TEST(CollisionWorldPresence, FalseWithoutAWorldTrueWithOne) {
    EXPECT_FALSE(hasCollisionWorld());
    EXPECT_EQ(getCollisionWorld(), nullptr);
    {
        z64test::ScopedCollisionWorld scoped;
        ASSERT_NE(scoped.world(), nullptr);
        EXPECT_TRUE(hasCollisionWorld());
        EXPECT_EQ(getCollisionWorld(), scoped.world());
        // A space still held when the world goes is destroyed with it and leaves its list.
        CCollisionSpace* space = scoped->createSpace(4, nullptr);
        ASSERT_NE(space, nullptr);
        EXPECT_EQ(scoped->spaceCount(), 1u);
        CCollisionProxy* ball = scoped->createSphereProxy({{0, 0, 0, 0}, 1});
        EXPECT_TRUE(space->addProxy(ball));
        ball->release();
    }
    EXPECT_FALSE(hasCollisionWorld());
    EXPECT_EQ(getCollisionWorld(), nullptr);
}

}  // namespace
}  // namespace mgfx
