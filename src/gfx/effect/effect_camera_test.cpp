// The effect camera (its projection, copies, placement transforms and blend words) and the
// effect duplicator (buffer, entries, culling, depth order and wrapped registration).
#include "gfx/effect/effect_camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_duplicator.h"
#include "gfx/effect/effect_system.h"
#include "system/mgfx/streams.h"
#include "testing/effect_data_writer.h"
#include "testing/failing_allocator.h"
#include "testing/recording_effect.h"

namespace mgfx {
namespace {

// Checks the effect camera's matrices against geometry worked out separately, then drives
// duplicators through adding, collecting, removing and clearing entries. The fixture installs
// creators that make every loaded effect a DrawingEffect, so they must be in place before object()
// loads its data. A collect then calls each visible effect's draw, which registers its record with
// the engine it was given; the duplicator wraps that record and hands it to TestEngine, whose list
// the tests inspect. Buffer positions are checked as byte offsets from the two ends, because
// matrices grow up from the start and entries grow down from the end.
constexpr float kPi = 3.14159265f;
constexpr float kWeightUnit = 1.92592994e-34f;  // 2^-112: weight 1 in element [1][3]

// (x, y, z, 1) x m.
void transformPoint(float* out, const float* p, const float* m) {
    // Points are row vectors, so m[12] to m[14] hold the translation. A fourth element in p is
    // ignored and taken as 1.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}
// Uses v[3] as given, which lets the result of one transform feed the next. The output must not be
// the input array, since every column reads all four inputs.
void transformRow(float* out, const float* v, const float* m) {
    for (int c = 0; c < 4; ++c)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

S_CAMERA cameraRecord(const float* eye, const float* target, float fov, float aspect, float n,
                      float f) {
    S_CAMERA r;
    // The byte count comes from the record's array, not from the pointer, so the caller has to
    // supply at least that many floats. The tests pass four.
    std::memcpy(r.eye, eye, sizeof r.eye);
    std::memcpy(r.target, target, sizeof r.target);
    r.fovY = fov;
    r.aspect = aspect;
    r.nearDistance = n;
    r.farDistance = f;
    return r;
}

// The camera of the culling cases: at the origin looking down -z, near 1, far 100, 90 degrees.
CEffectCamera originCamera() {
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    CEffectCamera camera;
    // With 90 degrees and aspect 1 the half width of the view equals the depth: at depth 10 it
    // spans -10 to 10 in x and y. The culling cases take their numbers from this.
    camera.setupFromCamera(cameraRecord(eye, target, kPi / 2, 1.0f, 1.0f, 100.0f));
    return camera;
}

// ---- Effect camera ---------------------------------------------------------------------------

TEST(EffectCameraTest, ProjectionRunsClipWFromNearOverFarToOne) {
    const float eye[4] = {0, 0, 0, 1};
    const float target[4] = {0, 0, -1, 1};
    const float fov = kPi / 3;
    const float aspect = 1.5f;
    CEffectCamera camera;
    camera.setupFromCamera(cameraRecord(eye, target, fov, aspect, 1.0f, 100.0f));

    // The expected values are computed in double, so they don't share the rounding of the float
    // matrices under test.
    const double n = 1.0, f = 100.0;
    const double t = std::tan(fov / 2.0);
    for (const float d : {1.0f, 2.0f, 10.0f, 50.0f, 100.0f}) {
        SCOPED_TRACE(d);
        // The corner of the view volume at depth d.
        const float p[4] = {static_cast<float>(aspect * t * d), static_cast<float>(t * d), -d, 1};
        float clip[4];
        transformPoint(clip, p, camera.effectViewProjection);
        EXPECT_NEAR(clip[3], d / f, 1e-6);
        // The usual perspective depth, although w is divided by f here: z carries the same factor
        // and the divide removes it. At depth 10 it gives 101 / 99 - 200 / 990, about 0.818.
        const double ndcZ = (f + n) / (f - n) - 2.0 * f * n / ((f - n) * d);
        EXPECT_NEAR(clip[2] / clip[3], ndcZ, 1e-5);
        // For a corner point, x is aspect * t * d and the scale is 1 / (aspect * t * f), so clip x
        // is d / f, equal to clip w. The ratio is therefore 1 at every depth.
        EXPECT_NEAR(clip[0] / clip[3], 1.0, 1e-5);
        EXPECT_NEAR(clip[1] / clip[3], 1.0, 1e-5);
    }
    // Depth 1 and 100 are the ends of the range.
    float nearClip[4];
    float farClip[4];
    const float atNear[4] = {0, 0, -1, 1};
    const float atFar[4] = {0, 0, -100, 1};
    transformPoint(nearClip, atNear, camera.effectViewProjection);
    transformPoint(farClip, atFar, camera.effectViewProjection);
    EXPECT_NEAR(nearClip[2] / nearClip[3], -1.0, 1e-5);
    EXPECT_NEAR(farClip[2] / farClip[3], 1.0, 1e-5);
}

TEST(EffectCameraTest, SetupRecomputesTheViewAndTheCameraProjectionOfTheRecord) {
    const float eye[4] = {0, 0, 10, 1};
    const float target[4] = {0, 0, 0, 1};
    // The record's matrices are stale (identity): the setup must not trust them.
    const S_CAMERA record = cameraRecord(eye, target, kPi / 2, 1.0f, 1.0f, 100.0f);
    // A fresh camera starts with identity effect matrices, so the results below can only come from
    // the setup's own computation.
    CEffectCamera camera;
    camera.setupFromCamera(record);

    float clip[4];
    const float origin[4] = {0, 0, 0, 1};
    transformPoint(clip, origin, camera.effectViewProjection);
    EXPECT_NEAR(clip[3], 0.1, 1e-6);  // ten units in front of the eye
    // The eye is at z = 10 looking down -z, so z = 9 is at depth 1. That is the near plane, which
    // has to land on -1.
    const float oneAhead[4] = {0, 0, 9, 1};
    transformPoint(clip, oneAhead, camera.effectViewProjection);
    EXPECT_NEAR(clip[2] / clip[3], -1.0, 1e-5);

    // The camera's own projection is the perspective one, and view x projection follows it.
    EXPECT_FLOAT_EQ(camera.projection[11], -1.0f);
    EXPECT_FLOAT_EQ(camera.projection[15], 0.0f);
    float expected[4];
    float viewed[4];
    transformPoint(viewed, origin, camera.view);
    // Multiplies in two steps, view and then projection, to check the combined matrix against its
    // parts. transformRow carries on the w that the view step produced.
    transformRow(expected, viewed, camera.projection);
    transformPoint(clip, origin, camera.viewProjection);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(clip[i], expected[i], 1e-6);
    // The setup forces both matrices to be recomputed, so neither may still be marked as out of
    // date.
    EXPECT_FALSE(camera.viewDirty);
    EXPECT_FALSE(camera.projectionDirty);
}

TEST(EffectCameraTest, CopiesCarryTheCameraItsFlagsAndBothMatrices) {
    const float eye[4] = {3, 4, 5, 1};
    const float target[4] = {0, 1, 0, 1};
    CEffectCamera source;
    source.setupFromCamera(cameraRecord(eye, target, 0.8f, 1.25f, 0.5f, 300.0f));
    // Setup leaves both flags false. Setting just this one makes the two differ, so a copy that
    // reset or swapped the flags would fail the checks below.
    source.viewDirty = true;
    source.extra = 7.0f;

    const auto same = [&](const CEffectCamera& c) {
        // The cast limits the byte comparison to the S_CAMERA part. The flags and the two effect
        // matrices are compared one by one after it.
        EXPECT_EQ(std::memcmp(static_cast<const S_CAMERA*>(&c),
                              static_cast<const S_CAMERA*>(&source), sizeof(S_CAMERA)),
                  0);
        EXPECT_TRUE(c.viewDirty);
        EXPECT_FALSE(c.projectionDirty);
        EXPECT_EQ(
            std::memcmp(c.effectProjection, source.effectProjection, sizeof c.effectProjection), 0);
        EXPECT_EQ(std::memcmp(c.effectViewProjection, source.effectViewProjection,
                              sizeof c.effectViewProjection),
                  0);
    };
    const CEffectCamera copied(source);
    same(copied);
    // Assignment is checked on a camera that already holds default values, all of which have to be
    // overwritten. It is defined separately from the copy constructor tested above.
    CEffectCamera assigned;
    assigned = source;
    same(assigned);
}

TEST(EffectCameraTest, TransformPutsThePlacementInFrontOfViewAndBothViewProjections) {
    const float eye[4] = {1, 2, 5, 1};
    const float target[4] = {0, 0, 0, 1};
    CEffectCamera camera;
    camera.setupFromCamera(cameraRecord(eye, target, 1.0f, 1.5f, 1.0f, 100.0f));
    // The transform overwrites the matrices in place, so the originals are kept here to build the
    // expected values.
    const CEffectCamera before(camera);

    // A turn about y, a scale and a move: it does not commute with the camera's matrices.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    // Row-vector layout with the move (1, -2, 3) in the last row. The point (1, 0, 0) goes to (2c
    // + 1, -2, 3 - 2s), about (2.755, -2, 2.041).
    const float m[16] = {2 * c, 0, -2 * s, 0, 0, 2, 0, 0, 2 * s, 0, 2 * c, 0, 1, -2, 3, 1};
    transformCameraMatrices(camera, m);

    // The origin shows the move alone, while the other two points also bring in the turn and the
    // scale.
    const float points[][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0.5f, -1, 2, 1}};
    for (const auto& p : points) {
        float placed[4];
        transformPoint(placed, p, m);
        const float* pairs[][2] = {{camera.view, before.view},
                                   {camera.effectViewProjection, before.effectViewProjection},
                                   {camera.viewProjection, before.viewProjection}};
        for (const auto& pair : pairs) {
            float got[4];
            float want[4];
            // Checks p x (m x V) against (p x m) x V. Had the product been formed as V x m, the
            // results would differ, because m does not commute with the camera's matrices.
            transformPoint(got, p, pair[0]);
            transformRow(want, placed, pair[1]);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-4);
        }
    }
    // Only matrices that begin with the view take the placement. The two projections and lookAt
    // have to keep their exact bytes, hence memcmp and no tolerance.
    EXPECT_EQ(std::memcmp(camera.projection, before.projection, sizeof camera.projection), 0);
    EXPECT_EQ(std::memcmp(camera.effectProjection, before.effectProjection,
                          sizeof camera.effectProjection),
              0);
    EXPECT_EQ(std::memcmp(camera.lookAt, before.lookAt, sizeof camera.lookAt), 0);
}

TEST(EffectCameraTest, BlendTableHoldsTheFourteenPassWords) {
    const std::uint32_t expected[14] = {0x554400, 0x114400, 0x111100, 0x114422, 0x111122,
                                        0x1100,   0x1100,   0x551100, 0x111100, 0x111100,
                                        0x111122, 0x111122, 0x1100,   0x1100};
    const S_EFFECT_BLEND_TABLE table = makeEffectBlendTable();
    // Compares by position, because several words repeat: 0x1100 stands at 5, 6, 12 and 13. The
    // message names the index that failed.
    for (int i = 0; i < 14; ++i) EXPECT_EQ(table.words[i], expected[i]) << "word " << i;
}

// ---- Duplicator ------------------------------------------------------------------------------

using S_ENTRY = CEffectDuplicator::S_ENTRY;
// Taken from the duplicator itself, so the byte sums in the tests follow its layout if these sizes
// change.
constexpr std::size_t kMatrix = CEffectDuplicator::kMatrixBytes;
constexpr std::size_t kEntry = CEffectDuplicator::kEntryBytes;
constexpr std::size_t kItem = CEffectDuplicator::kItemBytes;
constexpr std::size_t kRecord = CEffectDuplicator::kRecordBytes;

// What the display list was handed, the wrapped record read as it arrived.
struct Registered {
    std::uint16_t kind;
    // An address inside the duplicator's buffer, used only for position checks. The fields of the
    // wrapped record are copied out when it arrives, so they don't depend on the buffer later.
    const std::uint8_t* wrapped;
    const std::uint8_t* record;
    const float* matrix;
    float depth;
    std::uintptr_t extra;
};

class TestEngine : public IEffectEngine {
public:
    void registerDraw(std::uint8_t* record, float depth, std::uintptr_t extra) override {
        S_EFFECT_INDIRECT_RECORD w;
        // The record arrives as plain bytes, so it is copied into a typed object instead of being
        // read through a cast. This assumes that whatever reaches this engine is an indirect
        // record.
        std::memcpy(&w, record, sizeof w);
        got.push_back({w.kind, record, w.record, w.matrix, depth, extra});
    }
    std::vector<Registered> got;
};

// An effect that registers its own record (recordsPerDraw times) at the view depth of its local
// origin as the drawing camera sees it, with an extra word the duplicator must not pass on.
class DrawingEffect : public z64test::RecordingEffect {
public:
    using RecordingEffect::RecordingEffect;

