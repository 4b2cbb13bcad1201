// Tests of particle collision: the manager table, the collision system and scene, the handler's
// responses, the collision shapes and their check, and the wiring of groups, particles, proxies
// and the effect collision start-up.
#include "gfx/effect/particle/effect_collision.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "gfx/collision/world/collision_world.h"
#include "gfx/device/device_test_support.h"
#include "gfx/effect/effect_system.h"
#include "gfx/effect/particle/effect_collision_shape.h"
#include "gfx/effect/particle/particle_block_check.h"
#include "gfx/effect/particle/particle_group.h"
#include "gfx/effect/particle/particle_pool.h"
#include "gfx/effect/particle/particle_spawn.h"
#include "gfx/effect/particle/particle_spawner.h"
#include "gfx/effect/particle/particle_update.h"
#include "gfx/collision/shape/collision_shape.h"
#include "system/mgfx/system_test_support.h"
#include "testing/collision_world_fixture.h"
#include "testing/failing_allocator.h"
#include "testing/particle_collision_records.h"
#include "testing/particle_command_records.h"
#include "testing/particle_group_records.h"
#include "testing/particle_motion_records.h"

namespace mgfx {
namespace effect_collision_test {

using F3 = std::array<float, 3>;

// Particle fields behind the sprite layout's own (which end at 112).
constexpr std::int32_t kEcolPosition = 112;     // 6
// The number behind each offset is the attribute id that ecolGroup pairs with it when it builds
// the group's field list. The two must change together, since the group reaches these fields by id
// and the tests by offset.
constexpr std::int32_t kEcolVelocity = 128;     // 10
constexpr std::int32_t kEcolSpin = 144;         // 11
constexpr std::int32_t kEcolOrientation = 160;  // 7
constexpr std::int32_t kEcolInverse = 224;      // 8
constexpr std::int32_t kEcolInertia = 288;      // 16
constexpr std::int32_t kEcolMass = 304;         // 28
constexpr std::int32_t kEcolRestitution = 308;  // 59
constexpr std::int32_t kEcolFriction = 312;     // 60
// Eight bytes wide, as it holds a proxy pointer. The friction ends at 316, and 320 is the next
// multiple of 8.
constexpr std::int32_t kEcolHandle = 320;       // 58
constexpr std::int32_t kEcolMatrix = 336;       // 5
// The matrix is the last field: 336 + 64 = 400. A field added behind it needs a larger record, or
// its writes would run into the next particle.
constexpr std::uint32_t kEcolParticleBytes = 400;
constexpr std::size_t kEcolPoolBytes = std::size_t{1} << 16;

// Writes 12 bytes, so the fourth float of a 16-byte slot keeps its value. That matters to the
// tests that compare the whole particle before and after.
void ecolPut(std::uint8_t* p, std::int32_t at, F3 v) { std::memcpy(p + at, v.data(), 12); }
void ecolPutFloat(std::uint8_t* p, std::int32_t at, float v) { std::memcpy(p + at, &v, 4); }
F3 ecolGet(const std::uint8_t* p, std::int32_t at) {
    F3 v;
    std::memcpy(v.data(), p + at, 12);
    return v;
}
void ecolPutMatrix(std::uint8_t* p, std::int32_t at, const float* m) { std::memcpy(p + at, m, 64); }
CCollisionProxy* ecolHandle(const std::uint8_t* p) {
    CCollisionProxy* h;
    std::memcpy(&h, p + kEcolHandle, sizeof h);
    return h;
}
// Reads two bytes at once: the flag byte in the low half and byte 7, the group's table slot, in
// the high half. Flags 0x37 in slot 2 read as 0x0237, and a dead particle reads as 0 in both.
std::uint16_t ecolState(const std::uint8_t* p) {
    std::uint16_t s;
    std::memcpy(&s, p + kParticleFlagByte, 2);
    return s;
}
void ecolExpectNear(F3 got, F3 want, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 2e-5f) << what << " " << i;
}
void ecolExpectVector(const Vector4& got, F3 want, const char* what) {
    ecolExpectNear(F3{got.x, got.y, got.z}, want, what);
}
const float kEcolIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Holds references it was given and drops them when it goes.
struct EcolRefs {
    std::vector<CResource*> held;
    template <class T>
    T* keep(T* r) {
        // A null is passed through but not stored, so a creation call can be wrapped directly and
        // its result asserted afterwards.
        if (r != nullptr) held.push_back(r);
        return r;
    }
    void drop() {
        // Released in reverse order of keeping, so an object made from another goes before the one
        // it was made from, such as a scene before its space. The list is then cleared, which lets
        // a fixture drop early without the destructor releasing a second time.
        for (auto it = held.rbegin(); it != held.rend(); ++it) (*it)->release();
        held.clear();
    }
    ~EcolRefs() { drop(); }
};

// What the group's contact callback saw.
struct EcolContactLog {
    int calls = 0;
    CParticleGroup* group = nullptr;
    std::uint8_t* particle = nullptr;
    const S_CE_BNP_INPUT* input = nullptr;
    const S_CE_BNP_OUTPUT* output = nullptr;
};
EcolContactLog g_ecolContacts;
void ecolRecordContact(CParticleGroup* group, std::uint8_t* particle, const S_CE_BNP_INPUT* input,
                       const S_CE_BNP_OUTPUT* output) {
    // The count goes up by one while the other fields are replaced, so they describe the latest
    // call only. The log is a plain global without a lock, so a group whose contacts arrive on
    // several threads must not carry this callback.
    g_ecolContacts = EcolContactLog{g_ecolContacts.calls + 1, group, particle, input, output};
}

struct EcolGroupPlan {
    // Mode 2 is the bounce, the response that reads velocity, mass, restitution and friction from
    // the particle.
    std::int32_t mode = 2;
    float restitution = 0.0f;
    float friction = 0.0f;
    z64test::CollisionShapePlan shape = z64test::collisionSphereShape({0, 0, 0, 0}, 0.5f);
    std::vector<std::uint32_t> omit;  // attributes left out
    bool matrix = false;              // attribute 5 present
    bool settings = true;
};

// A sprite group (updates on, a static motion, spawn command 17) over its own block bytes.
struct EcolGroup {
    // The group pointer is a view into the writer's bytes and lives only as long as they do.
    // Because an EcolGroup is held by unique_ptr, a fixture's list of groups can grow without
    // moving it.
    z64test::ParticleBlockWriter writer;
    CParticleGroup* group = nullptr;
};
std::unique_ptr<EcolGroup> ecolGroup(const EcolGroupPlan& p) {
    auto out = std::make_unique<EcolGroup>();
    z64test::ParticleGroupPlan plan;
    plan.flags = PARTICLE_GROUP_UPDATES;
    plan.poolA = 1;
    plan.poolB = 8;
    plan.particleSize = kEcolParticleBytes;
    // Attribute id and particle offset. Leaving a pair out makes the group one whose particles
    // lack that attribute, which is how the bounce cases get particles without mass, spin or
    // inertia.
    const std::pair<std::uint32_t, std::int32_t> fields[] = {
        {6, kEcolPosition},  {10, kEcolVelocity}, {11, kEcolSpin}, {7, kEcolOrientation},
        {8, kEcolInverse},   {16, kEcolInertia},  {28, kEcolMass}, {59, kEcolRestitution},
        {60, kEcolFriction}, {58, kEcolHandle},   {5, kEcolMatrix}};
    for (const auto& f : fields) {
        // The matrix is left out unless asked for, because its presence changes how an update
        // places the proxy: through the matrix instead of from the position alone.
        bool skip = f.first == 5 && !p.matrix;
        for (std::uint32_t id : p.omit) skip = skip || id == f.first;
        if (!skip) plan.fields.push_back(f);
    }
    plan.motion = z64test::particleMotionRecord({});
    plan.commandList = z64test::commandList({{17, 0}});
    // Without settings the group record names no collision description at all, which differs from
    // settings with mode 0.
    if (p.settings) {
        plan.collisionSettings = z64test::collisionSettingsRecord({.mode = p.mode,
                                                                   .restitution = p.restitution,
                                                                   .friction = p.friction,
                                                                   .shape = p.shape});
    }
    const z64test::PlacedParticleGroup placed = z64test::placeParticleGroup(out->writer, plan);
    // The offset becomes an address only after the last write to the block, since the bytes could
    // move while the writer still grows.
    out->group = CParticleGroup::at(out->writer.bytes().data() + placed.record);
    return out;
}

// ---------------------------------------------------------------- the manager table

TEST(EffectParticleManagerTable, SlotsAreFoundTakenAndGivenBack) {
    z64test::FailingAllocator heap;
    CEffectParticleManagerTable* table = acquireParticleManagerTable(&heap);
    ASSERT_NE(table, nullptr);
    // The groups here are just distinct addresses one byte apart, one more than the table has
    // slots. This works because the table stores and compares the pointers; nothing in this test
    // may read a group through them.
    std::vector<std::uint8_t> records(kParticleManagerSlots + 1);
    auto g = [&](std::size_t i) { return CParticleGroup::at(records.data() + i); };

    EXPECT_EQ(table->registerGroup(g(0)), 0);
    EXPECT_EQ(table->registerGroup(g(0)), 0);  // the same group keeps its slot
    for (std::size_t i = 1; i < kParticleManagerSlots; ++i)
        EXPECT_EQ(table->registerGroup(g(i)), static_cast<std::int32_t>(i));
    EXPECT_EQ(table->registerGroup(g(kParticleManagerSlots)), -1);  // the 257th
    EXPECT_EQ(table->findGroup(g(kParticleManagerSlots)), -1);
    EXPECT_EQ(table->findGroup(g(77)), 77);

    // Byte 6 is the flag byte and byte 7 the slot, so this particle belongs to whichever group
    // sits in slot 77.
    std::uint8_t particle[8] = {0, 0, 0, 0, 0, 0, 7, 77};
    EXPECT_EQ(table->groupOfParticle(particle), g(77));

    // The results of unregisterGroup differ from those of findGroup: a group that isn't there
    // gives the slot count, 256, not -1. A null gives 0, which is also a real slot number, so 0
    // alone doesn't prove that slot 0 was given up.
    EXPECT_EQ(table->unregisterGroup(g(kParticleManagerSlots)), 256);  // not in the table
    EXPECT_EQ(table->unregisterGroup(nullptr), 0);
    EXPECT_EQ(table->unregisterGroup(g(77)), 77);
    EXPECT_EQ(table->groupOfParticle(particle), nullptr);
    // The group refused above when the table was full now fits, and it takes the slot that 77 left
    // rather than one at the end.
    EXPECT_EQ(table->registerGroup(g(kParticleManagerSlots)), 77);  // the first empty slot
    EXPECT_EQ(table->release(), 0);
    EXPECT_EQ(heap.live(), 0);
}

// A second acquire hands out the same table with one more reference and asks the allocator for
// nothing, so the request count stays at 1. Each acquire therefore needs its own release, and the
// global goes back to null only with the last one.
TEST(EffectParticleManagerTable, OneTableForTheProcessUntilItsLastRelease) {
    z64test::FailingAllocator heap;
    EXPECT_EQ(effectParticleManagerTable(), nullptr);
    CEffectParticleManagerTable* first = acquireParticleManagerTable(&heap);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(effectParticleManagerTable(), first);
    EXPECT_EQ(acquireParticleManagerTable(&heap), first);
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(heap.requests(), 1);
    EXPECT_EQ(first->release(), 1);
    EXPECT_EQ(effectParticleManagerTable(), first);
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(effectParticleManagerTable(), nullptr);
    EXPECT_EQ(heap.live(), 0);

    // This allocator refuses its first request. The failed acquire has to leave the global null,
    // or later callers would find a table that was never made.
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(acquireParticleManagerTable(&failing), nullptr);
    EXPECT_EQ(effectParticleManagerTable(), nullptr);
}

// Two uses are open when the waiter starts, and it may return only after both have ended. The
// waiter may also be scheduled late and find the table idle already; the checks hold in that case
// too.
TEST(EffectParticleManagerTable, WaitIdleReturnsOnceTheLastUserHasEnded) {
    z64test::FailingAllocator heap;
    CEffectParticleManagerTable* table = acquireParticleManagerTable(&heap);
    ASSERT_NE(table, nullptr);
    table->waitIdle();  // no user: at once
    table->beginUse();
    table->beginUse();
    EXPECT_EQ(table->busy(), 2);
    std::atomic<bool> ended{false};
    // Plain variables written by the waiter. They are read only after join, which orders those
    // writes before the checks.
    bool sawEnded = false;
    std::int32_t busyAfter = -1;
    std::thread waiter([&] {
        table->waitIdle();
        sawEnded = ended.load();
        busyAfter = table->busy();
    });
    table->endUse();
    // Set between the two endUse calls, so a waiter that came back after the first one could see
    // false. Set after the second, it could be missed by a waiter that had rightly woken.
    ended.store(true);
    table->endUse();
    waiter.join();
    EXPECT_TRUE(sawEnded);
    EXPECT_EQ(busyAfter, 0);
    EXPECT_EQ(table->release(), 0);
}

// ---------------------------------------------------------------- system and scene

TEST(EffectCollisionObjects, SystemAndSceneForwardToTheWorldTheProxyAndTheSpace) {
    z64test::ScopedCollisionWorld scoped;
    CCollisionWorld* world = scoped.world();
    ASSERT_NE(world, nullptr);
    z64test::FailingAllocator heap;
    EXPECT_EQ(createEffectCollisionSystem(nullptr, &heap), nullptr);
    // The cast picks the overload that takes an existing space; the group fixture below uses the
    // one that takes a world.
    EXPECT_EQ(createEffectCollisionScene(static_cast<CCollisionSpace*>(nullptr), &heap), nullptr);
    {
        // The inner scope ends the kept references before the final checks, which expect the world
        // back at one reference and nothing live on the heap.
        EcolRefs refs;
        IEffectCollisionSystem* system = refs.keep(createEffectCollisionSystem(world, &heap));
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->getRefCount(), 1);
        EXPECT_EQ(world->getRefCount(), 2);  // the system holds one
        CCollisionProxy* ball = system->createSphereProxy({{1, 2, 3, 0}, 0.5f});
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->getShapeKind(), kCollisionShapeSphere);
        int owner = 0;
        // Group 0x30, mask 0x5 and the user pointer come from the caller, but the class bits
        // don't: they become 4, which is 1 << 2. That is why the proxy is found in group 2 and not
        // in group 0.
        system->setProxyUser(ball, 0x30, 0x5, &owner);
        EXPECT_EQ(ball->getClassBits(), 4u);
        EXPECT_TRUE(system->proxyInGroup(ball, 2));
        EXPECT_FALSE(system->proxyInGroup(ball, 0));
        EXPECT_EQ(ball->getGroup(), 0x30u);
        EXPECT_EQ(ball->getMask(), 0x5u);
        EXPECT_EQ(system->proxyUser(ball), &owner);
        ecolExpectVector(system->proxyPosition(ball), {1, 2, 3}, "made at its centre");
        // The square root of one half is both the sine and the cosine of 45 degrees, so (0, h, 0,
        // h) is a quarter turn about y.
        const float h = std::sqrt(0.5f);
        system->setProxyPose(ball, {4, 5, 6, 0}, {0, h, 0, h});
        ecolExpectVector(system->proxyPosition(ball), {4, 5, 6}, "posed");
        EXPECT_NEAR(ball->getOrientation().y, h, 1e-6f);
        system->setProxyPosition(ball, {7, 8, 9, 0});
        ecolExpectVector(system->proxyPosition(ball), {7, 8, 9}, "moved");

