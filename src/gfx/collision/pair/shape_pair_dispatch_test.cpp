// The shape-pair dispatch: the kind-pair list and its lookup, the caller's order restored for
// each operation, the untested pairs, and every pair's four answers against its direct test.
#include "gfx/collision/pair/shape_pair_dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/convex/collision_support_shape.h"
#include "gfx/collision/convex/polyhedron_pair.h"
#include "gfx/collision/heightfield/height_field.h"
#include "gfx/collision/heightfield/height_field_pair.h"
#include "gfx/collision/mesh/collision_mesh_test_support.h"
#include "gfx/collision/mesh/mesh_closest.h"
#include "gfx/collision/mesh/mesh_contact.h"
#include "gfx/collision/mesh/mesh_overlap.h"
#include "gfx/collision/mesh/mesh_penetration.h"
#include "gfx/collision/pair/box_contact.h"
#include "gfx/collision/pair/box_cylinder.h"
#include "gfx/collision/pair/box_separation.h"
#include "gfx/collision/pair/box_triangle.h"
#include "gfx/collision/pair/capsule_pair.h"
#include "gfx/collision/pair/segment_triangle.h"
#include "gfx/collision/pair/sphere_pair.h"
#include "gfx/collision/pair/triangle_contact.h"
#include "gfx/collision/pair/triangle_pair.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/collision/world/collision_world.h"
#include "testing/collision_world_fixture.h"
#include "testing/height_field_writer.h"

namespace mgfx {
namespace {

// Four different values, signs included, that no case here is expected to compute. An output that
// still equals it was never written, and two swapped or mixed components would show.
const Vector4 kDispatchTestSentinel{777.0f, -777.0f, 555.0f, 333.0f};

// Compares the bits, w included, not the values: 0.0f and -0.0f differ, and a NaN equals itself
// when its bits match. The dispatch therefore has to hand a test's numbers on untouched;
// recomputing them to within rounding is not enough.
bool dispatchTestSameBits(const Vector4& a, const Vector4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string dispatchTestText(const Vector4& v) {
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) +
           ", " + std::to_string(v.w) + ")";
}

// A macro and not a function, so that a failure reports the line and the expression of the caller.
// got and want are read again for the message when the comparison fails, so pass expressions
// without side effects. It is undefined again at the end of the file.
#define DISPATCH_TEST_EXPECT_SAME(got, want)     \
    EXPECT_TRUE(dispatchTestSameBits(got, want)) \
        << #got " = " << dispatchTestText(got) << ", want " << dispatchTestText(want)

// Flips the sign bit of x, y and z and leaves w alone. Under the bitwise comparison this fixes how
// a zero component turns: 0.0f has to come back as -0.0f, whereas subtracting it from zero would
// give 0.0f and fail.
Vector4 dispatchTestNegated(const Vector4& v) { return Vector4{-v.x, -v.y, -v.z, v.w}; }

// Both words of both features are compared as well as the geometry, so an exchange of sides that
// moved the points but left the features behind would be caught.
void dispatchTestExpectSameContact(const SCollisionContact& got, const SCollisionContact& want) {
    DISPATCH_TEST_EXPECT_SAME(got.pointA, want.pointA);
    DISPATCH_TEST_EXPECT_SAME(got.pointB, want.pointB);
    DISPATCH_TEST_EXPECT_SAME(got.normal, want.normal);
    EXPECT_EQ(got.featureA.w0, want.featureA.w0);
    EXPECT_EQ(got.featureA.w1, want.featureA.w1);
    EXPECT_EQ(got.featureB.w0, want.featureB.w0);
    EXPECT_EQ(got.featureB.w1, want.featureB.w1);
}

// A turn of 1.2 radians about a slanted axis, for the second shape of a pair.
Vector4 dispatchTestTurn() {
    // The axis (0.3, 1, 0.5) has length sqrt(1.34), about 1.158. Dividing by it and using half the
    // angle, 0.6, gives the unit quaternion of about (0.146, 0.488, 0.244, 0.825), with w last.
    const float len = std::sqrt(0.3f * 0.3f + 1.0f + 0.5f * 0.5f);
    const float s = std::sin(0.6f) / len;
    return Vector4{0.3f * s, 1.0f * s, 0.5f * s, std::cos(0.6f)};
}

// The floor over [-0.6, 0.6]^2 tilted to y = x / 2, facing up: small enough that its lowest
// corner lies within a cell of where it crosses a level surface through its centre.
z64test::CollisionMeshSource dispatchTestTiltedPatch() {
    z64test::CollisionMeshSource mesh = z64test::collisionMeshFloor(2, 0.6f);
    // Only the heights change: x = -0.6 drops to y = -0.3 and x = 0.6 rises to y = 0.3, while x
    // and z stay as they were.
    for (auto& v : mesh.vertices) v[1] = 0.5f * v[0];
    return mesh;
}

// Proxies of every kind centred on a point, in a world that outlives them. The mesh is the
// tilted patch through the point; the height field a flat 8 x 8 grid of cell 1 whose surface
// is at the point's height.
class DispatchTestKit {
public:
    // A constructor cannot report that the world, the mesh or the field data failed to build, so a
    // test asserts ok() before its first make().
    DispatchTestKit()
        : m_mesh(dispatchTestTiltedPatch(), z64test::CollisionMeshBlockOptions{}, false),
          m_field(z64test::makeHeightField(z64test::heightFieldFlat(8, 8, 1.0f, 0.0f))) {}
    // The proxies go first, while the mesh and field data they were made from still exist; then
    // the kit gives up its own hold on the field data. The mesh and the world follow as members,
    // after this body has run.
    ~DispatchTestKit() {
        for (CCollisionProxy* p : m_proxies) p->release();
        if (m_field != nullptr) m_field->release();
    }
    // A copy would release the same proxies and field data a second time.
    DispatchTestKit(const DispatchTestKit&) = delete;
    DispatchTestKit& operator=(const DispatchTestKit&) = delete;