    // During a collect the engine is the duplicator, not TestEngine. The local origin times the
    // view has z = view[14], negative in front of the eye, so the sign is turned: a placement at z
    // = -10 under the origin camera registers depth 10.
    void draw(IEffectEngine* engine, CEffectCamera* camera) override {
        ++draws;
        cameras.push_back(camera);
        for (int i = 0; i < recordsPerDraw; ++i)
            engine->registerDraw(record, -camera->view[14], 0x5A);
    }

    static CEffect* fromMemory(const std::uint8_t** cursor, IMemoryAllocator* allocator,
                               CEffectContainer* owner, S_PARTICLE_BLOCK* heap) {
        constexpr S_ALLOCATION_INFO info{9, 0};
        void* memory =
            allocator->allocateAligned(sizeof(DrawingEffect), alignof(DrawingEffect), &info);
        // On a failed allocation the caller's cursor stays where it was.
        if (memory == nullptr) return nullptr;
        // The block was sized for DrawingEffect, which adds members to RecordingEffect, so the
        // object built in it must be of exactly this type.
        auto* effect = new (memory) DrawingEffect(owner);
        const std::uint8_t* at = effect->loadFromMemory(*cursor, allocator, heap);
        std::uint32_t size = 0;
        // The first four bytes at the returned position hold a size, and the cursor moves on by
        // that many bytes to whatever follows this effect. memcpy avoids relying on the alignment
        // of the data.
        std::memcpy(&size, at, 4);
        *cursor = at + size;
        return effect;
    }