        CCollisionSpace* space = refs.keep(world->createSpace(8, nullptr));
        IEffectCollisionScene* scene = refs.keep(createEffectCollisionScene(space, &heap));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(space->getRefCount(), 2);  // ours (the list's) and the scene's
        EXPECT_EQ(scene->getSpace(), space);
        EXPECT_TRUE(scene->addProxy(ball));
        // The second add is refused and takes no reference, so the count below is 2 and not 3: the
        // creator's and the space's.
        EXPECT_FALSE(scene->addProxy(ball));
        EXPECT_TRUE(scene->containsProxy(ball));
        EXPECT_EQ(ball->getRefCount(), 2);
        scene->removeProxy(ball);
        EXPECT_FALSE(scene->containsProxy(ball));
        EXPECT_TRUE(scene->addProxy(ball));
        scene->clearProxies();
        EXPECT_EQ(space->proxyCount(), 0u);
        // The pair is handed on to the space as its current pair. It takes no reference to the
        // proxies, as the count of 1 after it shows.
        scene->reportPair({ball, ball, 9, 1});
        EXPECT_EQ(space->currentPair().user, 9u);
        EXPECT_EQ(ball->getRefCount(), 1);
        // The ball was not given to refs, so its creation reference is returned here, while the
        // system still lives.
        system->releaseProxy(ball);
    }
    EXPECT_EQ(world->getRefCount(), 1);
    EXPECT_EQ(heap.live(), 0);
}

// ---------------------------------------------------------------- the handler

