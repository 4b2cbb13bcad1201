// Camera areas and points: which area decides, the blends along an axis and in a quad (zero
// denominators give weight 0), the empty and zero points, the centre and pivot headings, and
// the record the field camera reads.
#include "field/env/camera_area.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "field/env/field_camera_settings.h"

namespace camera_area_test {
namespace {

// Builds camera settings in memory, asks them for the camera at a position and compares the answer
// with values worked out by hand. The helpers fill an area with numbered points whose distances
// differ, so the distance that comes back tells which point was chosen or how strongly two were
// mixed. A query goes through the choice of area first, then the blend for that area's kind, then
// any turn of the yaw. Inputs are in degrees and answers in radians, so expected angles carry a
// conversion factor.
constexpr float kPi = 3.14159265f;
constexpr float kDegree = 0.017453292f;

// A point told apart by its distance, with a look angle and a position.
struct PointSpec {
    float distance;
    Vector4 position;
    float lookDegrees = 0.0f;
    float yawDegrees = 0.0f;
};

// The settings start without areas, so a test sees just the areas it adds itself.
FieldCameraSettings settingsWith() {
    return FieldCameraSettings(20, FieldCameraSettings::Unloaded{});
}

// Points are numbered from 0 in list order. The quad tests depend on this, since there a point's
// number decides which corner it is.
void addArea(FieldCameraSettings& s, std::int32_t number, float x0, float z0, float x1, float z1,
             std::int32_t kind, const std::vector<PointSpec>& points) {
    s.addArea(number, {x0, 0.0f, z0, 0.0f}, {x1, 0.0f, z1, 0.0f}, kind);
    std::int32_t n = 0;
    for (const PointSpec& p : points) {
        // The pitches of 40 and -40 degrees differ from the look angles used in these tests. A
        // pitch equal to the look angle therefore shows that a blend took place, and a pitch of 40
        // that a point came back unchanged.
        s.addPoint(number, n++, p.distance, p.yawDegrees, 0.0f, p.lookDegrees, -10.0f, 10.0f, 40.0f,
                   -40.0f, 30.0f, {0.0f, 50.0f, 0.0f, 0.0f}, p.position, -1.0f, 100.0f, 2.0f, 0.0f);
    }
}

bool allFinite(const CameraPoint& p) {
    // Holds each number of the point; the blended flag is left out, being a bool. A float added to
    // CameraPoint has to be added here too, or a NaN in it goes unseen.
    const float values[] = {p.distance,          p.yaw,           p.lowestHeight,
                            p.lookAngle,         p.lookOffsetMin, p.lookOffsetMax,
                            p.pitchMax,          p.pitchMin,      p.fov,
                            p.offset.x,          p.offset.y,      p.offset.z,
                            p.offset.w,          p.position.x,    p.position.y,
                            p.position.z,        p.position.w,    p.bumperFollowSpeed,
                            p.bumperMaxDistance, p.zoomTime,      p.zoomDistance};
    for (const float v : values) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

void expectEmptyPoint(const CameraPoint& p) {
    // Distance 0 alone would not tell the empty point from CameraPoint::zero(). The field of view
    // of 22.5, the follow speed of -1 and the zoom time of 2 do, because zero() has 0 in all
    // three.
    EXPECT_EQ(p.distance, 0.0f);
    EXPECT_EQ(p.fov, 22.5f) << "as written, not in radians";
    EXPECT_EQ(p.bumperFollowSpeed, -1.0f);
    EXPECT_EQ(p.bumperMaxDistance, 1.0f);
    EXPECT_EQ(p.zoomTime, 2.0f);
    EXPECT_FALSE(p.blended);
}

TEST(CameraAreas, TheFirstAreaHoldingThePositionDecides) {
    FieldCameraSettings s = settingsWith();
    addArea(s, 0, -100, -100, 100, 100, CLOSELY_X, {{500.0f, {0, 0, 0, 0}}});
    addArea(s, 1, 200, -100, 400, 100, VERTEX_LENGTH, {{700.0f, {300, 0, 0, 0}}});
    // This area covers areas 0 and 1 as well, so its 900 shows up just where both of them let the
    // position through.
    addArea(s, 2, -1000, -1000, 1000, 1000, CLOSELY_X, {{900.0f, {0, 0, 0, 0}}});
    // Numbered past the area count: never tried.
    addArea(s, 7, -5000, -5000, 5000, 5000, CLOSELY_X, {{300.0f, {0, 0, 0, 0}}});
    struct Case {
        const char* what;
        Vector4 p;
        float distance;  // 0: the empty point
    };
    const Case cases[] = {
        {"inside two areas: the lower number", {0, 0, 0, 0}, 500.0f},
        {"y is not tested", {0, 99999, 0, 0}, 500.0f},
        {"on the x edge of area 0: outside it", {100, 0, 0, 0}, 900.0f},
        {"on the z edge of area 0: outside it", {0, 0, -100, 0}, 900.0f},
        {"a vertex-length area: the empty point, area 2 not tried", {300, 0, 0, 0}, 0.0f},
        {"on the edge of every area it could be in", {1000, 0, 0, 0}, 0.0f},
        {"in area 7 only", {2000, 0, 0, 0}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CameraPoint p = s.cameraPointAt(c.p);
        // Exact comparison is right here, as a single point is handed back without arithmetic.
        EXPECT_EQ(p.distance, c.distance);
        if (c.distance == 0.0f) expectEmptyPoint(p);
    }
}

TEST(CameraAreas, AlongAnAxisTheNearestPointsOnEachSideBlend) {
    FieldCameraSettings s = settingsWith();
    // Height: points at y 0 and 1000 (the other coordinates far off, as distances count them).
    addArea(s, 0, -100, -100, 100, 100, CLOSELY_Y,
            {{100.0f, {30, 0, 40, 0}, 10.0f}, {300.0f, {0, 1000, 0, 0}, 30.0f}});
    // x: points at 100 and 200, and one further up that is never the nearest.
    addArea(
        s, 1, 0, 200, 400, 400, CLOSELY_X,
        {{1000.0f, {100, 0, 300, 0}}, {2000.0f, {200, 0, 300, 0}}, {3000.0f, {390, 0, 300, 0}}});
    addArea(s, 2, 500, 500, 600, 600, CLOSELY_Z, {});

    const CameraPoint height = s.cameraPointAt({0, 250, 0, 0});
    EXPECT_TRUE(height.blended);
    EXPECT_FLOAT_EQ(height.distance, 150.0f);
    EXPECT_FLOAT_EQ(height.lookAngle, 15.0f * kDegree);
    EXPECT_FLOAT_EQ(height.pitchMax, height.lookAngle) << "pitches take the blended look angle";
    EXPECT_FLOAT_EQ(height.pitchMin, height.lookAngle);
    EXPECT_FLOAT_EQ(height.position.y, 250.0f);
    EXPECT_FLOAT_EQ(height.fov, 30.0f * kDegree);

    // With z at 300 the position is outside area 0, so area 1 decides. No point lies below x 50,
    // which leaves the nearest one above, at 100.
    const CameraPoint below = s.cameraPointAt({50, 0, 300, 0});
    EXPECT_FALSE(below.blended) << "one side only: the point unchanged";
    EXPECT_FLOAT_EQ(below.distance, 1000.0f);
    EXPECT_FLOAT_EQ(below.pitchMax, 40.0f * kDegree);

    // A quarter of the way from 100 to 200: 1000 * 0.75 + 2000 * 0.25 = 1250. The point at 390 is
    // above as well but further off, so it has no share.
    const CameraPoint between = s.cameraPointAt({125, 0, 300, 0});
    EXPECT_TRUE(between.blended);
    EXPECT_FLOAT_EQ(between.distance, 1250.0f);

    const CameraPoint above = s.cameraPointAt({395, 0, 300, 0});
    EXPECT_FALSE(above.blended);
    EXPECT_FLOAT_EQ(above.distance, 3000.0f);

    // An area without points gives the empty point along an axis; the same lack in a quad gives
    // zeros.
    expectEmptyPoint(s.cameraPointAt({550, 0, 550, 0}));
}

TEST(CameraAreas, AQuadSplitsAlongTheDiagonalOfPointsOneAndTwo) {
    FieldCameraSettings s = settingsWith();
    // Corners 0 (0, 0), 1 (1000, 0), 2 (0, 1000), 3 (1000, 1000); the y of a point counts not.
    addArea(s, 0, -1, -1, 1001, 1001, CLOSELY_XZ,
            {{100.0f, {0, 50, 0, 0}},
             {500.0f, {1000, 0, 0, 0}},
             {300.0f, {0, 0, 1000, 0}},
             {900.0f, {1000, -50, 1000, 0}}});
    // Near corner 0: triangle (0, 2, 1), blend(blend(2, 0, 0.5), 1, 0.5).
    const CameraPoint nearZero = s.cameraPointAt({250, 0, 500, 0});
    EXPECT_TRUE(nearZero.blended);
    EXPECT_FLOAT_EQ(nearZero.distance, 350.0f);
    // Near corner 3: triangle (3, 1, 2), blend(blend(1, 3, 0.5), 2, 0.5).
    const CameraPoint nearThree = s.cameraPointAt({750, 0, 500, 0});
    EXPECT_FLOAT_EQ(nearThree.distance, 500.0f);
    // The points have look angle 0 and pitch 40, so equality holds only if the blend replaced the
    // pitch.
    EXPECT_FLOAT_EQ(nearThree.pitchMax, nearThree.lookAngle);
}

TEST(CameraAreas, QuadWeightsWithAZeroDenominatorAreZero) {
    struct Case {
        const char* what;
        std::vector<PointSpec> points;
        Vector4 p;
        float distance;
    };
    // In these cases d, e and f are the triangle's points in the order (0, 2, 1) or (3, 1, 2). The
    // result is blend(blend(e, d, t1), f, t2), so with both weights 0 it is e. In the second case
    // t1 is 0.8, which gives 300 * 0.2 + 100 * 0.8 = 140.
    const std::vector<Case> cases = {
        {"all four on one z line: t1 and t2 are 0, point e stands",
         {{100.0f, {0, 0, 0, 0}},
          {500.0f, {1000, 0, 0, 0}},
          {300.0f, {500, 0, 0, 0}},
          {900.0f, {800, 0, 0, 0}}},
         {250, 0, 10, 0},
         300.0f},
        {"points d and f on one x line: t2 is 0, the first blend stands",
         {{100.0f, {0, 0, 0, 0}},
          {500.0f, {0, 0, 500, 0}},
          {300.0f, {1000, 0, 1000, 0}},
          {900.0f, {1000, 0, 0, 0}}},
         {200, 0, 200, 0},
         140.0f},
        {"p on the z line of point e: t1 is 0 and so is t2",
         {{100.0f, {0, 0, 0, 0}},
          {500.0f, {1000, 0, 0, 0}},
          {300.0f, {0, 0, 1000, 0}},
          {900.0f, {1000, 0, 1000, 0}}},
         {1500, 0, 0, 0},
         500.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldCameraSettings s = settingsWith();
        addArea(s, 0, -2000, -2000, 2000, 2000, CLOSELY_XZ, c.points);
        const CameraPoint p = s.cameraPointAt(c.p);
        // A division of zero by zero would put NaN into the blended values, and the distance check
        // below looks at only one of them.
        EXPECT_TRUE(allFinite(p));
        EXPECT_NEAR(p.distance, c.distance, 1e-3f);
    }
}

TEST(CameraAreas, AQuadOfAnotherSizeGivesPointZeroOrZeros) {
    FieldCameraSettings s = settingsWith();
    addArea(s, 0, -100, -100, 100, 100, CLOSELY_XZ,
            {{100.0f, {0, 0, 0, 0}}, {500.0f, {1000, 0, 0, 0}}, {300.0f, {0, 0, 1000, 0}}});
    addArea(s, 1, 200, -100, 400, 100, CLOSELY_XZ, {});
    // Three points make no quad, so point 0 comes back as it was entered, without the blended
    // mark.
    const CameraPoint three = s.cameraPointAt({0, 0, 0, 0});
    EXPECT_FALSE(three.blended);
    EXPECT_FLOAT_EQ(three.distance, 100.0f);
    const CameraPoint none = s.cameraPointAt({300, 0, 0, 0});
    EXPECT_EQ(none.fov, 0.0f) << "no points: every value 0";
    EXPECT_EQ(none.zoomTime, 0.0f);
    EXPECT_EQ(none.bumperFollowSpeed, 0.0f);
}

TEST(CameraAreas, ACentreOrPivotTurnsTheYawTowardIt) {
    struct Case {
        const char* what;
        const char* camera;
        Vector4 p;
        float yaw;
    };
    // The expected values fit a heading of 0 toward larger x, from which a centre takes a quarter
    // turn and to which a pivot adds one. At the centre itself there is no direction, so the
    // area's 60 degrees serve as the heading and 60 - 90 = -30 comes out.
    const Case cases[] = {
        {"centre at larger x and equal z", R"(center_position="10,0,0")", {0, 0, 0, 0}, -kPi / 2},
        {"pivot at larger x and equal z", R"(pivot_position="10,0,0")", {0, 0, 0, 0}, kPi / 2},
        {"both: the pivot wins",
         R"(center_position="10,0,0" pivot_position="10,0,0")",
         {0, 0, 0, 0},
         kPi / 2},
        {"pivot behind: 3 pi / 2 wraps to -pi / 2",
         R"(pivot_position="-10,0,0")",
         {0, 0, 0, 0},
         -kPi / 2},
        {"centre straight ahead in z", R"(center_position="0,0,10")", {0, 0, 0, 0}, -kPi},
        {"at the centre: the area's yaw is the heading",
         R"(center_position="0,0,0")",
         {0, 0, 0, 0},
         (60.0f - 90.0f) * kDegree},
        {"no centre: the area's yaw", "", {0, 0, 0, 0}, 60.0f * kDegree},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldCameraSettings s = settingsWith();
        const std::string text = std::string("<s><camera ") + c.camera + "/></s>";
        ASSERT_TRUE(s.loadDocument(text.c_str(), text.size(), FieldSettingsTargets{}));
        addArea(s, 0, -100, -100, 100, 100, CLOSELY_X, {{500.0f, {0, 0, 0, 0}, 0.0f, 60.0f}});
        EXPECT_NEAR(s.cameraPointAt(c.p).yaw, c.yaw, 1e-6f);
    }
    // A yaw far out of range is still brought back in a bounded number of steps.
    FieldCameraSettings far = settingsWith();
    const std::string text = R"(<s><camera center_position="0,0,0"/></s>)";
    ASSERT_TRUE(far.loadDocument(text.c_str(), text.size(), FieldSettingsTargets{}));
    // 1e30 degrees is about 1.7e28 radians, where neighbouring floats lie far more than a full
    // turn apart. Taking off one turn at a time would leave the value unchanged and the loop would
    // not end.
    addArea(far, 0, -100, -100, 100, 100, CLOSELY_X, {{500.0f, {0, 0, 0, 0}, 0.0f, 1e30f}});
    const float yaw = far.cameraPointAt({0, 0, 0, 0}).yaw;
    // Only the range is checked, since no meaningful angle is left at that size. The lower bound
    // belongs to the range and the upper does not, in line with the -pi expected above.
    EXPECT_GE(yaw, -kPi);
    EXPECT_LT(yaw, kPi);
}

TEST(CameraAreas, TheRecordCarriesEveryValueOfThePoint) {
    FieldCameraSettings s = settingsWith();
    s.addArea(0, {-100, 0, -100, 0}, {100, 0, 100, 0}, CLOSELY_X);
    // Nearly every argument has a value of its own, so two fields swapped on the way into the
    // record would show.
    s.addPoint(0, 0, 800.0f, 90.0f, 12.0f, 20.0f, -5.0f, 15.0f, 30.0f, 10.0f, 45.0f, {1, 2, 3, 0},
               {4, 5, 6, 0}, 0.25f, 300.0f, 1.5f, 70.0f);
    s.addPoint(5, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, {}, {}, 0, 0, 0, 0);  // no such area
    const FieldCameraRecord r = s.lookup({0, 0, 0, 0});
    EXPECT_FLOAT_EQ(r.distance, 800.0f);
    EXPECT_FLOAT_EQ(r.yaw, 90.0f * kDegree);
    EXPECT_FLOAT_EQ(r.heightLowerLimit, 12.0f);
    EXPECT_FLOAT_EQ(r.lookRad, 20.0f * kDegree);
    EXPECT_FLOAT_EQ(r.lookRadOffsetMin, -5.0f * kDegree);
    EXPECT_FLOAT_EQ(r.lookRadOffsetMax, 15.0f * kDegree);
    EXPECT_FLOAT_EQ(r.pitchMax, 30.0f * kDegree);
    EXPECT_FLOAT_EQ(r.pitchMin, 10.0f * kDegree);
    EXPECT_FLOAT_EQ(r.fov, 45.0f * kDegree);
    EXPECT_FLOAT_EQ(r.targetOffset.z, 3.0f);
    EXPECT_FLOAT_EQ(r.position.y, 5.0f);
    EXPECT_FLOAT_EQ(r.followSpeed, 0.25f);
    EXPECT_FLOAT_EQ(r.maxDeviation, 300.0f);
    EXPECT_FLOAT_EQ(r.zoomTime, 1.5f);
    EXPECT_FLOAT_EQ(r.zoomDistance, 70.0f);
    EXPECT_EQ(r.flag, 0);
    // Still one area: the point given to area 5 did not create it.
    EXPECT_EQ(s.areaCount(), 1);
    s.addArea(0, {-100, 0, -100, 0}, {100, 0, 100, 0}, CLOSELY_X);
    EXPECT_TRUE(s.areas().at(0).points.empty()) << "an area replaced starts without points";
    s.clearAreas();
    EXPECT_EQ(s.areaCount(), 0);
}

}  // namespace
}  // namespace camera_area_test