    int recordsPerDraw = 1;
    std::uint8_t record[DRAW_SPRITE_BYTES] = {};
    // Kept for identity only: the tests compare the addresses and never read through them after
    // the draw.
    std::vector<const CEffectCamera*> cameras;
};

constexpr S_EFFECT_KIND_CREATORS kDrawingCreators{&DrawingEffect::fromMemory, nullptr};

// A placement: a move to (x, y, z) carrying the given weight.
struct Placement {
    float x = 0, y = 0, z = 0;
    // Lists such as {0, 0, -10} leave this out and so get weight 1, which is drawn.
    float weight = 1.0f;
};
void writePlacement(float* m, const Placement& p) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(m, identity, sizeof identity);
    // Element [1][3] is zero in a plain placement, so it can carry the weight. It adds y times
    // this to w: even y = 100 at weight 1 adds about 1.9e-32, which is lost beside 1.
    m[7] = p.weight * kWeightUnit;
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
}

class EffectDuplicatorTest : public ::testing::Test {
protected:
    EffectDuplicatorTest() {
        // The log is shared by all tests, so it is reset before each one to keep earlier entries
        // out.
        z64test::recordingEffectLog() = z64test::RecordingEffectLog{};
        // Must precede every call to object(), since loading the data creates the effects through
        // these functions and effectOf() expects to find DrawingEffect.
        setEffectKindCreatorsForTests(&kDrawingCreators);
    }
    ~EffectDuplicatorTest() override { setEffectKindCreatorsForTests(nullptr); }
    void TearDown() override {
        // Releases users before what they use: duplicator entries point at objects, and objects
        // were created from the data. Only what the helpers recorded is released here, so a test
        // must not release those itself.
        for (CEffectDuplicator* d : duplicators) d->release();
        for (CEffectObject* o : objects) o->release();
        for (CEffectData* d : data) d->release();
        // Once everything is released both allocators have to be empty, which turns a lost
        // reference in a test into a failure.
        EXPECT_EQ(effects.live(), 0);
        EXPECT_EQ(heap.live(), 0);
    }