    // make() uses world() without a check of its own, so this has to hold before it is called.
    bool ok() const { return m_world.world() != nullptr && m_mesh.ok() && m_field != nullptr; }
    CCollisionWorld* world() const { return m_world.world(); }
    const CollisionTestMesh& mesh() const { return m_mesh; }

    // turned gives the shape another orientation, so that two shapes of one kind are not parallel.
    CCollisionProxy* make(int kind, const Vector4& at, bool turned) {
        // Callers pass a w of 1 or 0. It is forced to 0 for the shapes built around a centre here,
        // and set to 1 below where a proxy is moved with setPosition, so the caller's w has no
        // effect.
        const Vector4 c{at.x, at.y, at.z, 0.0f};
        // The turn reaches the box and the prism through q and the cylinder and capsule through
        // axis; the triangle has its own variant below. Sphere, mesh and height field ignore it.
        // The turned axis is (0.3, 1, 0) brought to unit length, about 17 degrees off the
        // vertical.
        const Vector4 q = turned ? dispatchTestTurn() : Vector4{0, 0, 0, 1};
        const Vector4 axis = turned ? Vector4{0.28734788f, 0.95782629f, 0.0f, 0.0f}
                                    : Vector4{0.0f, 1.0f, 0.0f, 0.0f};
        CCollisionProxy* p = nullptr;
        switch (kind) {
            case 0: {
                SCollisionBox box;
                box.setFromRotation(c, q, Vector4{0.5f, 0.4f, 0.45f, 0.0f});
                p = world()->createBoxProxy(box);
                break;
            }
            case 1:
                p = world()->createSphereProxy(SCollisionSphere{c, 0.5f});
                break;
            case 2:
                p = world()->createCylinderProxy(SCollisionCylinder{c, axis, 0.5f, 0.4f});
                break;
            case 3:
                p = world()->createCapsuleProxy(SCollisionCapsule{c, axis, 0.4f, 0.35f});
                break;
            case 4: {
                // Changing the sign of s mirrors the z offsets and moves the third corner from x +
                // 0.1 to x - 0.1. The two variants then lie in planes that are not parallel, about
                // (-0.44, 0.59, 0.82) against (0.44, -0.49, 0.86) as unscaled normals.
                const float s = turned ? -1.0f : 1.0f;
                SCollisionTriangle t;
                t.setFromPoints(Vector4{c.x - 0.6f, c.y - 0.3f, c.z - 0.2f * s, 0},
                                Vector4{c.x + 0.6f, c.y - 0.1f, c.z + 0.3f * s, 0},
                                Vector4{c.x + 0.1f * s, c.y + 0.5f, c.z - 0.4f * s, 0});
                p = world()->createTriangleProxy(t);
                break;
            }
            case 5:
                p = world()->createPrismProxy(6, 0.5f, 0.45f, false);
                // The prism is created without a pose, so its orientation and place are set
                // afterwards, and only when the creation succeeded.
                if (p != nullptr) {
                    p->setOrientation(q);
                    p->setPosition(Vector4{c.x, c.y, c.z, 1.0f});
                }
                break;
            case 6: {
                // Works on a copy, so the kit's own mesh stays put and each call starts from the
                // same instance.
                SCollisionMeshInstance instance = m_mesh.instance();
                instance.setCentre(c);
                // Has to follow setCentre: the world bounds depend on the centre, and bounds taken
                // before the move would describe the old place.
                instance.computeBounds(instance.worldBounds);
                p = world()->createMeshProxy(instance);
                break;
            }
            case 7:
                // The height field proxies share the one block of field data the kit holds; only
                // their positions differ.
                p = world()->createHeightFieldProxyFromData(m_field);
                if (p != nullptr) p->setPosition(Vector4{c.x, c.y, c.z, 1.0f});
                break;
            default:
                break;
        }
        // The kit owns what it made and releases it in its destructor, so callers must not release
        // these proxies. Null, from an unknown kind or a failed creation, is returned but not
        // stored, which is why the destructor needs no check.
        if (p != nullptr) m_proxies.push_back(p);
        return p;
    }

private:
    // Declared first so that it is destroyed last: members die in reverse order, and the mesh must
    // not outlast the world it was used in.
    z64test::ScopedCollisionWorld m_world;
    CollisionTestMesh m_mesh;
    CCollisionHeightFieldData* m_field = nullptr;
    std::vector<CCollisionProxy*> m_proxies;
};

// Turns a shape type into its kind number at compile time. The numbers have to match the cases of
// DispatchTestKit::make, since the same value picks the proxy to build and the type its
// description is read as. An unlisted type gives -1, which dispatchTestAgree rejects when
// compiled.
template <class T>
constexpr int kDispatchTestKind = std::is_same_v<T, SCollisionBox>            ? 0
                                  : std::is_same_v<T, SCollisionSphere>       ? 1
                                  : std::is_same_v<T, SCollisionCylinder>     ? 2
                                  : std::is_same_v<T, SCollisionCapsule>      ? 3
                                  : std::is_same_v<T, SCollisionTriangle>     ? 4
                                  : std::is_same_v<T, SCollisionConvex>       ? 5
                                  : std::is_same_v<T, SCollisionMeshInstance> ? 6
                                  : std::is_same_v<T, SCollisionHeightField>  ? 7
                                                                              : -1;

// The direct tests of one pair, the smaller kind first.
template <class A, class B>
struct DispatchTestForms {
    // The order of the members is the order of the braces in the big test below. The four
    // signatures differ, so two functions given in the wrong places do not compile, and the exact
    // pointer type also selects the right version of a name that serves several shapes.
    bool (*closest)(Vector4&, Vector4&, const A&, const B&);
    bool (*penetration)(Vector4&, Vector4&, const A&, const B&, Vector4*);
    bool (*overlap)(const A&, const B&);
    int (*contact)(SCollisionContactSet&, const A&, const B&);
};

// Fits a test that writes a single contact to the form that fills a set: F writes slot 0 and its
// result is passed on as the number of contacts. out.count is not set here, so comparisons must
// use the returned number and not the count inside the set.
template <class A, class B, int (*F)(SCollisionContact&, const A&, const B&)>
int dispatchTestSlot(SCollisionContactSet& out, const A& a, const B& b) {
    return F(out.contacts[0], a, b);
}

// A wrapper with exactly the three parameters and the int result that the contact pointer demands.
// An ordinary call can rely on default arguments and conversions, which a function pointer cannot.
int dispatchTestSphereField(SCollisionContactSet& out, const SCollisionSphere& s,
                            const SCollisionHeightField& f) {
    return contactSphereHeightField(out, s, f);
}

// What the run over all pairs saw, for the checks that follow it.
struct DispatchTestSeen {
    // One mark per pair index: dispatchTestAgree refuses an index already marked, and the final
    // loop demands that none is left unmarked.
    bool covered[kCollisionPairCount] = {};
    // Height field pairs whose touching placement did not overlap; they are reported, not failed.
    std::vector<std::string> untouchedFieldPairs;
};

// The four answers for one argument order, outputs started from the sentinel.
struct DispatchTestAnswers {
    // Each operation has outputs of its own, so one call cannot hide what another left unwritten.
    // Penetration appears twice, with a normal (deepA, deepB, normal) and without (bareA, bareB),
    // because a null normal is allowed. Of contacts, only the first count entries mean anything.
    bool overlap = false;
    bool apart = false;
    Vector4 closestA = kDispatchTestSentinel;
    Vector4 closestB = kDispatchTestSentinel;
    bool deep = false;
    Vector4 deepA = kDispatchTestSentinel;
    Vector4 deepB = kDispatchTestSentinel;
    Vector4 normal = kDispatchTestSentinel;
    bool deepWithoutNormal = false;
    Vector4 bareA = kDispatchTestSentinel;
    Vector4 bareB = kDispatchTestSentinel;
    int count = 0;
    SCollisionContactSet contacts;
};

template <class A, class B>
DispatchTestAnswers dispatchTestDirect(const DispatchTestForms<A, B>& forms, const A& a,
                                       const B& b) {
    DispatchTestAnswers r;
    r.overlap = forms.overlap(a, b);
    r.apart = forms.closest(r.closestA, r.closestB, a, b);
    r.deep = forms.penetration(r.deepA, r.deepB, a, b, &r.normal);
    // The same question without a normal. The points go to separate outputs so that they can be
    // compared on their own.
    r.deepWithoutNormal = forms.penetration(r.bareA, r.bareB, a, b, nullptr);
    r.count = forms.contact(r.contacts, a, b);
    return r;
}

DispatchTestAnswers dispatchTestDispatched(const CCollisionProxy& a, const CCollisionProxy& b,
                                           std::uint8_t& meshOrField, std::uint8_t& touching) {
    DispatchTestAnswers r;
    r.overlap = testShapePairOverlap(a, b);
    r.apart = findShapePairClosestPoints(r.closestA, r.closestB, a, b);
    r.deep = findShapePairPenetration(r.deepA, r.deepB, a, b, &r.normal);
    r.deepWithoutNormal = findShapePairPenetration(r.bareA, r.bareB, a, b, nullptr);
    SShapePairContactOutput out;
    // A negative count and flags of 2 are values no answer can have. They fail the comparisons
    // unless the dispatch writes these fields itself, also when there is no contact.
    out.contacts.count = -5;
    out.meshOrHeightField = 2;
    out.touching = 2;
    r.count = generateShapePairContacts(out, a, b);
    // Checked here because the returned number is what gets compared later; this ties the count
    // stored in the set to it.
    EXPECT_EQ(out.contacts.count, r.count);
    r.contacts = out.contacts;
    meshOrField = out.meshOrHeightField;
    touching = out.touching;
    return r;
}

// The answers of the other argument order: points exchanged, a found normal negated, contact
// sides exchanged.
DispatchTestAnswers dispatchTestTurned(const DispatchTestAnswers& d) {
    DispatchTestAnswers r = d;
    // The points are exchanged even when the answer was false. Untouched sentinels look the same
    // either way, and anything a failing test did write must also land on the other side.
    std::swap(r.closestA, r.closestB);
    std::swap(r.deepA, r.deepB);
    std::swap(r.bareA, r.bareB);
    // Only a found normal is turned. After a false answer the output still has to be what the
    // caller put in, and negating it here would expect a change that must not happen.
    if (r.deep) r.normal = dispatchTestNegated(r.normal);
    // Indexes by count without a limit; dispatchTestAgree asserts that it is between 0 and 4
    // before calling this.
    for (int i = 0; i < r.count; ++i) r.contacts.contacts[i].swapSides();
    return r;
}

void dispatchTestExpectSameAnswers(const DispatchTestAnswers& got,
                                   const DispatchTestAnswers& want) {
    EXPECT_EQ(got.overlap, want.overlap);
    EXPECT_EQ(got.apart, want.apart);
    DISPATCH_TEST_EXPECT_SAME(got.closestA, want.closestA);
    DISPATCH_TEST_EXPECT_SAME(got.closestB, want.closestB);
    EXPECT_EQ(got.deep, want.deep);
    DISPATCH_TEST_EXPECT_SAME(got.deepA, want.deepA);
    DISPATCH_TEST_EXPECT_SAME(got.deepB, want.deepB);
    DISPATCH_TEST_EXPECT_SAME(got.normal, want.normal);
    EXPECT_EQ(got.deepWithoutNormal, want.deepWithoutNormal);
    DISPATCH_TEST_EXPECT_SAME(got.bareA, want.bareA);
    DISPATCH_TEST_EXPECT_SAME(got.bareB, want.bareB);
    // An assertion, so that with different counts the loop below does not compare entries one side
    // never filled. It leaves this function only; the caller goes on.
    ASSERT_EQ(got.count, want.count);
    // The limit of 4 keeps the index inside a full set even if a direct test returned more.
    for (int i = 0; i < want.count && i < 4; ++i) {
        SCOPED_TRACE("contact " + std::to_string(i));
        dispatchTestExpectSameContact(got.contacts.contacts[i], want.contacts.contacts[i]);
    }
}

// Both configurations of one pair, each operation in both argument orders, against the direct
// tests. Two shapes of one kind are never exchanged: the other order is the direct test on
// (b, a).
template <class A, class B>
void dispatchTestAgree(DispatchTestKit& kit, DispatchTestSeen& seen, int index,
                       const DispatchTestForms<A, B>& forms) {
    constexpr int kindA = kDispatchTestKind<A>;
    constexpr int kindB = kDispatchTestKind<B>;
    // Rejects unknown types and a larger kind given first, since forward below stands for the
    // order in which the registered test runs.
    static_assert(kindA >= 0 && kindB >= kindA);
    SCOPED_TRACE("pair " + std::to_string(index) + " (" + std::to_string(kindA) + ", " +
                 std::to_string(kindB) + ")");
    // Starts as true so that the lookup has to clear it.
    bool swapped = true;
    ASSERT_EQ(findCollisionPairIndex(swapped, kindA, kindB), index);
    EXPECT_FALSE(swapped);
    // A second registration of the same index would otherwise pass unnoticed. The assertions here
    // end this pair only, and the pairs after it still run.
    ASSERT_FALSE(seen.covered[index]);
    seen.covered[index] = true;
    // Kind 6 is the mesh and 7 the height field. Testing the larger kind alone is enough, because
    // a pair holding either of them has it, or the other one, as the larger.
    const std::uint8_t meshOrField = kindB >= 6 ? 1 : 0;

    struct Config {
        const char* name;
        Vector4 offset;
        bool touching;
    };
    // The touching offset is about 0.37 long, less than the reach of the shapes: two spheres of
    // radius 0.5 sink about 0.63 into each other. For a height field it puts the surface at y =
    // 0.2, which the tilted patch at the origin crosses at x = 0.4. The other offset puts the
    // second shape 3 below, leaving those two spheres about 2 apart.
    const Config configs[] = {{"touching", {0.3f, 0.2f, 0.1f, 0.0f}, true},
                              {"apart", {0.3f, -3.0f, 0.1f, 0.0f}, false}};
    for (const Config& config : configs) {
        SCOPED_TRACE(config.name);
        // New proxies for each placement. The first stays unturned at the origin and the second is
        // moved and turned; the kit keeps them until the test ends.
        CCollisionProxy* pa = kit.make(kindA, Vector4{0, 0, 0, 1}, false);
        CCollisionProxy* pb = kit.make(kindB, config.offset, true);
        ASSERT_NE(pa, nullptr);
        ASSERT_NE(pb, nullptr);
        // The shapes are read back from the proxies and not built again, because a second
        // construction could round differently and spoil a comparison by bits.
        const A& a = pa->description<A>();
        const B& b = pb->description<B>();

        const DispatchTestAnswers forward = dispatchTestDirect(forms, a, b);
        // The bounds come before dispatchTestTurned, which uses this count as an index limit.
        ASSERT_GE(forward.count, 0);
        ASSERT_LE(forward.count, 4);
        if (!config.touching) {
            // Confirms that the placement is what its name says. Without these checks, two sides
            // that both answer false would agree without showing anything.
            EXPECT_FALSE(forward.overlap);
        } else if (kindB == 7 && !forward.overlap) {
            seen.untouchedFieldPairs.push_back(std::to_string(kindA) + "-" + std::to_string(kindB));
        } else {
            EXPECT_TRUE(forward.overlap) << "the touching configuration does not touch";
        }
        DispatchTestAnswers backward;
        if constexpr (std::is_same_v<A, B>) {
            // Equal kinds are never swapped by the lookup, so (b, a) goes to the test as it
            // stands. The result need not be the exchanged forward answer bit for bit, so it is
            // computed directly.
            backward = dispatchTestDirect(forms, b, a);
        } else {
            backward = dispatchTestTurned(forward);
        }

        std::uint8_t flag = 0;
        std::uint8_t touching = 0;
        {
            SCOPED_TRACE("caller order (a, b)");
            // Both orders use the same two proxies, so the only difference between the two blocks
            // is the order of the arguments.
            dispatchTestExpectSameAnswers(dispatchTestDispatched(*pa, *pb, flag, touching),
                                          forward);
            // Expected alike in both orders and both placements: this flag depends on the kinds,
            // not on who is first or on whether there is contact.
            EXPECT_EQ(flag, meshOrField);
            EXPECT_EQ(touching, forward.count > 0 ? 1 : 0);
        }
        {
            SCOPED_TRACE("caller order (b, a)");
            dispatchTestExpectSameAnswers(dispatchTestDispatched(*pb, *pa, flag, touching),
                                          backward);
            EXPECT_EQ(flag, meshOrField);
            EXPECT_EQ(touching, backward.count > 0 ? 1 : 0);
        }
    }
}

TEST(CollisionShapePairDispatch, PairCodesInOrderAndTheirLookup) {
    // Smaller kind by smaller kind, the larger rising, without mesh-mesh and field-field.
    int index = 0;
    // A symmetric table filled while walking the list, so the second half can check the lookup
    // from either side. Entries left at -1 are the two pairs that are not tested.
    int expectedIndex[8][8];
    for (int s = 0; s < 8; ++s) {
        for (int l = 0; l < 8; ++l) expectedIndex[s][l] = -1;
    }
    for (int s = 0; s < 8; ++s) {
        for (int l = s; l < 8; ++l) {
            // Eight kinds make 36 unordered pairs, equal ones included; leaving out (6, 6) and (7,
            // 7) gives the 34.
            if (s == l && s >= 6) continue;
            // Stops the test before a list that came out too long is read past its end.
            ASSERT_LT(index, kCollisionPairCount);
            // Kind 0 fills indices 0 to 7, kind 1 goes from 8 to 14, and the pair (2, 3) sits at
            // 16 with the code 0x00030002.
            EXPECT_EQ(kCollisionPairCodes[index],
                      (static_cast<std::uint32_t>(l) << 16) | static_cast<std::uint32_t>(s))
                << index;
            expectedIndex[s][l] = expectedIndex[l][s] = index;
            ++index;
        }
    }
    EXPECT_EQ(index, kCollisionPairCount);
    // Written out as constants, so that the encoding is also pinned without the formula used in
    // the loop.
    EXPECT_EQ(kCollisionPairCodes[1], 0x00010000u);
    EXPECT_EQ(kCollisionPairCodes[33], 0x00070006u);

    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
            bool swapped = false;
            EXPECT_EQ(findCollisionPairIndex(swapped, a, b), expectedIndex[a][b]) << a << ", " << b;
            // The two untested pairs are included: they have equal kinds, so swapped has to be
            // false there too.
            EXPECT_EQ(swapped, a > b) << a << ", " << b;
        }
    }
    // Kinds outside 0..7 name no pair.
    const int badKinds[][2] = {{8, 0}, {0, 8}, {-1, 0}, {0, -1}, {255, 255}, {-65536, 7}};
    for (const auto& k : badKinds) {
        bool swapped = false;
        EXPECT_EQ(findCollisionPairIndex(swapped, k[0], k[1]), -1) << k[0] << ", " << k[1];
    }
}