// A registered group, one particle (not in a pool) and its proxy; the other proxy is a box.
class EffectCollisionHandlerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(world.world(), nullptr);
        table = acquireParticleManagerTable(&heap);
        ASSERT_NE(table, nullptr);
        // The log is global and would otherwise carry calls over from an earlier test.
        g_ecolContacts = EcolContactLog{};
    }
    void TearDown() override {
        for (const auto& g : groups) {
            table->unregisterGroup(g->group);
            // The references to the scenes belong to refs, so the group's pointer is cleared here
            // without a release.
            g->group->setPointer(CParticleGroup::COLLISION_OBJECT, nullptr);
        }
        // Dropped by hand, because the members' destructors run only after TearDown and the scenes
        // kept here live on the heap that is checked below.
        refs.drop();
        EXPECT_EQ(table->release(), 0);
        EXPECT_EQ(heap.live(), 0);
    }
    CParticleGroup* makeGroup(const EcolGroupPlan& plan) {
        groups.push_back(ecolGroup(plan));
        CParticleGroup* g = groups.back()->group;
        // Registers by hand what setCollision does for a full group. The handler gets from a
        // particle to its group through this slot, so a particle made before this point would
        // carry the wrong one.
        g->setWord(CParticleGroup::REGISTRATION,
                   static_cast<std::uint32_t>(table->registerGroup(g)));
        setParticleContactCallback(g, ecolRecordContact);
        return g;
    }
    // A particle of the group at 'centre' with its proxy (a sphere there).
    std::uint8_t* makeParticle(CParticleGroup* g, F3 centre) {
        // Each particle has a buffer of its own, which stays in place when the outer list grows.
        // The proxy keeps p as its user pointer, so the address has to stay valid until the test
        // ends.
        particles.push_back(std::vector<std::uint8_t>(kEcolParticleBytes, 0));
        std::uint8_t* p = particles.back().data();
        p[kParticleFlagByte] = 7;
        // The slot is kept in one byte, which is enough for the table's 256 slots, 0 to 255.
        p[7] = static_cast<std::uint8_t>(g->word(CParticleGroup::REGISTRATION));
        ecolPut(p, kEcolPosition, centre);
        ecolPutMatrix(p, kEcolOrientation, kEcolIdentity);
        ecolPutMatrix(p, kEcolInverse, kEcolIdentity);
        CCollisionProxy* proxy = refs.keep(
            getCollisionWorld()->createSphereProxy({{centre[0], centre[1], centre[2], 0}, 0.5f}));
        // Class bit 2 marks an effect proxy and p is the way back from proxy to particle. The
        // handler uses them to tell the particle's side of a contact from the wall's.
        proxy->setCallbackUser(1u << 2, 0, 0, p);
        proxies.push_back(proxy);
        return p;
    }
    CCollisionProxy* proxyOf(std::size_t i) { return proxies[i]; }
    // Made on first use and shared by the test's contacts. Centre y -10 with half extent 9 puts
    // its top face at y = -1, but the contact points come from each test and are not computed from
    // this geometry.
    CCollisionProxy* wall() {
        if (box == nullptr) {
            SCollisionBox b;
            const Vector4 r[3] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
            b.set(Vector4{0, -10, 0, 0}, r, Vector4{10, 9, 10, 0});
            box = refs.keep(getCollisionWorld()->createBoxProxy(b));
        }
        return box;
    }
    // The contact of particle i with the wall, the particle on 'side' (0: first), its point
    // 'own' and the wall's 'other'.
    unsigned int contact(std::size_t i, int side, F3 own, F3 other, std::uint32_t hit = 1,
                         F3 normal = {0, 1, 0}) {
        // The side swaps the proxies here and the points below together, so that each point stays
        // with its own proxy. Input and output are members rather than locals, which lets a test
        // compare the addresses the callback logged after the call has returned.
        input = side == 0 ? S_CE_BNP_INPUT{proxyOf(i), wall(), 0, 1}
                          : S_CE_BNP_INPUT{wall(), proxyOf(i), 0, 1};
        const Vector4 a{own[0], own[1], own[2], 1}, b{other[0], other[1], other[2], 1};
        output = S_CE_BNP_OUTPUT{
            side == 0 ? a : b, side == 0 ? b : a, hit, {normal[0], normal[1], normal[2]}};
        return effectCollisionHandler().onContact(&input, &output, table);
    }

    z64test::ScopedCollisionWorld world;
    z64test::FailingAllocator heap;
    CEffectParticleManagerTable* table = nullptr;
    std::vector<std::unique_ptr<EcolGroup>> groups;
    std::vector<std::vector<std::uint8_t>> particles;
    std::vector<CCollisionProxy*> proxies;
    CCollisionProxy* box = nullptr;
    S_CE_BNP_INPUT input;
    S_CE_BNP_OUTPUT output;
    EcolRefs refs;
};