    // An object whose containers stand at centre, each with one drawing effect, all running.
    CEffectObject* object(float x = 0, float y = 0, float z = 0, std::size_t containers = 1) {
        z64test::EffectDataPlan plan;
        z64test::EffectContainerPlan container;
        // The container's translation places the object away from its own origin, so the culling
        // cases can set the sphere's centre apart from the placement's move.
        container.matrix[12] = x;
        container.matrix[13] = y;
        container.matrix[14] = z;
        // Both flags are set so that the container counts as running and its effect gets drawn.
        container.timer.flags = S_EFFECT_TIMER::kActive | S_EFFECT_TIMER::kRunning;
        plan.containers.assign(containers, container);
        const std::vector<std::uint8_t> bytes = z64test::effectData(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CEffectData* loaded = loadEffectData(&stream, &effects);
        EXPECT_NE(loaded, nullptr);
        // The ASSERT macros need a function returning void, so the helper records the failure with
        // EXPECT and then returns null itself.
        if (loaded == nullptr) return nullptr;
        // Recorded before the object is created, so TearDown releases the data even if that next
        // step fails.
        data.push_back(loaded);
        CEffectObject* o = CEffectObject::createFromData(loaded, &effects, nullptr);
        EXPECT_NE(o, nullptr);
        if (o != nullptr) objects.push_back(o);
        return o;
    }
    static DrawingEffect* effectOf(CEffectObject* o, std::uint32_t container = 0) {
        // The cast gives null if the effect was not made by the fixture's creators. Callers use
        // the result unchecked.
        return dynamic_cast<DrawingEffect*>(o->getContainer(container)->getEffect(0));
    }
    CEffectDuplicator* duplicator(std::size_t bytes) {
        // Duplicators take their memory from heap and effects from the other allocator, so the
        // creation test can count a duplicator's blocks alone.
        CEffectDuplicator* d = createDuplicator(&heap, bytes);
        EXPECT_NE(d, nullptr);
        if (d != nullptr) duplicators.push_back(d);
        return d;
    }
    // An entry of the placements, all filled.
    static S_ENTRY* enter(CEffectDuplicator* d, CEffectObject* o,
                          const std::vector<Placement>& placements, float radius = 1.0f) {
        // The capacity is exactly the number of placements, so each entry made here is full and
        // the next one's matrices start right behind it.
        S_ENTRY* e = d->addEntry(o, static_cast<std::uint32_t>(placements.size()), radius);
        EXPECT_NE(e, nullptr);
        if (e == nullptr) return nullptr;
        for (std::size_t j = 0; j < placements.size(); ++j)
            writePlacement(e->matrices + 16 * j, placements[j]);
        // addEntry reserves the room but leaves the count at zero, so the count is set once the
        // matrices are written. It has 16 bits, which limits the list to 65535 placements.
        e->matrixCount = static_cast<std::uint16_t>(placements.size());
        return e;
    }
    static const S_ENTRY& entryAt(const CEffectDuplicator* d, std::uint32_t i) {
        // Entries grow down from the end: entry 0 fills the last kEntry bytes and entry i starts
        // (i + 1) * kEntry below bufferEnd. The index must be less than entryCount.
        return *reinterpret_cast<const S_ENTRY*>(d->bufferEnd - (i + 1) * kEntry);
    }

    z64test::FailingAllocator effects;
    z64test::FailingAllocator heap;
    std::vector<CEffectData*> data;
    std::vector<CEffectObject*> objects;
    std::vector<CEffectDuplicator*> duplicators;
    TestEngine engine;
};

TEST_F(EffectDuplicatorTest, CreationSizesTheBufferInOneTaggedBlockFreedOnRelease) {
    struct Case {
        std::uint32_t sorted, placements, records;
    };
    // The first three cases ask for one kind of room each, so every term of the size is checked
    // alone. The last one combines them.
    for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 0}, Case{0, 0, 1}, Case{8, 16, 32}}) {
        SCOPED_TRACE(testing::Message() << c.sorted << " " << c.placements << " " << c.records);
        // Created directly instead of through the fixture's duplicator(), because the loop
        // releases it itself and TearDown would release it again.
        CEffectDuplicator* d = createDuplicatorFor(&heap, c.sorted, c.placements, c.records);
        ASSERT_NE(d, nullptr);
        // A placement counts as four items. For {8, 16, 32} that is 8 + 64 = 72 items plus 32
        // records.
        const std::size_t bytes = (c.sorted + 4 * c.placements) * kItem + c.records * kRecord;
        EXPECT_EQ(static_cast<std::size_t>(d->bufferEnd - d->bufferStart), bytes);
        EXPECT_EQ(d->matrixCursor, d->bufferStart);
        EXPECT_EQ(d->entryTop, d->bufferEnd);
        EXPECT_EQ(d->entryCount, 0u);
        EXPECT_EQ(d->allocator, &heap);
        EXPECT_EQ(d->getRefCount(), 1);
        // One live block means that the object and its buffer share a single allocation, so one
        // free returns both.
        EXPECT_EQ(heap.live(), 1);
        EXPECT_EQ(heap.getTagUsedSize(9), heap.getUsedSize());
        // Only a lower bound, which leaves room for alignment padding between the object and its
        // buffer.
        EXPECT_GE(heap.getUsedSize(), bytes + sizeof(CEffectDuplicator));
        EXPECT_EQ(d->release(), 0);
        EXPECT_EQ(heap.live(), 0);
    }
    EXPECT_EQ(createDuplicator(&heap, 0), nullptr);
    EXPECT_EQ(createDuplicatorFor(&heap, 0, 0, 0), nullptr);
    // Adding the object's own size to the largest size_t would wrap round to a small number, so
    // the request has to be refused and not served with a tiny block.
    EXPECT_EQ(createDuplicator(&heap, std::numeric_limits<std::size_t>::max()), nullptr);
    z64test::FailingAllocator failing(0);
    EXPECT_EQ(createDuplicator(&failing, 256), nullptr);
    EXPECT_EQ(failing.live(), 0);

    // An odd size still leaves the entries on pointer boundaries.
    CEffectDuplicator* odd = duplicator(13 + kMatrix + kEntry);
    ASSERT_NE(odd, nullptr);
    // The size may be rounded up but never down, so the caller still gets the room asked for.
    EXPECT_GE(static_cast<std::size_t>(odd->bufferEnd - odd->bufferStart), 13 + kMatrix + kEntry);
    S_ENTRY* e = odd->addEntry(object(), 1, 1.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(e) % alignof(S_ENTRY), 0u);
}