TEST(CollisionShapePairDispatch, SphereAgainstBoxKeepsTheCallersOrder) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    SCollisionBox box;
    box.setFromAxes(Vector4{0, 0, 0, 0}, Vector4{1, 0, 0, 0}, Vector4{0, 1, 0, 0},
                    Vector4{0, 0, 1, 0}, Vector4{1, 1, 1, 0});
    CCollisionProxy* boxProxy = world->createBoxProxy(box);
    // The sphere's near side is at x = 3 - 1 = 2 and the box face at x = 1, both at y = 0.5, which
    // gives the points expected below.
    CCollisionProxy* sphereProxy = world->createSphereProxy(SCollisionSphere{{3, 0.5f, 0, 0}, 1});
    ASSERT_NE(boxProxy, nullptr);
    ASSERT_NE(sphereProxy, nullptr);

    bool swapped = false;
    // Index 1 is box then sphere. The sphere is the larger kind and is given first, hence swapped.
    EXPECT_EQ(findCollisionPairIndex(swapped, *sphereProxy, *boxProxy), 1);
    EXPECT_TRUE(swapped);

    Vector4 onSphere = kDispatchTestSentinel;
    Vector4 onBox = kDispatchTestSentinel;
    // An exchange left out would show at once: onSphere would come back with x = 1 and onBox with
    // x = 2.
    ASSERT_TRUE(findShapePairClosestPoints(onSphere, onBox, *sphereProxy, *boxProxy));
    EXPECT_NEAR(onSphere.x, 2.0f, 1e-5f);
    EXPECT_NEAR(onSphere.y, 0.5f, 1e-5f);
    EXPECT_NEAR(onSphere.z, 0.0f, 1e-5f);
    EXPECT_NEAR(onBox.x, 1.0f, 1e-5f);
    EXPECT_NEAR(onBox.y, 0.5f, 1e-5f);
    EXPECT_NEAR(onBox.z, 0.0f, 1e-5f);

    // The same as the library's own sphere-first form.
    Vector4 wantSphere = kDispatchTestSentinel;
    Vector4 wantBox = kDispatchTestSentinel;
    ASSERT_TRUE(separationSphereBox(wantSphere, wantBox,
                                    sphereProxy->description<SCollisionSphere>(),
                                    boxProxy->description<SCollisionBox>()));
    DISPATCH_TEST_EXPECT_SAME(onSphere, wantSphere);
    DISPATCH_TEST_EXPECT_SAME(onBox, wantBox);

    // Overlap is symmetric; closest points of overlapping shapes answer false.
    EXPECT_FALSE(testShapePairOverlap(*sphereProxy, *boxProxy));
    // The centre is now 0.5 outside the face at x = 1 with a radius of 1, so the sphere reaches
    // 0.5 into the box.
    sphereProxy->setPosition(Vector4{1.5f, 0.5f, 0, 1});
    EXPECT_TRUE(testShapePairOverlap(*sphereProxy, *boxProxy));
    EXPECT_TRUE(testShapePairOverlap(*boxProxy, *sphereProxy));
    EXPECT_FALSE(findShapePairClosestPoints(onSphere, onBox, *sphereProxy, *boxProxy));
    // These proxies were made by the test itself and not by a kit, so the test releases them
    // before the world goes out of scope.
    sphereProxy->release();
    boxProxy->release();
}