// One contact is run through each mode with the particle's point at (0, -0.5, 0) and the wall's at
// (0, 0, 0). Mode 3 moves the particle by the difference, (0, 0.5, 0), whichever side it is on,
// and turns flags 7 into 0x37. Modes 0, 1 and 3 run the callback and answer 1; unknown modes
// answer 0 without it; a contact that didn't touch answers 1 without it.
TEST_F(EffectCollisionHandlerTest, ResponseModesAndTheContactCallback) {
    struct Case {
        const char* what;
        std::int32_t mode;
        std::uint32_t hit;
        int side;
        unsigned int answer;
        int callbacks;
        std::uint16_t state;  // afterwards, with the slot in its high byte unless it is 0
        F3 position;          // afterwards (the proxy follows a moved particle)
    };
    const Case cases[] = {
        {"no touch", 2, 0, 0, 1, 0, 7, {0, 0, 0}},
        {"mode 0: nothing", 0, 1, 0, 1, 1, 7, {0, 0, 0}},
        {"mode 1: the particle dies", 1, 1, 1, 1, 1, 0, {0, 0, 0}},
        {"mode 3: pushed out, first side", 3, 1, 0, 1, 1, 0x37, {0, 0.5f, 0}},
        {"mode 3: pushed out, second side", 3, 1, 1, 1, 1, 0x37, {0, 0.5f, 0}},
        {"mode 5: refused", 5, 1, 0, 0, 0, 7, {0, 0, 0}},
        {"mode -1", -1, 1, 0, 0, 0, 7, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_ecolContacts = EcolContactLog{};
        CParticleGroup* g = makeGroup({.mode = c.mode});
        std::uint8_t* p = makeParticle(g, {0, 0, 0});
        ecolPut(p, kEcolVelocity, {1, -2, 0});
        const std::size_t i = proxies.size() - 1;
        const std::vector<std::uint8_t> before(p, p + kEcolParticleBytes);
        EXPECT_EQ(contact(i, c.side, {0, -0.5f, 0}, {0, 0, 0}, c.hit), c.answer);
        EXPECT_EQ(g_ecolContacts.calls, c.callbacks);
        if (c.callbacks != 0) {
            EXPECT_EQ(g_ecolContacts.group, g);
            EXPECT_EQ(g_ecolContacts.particle, p);
            EXPECT_EQ(g_ecolContacts.input, &input);
            EXPECT_EQ(g_ecolContacts.output, &output);
        }
        const auto slot = static_cast<std::uint16_t>(p[7] << 8);
        // Mode 1 clears the slot byte together with the flags, so the slot is added to the
        // expected value only for a particle that lives on.
        EXPECT_EQ(ecolState(p), c.state == 0 ? 0 : (slot | c.state));
        ecolExpectNear(ecolGet(p, kEcolPosition), c.position, "position");
        ecolExpectVector(proxyOf(i)->getPosition(), c.position, "proxy");
        // Modes 1 and 3 are the two that write to the particle. For the others a byte comparison
        // also catches a write to a field that isn't checked by name.
        if (c.mode != 1 && c.mode != 3) {
            EXPECT_EQ(std::vector<std::uint8_t>(p, p + kEcolParticleBytes), before);
        }
    }
    // A particle whose slot names no group (it left the table) is not answered for.
    CParticleGroup* g = makeGroup({.mode = 0});
    std::uint8_t* p = makeParticle(g, {0, 0, 0});
    // The particle still carries the old slot number, but the slot is now empty and no group is
    // found. The answer is 0 and the particle stays alive, although its contact did touch.
    table->unregisterGroup(g);
    g_ecolContacts = EcolContactLog{};
    EXPECT_EQ(contact(proxies.size() - 1, 0, {0, -0.5f, 0}, {0, 0, 0}), 0u);
    EXPECT_EQ(g_ecolContacts.calls, 0);
    EXPECT_EQ(p[kParticleFlagByte], 7);
}

// Each case gives one particle its own constants, runs a single contact in mode 2 and compares the
// full result with values worked out by hand. The group's restitution and friction stay 0
// throughout, so a bounce here proves that the particle's own fields are the ones read.
TEST_F(EffectCollisionHandlerTest, BounceImpulses) {
    const float r2 = std::sqrt(2.0f);
    struct Case {
        const char* what;
        // Leaving out 7, 8, 16 and 11 removes orientation, inverse, inertia and spin, which
        // reduces the bounce to a point mass: K is then 1 / mass alone.
        std::vector<std::uint32_t> omit;
        float restitution, friction, mass;
        F3 inertia;
        F3 velocity, spin;
        int side;
        F3 own, other;  // contact points; the particle's proxy sits at the origin
        F3 normal;      // the output's
        // Afterwards.
        F3 position, newVelocity, newSpin;
        bool unchanged;  // every byte of the particle as it was
    };
    // clang-format off
    const Case cases[] = {
        //  what, omitted ids, restitution, friction, mass, inertia, velocity, spin, side,
        //  own point, other point, output normal; position, velocity, spin afterwards; unchanged
        {"moving apart", {}, 1, 0, 1, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}, 0,
         {0, -1, 0}, {0, -0.5f, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, true},
        // K = 0: no impulse, but the particle still leaves the surface.
        {"no mass", {28, 7, 8, 16, 11}, 1, 0, 0, {0, 0, 0}, {1, -2, 0}, {0, 0, 0}, 1,
         {0, -1, 0}, {0, -0.5f, 0}, {0, 1, 0}, {0, 0.5f, 0}, {1, -2, 0}, {0, 0, 0}, false},
        // J = -2u, jn = 6; sliding with no friction adds 6 along n: (2, -3) -> (2, 3).
        {"plane, restitution 1", {7, 8, 16, 11}, 1, 0, 1, {0, 0, 0}, {2, -3, 0}, {0, 0, 0}, 0,
         {0, -1, 0}, {0, -0.5f, 0}, {0, 1, 0}, {0, 0.5f, 0}, {2, 3, 0}, {0, 0, 0}, false},
        // Equal points: n is the output normal, negated for the first side; K = 1, jn = 2.
        {"degenerate, first side", {7, 8, 16, 11}, 1, 0, 1, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, 0,
         {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {0, 0, 0}, false},
        {"degenerate, second side", {7, 8, 16, 11}, 1, 0, 1, {0, 0, 0}, {0, -1, 0}, {0, 0, 0}, 1,
         {0, -1, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, false},
        // Sticking with inertia, worked by hand: A = B = I, inertia (1, 2, 4): T = diag(1, 2, 4),
        // T^-1 = diag(1, 1/2, 1/4). r = (1, -1, 0), n = (0, 0.5, 0) -> moved out by it, then
        // (0, 1, 0). mass 2: w = 1/2. u = v + w x r = (1, -3, 0) + (2, 2, 0) = (3, -1, 0).
        // r x n = (0, 0, 1); T^-1 (r x n) = (0, 0, 1/4); x r = (1/4, 1/4, 0); K = 1/2 + 1/4.
        // J = -(0 + 1)/(3/4) u = (-4, 4/3, 0); jn = 4/3. tau = (1, 0, 0); |n.u| mu = 4 >=
        // |tau.u| = 3: sticking. Rolling: |w T| = 8, |w x r| = 2 sqrt 2, h = 8/(4 sqrt 2 + 8) -
        // 1 = 1 - sqrt 2: dw = (0, 0, 2 - 2 sqrt 2), dv = h (2, 2, 0). a = n x v = (0, 0, -1),
        // |v_t| = 1, |a x r| = sqrt 2, |a T| = 4: q = 2/(2 sqrt 2 + 4) = 1 - sqrt 2 / 2:
        // dw = (0, 0, -q), dv = q (-1, -1, 0). Then v += jn n / 2 = (0, 2/3, 0) and
        // w += T^-1 (r x jn n) = (0, 0, 1/3). v = (2 - 1.5 sqrt 2, -4/3 - 1.5 sqrt 2, 0),
        // w = (0, 0, 10/3 - 1.5 sqrt 2).
        {"sticking with inertia", {}, 0, 4, 2, {1, 2, 4}, {1, -3, 0}, {0, 0, 2}, 0,
         {1, -1, 0}, {1, -0.5f, 0}, {0, 1, 0}, {0, 0.5f, 0},
         {2.0f - 1.5f * r2, -4.0f / 3.0f - 1.5f * r2, 0}, {0, 0, 10.0f / 3.0f - 1.5f * r2}, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParticleGroup* g = makeGroup({.mode = 2, .omit = c.omit});
        // The particle starts with identity orientation and inverse, so its inertia is the same in
        // its own frame and in the world. The hand-worked numbers depend on that.
        std::uint8_t* p = makeParticle(g, {0, 0, 0});
        ecolPut(p, kEcolVelocity, c.velocity);
        ecolPut(p, kEcolSpin, c.spin);
        ecolPut(p, kEcolInertia, c.inertia);
        ecolPutFloat(p, kEcolMass, c.mass);
        ecolPutFloat(p, kEcolRestitution, c.restitution);
        ecolPutFloat(p, kEcolFriction, c.friction);
        const std::size_t i = proxies.size() - 1;
        const std::vector<std::uint8_t> before(p, p + kEcolParticleBytes);
        EXPECT_EQ(contact(i, c.side, c.own, c.other, 1, c.normal), 1u);
        // Here the contact normal is (0, 1, 0) and the velocity already points along it. Neither
        // an impulse nor the push out of the surface is applied, so even the position keeps its
        // bytes.
        if (c.unchanged) {
            EXPECT_EQ(std::vector<std::uint8_t>(p, p + kEcolParticleBytes), before);
        }
        ecolExpectNear(ecolGet(p, kEcolPosition), c.position, "position");
        ecolExpectVector(proxyOf(i)->getPosition(), c.position, "proxy");
        ecolExpectNear(ecolGet(p, kEcolVelocity), c.newVelocity, "velocity");
        ecolExpectNear(ecolGet(p, kEcolSpin), c.newSpin, "spin");
        // The bounce moves the particle but leaves its flags at 7, unlike mode 3, which ends at
        // 0x37.
        EXPECT_EQ(p[kParticleFlagByte], 7);
    }
}

// The pair callback finds the particle's group, takes the scene from it and reports the pair
// there. It is run with the particle first and then second, and the order of the two proxies has
// to survive.
TEST_F(EffectCollisionHandlerTest, PairsAreReportedToTheParticlesScene) {
    CParticleGroup* g = makeGroup({});
    makeParticle(g, {0, 0, 0});
    for (int side = 0; side < 2; ++side) {
        CCollisionSpace* space = refs.keep(getCollisionWorld()->createSpace(8, nullptr));
        // Each turn uses a new scene over a new space, so the pair read back can't be one left
        // from the turn before. The references of both scenes stay with refs.
        g->setPointer(CParticleGroup::COLLISION_OBJECT,
                      refs.keep(createEffectCollisionScene(space, &heap)));
        CCollisionBpPair pair = side == 0 ? CCollisionBpPair{proxyOf(0), wall(), 5, -1}
                                          : CCollisionBpPair{wall(), proxyOf(0), 5, -1};
        EXPECT_EQ(effectCollisionHandler().onPair(&pair, table), 0u);
        const CCollisionBpPair pending = space->currentPair();
        EXPECT_EQ(pending.a, pair.a);
        EXPECT_EQ(pending.b, pair.b);
        // The incoming pair has user 5 and test kind -1, but 0 and 1 are reported: the handler
        // passes on the proxies and sets the other two values itself.
        EXPECT_EQ(pending.user, 0u);
        EXPECT_EQ(pending.testKind, 1);
    }
}

// Contacts and pairs of four particles on four threads at once: each touches only its own.
TEST_F(EffectCollisionHandlerTest, ContactsOnDifferentParticlesRunTogether) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 256;
    CCollisionSpace* space = refs.keep(getCollisionWorld()->createSpace(8, nullptr));
    IEffectCollisionScene* scene = refs.keep(createEffectCollisionScene(space, &heap));
    CParticleGroup* g = makeGroup({.mode = 3});
    // The logging callback writes a global without a lock, so it is taken off before the threads
    // start.
    setParticleContactCallback(g, nullptr);
    g->setPointer(CParticleGroup::COLLISION_OBJECT, scene);
    std::uint8_t* p[kThreads];
    // Particles and proxies are all made before the first thread runs. The threads then only read
    // the fixture's lists, and each writes to its own particle and proxy.
    for (int t = 0; t < kThreads; ++t) p[t] = makeParticle(g, {static_cast<float>(t), 0, 0});
    CCollisionProxy* other = wall();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int k = 0; k < kRounds; ++k) {
                // Input, output and pair are locals of the thread, since the fixture's members and
                // its contact helper would be shared. The particle is on the second side with its
                // point 0.5 below the wall's, so each round lifts it by 0.5.
                S_CE_BNP_INPUT in{other, proxyOf(static_cast<std::size_t>(t)), 0, 1};
                S_CE_BNP_OUTPUT out{{0, 0, 0, 1}, {0, -0.5f, 0, 1}, 1, {0, 1, 0}};
                effectCollisionHandler().onContact(&in, &out, table);
                CCollisionBpPair pair{other, proxyOf(static_cast<std::size_t>(t)), 0, -1};
                effectCollisionHandler().onPair(&pair, table);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        // 256 rounds of 0.5 make 128. These values are exact in a float, so a smaller height would
        // mean a lost update and not rounding.
        const F3 want{static_cast<float>(t), 0.5f * kRounds, 0};
        ecolExpectNear(ecolGet(p[t], kEcolPosition), want, "position");
        ecolExpectVector(proxyOf(static_cast<std::size_t>(t))->getPosition(), want, "proxy");
        EXPECT_EQ(p[t][kParticleFlagByte], 0x37);
    }
    EXPECT_EQ(space->currentPair().testKind, 1);
}

// ---------------------------------------------------------------- collision shapes

std::vector<std::uint8_t> ecolShapeBytes(const z64test::CollisionShapePlan& plan) {
    std::vector<std::uint8_t> bytes = z64test::collisionShapeRecord(plan);
    bytes.resize(96, 0);  // the view spans the largest kind
    return bytes;
}

// The size lists run past the count on purpose. Box, cylinder and capsule answer 0 beyond their
// last size, while the sphere and kind 4 ignore the index and repeat their single value.
TEST(EffectCollisionShapes, SizesByKind) {
    struct Case {
        const char* what;
        z64test::CollisionShapePlan shape;
        std::uint32_t count;
        std::vector<float> sizes;  // size (0), size (1), ...
    };
    const Case cases[] = {
        {"box", z64test::collisionBoxShape({0, 0, 0, 0}, {1, 2, 3, 0}), 3, {2, 4, 6, 0}},
        {"sphere", z64test::collisionSphereShape({0, 0, 0, 0}, 1.5f), 1, {1.5f, 1.5f, 1.5f, 1.5f}},
        {"cylinder", z64test::collisionCylinderShape({0, 0, 0, 0}, 5, 10), 2, {10, 10, 0}},
        {"capsule", z64test::collisionCapsuleShape({0, 0, 0, 0}, 2, 0.5f), 2, {4, 0.5f, 0}},
        {"kind 4", z64test::collisionValueShape(7.0f), 1, {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = ecolShapeBytes(c.shape);
        S_EFFECT_COLLISION_SHAPE* shape = S_EFFECT_COLLISION_SHAPE::at(bytes.data());
        ASSERT_TRUE(shape->bind());
        // The bound row is the table's entry itself, not a copy, so its address identifies the
        // kind.
        EXPECT_EQ(shape->ops(), &g_effectCollisionShapeOps[c.shape.kind]);
        EXPECT_EQ(shape->sizeCount(), c.count);
        for (std::uint32_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(shape->sizeAt(i), c.sizes[i]) << "size " << i;
    }
}

// The cases sit on both sides of the limits: a box binds at 96 bytes and not at 95, a sphere at 36
// and not at 35. Kind 5 is the first one past the table, and 0xFFFFFFFF would be taken for -1 if
// the kind were compared as signed.
TEST(EffectCollisionShapes, BindRefusesKindsAndShortRecords) {
    struct Case {
        std::uint32_t kind, size;
        bool bound;
    };
    const Case cases[] = {{0, 96, true},  {0, 95, false},          {1, 36, true}, {1, 35, false},
                          {2, 56, true},  {3, 55, false},          {4, 20, true}, {4, 19, false},
                          {5, 96, false}, {0xFFFFFFFFu, 96, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " size " << c.size);
        // A kind 4 record serves as the body of all cases and only its kind and size words are
        // changed. Bind looks at nothing else, so the description needn't match the kind.
        z64test::CollisionShapePlan plan = z64test::collisionValueShape(1.0f);
        plan.kind = c.kind;
        plan.size = c.size;
        std::vector<std::uint8_t> bytes = ecolShapeBytes(plan);
        S_EFFECT_COLLISION_SHAPE* shape = S_EFFECT_COLLISION_SHAPE::at(bytes.data());
        std::memset(bytes.data() + S_EFFECT_COLLISION_SHAPE::OPS, 0xAB, 8);  // stale row
        EXPECT_EQ(shape->bind(), c.bound);
        EXPECT_EQ(shape->ops() != nullptr, c.bound);
        // No case has a size word above 96, so 96 bytes are available throughout and the outcome
        // rests on the two words alone. The check and bind must agree; a record passed by one and
        // refused by the other would end up without a row.
        EXPECT_EQ(checkEffectCollisionShape(bytes.data(), c.size < 96 ? 96 : c.size), c.bound);
        if (!c.bound) {
            EXPECT_EQ(shape->sizeCount(), 0u);
            EXPECT_EQ(shape->registerProxy(), nullptr);
        }
    }
    // A record longer than the bytes there are.
    std::vector<std::uint8_t> bytes = ecolShapeBytes(z64test::collisionSphereShape({}, 1.0f));
    // The sphere's size word is 36. With 35 bytes it fails because the size exceeds what is there;
    // with 8 it fails earlier, before the words are read.
    EXPECT_TRUE(checkEffectCollisionShape(bytes.data(), 36));
    EXPECT_FALSE(checkEffectCollisionShape(bytes.data(), 35));
    EXPECT_FALSE(checkEffectCollisionShape(bytes.data(), 8));
}

// A shape is moved by setTransform, its description is read back raw, and worldMatrix must return
// the placement. The description is checked separately because two matching mistakes in the pair
// could cancel out in the matrix.
TEST(EffectCollisionShapes, TransformsAndWorldMatrices) {
    // A quarter turn about y with row 4 = (1, 2, 3, 1).
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    const float h = std::sqrt(0.5f);
    auto expectMatrix = [](const float* got, const float* want, const char* what) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], 1e-6f) << what << " " << i;
    };
    float out[16];

    // Box: turned and moved by M; its world matrix is its orientation's rotation, then its
    // centre as the translation.
    std::vector<std::uint8_t> box =
        ecolShapeBytes(z64test::collisionBoxShape({9, 9, 9, 9}, {1, 2, 3, 0}));
    S_EFFECT_COLLISION_SHAPE* boxShape = S_EFFECT_COLLISION_SHAPE::at(box.data());
    ASSERT_TRUE(boxShape->bind());
    boxShape->setTransform(m);
    SCollisionBox b;
    // Read through memcpy, since the record's bytes promise no alignment for the struct.
    std::memcpy(&b, boxShape->description(), sizeof b);
    EXPECT_EQ(b.centre.x, 1.0f);
    EXPECT_EQ(b.centre.y, 2.0f);
    EXPECT_EQ(b.centre.z, 3.0f);
    EXPECT_EQ(b.centre.w, 0.0f);
    EXPECT_EQ(b.halfExtents.z, 3.0f);
    for (int r = 0; r < 3; ++r) {
        // The box stores its three axes as vectors, and they equal the first three rows of the
        // matrix, including the zero in the fourth column.
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(b.axes[r].data()[c], m[4 * r + c], 1e-6f);
    }
    expectMatrix(boxShape->worldMatrix(out), m, "box");
    // A box whose rows are q's rotation: the same rotation with the centre behind it.
    b.setOrientation(Vector4{0, 0, h, h});
    // Writing the description directly needs no new bind, because the row lies in front of it in
    // bytes 8 to 15.
    std::memcpy(boxShape->description(), &b, sizeof b);
    const float turnedZ[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expectMatrix(boxShape->worldMatrix(out), turnedZ, "box by z");

    // Sphere: the centre moves, its w stays; the matrix is the identity with the centre.
    std::vector<std::uint8_t> sphere =
        ecolShapeBytes(z64test::collisionSphereShape({5, 5, 5, 9}, 1.0f));
    S_EFFECT_COLLISION_SHAPE* sphereShape = S_EFFECT_COLLISION_SHAPE::at(sphere.data());
    ASSERT_TRUE(sphereShape->bind());
    sphereShape->setTransform(m);
    SCollisionSphere s;
    std::memcpy(&s, sphereShape->description(), sizeof s);
    EXPECT_EQ(s.centre.x, 1.0f);
    EXPECT_EQ(s.centre.y, 2.0f);
    EXPECT_EQ(s.centre.z, 3.0f);
    EXPECT_EQ(s.centre.w, 9.0f);
    EXPECT_EQ(s.radius, 1.0f);
    const float placed[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
    expectMatrix(sphereShape->worldMatrix(out), placed, "sphere");

    // Cylinder and capsule: M turns +Y onto itself here, so the axis stays y; one along x has
    // +Y turned onto x as its matrix's second row.
    for (const std::uint32_t kind : {2u, 3u}) {
        SCOPED_TRACE(kind);
        z64test::CollisionShapePlan plan =
            z64test::collisionCylinderShape({4, 4, 4, 0}, 1, 2, {1, 0, 0, 0});
        // The plan is built as a cylinder and only relabelled for kind 3. That is possible because
        // both kinds share one layout and the same record size, 56.
        plan.kind = kind;
        std::vector<std::uint8_t> bytes = ecolShapeBytes(plan);
        S_EFFECT_COLLISION_SHAPE* shape = S_EFFECT_COLLISION_SHAPE::at(bytes.data());
        ASSERT_TRUE(shape->bind());
        const float alongX[16] = {0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 4, 4, 4, 1};
        shape->worldMatrix(out);
        // Only the second and fourth rows are compared. The axis fixes where +Y goes, but not the
        // roll about it, so the first and third rows are not determined by the description.
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[4 + c], alongX[4 + c], 1e-6f);
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(out[12 + c], alongX[12 + c], 1e-6f);
        shape->setTransform(m);
        // The capsule is read as a cylinder too, so halfHeight stands for its halfLength in the
        // second turn.
        SCollisionCylinder d;
        std::memcpy(&d, shape->description(), sizeof d);
        EXPECT_NEAR(d.axis.x, 0.0f, 1e-6f);
        EXPECT_NEAR(d.axis.y, 1.0f, 1e-6f);
        EXPECT_NEAR(d.axis.z, 0.0f, 1e-6f);
        EXPECT_EQ(d.axis.w, 0.0f);
        EXPECT_EQ(d.centre.x, 1.0f);
        EXPECT_EQ(d.centre.z, 3.0f);
        EXPECT_EQ(d.centre.w, 0.0f);
        EXPECT_EQ(d.halfHeight, 1.0f);
        EXPECT_EQ(d.radius, 2.0f);
    }

    // Kind 4: the identity, and the transform changes nothing.
    std::vector<std::uint8_t> value = ecolShapeBytes(z64test::collisionValueShape(3.0f));
    S_EFFECT_COLLISION_SHAPE* valueShape = S_EFFECT_COLLISION_SHAPE::at(value.data());
    ASSERT_TRUE(valueShape->bind());
    // Copied after bind, so the comparison covers the row slot as well as the value.
    const std::vector<std::uint8_t> before = value;
    valueShape->setTransform(m);
    EXPECT_EQ(value, before);
    expectMatrix(valueShape->worldMatrix(out), kEcolIdentity, "kind 4");
}

// Each kind is registered twice, first without a system and then with one. The shape's kind number
// must come back as the proxy's shape kind, which ties the order of the operation rows to the
// collision library's own numbering.
TEST(EffectCollisionShapes, RegisterMakesAProxyOfTheKindThroughTheSystem) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    z64test::FailingAllocator heap;
    const z64test::CollisionShapePlan shapes[] = {
        z64test::collisionBoxShape({1, 2, 3, 0}, {1, 1, 1, 0}),
        z64test::collisionSphereShape({1, 2, 3, 0}, 1.0f),
        z64test::collisionCylinderShape({1, 2, 3, 0}, 1, 1),
        z64test::collisionCapsuleShape({1, 2, 3, 0}, 1, 1),
        z64test::collisionValueShape(1.0f),
    };
    for (const z64test::CollisionShapePlan& plan : shapes) {
        SCOPED_TRACE(plan.kind);
        std::vector<std::uint8_t> bytes = ecolShapeBytes(plan);
        S_EFFECT_COLLISION_SHAPE* shape = S_EFFECT_COLLISION_SHAPE::at(bytes.data());
        ASSERT_TRUE(shape->bind());
        EXPECT_EQ(shape->registerProxy(), nullptr);  // no collision system
        // The setter takes over the creation reference. Nothing else releases the system, and the
        // heap is empty at the end after the global was set to null.
        setEffectCollisionSystem(createEffectCollisionSystem(getCollisionWorld(), &heap));
        CCollisionProxy* proxy = shape->registerProxy();
        if (plan.kind == 4) {
            EXPECT_EQ(proxy, nullptr);
        } else {
            ASSERT_NE(proxy, nullptr);
            EXPECT_EQ(proxy->getShapeKind(), static_cast<std::int32_t>(plan.kind));
            ecolExpectVector(proxy->getPosition(), {1, 2, 3}, "centre");
            // A count of 0 shows that registerProxy passed its only reference to the caller and
            // kept none.
            EXPECT_EQ(proxy->release(), 0);
        }
        setEffectCollisionSystem(nullptr);
    }
    EXPECT_EQ(heap.live(), 0);
}

// The block check reads the settings where they are; the shape's kind indexes the rows.
TEST(EffectCollisionShapes, TheBlockCheckReadsTheSettings) {
    using Shape = z64test::CollisionShapePlan;
    // Builds a whole particle system block around one shape. The link, when given, overwrites the
    // offset from the group to its settings, and a nonzero callback word goes into the record at
    // byte 440.
    auto block = [](const Shape& shape, std::optional<std::int32_t> link = std::nullopt,
                    std::uint32_t callbackWord = 0) {
        return z64test::particleSystemBlock({}, [&](z64test::ParticleBlockWriter& w) {
            z64test::ParticleGroupPlan g;
            g.particleSize = kEcolParticleBytes;
            g.fields = {{58, kEcolHandle}};
            g.collisionSettings = z64test::collisionSettingsRecord({.mode = 2, .shape = shape});
            if (link)
                g.recordWords.push_back(
                    {CParticleGroup::COLLISION_DESCRIPTOR, static_cast<std::uint32_t>(*link)});
            // The contact callback is a function pointer that belongs to run time, set by
            // setParticleContactCallback. A block that brings a value of its own is refused, as
            // the handler would otherwise call an address taken from data.
            if (callbackWord != 0) g.recordWords.push_back({440, callbackWord});
            return std::vector<std::size_t>{z64test::placeParticleGroup(w, g).record};
        });
    };
    const Shape sphere = z64test::collisionSphereShape({}, 1.0f);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        bool valid;
    };
    Shape kind5 = sphere;
    kind5.kind = 5;
    Shape shortBox = z64test::collisionBoxShape({}, {1, 1, 1, 0});
    shortBox.size = 95;
    // The sphere needs only 36 bytes, so 4096 satisfies the minimum for its kind. It is refused by
    // the other limit, that the size must lie inside the bytes available.
    Shape pastEnd = sphere;
    pastEnd.size = 4096;
    const Case cases[] = {
        {"a box", block(z64test::collisionBoxShape({}, {1, 1, 1, 0})), true},
        {"a sphere", block(sphere), true},
        {"a cylinder", block(z64test::collisionCylinderShape({}, 1, 1)), true},
        {"a capsule", block(z64test::collisionCapsuleShape({}, 1, 1)), true},
        {"kind 4", block(z64test::collisionValueShape(1.0f)), true},
        {"kind 5", block(kind5), false},
        {"a box short of its kind", block(shortBox), false},
        {"a shape past the block", block(pastEnd), false},
        {"settings past the block", block(sphere, 0x40000000), false},
        {"settings off a word boundary", block(sphere, 2), false},
        {"a contact callback from data", block(sphere, std::nullopt, 0x1234), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(checkParticleSystemBlock(c.bytes.data(), c.bytes.size()), c.valid);
    }
}

// ---------------------------------------------------------------- the group side

// The process-wide table and system on the test's allocator, a storage pool, a scene made as the
// effect system makes it, and groups whose particles take proxies from it.
class EffectCollisionGroupTest : public SystemFixture {
protected:
    // The order matters: the table and the collision system have to exist before the scene, whose
    // creation gives null without them, and the callbacks are bound to the table before a contact
    // can use them.
    void SetUp() override {
        SystemFixture::SetUp();
        world.emplace();
        ASSERT_NE(world->world(), nullptr);
        pool = createParticlePool(&heap, kEcolPoolBytes);
        ASSERT_NE(pool, nullptr);
        CEffectParticleManagerTable* table = acquireParticleManagerTable(&heap);
        ASSERT_NE(table, nullptr);
        bindEffectCollisionCallbacks(table);
        // The global takes over this reference, so the fixture has no pointer of its own to
        // release. It goes with releaseEffectCollisionGlobals.
        setEffectCollisionSystem(createEffectCollisionSystem(getCollisionWorld(), &heap));
        ASSERT_NE(effectCollisionSystem(), nullptr);
        scene = createEffectCollisionScene(getCollisionWorld(), 32, nullptr);
        ASSERT_NE(scene, nullptr);
        spawnerBytes = z64test::commandSpawnerRecord({});
    }
    void TearDown() override {
        for (const auto& g : groups) {
            // Removes the proxies and the group's scene reference while the particle records still
            // exist. Freeing the blocks first would leave proxies whose user pointer names freed
            // memory.
            opsOf(g->group).setCollision(g->group, nullptr);
            freeBlockChain(g->group->firstBlock());
        }
        if (scene != nullptr) {
            // A count of 0 here also proves that the groups gave back each scene reference they
            // had taken.
            EXPECT_EQ(scene->release(), 0);
        }
        releaseEffectCollisionGlobals();
        EXPECT_EQ(effectParticleManagerTable(), nullptr);
        EXPECT_EQ(effectCollisionSystem(), nullptr);
        destroyParticlePool(pool);
        EXPECT_EQ(heap.live(), 0);
        // The world goes after the collision system, which holds a reference to it, and before the
        // graphics system beneath it.
        world.reset();
        SystemFixture::TearDown();
    }
    CParticleGroup* makeGroup(const EcolGroupPlan& plan) {
        groups.push_back(ecolGroup(plan));
        CParticleGroup* g = groups.back()->group;
        // The pool, collision group and mask are run-time values that the block doesn't supply.
        // The last two are handed on to the proxy of each particle. Collision itself stays off
        // until a test calls setCollision.
        g->setPointer(CParticleGroup::HEAP, pool);
        g->setWord(CParticleGroup::COLLISION_GROUP, 0x30);
        g->setWord(CParticleGroup::COLLISION_MASK, 0x5);
        reinitialiseGroup(g);
        return g;
    }
    std::uint8_t* spawn(CParticleGroup* g) {
        const float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float point[4] = {0, 0, 0, 1};
        return spawnParticle(g, S_PARTICLE_SPAWNER::at(spawnerBytes.data()), frame, point, nullptr,
                             0.0f);
    }
    CCollisionSpace* space() { return scene->getSpace(); }

    // Made after the graphics system, released before it.
    std::optional<z64test::ScopedCollisionWorld> world;
    z64test::FailingAllocator heap;
    S_PARTICLE_BLOCK* pool = nullptr;
    IEffectCollisionScene* scene = nullptr;
    std::vector<std::uint8_t> spawnerBytes;
    std::vector<std::unique_ptr<EcolGroup>> groups;
};

TEST_F(EffectCollisionGroupTest, TheEffectSystemsSceneCarriesBothCallbacksForGroupTwo) {
    // Kind 0 is the callback for pairs and kind 1 the one for contacts. Both are entered for group
    // 2, whose bit is 1 << 2 = 4, the same class bit that effect proxies carry.
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        const SCollisionCallbackEntry e = space()->callback(2, kind);
        EXPECT_EQ(e.callback, kind == 0 ? &effectPairCallback() : &effectContactCallback());
        EXPECT_EQ(e.mode, 2u);
        EXPECT_EQ(e.groupBit, 4u);
    }
    // Without the table or the system no scene is made.
    releaseEffectCollisionGlobals();
    EXPECT_EQ(createEffectCollisionScene(getCollisionWorld(), 32, nullptr), nullptr);
}

TEST_F(EffectCollisionGroupTest, AGroupWithSettingsRegistersAndItsParticlesGetProxies) {
    CParticleGroup* plain = makeGroup({.settings = false});
    // A group without settings accepts the call but does not register. Its slot stays -1 and its
    // particles come to life without a proxy.
    opsOf(plain).setCollision(plain, scene);
    EXPECT_EQ(plain->signedWord(CParticleGroup::REGISTRATION), -1);
    EXPECT_EQ(opsOf(plain).getCollisionGroup(plain), -1);
    std::uint8_t* none = spawn(plain);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(ecolHandle(none), nullptr);

    CParticleGroup* g = makeGroup({.mode = 2, .restitution = 0.75f, .friction = 0.25f});
    // The collision group is known from the settings alone, before a scene is set. Enabled, in
    // contrast, means that the group has a scene.
    EXPECT_EQ(opsOf(g).getCollisionGroup(g), 2);
    EXPECT_FALSE(opsOf(g).isCollisionEnabled(g));
    opsOf(g).setCollision(g, scene);
    EXPECT_TRUE(opsOf(g).isCollisionEnabled(g));
    const std::int32_t slot = g->signedWord(CParticleGroup::REGISTRATION);
    EXPECT_EQ(slot, effectParticleManagerTable()->findGroup(g));
    ASSERT_GE(slot, 0);

    std::uint8_t* p = spawn(g);
    ASSERT_NE(p, nullptr);
    CCollisionProxy* proxy = ecolHandle(p);
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->getShapeKind(), kCollisionShapeSphere);
    EXPECT_TRUE(scene->containsProxy(proxy));
    EXPECT_EQ(proxy->getUser(), p);
    EXPECT_EQ(proxy->getClassBits(), 4u);
    EXPECT_EQ(proxy->getGroup(), 0x30u);
    EXPECT_EQ(proxy->getMask(), 0x5u);
    // The spawn writes the slot into byte 7, which the handler needs to get from a proxy's user
    // pointer back to the group.
    EXPECT_EQ(p[7], slot);
    EXPECT_EQ(effectParticleManagerTable()->groupOfParticle(p), g);
    float word;
    std::memcpy(&word, p + kEcolRestitution, 4);
    // The settings' values are copied into each particle at spawn, where the bounce reads them.
    // 0.75 and 0.25 are exact in a float, so equality is the right comparison.
    EXPECT_EQ(word, 0.75f);
    std::memcpy(&word, p + kEcolFriction, 4);
    EXPECT_EQ(word, 0.25f);
    EXPECT_EQ(proxy->getRefCount(), 2);  // the particle's and the space's

    // A group that found no room in the table gives its particles no proxy.
    CParticleGroup* full = makeGroup({});
    opsOf(full).setCollision(full, scene);
    // Stands in for a full table without filling 256 slots: the group keeps its scene but loses
    // its slot. The word ~0u reads as -1 when signed, the value of an unregistered group.
    effectParticleManagerTable()->unregisterGroup(full);
    full->setWord(CParticleGroup::REGISTRATION, ~0u);
    std::uint8_t* outside = spawn(full);
    ASSERT_NE(outside, nullptr);
    EXPECT_EQ(ecolHandle(outside), nullptr);
}