TEST_F(EffectDuplicatorTest, AddEntryRefusesAnExactFitAndWhatCannotBeHeld) {
    CEffectObject* o = object();
    struct Case {
        std::size_t bytes;
        std::uint32_t capacity;
        bool added;
    };
    // Matrices and entry together have to stay below the buffer size, not equal it. That holds
    // even for an entry with no placements: kEntry bytes are refused and kEntry + 8 are enough.
    const Case cases[] = {
        {3 * kMatrix + kEntry, 3, false},     // exactly fits: refused
        {3 * kMatrix + kEntry + 8, 3, true},  // one step more
        {3 * kMatrix + kEntry - 8, 3, false}, {kEntry, 0, false}, {kEntry + 8, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " " << c.capacity);
        CEffectDuplicator* d = duplicator(c.bytes);
        ASSERT_NE(d, nullptr);
        S_ENTRY* e = d->addEntry(o, c.capacity, 2.5f);
        EXPECT_EQ(e != nullptr, c.added);
        EXPECT_EQ(d->entryCount, c.added ? 1u : 0u);
        // A refused call must leave both ends and the count untouched, so the caller can go on
        // using the duplicator.
        EXPECT_EQ(d->matrixCursor, d->bufferStart + (c.added ? kMatrix * c.capacity : 0));
        EXPECT_EQ(d->entryTop, d->bufferEnd - (c.added ? kEntry : 0));
    }

    // Room for 70000 matrices, so 65536 placements are refused for their number and not for lack
    // of space.
    CEffectDuplicator* big = duplicator(70000 * kMatrix + 4 * kEntry);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->addEntry(o, 65536, 1.0f), nullptr);  // more than an entry can count
    EXPECT_EQ(big->addEntry(nullptr, 1, 1.0f), nullptr);
    EXPECT_EQ(big->entryCount, 0u);
    // The largest count that 16 bits hold. It succeeds because the two refused calls before it
    // took no room.
    EXPECT_NE(big->addEntry(o, 65535, 1.0f), nullptr);
}