TEST(CollisionShapePairDispatch, CapsuleBoxPenetrationIsTheBoxCapsuleOneTurnedAround) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    SCollisionBox box;
    box.setFromRotation(Vector4{0, 0, 0, 0}, dispatchTestTurn(), Vector4{1, 0.5f, 0.75f, 0});
    CCollisionProxy* boxProxy = world->createBoxProxy(box);
    CCollisionProxy* capsuleProxy = world->createCapsuleProxy(
        SCollisionCapsule{{0.4f, 0.9f, 0.2f, 0}, {0.6f, 0.8f, 0, 0}, 0.7f, 0.3f});
    ASSERT_NE(boxProxy, nullptr);
    ASSERT_NE(capsuleProxy, nullptr);
    // References into the proxies: they are used before the capsule is moved further down, so both
    // describe the overlapping placement.
    const SCollisionBox& b = boxProxy->description<SCollisionBox>();
    const SCollisionCapsule& c = capsuleProxy->description<SCollisionCapsule>();

    Vector4 onBox{}, onCapsule{}, normal{};
    // The reference answer, with the box, the smaller kind, first. It also proves that the two
    // shapes overlap, which the comparisons below rely on.
    ASSERT_TRUE(penetrationBoxCapsule(onBox, onCapsule, b, c, &normal));
    // The absolute components of a unit vector add up to at least 1. This rules out a normal left
    // at zero, for which the check of the negation would say little.
    ASSERT_GT(std::fabs(normal.x) + std::fabs(normal.y) + std::fabs(normal.z), 0.5f);

    Vector4 gotCapsule = kDispatchTestSentinel;
    Vector4 gotBox = kDispatchTestSentinel;
    Vector4 gotNormal = kDispatchTestSentinel;
    // The capsule comes first here, so the normal has to point from the capsule towards the box,
    // against the one found above.
    ASSERT_TRUE(findShapePairPenetration(gotCapsule, gotBox, *capsuleProxy, *boxProxy, &gotNormal));
    DISPATCH_TEST_EXPECT_SAME(gotCapsule, onCapsule);
    DISPATCH_TEST_EXPECT_SAME(gotBox, onBox);
    DISPATCH_TEST_EXPECT_SAME(gotNormal, dispatchTestNegated(normal));

    // The library's capsule-first form says the same.
    Vector4 libCapsule{}, libBox{}, libNormal{};
    ASSERT_TRUE(penetrationCapsuleBox(libCapsule, libBox, c, b, &libNormal));
    DISPATCH_TEST_EXPECT_SAME(gotCapsule, libCapsule);
    DISPATCH_TEST_EXPECT_SAME(gotBox, libBox);
    DISPATCH_TEST_EXPECT_SAME(gotNormal, libNormal);

    // The box-first order keeps the normal as the test gave it.
    Vector4 firstBox{}, firstCapsule{}, firstNormal{};
    ASSERT_TRUE(
        findShapePairPenetration(firstBox, firstCapsule, *boxProxy, *capsuleProxy, &firstNormal));
    DISPATCH_TEST_EXPECT_SAME(firstNormal, normal);

    // Apart: false, and the caller's normal is not turned.
    capsuleProxy->setPosition(Vector4{0, 5, 0, 1});
    // Clears the results of the earlier success; otherwise an unchanged normal could not be told
    // from an old one.
    gotCapsule = gotBox = gotNormal = kDispatchTestSentinel;
    EXPECT_FALSE(
        findShapePairPenetration(gotCapsule, gotBox, *capsuleProxy, *boxProxy, &gotNormal));
    // A negation made without looking at the result would leave (-777, 777, -555) here.
    DISPATCH_TEST_EXPECT_SAME(gotNormal, kDispatchTestSentinel);
    capsuleProxy->release();
    boxProxy->release();
}