// The motion is static and the step is 0, so the particle stays where the test puts it, and a
// change in the proxy can only come from the update carrying the particle's placement over.
TEST_F(EffectCollisionGroupTest, UpdatesMoveAndTurnTheProxies) {
    // Without a matrix the proxy follows the position.
    CParticleGroup* g = makeGroup({});
    opsOf(g).setCollision(g, scene);
    std::uint8_t* p = spawn(g);
    ASSERT_NE(p, nullptr);
    ecolPut(p, kEcolPosition, {4, 5, 6});
    updateGroup(g, 0.0f, false);
    ecolExpectVector(ecolHandle(p)->getPosition(), {4, 5, 6}, "position");

    // With one, the shape's own frame (a box centred at (0.5, 0, 0)) goes through the particle's
    // matrix (a quarter turn about y, then (1, 2, 3)), and the proxy turns with the particle.
    CParticleGroup* turned = makeGroup(
        {.shape = z64test::collisionBoxShape({0.5f, 0, 0, 0}, {1, 1, 1, 0}), .matrix = true});
    opsOf(turned).setCollision(turned, scene);
    std::uint8_t* q = spawn(turned);
    ASSERT_NE(q, nullptr);
    const float m[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 1, 2, 3, 1};
    // The matrix is written after the spawn, so the proxy was made elsewhere and the update has to
    // move it.
    ecolPutMatrix(q, kEcolMatrix, m);
    updateGroup(turned, 0.0f, false);
    CCollisionProxy* box = ecolHandle(q);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getShapeKind(), kCollisionShapeBox);
    // In row-vector form the box's centre (0.5, 0, 0) gives 0.5 times the first row, (0, 0, -0.5).
    // Adding the translation (1, 2, 3) makes (1, 2, 2.5). Using the particle's position alone
    // would lose the shape's own offset.
    ecolExpectVector(box->getPosition(), {1, 2, 2.5f}, "placed");
    const Vector4 o = box->getOrientation();
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(o.x, 0.0f, 1e-6f);
    EXPECT_NEAR(o.y, h, 1e-6f);
    EXPECT_NEAR(o.z, 0.0f, 1e-6f);
    EXPECT_NEAR(o.w, h, 1e-6f);
}