TEST_F(EffectDuplicatorTest, EntriesGrowDownAndTheirPlacementsUpInOrder) {
    CEffectObject* a = object();
    CEffectObject* b = object();
    CEffectObject* unknown = object();
    CEffectDuplicator* d = duplicator(1024);
    ASSERT_NE(d, nullptr);
    S_ENTRY* first = d->addEntry(a, 2, 1.5f);
    S_ENTRY* second = d->addEntry(b, 3, 4.0f);
    S_ENTRY* third = d->addEntry(a, 1, 0.5f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(third, nullptr);
    // No placement is filled in this test, so the positions follow from the capacities alone: 2, 3
    // and 1 matrices start at offsets 0, 2 and 5 and leave the cursor at 6.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(first), d->bufferEnd - kEntry);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(third), d->bufferEnd - 3 * kEntry);
    EXPECT_EQ(d->entryTop, d->bufferEnd - 3 * kEntry);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(first->matrices), d->bufferStart);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(second->matrices), d->bufferStart + 2 * kMatrix);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(third->matrices), d->bufferStart + 5 * kMatrix);
    EXPECT_EQ(d->matrixCursor, d->bufferStart + 6 * kMatrix);
    EXPECT_EQ(second->matrixCapacity, 3u);
    EXPECT_EQ(second->matrixCount, 0u);
    EXPECT_EQ(second->radius, 4.0f);
    EXPECT_EQ(d->entryCount, 3u);

    // Effect a has two entries, the first and the third. The search has to return the one added
    // first.
    EXPECT_EQ(d->findEntry(a), first);
    EXPECT_EQ(d->findEntry(b), second);
    EXPECT_EQ(d->findEntry(unknown), nullptr);
}

TEST_F(EffectDuplicatorTest, RemoveEntriesKeepsTheOthersPlacementsContiguousAndUnchanged) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::uint16_t>> entries;  // (effect, capacity)
        int removed;
    };
    // Each number is an index into os. Index 3 never appears among the entries, which gives the
    // case where nothing is removed, and capacity 0 gives an entry that owns no matrices to close
    // up.
    const Case cases[] = {
        {"middle of three", {{0, 2}, {1, 3}, {2, 1}}, 1},
        {"first", {{0, 2}, {1, 3}, {2, 1}}, 0},
        {"last", {{0, 2}, {1, 3}, {2, 1}}, 2},
        {"every entry of the effect", {{0, 2}, {1, 1}, {0, 3}, {2, 2}}, 0},
        {"an effect without entries", {{0, 2}, {1, 1}}, 3},
        {"an entry without room", {{0, 2}, {1, 0}, {2, 1}}, 1},
    };
    CEffectObject* os[4] = {object(), object(), object(), object()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEffectDuplicator* d = duplicator(2048);
        ASSERT_NE(d, nullptr);
        // Every placement element says whose it is and where it stood.
        const auto element = [](std::size_t entry, std::size_t j, int k) {
            // Entry 1, placement 2, element 5 gives 1000 + 32 + 5 = 1037. With at most three
            // placements an entry uses values up to 47 above its thousand, so no two elements
            // share a value and a misplaced move shows.
            return static_cast<float>(1000 * entry + 16 * j + k);
        };
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            S_ENTRY* e = d->addEntry(os[c.entries[i].first], c.entries[i].second, 0.25f * i);
            ASSERT_NE(e, nullptr);
            for (std::size_t j = 0; j < c.entries[i].second; ++j)
                for (int k = 0; k < 16; ++k) e->matrices[16 * j + k] = element(i, j, k);
            e->matrixCount = c.entries[i].second;
        }

        d->removeEntries(os[c.removed]);

        // Walks the original list, skipping the removed effect, and works out where each survivor
        // must now stand. In the first case entry 2 moves to slot 1 and its matrix from offset 5
        // to offset 2.
        std::uint32_t kept = 0;
        std::size_t offset = 0;
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            if (c.entries[i].first == c.removed) continue;
            const S_ENTRY& e = entryAt(d, kept++);
            EXPECT_EQ(e.effect, os[c.entries[i].first]);
            EXPECT_EQ(e.matrixCapacity, c.entries[i].second);
            EXPECT_EQ(e.matrixCount, c.entries[i].second);
            // Multiples of 0.25 are exact in a float, so the radius can be compared for equality.
            EXPECT_EQ(e.radius, 0.25f * i);
            EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(e.matrices), d->bufferStart + offset);
            for (std::size_t j = 0; j < c.entries[i].second; ++j)
                for (int k = 0; k < 16; ++k) EXPECT_EQ(e.matrices[16 * j + k], element(i, j, k));
            offset += kMatrix * c.entries[i].second;
        }
        EXPECT_EQ(d->entryCount, kept);
        EXPECT_EQ(d->entryTop, d->bufferEnd - kept * kEntry);
        EXPECT_EQ(d->matrixCursor, d->bufferStart + offset);
        EXPECT_EQ(d->findEntry(os[c.removed]), nullptr);
        // The next entry's placements follow on.
        S_ENTRY* next = d->addEntry(os[c.removed], 1, 1.0f);
        ASSERT_NE(next, nullptr);
        // The new matrices must begin right after the survivors', which shows that the freed room
        // can be used again.
        EXPECT_EQ(reinterpret_cast<std::uint8_t*>(next->matrices), d->bufferStart + offset);
    }
}