TEST(CollisionShapePairDispatch, MeshCapsuleContactsComeBackOnTheMeshFirst) {
    z64test::ScopedCollisionWorld world;
    ASSERT_NE(world.world(), nullptr);
    CollisionTestMesh floor(z64test::collisionMeshFloor(2, 4.0f),
                            z64test::CollisionMeshBlockOptions{}, false);
    ASSERT_TRUE(floor.ok());
    CCollisionProxy* meshProxy = world->createMeshProxyFromData(floor.data());
    // An upright capsule whose lower end sphere sinks 0.1 into the floor.
    const SCollisionCapsule capsule{{0.3f, 0.8f, -0.2f, 0}, {0, 1, 0, 0}, 0.5f, 0.4f};
    CCollisionProxy* capsuleProxy = world->createCapsuleProxy(capsule);
    ASSERT_NE(meshProxy, nullptr);
    ASSERT_NE(capsuleProxy, nullptr);

    SShapePairContactOutput out;
    // The capsule is the smaller kind, so the registered test sees it first and each contact has
    // to be exchanged to put the mesh on side A.
    const int count = generateShapePairContacts(out, *meshProxy, *capsuleProxy);
    ASSERT_GE(count, 1);
    EXPECT_EQ(out.contacts.count, count);
    EXPECT_EQ(out.meshOrHeightField, 1);
    EXPECT_EQ(out.touching, 1);
    for (int i = 0; i < count; ++i) {
        const SCollisionContact& k = out.contacts.contacts[i];
        SCOPED_TRACE(i);
        // pointA on the floor, pointB on the capsule's lower end sphere.
        EXPECT_NEAR(k.pointA.y, 0.0f, 1e-3f);
        EXPECT_LE(std::fabs(k.pointA.x), 4.0f);
        EXPECT_LE(std::fabs(k.pointA.z), 4.0f);
        // Measures from the centre of the lower end sphere, (0.3, 0.3, -0.2); a point on that
        // sphere is 0.4 away.
        const float dx = k.pointB.x - 0.3f;
        const float dy = k.pointB.y - 0.3f;
        const float dz = k.pointB.z + 0.2f;
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 0.4f, 1e-3f);
        // Being on the sphere is not enough: the contact has to lie on the part that is below the
        // floor.
        EXPECT_LT(k.pointB.y, 0.0f);
    }

    // The capsule first: the same contacts with their sides exchanged, the flags as before.
    SShapePairContactOutput back;
    ASSERT_EQ(generateShapePairContacts(back, *capsuleProxy, *meshProxy), count);
    EXPECT_EQ(back.meshOrHeightField, 1);
    EXPECT_EQ(back.touching, 1);
    for (int i = 0; i < count; ++i) {
        // A copy is turned, so the contacts of the first order stay as they were.
        SCollisionContact flipped = out.contacts.contacts[i];
        flipped.swapSides();
        dispatchTestExpectSameContact(back.contacts.contacts[i], flipped);
    }

    // Lifted clear of the floor: no contact, the touching flag cleared, the pair still marked.
    capsuleProxy->setPosition(Vector4{0.3f, 3.0f, -0.2f, 1});
    // out is used again with its old contacts and flags in it, so the call has to overwrite them
    // and not add to them.
    out.touching = 1;
    EXPECT_EQ(generateShapePairContacts(out, *meshProxy, *capsuleProxy), 0);
    EXPECT_EQ(out.contacts.count, 0);
    EXPECT_EQ(out.touching, 0);
    EXPECT_EQ(out.meshOrHeightField, 1);
    capsuleProxy->release();
    meshProxy->release();
}