// A proxy can go in two ways, and both take effect in the next update. With the drop flag the
// particle lives on without a proxy; with a cleared state word the particle goes too, and its
// proxy must leave the space first.
TEST_F(EffectCollisionGroupTest, ProxiesGoOnFlagBitFiveAndOnDeath) {
    CParticleGroup* g = makeGroup({.mode = 1});
    opsOf(g).setCollision(g, scene);
    std::uint8_t* flagged = spawn(g);
    std::uint8_t* killed = spawn(g);
    std::uint8_t* kept = spawn(g);
    ASSERT_TRUE(flagged != nullptr && killed != nullptr && kept != nullptr);
    CCollisionProxy* proxies[] = {ecolHandle(flagged), ecolHandle(killed), ecolHandle(kept)};
    for (CCollisionProxy* proxy : proxies) {
        ASSERT_NE(proxy, nullptr);
        // Without this extra reference the proxies would be destroyed when they are dropped, and
        // the checks below would read freed memory.
        proxy->addRef();  // ours, to look at it afterwards
    }
    flagged[kParticleFlagByte] |= PARTICLE_DROP_COLLISION;
    // Mode 1 through the contact callback record: the particle's state word goes to 0.
    S_CE_BNP_INPUT in{proxies[1], proxies[2], 0, 1};
    S_CE_BNP_OUTPUT out{{0, 0, 0, 1}, {0, 0, 0, 1}, 1, {0, 1, 0}};
    // Goes through the callback record rather than the handler, so the table bound in SetUp is
    // what reaches the handler as its context.
    EXPECT_EQ(gp::callFunctionoid(effectContactCallback(), &in, &out), 1u);
    EXPECT_EQ(ecolState(killed), 0);

    updateGroup(g, 0.0f, false);
    EXPECT_EQ(ecolHandle(flagged), nullptr);
    EXPECT_FALSE(scene->containsProxy(proxies[0]));
    EXPECT_FALSE(scene->containsProxy(proxies[1]));  // gone before its record was freed
    EXPECT_TRUE(scene->containsProxy(proxies[2]));
    EXPECT_EQ(ecolHandle(kept), proxies[2]);
    EXPECT_EQ(proxies[0]->getRefCount(), 1);
    EXPECT_EQ(proxies[1]->getRefCount(), 1);
    // Ours, the particle's and the space's. The two dropped proxies are down to ours alone.
    EXPECT_EQ(proxies[2]->getRefCount(), 3);
    // Three were spawned. The flagged particle still counts as live, and only the killed one is
    // gone.
    EXPECT_EQ(g->firstBlock()->live, 2);
    for (CCollisionProxy* proxy : proxies) proxy->release();
}