TEST_F(EffectDuplicatorTest, ClearEmptiesTheBufferAndStopsRegistration) {
    CEffectObject* o = object();
    CEffectDuplicator* d = duplicator(1024);
    ASSERT_NE(d, nullptr);
    std::uint8_t record[DRAW_SPRITE_BYTES] = {};

    // Before any collect there is nowhere to put records.
    d->displayList = &engine;
    d->registerDraw(record, 1.0f, 0);
    EXPECT_TRUE(engine.got.empty());

    enter(d, o, {{0, 0, -10}, {0, 0, -20}});
    d->collect(&engine, originCamera());
    EXPECT_EQ(engine.got.size(), 2u);
    d->clear();
    EXPECT_EQ(d->entryCount, 0u);
    EXPECT_EQ(d->sortedCount, 0u);
    EXPECT_EQ(d->matrixCursor, d->bufferStart);
    EXPECT_EQ(d->entryTop, d->bufferEnd);
    // Without a record position the duplicator is back in its state before the first collect, so
    // the later registerDraw must be dropped as the first one was.
    EXPECT_EQ(d->recordCursor, nullptr);
    EXPECT_EQ(d->currentMatrix, nullptr);
    EXPECT_EQ(d->findEntry(o), nullptr);
    d->registerDraw(record, 1.0f, 0);
    // Still the two records from the collect: the call after clear() added none.
    EXPECT_EQ(engine.got.size(), 2u);
    S_ENTRY* again = d->addEntry(o, 1, 1.0f);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(again->matrices), d->bufferStart);
}

TEST_F(EffectDuplicatorTest, PlacementsOfNoWeightAreNeverDrawn) {
    CEffectObject* o = object();
    CEffectDuplicator* d = duplicator(2048);
    ASSERT_NE(d, nullptr);
    // NaN is included because every ordered comparison with it is false: a test for weight > 0
    // rejects it, while one that skipped weight <= 0 would let it through. The values of 1e-3 show
    // that the sign decides, with no threshold near zero.
    const float weights[] = {1.0f,  0.0f,  -1.0f, std::numeric_limits<float>::quiet_NaN(),
                             1e-3f, -1e-3f};
    std::vector<Placement> placements;
    for (const float w : weights) placements.push_back({0, 0, -10, w});
    S_ENTRY* e = enter(d, o, placements);
    ASSERT_NE(e, nullptr);

    d->collect(&engine, originCamera());
    std::vector<const float*> drawn;
    for (const Registered& r : engine.got) drawn.push_back(r.matrix);
    // Only indexes 0 and 4, with weights 1 and 1e-3, are above zero. A matrix has 16 floats, so
    // index 4 starts 64 floats in.
    const std::vector<const float*> expected = {e->matrices, e->matrices + 16 * 4};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(effectOf(o)->draws, 2);
}

TEST_F(EffectDuplicatorTest, CullsBoundingSpheresAgainstTheView) {
    struct Case {
        const char* name;
        float centre[3];  // the object's container
        float at[3];      // the placement's move
        float radius;
        bool drawn;
    };
    // The sphere's centre is the container's position moved by the placement. At depth 0.5 a
    // radius of 1 reaches past the near plane at 1, while depth 0.25 with radius 0.5 ends at 0.75.
    // At depth 10 the side is at x = 10, so x = 10.5 is about 0.35 outside the slanted plane, less
    // than the radius. The last case ends up at 300 - 350 = -50.
    const Case cases[] = {
        {"inside the view", {0, 0, 0}, {0, 0, -50}, 1, true},
        {"straddling the near plane", {0, 0, 0}, {0, 0, -0.5f}, 1, true},
        {"between the eye and the near plane", {0, 0, 0}, {0, 0, -0.25f}, 0.5f, false},
        {"behind the eye", {0, 0, 0}, {0, 0, 10}, 0.5f, false},
        {"wholly beyond the far plane", {0, 0, 0}, {0, 0, -300}, 1, false},
        {"beside the view", {0, 0, 0}, {100, 0, -10}, 1, false},
        {"straddling the right side", {0, 0, 0}, {10.5f, 0, -10}, 1, true},
        {"above the view", {0, 0, 0}, {0, 100, -10}, 1, false},
        {"below the view", {0, 0, 0}, {0, -100, -10}, 1, false},
        {"centre ahead, no move", {0, 0, -50}, {0, 0, 0}, 1, true},
        {"centre behind, no move", {0, 0, 50}, {0, 0, 0}, 1, false},
        {"centre behind, moved ahead", {0, 0, 300}, {0, 0, -350}, 1, true},
    };
    const CEffectCamera camera = originCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case gets its own object, because an effect's draw count is never reset and would
        // carry over.
        CEffectObject* o = object(c.centre[0], c.centre[1], c.centre[2]);
        ASSERT_NE(o, nullptr);
        CEffectDuplicator* d = duplicator(1024);
        ASSERT_NE(d, nullptr);
        enter(d, o, {{c.at[0], c.at[1], c.at[2]}}, c.radius);
        engine.got.clear();
        d->collect(&engine, camera);
        // Culled placements have to be missing from the sorted list itself, not just left undrawn.
        EXPECT_EQ(d->sortedCount, c.drawn ? 1u : 0u);
        EXPECT_EQ(engine.got.size(), c.drawn ? 1u : 0u);
        EXPECT_EQ(effectOf(o)->draws, c.drawn ? 1 : 0);
    }
}