TEST(CollisionShapePairDispatch, MeshMeshAndFieldFieldAreNeverTested) {
    DispatchTestKit kit;
    ASSERT_TRUE(kit.ok());
    // Each pair lies on top of itself: any test would find them touching.
    const int kinds[] = {6, 7};
    for (int kind : kinds) {
        SCOPED_TRACE(kind);
        // Both are made unturned at the same point, so they coincide exactly.
        CCollisionProxy* a = kit.make(kind, Vector4{0, 0, 0, 1}, false);
        CCollisionProxy* b = kit.make(kind, Vector4{0, 0, 0, 1}, false);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        // Has to be cleared even though no pair is found.
        bool swapped = true;
        EXPECT_EQ(findCollisionPairIndex(swapped, *a, *b), -1);
        EXPECT_FALSE(swapped);
        EXPECT_FALSE(testShapePairOverlap(*a, *b));
        Vector4 p = kDispatchTestSentinel;
        Vector4 q = kDispatchTestSentinel;
        Vector4 n = kDispatchTestSentinel;
        EXPECT_FALSE(findShapePairClosestPoints(p, q, *a, *b));
        EXPECT_FALSE(findShapePairPenetration(p, q, *a, *b, &n));
        // A pair that is not listed leaves the caller's outputs alone, the normal included.
        DISPATCH_TEST_EXPECT_SAME(p, kDispatchTestSentinel);
        DISPATCH_TEST_EXPECT_SAME(q, kDispatchTestSentinel);
        DISPATCH_TEST_EXPECT_SAME(n, kDispatchTestSentinel);
        SShapePairContactOutput out;
        // Believable values from an earlier call, which the dispatch has to clear although no test
        // runs.
        out.contacts.count = 3;
        out.meshOrHeightField = 1;
        out.touching = 1;
        EXPECT_EQ(generateShapePairContacts(out, *a, *b), 0);
        EXPECT_EQ(out.contacts.count, 0);
        // Unlike the capsule lifted off the floor, where the flag stayed 1: for an unlisted pair
        // it is 0 even though both shapes are meshes or height fields.
        EXPECT_EQ(out.meshOrHeightField, 0);
        EXPECT_EQ(out.touching, 0);
    }
}