// Collision is switched off in three situations: by a null scene, by a reset of the group, and
// after the process-wide objects have gone. The proxies go each time, but the registration
// survives the reset, because the group still has its scene.
TEST_F(EffectCollisionGroupTest, SetCollisionZeroUnregistersAndClearsEveryHandle) {
    CParticleGroup* g = makeGroup({});
    opsOf(g).setCollision(g, scene);
    std::vector<std::uint8_t*> particles;
    for (int i = 0; i < 3; ++i) particles.push_back(spawn(g));
    for (std::uint8_t* p : particles) ASSERT_NE(ecolHandle(p), nullptr);
    EXPECT_EQ(space()->proxyCount(), 3u);
    // The fixture's reference and the group's own. It falls back to 1 when the group lets go, so
    // the group may outlive the fixture's use of the scene.
    EXPECT_EQ(scene->getRefCount(), 2);

    opsOf(g).setCollision(g, nullptr);
    EXPECT_EQ(g->signedWord(CParticleGroup::REGISTRATION), -1);
    EXPECT_EQ(effectParticleManagerTable()->findGroup(g), -1);
    for (std::uint8_t* p : particles) EXPECT_EQ(ecolHandle(p), nullptr);
    EXPECT_EQ(space()->proxyCount(), 0u);
    EXPECT_EQ(scene->getRefCount(), 1);

    // A reset drops the proxies and keeps the registration.
    opsOf(g).setCollision(g, scene);
    std::uint8_t* p = spawn(g);
    ASSERT_NE(ecolHandle(p), nullptr);
    const std::int32_t slot = g->signedWord(CParticleGroup::REGISTRATION);
    reinitialiseGroup(g);
    EXPECT_EQ(space()->proxyCount(), 0u);
    EXPECT_EQ(g->signedWord(CParticleGroup::REGISTRATION), slot);

    // With the process-wide objects gone (the last effect system went first) the proxies still
    // go, so that none is left holding a particle record.
    std::uint8_t* late = spawn(g);
    CCollisionProxy* proxy = ecolHandle(late);
    ASSERT_NE(proxy, nullptr);
    // Keeps the proxy alive so that it can be examined after the group drops it. The final release
    // giving 0 proves that neither the particle nor the space still holds it.
    proxy->addRef();
    releaseEffectCollisionGlobals();
    // There is no table left to unregister from, yet the slot word must still become -1. Otherwise
    // the group would claim a slot in a table made later.
    opsOf(g).setCollision(g, nullptr);
    EXPECT_EQ(ecolHandle(late), nullptr);
    EXPECT_EQ(space()->proxyCount(), 0u);
    EXPECT_EQ(g->signedWord(CParticleGroup::REGISTRATION), -1);
    EXPECT_EQ(proxy->release(), 0);
}