TEST_F(EffectDuplicatorTest, VisiblePlacementsDrawNearToFarKeepingTheOrderOfEqualDepths) {
    CEffectObject* a = object();
    CEffectObject* b = object();
    CEffectDuplicator* d = duplicator(4096);
    ASSERT_NE(d, nullptr);
    // The depths 2 and 5 occur in both entries, which produces the ties whose order is tested.
    const std::vector<float> depthsA = {5, 2, 8};
    const std::vector<float> depthsB = {2, 5};
    std::vector<Placement> pa, pb;
    for (const float z : depthsA) pa.push_back({0, 0, -z});
    for (const float z : depthsB) pb.push_back({0, 0, -z});
    S_ENTRY* ea = enter(d, a, pa);
    S_ENTRY* eb = enter(d, b, pb);
    ASSERT_NE(ea, nullptr);
    ASSERT_NE(eb, nullptr);

    // Entry order, then stably by depth.
    std::vector<std::pair<float, const float*>> expected;
    for (std::size_t j = 0; j < depthsA.size(); ++j)
        expected.push_back({depthsA[j], ea->matrices + 16 * j});
    for (std::size_t j = 0; j < depthsB.size(); ++j)
        expected.push_back({depthsB[j], eb->matrices + 16 * j});
    // Equal depths keep the order in which they were entered: a at 2, b at 2, a at 5, b at 5, then
    // a at 8. An unstable sort could swap the pairs.
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });

    d->collect(&engine, originCamera());
    ASSERT_EQ(engine.got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(engine.got[i].matrix, expected[i].second);
        // The effect drew through a camera that sees its placement.
        EXPECT_NEAR(engine.got[i].depth, expected[i].first, 1e-5);
    }
    EXPECT_EQ(d->sortedCount, expected.size());
}

TEST_F(EffectDuplicatorTest, EveryContainerRegistersWrappedRecordsThroughAPlacedCamera) {
    // Two containers and a single placement, so one sorted item has to yield two records.
    CEffectObject* o = object(0, 0, 0, 2);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->getContainerCount(), 2u);
    CEffectDuplicator* d = duplicator(1024);
    ASSERT_NE(d, nullptr);
    S_ENTRY* e = enter(d, o, {{1, -2, -30}});
    ASSERT_NE(e, nullptr);
    const CEffectCamera camera = originCamera();

    d->collect(&engine, camera);
    ASSERT_EQ(engine.got.size(), 2u);
    // After a collect the free middle of the buffer holds the sorted items, starting at
    // matrixCursor, and then the wrapped records.
    const std::uint8_t* records = d->matrixCursor + kItem * d->sortedCount;
    for (std::uint32_t c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        const Registered& r = engine.got[c];
        EXPECT_EQ(r.kind, DRAW_KIND_INDIRECT);
        // The wrapper points at the effect's own record instead of holding a copy, so that record
        // must outlive the use of the display list.
        EXPECT_EQ(r.record, effectOf(o, c)->record);
        EXPECT_EQ(r.matrix, e->matrices);
        EXPECT_EQ(r.extra, 0u);  // the duplicator's draw group, not the effect's word
        EXPECT_EQ(r.wrapped, records + kRecord * c);
        EXPECT_NEAR(r.depth, 30.0f, 1e-5);
        ASSERT_EQ(effectOf(o, c)->cameras.size(), 1u);
        // The effect has to draw through a camera moved into the placement's space. The caller's
        // camera is const and has to serve the next placement unchanged, so it cannot be that one.
        EXPECT_NE(effectOf(o, c)->cameras[0], &camera);
    }
    EXPECT_EQ(d->currentMatrix, e->matrices);
    // Two records were written, so the next one would start two record sizes on.
    EXPECT_EQ(d->recordCursor, records + 2 * kRecord);
}

TEST_F(EffectDuplicatorTest, RunningOutOfRoomDropsDrawsAsTheBufferAllows) {
    struct Case {
        const char* name;
        std::size_t itemRoom;
        std::size_t recordRoom;
        int draws;
        std::size_t registered;
    };
    // Two placements need two items; with room for one the collect draws nothing at all. Without
    // record room the first effect still draws but its record is dropped and the collect stops.
    // With room for one, the first draw uses it and the second placement is not drawn.
    const Case cases[] = {
        {"the sorted list does not fit", 1, 0, 0, 0},
        {"no room for records", 2, 0, 1, 0},
        {"room for one record", 2, 1, 1, 1},
        {"room for both", 2, 2, 2, 2},
    };
    const CEffectCamera camera = originCamera();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEffectObject* o = object();
        ASSERT_NE(o, nullptr);
        // Matrices and entry are counted exactly, so what is left between them is the room the
        // case names.
        CEffectDuplicator* d =
            duplicator(2 * kMatrix + kEntry + c.itemRoom * kItem + c.recordRoom * kRecord);
        ASSERT_NE(d, nullptr);
        enter(d, o, {{0, 0, -10}, {0, 0, -20}});
        engine.got.clear();
        d->collect(&engine, camera);
        EXPECT_EQ(effectOf(o)->draws, c.draws);
        EXPECT_EQ(engine.got.size(), c.registered);
        for (const Registered& r : engine.got) {
            // Wrapped records have to stay between the sorted items and the lowest entry. Crossing
            // either bound would overwrite data the collect still reads.
            EXPECT_GE(r.wrapped, d->matrixCursor + kItem * d->sortedCount);
            EXPECT_LE(r.wrapped + kRecord, d->entryTop);
        }
    }
}

}  // namespace
}  // namespace mgfx