TEST(CollisionShapePairDispatch, EveryPairAgreesWithItsDirectTestInBothOrders) {
    // One kit serves the 34 pairs, so the proxies of earlier pairs are still in its world while
    // later ones are tested. The dispatch is given two proxies and must not be affected by the
    // others.
    DispatchTestKit kit;
    ASSERT_TRUE(kit.ok());
    DispatchTestSeen seen;
    using Box = SCollisionBox;
    using Sph = SCollisionSphere;
    using Cyl = SCollisionCylinder;
    using Cap = SCollisionCapsule;
    using Tri = SCollisionTriangle;
    using Hul = SCollisionConvex;
    using Msh = SCollisionMeshInstance;
    using Fld = SCollisionHeightField;

    // The third argument is the index the lookup must return, so the calls follow the order of the
    // list. The braces hold closest points, penetration, overlap and contacts.
    dispatchTestAgree<Box, Box>(kit, seen, 0,
                                {separationBoxBox, penetrationBoxBox, overlapBoxBox,
                                 dispatchTestSlot<Box, Box, contactBoxBox>});
    dispatchTestAgree<Box, Sph>(kit, seen, 1,
                                {separationBoxSphere, penetrationBoxSphere, overlapBoxSphere,
                                 dispatchTestSlot<Box, Sph, contactBoxSphere>});
    dispatchTestAgree<Box, Cyl>(kit, seen, 2,
                                {separationBoxCylinder, penetrationBoxCylinder, overlapBoxCylinder,
                                 dispatchTestSlot<Box, Cyl, contactBoxCylinder>});
    dispatchTestAgree<Box, Cap>(kit, seen, 3,
                                {separationBoxCapsule, penetrationBoxCapsule, overlapBoxCapsule,
                                 dispatchTestSlot<Box, Cap, contactBoxCapsule>});
    dispatchTestAgree<Box, Tri>(kit, seen, 4,
                                {separationBoxTriangle, penetrationBoxTriangle, overlapBoxTriangle,
                                 dispatchTestSlot<Box, Tri, contactBoxTriangle>});
    // The polyhedron contact tests fill a whole set themselves, so they are passed without
    // dispatchTestSlot.
    dispatchTestAgree<Box, Hul>(kit, seen, 5,
                                {closestPointsBoxPolyhedron, penetrationBoxPolyhedron,
                                 overlapBoxPolyhedron, contactBoxPolyhedron});
    // The mesh tests go by the same four names whatever the first shape is; the pointer types in
    // DispatchTestForms pick the version for the box here.
    dispatchTestAgree<Box, Msh>(
        kit, seen, 6,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    // For height fields the first three names are shared in the same way, while the contact test
    // has its own name for each first shape.
    dispatchTestAgree<Box, Fld>(kit, seen, 7,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactBoxHeightField});
    dispatchTestAgree<Sph, Sph>(
        kit, seen, 8,
        {separationSphereSphere, penetrationSphereSphere, overlapSphereSphere,
         dispatchTestSlot<Sph, Sph, contactSphereSphere>});
    dispatchTestAgree<Sph, Cyl>(
        kit, seen, 9,
        {separationSphereCylinder, penetrationSphereCylinder, overlapSphereCylinder,
         dispatchTestSlot<Sph, Cyl, contactSphereCylinder>});
    dispatchTestAgree<Sph, Cap>(
        kit, seen, 10,
        {separationSphereCapsule, penetrationSphereCapsule, overlapSphereCapsule,
         dispatchTestSlot<Sph, Cap, contactSphereCapsule>});
    dispatchTestAgree<Sph, Tri>(
        kit, seen, 11,
        {separationSphereTriangle, penetrationSphereTriangle, overlapSphereTriangle,
         dispatchTestSlot<Sph, Tri, contactSphereTriangle>});
    dispatchTestAgree<Sph, Hul>(kit, seen, 12,
                                {separationSphereConvex, penetrationSphereConvex,
                                 overlapSphereConvex, contactSpherePolyhedron});
    dispatchTestAgree<Sph, Msh>(
        kit, seen, 13,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    // Goes through the wrapper, unlike the other height field pairs, whose contact tests are
    // passed directly.
    dispatchTestAgree<Sph, Fld>(kit, seen, 14,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, dispatchTestSphereField});
    dispatchTestAgree<Cyl, Cyl>(
        kit, seen, 15,
        {separationCylinderCylinder, penetrationCylinderCylinder, overlapCylinderCylinder,
         dispatchTestSlot<Cyl, Cyl, contactCylinderCylinder>});
    dispatchTestAgree<Cyl, Cap>(
        kit, seen, 16,
        {separationCylinderCapsule, penetrationCylinderCapsule, overlapCylinderCapsule,
         dispatchTestSlot<Cyl, Cap, contactCylinderCapsule>});
    dispatchTestAgree<Cyl, Tri>(
        kit, seen, 17,
        {separationCylinderTriangle, penetrationCylinderTriangle, overlapCylinderTriangle,
         dispatchTestSlot<Cyl, Tri, contactCylinderTriangle>});
    dispatchTestAgree<Cyl, Hul>(kit, seen, 18,
                                {closestPointsCylinderPolyhedron, penetrationCylinderPolyhedron,
                                 overlapCylinderPolyhedron, contactCylinderPolyhedron});
    dispatchTestAgree<Cyl, Msh>(
        kit, seen, 19,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    dispatchTestAgree<Cyl, Fld>(kit, seen, 20,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactCylinderHeightField});
    dispatchTestAgree<Cap, Cap>(
        kit, seen, 21,
        {separationCapsuleCapsule, penetrationCapsuleCapsule, overlapCapsuleCapsule,
         dispatchTestSlot<Cap, Cap, contactCapsuleCapsule>});
    dispatchTestAgree<Cap, Tri>(
        kit, seen, 22,
        {separationCapsuleTriangle, penetrationCapsuleTriangle, overlapCapsuleTriangle,
         dispatchTestSlot<Cap, Tri, contactCapsuleTriangle>});
    dispatchTestAgree<Cap, Hul>(kit, seen, 23,
                                {closestPointsCapsulePolyhedron, penetrationCapsulePolyhedron,
                                 overlapCapsulePolyhedron, contactCapsulePolyhedron});
    dispatchTestAgree<Cap, Msh>(
        kit, seen, 24,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    dispatchTestAgree<Cap, Fld>(kit, seen, 25,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactCapsuleHeightField});
    dispatchTestAgree<Tri, Tri>(
        kit, seen, 26,
        {separationTriangleTriangle, penetrationTriangleTriangle, overlapTriangleTriangle,
         dispatchTestSlot<Tri, Tri, contactTriangleTriangle>});
    dispatchTestAgree<Tri, Hul>(kit, seen, 27,
                                {closestPointsTrianglePolyhedron, penetrationTrianglePolyhedron,
                                 overlapTrianglePolyhedron, contactTrianglePolyhedron});
    dispatchTestAgree<Tri, Msh>(
        kit, seen, 28,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    dispatchTestAgree<Tri, Fld>(kit, seen, 29,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactTriangleHeightField});
    dispatchTestAgree<Hul, Hul>(kit, seen, 30,
                                {closestPointsPolyhedronPolyhedron, penetrationPolyhedronPolyhedron,
                                 overlapPolyhedronPolyhedron, contactPolyhedronPolyhedron});
    dispatchTestAgree<Hul, Msh>(
        kit, seen, 31,
        {closestPointsToMesh, computeMeshPenetration, overlapsMesh, generateMeshContacts});
    dispatchTestAgree<Hul, Fld>(kit, seen, 32,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactPolyhedronHeightField});
    // Follows index 32 directly, since mesh against mesh has no place in the list.
    dispatchTestAgree<Msh, Fld>(kit, seen, 33,
                                {closestPointsToHeightField, computeHeightFieldPenetration,
                                 overlapsHeightField, contactMeshInstanceHeightField});

    // Catches a pair whose call is missing above, and one that stopped before it was marked.
    for (int i = 0; i < kCollisionPairCount; ++i) EXPECT_TRUE(seen.covered[i]) << i;
    std::string untouched;
    for (const std::string& name : seen.untouchedFieldPairs) untouched += name + " ";
    // Goes into the test report as a property and does not fail the test, so a height field pair
    // that never touched can be found there: it was compared on its answers but never shown to
    // overlap.
    RecordProperty("heightFieldPairsNotTouching", untouched);
}

#undef DISPATCH_TEST_EXPECT_SAME

}  // namespace
}  // namespace mgfx