// ---------------------------------------------------------------- the start-up

class EffectCollisionStartTest : public testing::DeviceTest {
protected:
    void TearDown() override {
        // The world is made after the device and so goes before it. The checks that follow need no
        // further clean-up here, since the release of the last effect system has to have freed
        // both globals already.
        world.reset();
        DeviceTest::TearDown();
        EXPECT_EQ(heap.live(), 0);
        EXPECT_EQ(effectParticleManagerTable(), nullptr);
        EXPECT_EQ(effectCollisionSystem(), nullptr);
    }
    CEffectSystem* makeSystem() {
        const S_EFFECT_SYSTEM_SETTINGS settings{0};
        return createEffectSystem(device, &settings, &heap);
    }
    // The contact callback record answers 1 for a contact without a touch once it is bound.
    static unsigned int untouched() {
        S_CE_BNP_INPUT in;
        S_CE_BNP_OUTPUT out;
        return gp::callFunctionoid(effectContactCallback(), &in, &out);
    }
    // Made once the device is up, released before it goes.
    std::optional<z64test::ScopedCollisionWorld> world;
    z64test::FailingAllocator heap;
};

// Start-up needs both a live effect system and a collision world, and fails without leaving
// anything behind if one is missing. The globals belong to the set of systems and not to a single
// one: a second system shares them, and only the release of the last one frees them.
TEST_F(EffectCollisionStartTest, StartUpMakesBothGlobalsOnceAndTheLastSystemReleasesThem) {
    EXPECT_FALSE(initEffectCollision(&heap));  // no live system
    CEffectSystem* first = makeSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(initEffectCollision(&heap));  // no world
    EXPECT_EQ(effectParticleManagerTable(), nullptr);
    EXPECT_EQ(effectCollisionSystem(), nullptr);
    world.emplace();
    ASSERT_NE(world->world(), nullptr);

    // The callback record can be called before start-up, but it answers 0 while no table is bound
    // to it. The same 0 returns at the end, when the last system has gone.
    EXPECT_EQ(untouched(), 0u);
    EXPECT_TRUE(initEffectCollision(&heap));
    CEffectParticleManagerTable* table = effectParticleManagerTable();
    IEffectCollisionSystem* system = effectCollisionSystem();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(untouched(), 1u);
    CEffectSystem* second = makeSystem();
    ASSERT_NE(second, nullptr);
    // Taken after the second system was made, so its own allocations don't count. The repeated
    // start-up must then add neither a request nor a table reference, or the last release would
    // not free the table.
    const long requests = heap.requests();
    EXPECT_TRUE(initEffectCollision(&heap));
    EXPECT_EQ(effectParticleManagerTable(), table);
    EXPECT_EQ(effectCollisionSystem(), system);
    EXPECT_EQ(table->getRefCount(), 1);
    EXPECT_EQ(heap.requests(), requests);

    EXPECT_EQ(second->release(), 0);
    EXPECT_EQ(effectParticleManagerTable(), table);
    // One reference is the fixture's and one the collision system's. It falls to 1 with the first
    // system, which shows that the collision system itself was destroyed and not merely forgotten.
    EXPECT_EQ(world->world()->getRefCount(), 2);  // the collision system's
    EXPECT_EQ(first->release(), 0);
    EXPECT_EQ(effectParticleManagerTable(), nullptr);
    EXPECT_EQ(effectCollisionSystem(), nullptr);
    EXPECT_EQ(world->world()->getRefCount(), 1);
    EXPECT_EQ(untouched(), 0u);

    // A later system makes them again.
    CEffectSystem* later = makeSystem();
    ASSERT_NE(later, nullptr);
    EXPECT_TRUE(initEffectCollision(&heap));
    EXPECT_NE(effectParticleManagerTable(), nullptr);
    EXPECT_EQ(later->release(), 0);
}

TEST_F(EffectCollisionStartTest, AFailedStartUpLeavesNeitherGlobal) {
    world.emplace();
    ASSERT_NE(world->world(), nullptr);
    CEffectSystem* system = makeSystem();
    ASSERT_NE(system, nullptr);
    for (long n = 0; n < 2; ++n) {
        SCOPED_TRACE(n);
        // Counted from the requests made so far: n = 0 refuses the next request, n = 1 the one
        // after it. In the second turn the collision system already exists when the table fails,
        // and it has to be taken back.
        heap.failAt(heap.requests() + n);  // the collision system, then the table
        EXPECT_FALSE(initEffectCollision(&heap));
        EXPECT_EQ(effectParticleManagerTable(), nullptr);
        EXPECT_EQ(effectCollisionSystem(), nullptr);
    }
    // Turns the refusal off. The start-up then succeeds on the same effect system, so a failed
    // attempt doesn't stand in the way of a later one.
    heap.failAt(-1);
    EXPECT_TRUE(initEffectCollision(&heap));
    EXPECT_EQ(system->release(), 0);
}

}  // namespace effect_collision_test
}  // namespace mgfx
