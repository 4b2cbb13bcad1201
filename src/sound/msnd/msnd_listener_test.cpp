// The listener operations and the emitter calculation against hand-worked values.
#include "sound/msnd/msnd_listener.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>

#include "sound/msnd/msnd_types.h"

namespace msnd_listener_test {

using msnd::SEmitter3D;
using msnd::SListener3D;
using msnd::SListenerParams;
using msnd::SVector4;

// Tables of hand-worked cases drive the listener setters and calculate, and each row starts from a
// freshly initialised listener so that no setting leaks into the next. Record members go through
// setListener and applyListener, while focus, bias and speaker angles are set directly and then
// read by calculate from listener.state. Refusal tests take a copy of the record or state first
// and compare it afterwards, so a partial store would show. Numeric outputs are mostly compared
// with a tolerance; stored values, flags and cutoffs are compared exactly.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kDeg = std::numbers::pi / 180.0;
const float kHalfPiF = static_cast<float>(std::numbers::pi / 2);
const float kPiF = static_cast<float>(std::numbers::pi);

// The tolerance is relative above 1 and absolute below it: an expected 10 allows 2e-4, an expected
// 0.1 allows 2e-5.
void expectClose(float actual, double expected, const char* what, const char* name) {
    const double tolerance = 2e-5 * (std::fabs(expected) > 1.0 ? std::fabs(expected) : 1.0);
    EXPECT_NEAR(actual, expected, tolerance) << name << ": " << what;
}

// The listener as the device leaves it after initialisation (8 channels: angles 30 and 110).
SListener3D initialisedListener() {
    SListener3D listener;
    msnd::initListener(listener, 8, 8);
    return listener;
}

SEmitter3D emitterAt(SVector4 position) {
    SEmitter3D emitter;
    msnd::initEmitter(emitter);
    // initEmitter leaves this field alone, so it would be indeterminate here. Zero keeps the
    // cutoff at 0 unless a test asks for a low-pass.
    emitter.lowPassFactor = 0.0f;
    emitter.position = position;
    return emitter;
}

// Degrees follow the pan convention: 0 is ahead on -z, 90 is right on +x, and the height is zero.
// The result feeds atan2(x, -z) in the calculation, which returns the same angle.
SVector4 onCircle(double degrees, double radius) {
    return {static_cast<float>(std::sin(degrees * kDeg) * radius), 0.0f,
            static_cast<float>(-std::cos(degrees * kDeg) * radius), 0.0f};
}

// One row of the calculation table. The defaults repeat what initListener and initEmitter set, so
// a row names only what it changes. Designated initialisers must follow the declaration order, so
// moving a field here means reordering the rows that use it.
struct EmitterCase {
    const char* name;
    // listener
    SVector4 listenerPos = {0, 0, 0, 0};
    SVector4 listenerVel = {0, 0, 0, 0};
    SVector4 front = {0, 0, -1, 0};
    SVector4 top = {0, 1, 0, 0};
    float unitScale = 1.0f;
    float rolloff = 1.0f;
    float dopplerScale = 1.0f;
    float bias = 0.0f;
    // emitter
    SVector4 pos = {0, 0, 0, 0};
    SVector4 vel = {0, 0, 0, 0};
    float minDistance = 1.0f;
    float maxDistance = 1.0e9f;
    float lowPass = 0.0f;
    float volume = 1.0f;
    bool scaledRadii = false;
    // expected
    double distance = 0;
    // Defaults describe an emitter at the listener: distance 0 lies inside the minimum distance 1,
    // which gives full gain, no pan and a Doppler ratio of 1.
    double attenuated = 1;
    double doppler = 1;
    double panX = 0;
    double panY = 0;
    int cutoff = 0;
};

TEST(MsndListenerTest, EmitterCalculationCases) {
    // The coordinates of a point 10 away at 70 degrees; the row negates the cosine because ahead
    // is -z.
    const double sin70 = std::sin(70 * kDeg) * 10;
    const double cos70 = std::cos(70 * kDeg) * 10;
    // At 70 degrees with front 30, panY is (70 - 30) / (90 - 30) - 1 = -1/3. The turned listener
    // faces +x from (5, 0, 5), so (5, 0, 8) lies 3 to its right. At the listener itself the spread
    // is 0, which leaves panY at the bias of 0.25, and distance 0 gets the 8000 Hz ceiling.
    const EmitterCase cases[] = {
        {.name = "at the listener", .bias = 0.25f, .lowPass = 1.0f, .panY = 0.25, .cutoff = 8000},
        {.name = "straight ahead at 10",
         .pos = {0, 0, -10, 0},
         .distance = 10,
         .attenuated = 0.1,
         .panY = -1},
        {.name = "+70 degrees with angles 30/110",
         .pos = {static_cast<float>(sin70), 0, static_cast<float>(-cos70), 0},
         .distance = 10,
         .attenuated = 0.1,
         .panX = 1,
         .panY = -1.0 / 3.0},
        {.name = "approaching at the speed of sound",
         .pos = {0, 0, -10, 0},
         .vel = {0, 0, 343.5f, 0},
         .distance = 10,
         .attenuated = 0,
         .panY = -1},
        {.name = "receding at 100",
         .pos = {0, 0, -10, 0},
         .vel = {0, 0, -100, 0},
         .distance = 10,
         .attenuated = 0.1,
         .doppler = 343.5 / 443.5,
         .panY = -1},
        {.name = "listener coming on at 100",
         .listenerVel = {0, 0, -100, 0},
         .pos = {0, 0, -10, 0},
         .distance = 10,
         .attenuated = 0.1,
         .doppler = 443.5 / 343.5,
         .panY = -1},
        {.name = "Doppler scale 2",
         .dopplerScale = 2.0f,
         .pos = {0, 0, -10, 0},
         .vel = {0, 0, -100, 0},
         .distance = 10,
         .attenuated = 0.1,
         .doppler = 2 * 343.5 / 443.5,
         .panY = -1},
        {.name = "Doppler off is never silenced",
         .dopplerScale = 0.0f,
         .pos = {0, 0, -10, 0},
         .vel = {0, 0, 343.5f, 0},
         .distance = 10,
         .attenuated = 0.1,
         .panY = -1},
        {.name = "unit scale 2 scales distances and the speed of sound",
         .unitScale = 2.0f,
         .pos = {0, 0, -10, 0},
         .vel = {0, 0, -100, 0},
         .distance = 10,
         .attenuated = 2.0 / (18 + 2),
         .doppler = 171.75 / 271.75,
         .panY = -1},
        {.name = "radii already scaled",
         .unitScale = 2.0f,
         .pos = {0, 0, -10, 0},
         .scaledRadii = true,
         .distance = 10,
         .attenuated = 1.0 / (19 + 1),
         .panY = -1},
        {.name = "scaled radii give a pan radius in world units",
         .unitScale = 2.0f,
         .pos = {0, 0, -5, 0},
         .minDistance = 20.0f,
         .scaledRadii = true,
         .distance = 5,
         .panY = -0.5},  // radius 10: spread (5 / 5) x (5 / 10)
        {.name = "beyond the maximum distance",
         .pos = {0, 0, -10, 0},
         .maxDistance = 4.0f,
         .distance = 10,
         .attenuated = 1.0 / (3 + 1),
         .panY = -1},
        {.name = "rolloff 2 at half volume",
         .rolloff = 2.0f,
         .pos = {0, 0, -10, 0},
         .volume = 0.5f,
         .distance = 10,
         .attenuated = 0.5 / (9 * 2 + 1),
         .panY = -1},
        {.name = "rolloff 0", .rolloff = 0.0f, .pos = {0, 0, -10, 0}, .distance = 10, .panY = -1},
        {.name = "inside the minimum distance narrows the spread",
         .pos = {0, 0, -10, 0},
         .minDistance = 20.0f,
         .distance = 10,
         .panY = -0.5},
        {.name = "no minimum distance at the listener",
         .minDistance = 0.0f,
         .lowPass = 1.0f,
         .cutoff = 8000},
        {.name = "above the listener", .pos = {0, 10, 0, 0}, .distance = 10, .attenuated = 0.1},
        {.name = "above and ahead",
         .pos = {0, 10, -10, 0},
         .distance = 10 * std::numbers::sqrt2,
         .attenuated = 1.0 / (10 * std::numbers::sqrt2),
         .panY = -std::numbers::sqrt2 / 2},
        {.name = "moved and turned listener, stray w",
         .listenerPos = {5, 0, 5, 0},
         .front = {2, 0, 0, 0},
         .top = {0.5f, 2, 0, 0},
         .pos = {5, 0, 8, 7},
         .vel = {0, 0, 0, 9},
         .distance = 3,
         .attenuated = 1.0 / 3,
         .panX = 1},
        {.name = "moved and turned listener, above",
         .listenerPos = {5, 0, 5, 0},
         .front = {2, 0, 0, 0},
         .top = {0.5f, 2, 0, 0},
         .pos = {5, 4, 5, 0},
         .distance = 4,
         .attenuated = 1.0 / 4},
    };
    for (const EmitterCase& c : cases) {
        SListener3D listener = initialisedListener();
        // Positional initialisation: the order must match the members of SListenerParams.
        const SListenerParams params{c.listenerPos, c.listenerVel, c.front,       c.top,
                                     c.unitScale,   c.rolloff,     c.dopplerScale};
        ASSERT_EQ(msnd::setListener(listener, params, msnd::LISTENER_ALL), msnd::MSND_OK) << c.name;
        // Without this step calculate would still see the device defaults, since setListener
        // changes the record alone.
        msnd::applyListener(listener);
        // The bias lives in the state directly, so it needs no apply of its own.
        ASSERT_EQ(msnd::setFrontBackBias(listener, c.bias), msnd::MSND_OK) << c.name;

        SEmitter3D emitter = emitterAt(c.pos);
        emitter.velocity = c.vel;
        emitter.minDistance = c.minDistance;
        emitter.maxDistance = c.maxDistance;
        emitter.lowPassFactor = c.lowPass;
        emitter.volume = c.volume;
        emitter.scaledRadii = c.scaledRadii ? 1 : 0;
        msnd::calculate(emitter, listener.state);

        expectClose(emitter.distance, c.distance, "distance", c.name);
        expectClose(emitter.attenuatedVolume, c.attenuated, "attenuated volume", c.name);
        expectClose(emitter.doppler, c.doppler, "doppler", c.name);
        expectClose(emitter.panX, c.panX, "panX", c.name);
        expectClose(emitter.panY, c.panY, "panY", c.name);
        EXPECT_EQ(emitter.lowPassCutoff, c.cutoff) << c.name;
        // The rows leave w at 0, 7 or 9, so these two lines show that calculate overwrites it.
        EXPECT_EQ(emitter.position.w, 1.0f) << c.name;
        EXPECT_EQ(emitter.velocity.w, 0.0f) << c.name;
    }
}

// Repeats the row-vector product with w fixed at 1, so the matrix can be checked apart from
// computeEmitter.
SVector4 toListenerSpace(const msnd::SListenerState& state, SVector4 p) {
    const auto& m = state.view;
    return {p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
            p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
            p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2], 1.0f};
}

// Each row gives a listener pose, a world point and where that point must land: x to the right, y
// up, z behind.
TEST(MsndListenerTest, ViewMatrixMapsToRightUpBack) {
    struct Row {
        const char* name;
        SVector4 position;
        SVector4 front;
        SVector4 top;
        SVector4 world;
        SVector4 expected;
    };
    // In the first row (1, 5, 3) minus the listener's (1, 2, 3) leaves 3 upwards. Facing down with
    // top -z, right stays +x and up becomes -z, so (0, 0, -3) lands 3 up.
    const Row rows[] = {
        {"default, above", {1, 2, 3, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, {1, 5, 3, 1}, {0, 3, 0, 1}},
        {"default, ahead right",
         {1, 2, 3, 0},
         {0, 0, -1, 0},
         {0, 1, 0, 0},
         {2, 2, 1, 1},
         {1, 0, -2, 1}},
        {"facing +x, above",
         {5, 0, 5, 0},
         {2, 0, 0, 0},
         {0.5f, 2, 0, 0},
         {5, 4, 5, 1},
         {0, 4, 0, 1}},
        {"facing +x, right",
         {5, 0, 5, 0},
         {2, 0, 0, 0},
         {0.5f, 2, 0, 0},
         {5, 0, 8, 1},
         {3, 0, 0, 1}},
        {"facing +x, ahead",
         {5, 0, 5, 0},
         {2, 0, 0, 0},
         {0.5f, 2, 0, 0},
         {7, 0, 5, 1},
         {0, 0, -2, 1}},
        {"facing down, top -z",
         {0, 0, 0, 0},
         {0, -1, 0, 0},
         {0, 0, -1, 0},
         {0, 0, -3, 1},
         {0, 3, 0, 1}},
        // A zero front gives a zero rotation, never NaN.
        {"no front", {1, 1, 1, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}, {4, 5, 6, 1}, {0, 0, 0, 1}},
    };
    for (const Row& r : rows) {
        // Starts from the constructed state and sets the pose by hand, so the matrix is tested
        // without the record or the dirty bits.
        msnd::SListenerState state = SListener3D().state;
        state.position = r.position;
        state.front = r.front;
        state.top = r.top;
        msnd::updateListenerView(state);
        const SVector4 p = toListenerSpace(state, r.world);
        expectClose(p.x, r.expected.x, "x", r.name);
        expectClose(p.y, r.expected.y, "y", r.name);
        expectClose(p.z, r.expected.z, "z", r.name);
        // Exact comparison works for the last column because it is written from constants.
        EXPECT_EQ(state.view[0][3], 0.0f);
        EXPECT_EQ(state.view[3][3], 1.0f);
    }
}

// With the emitter level at distance 10 and a pan radius of 1, the spread is (1 / 10) x (10 / 1) =
// 1. The outputs are then the bare u and t of the pan table.
TEST(MsndListenerTest, PanTableAtEveryRangeBound) {
    struct Row {
        double front;  // degrees
        double rear;
        double angle;
        double u;
        double t;
    };
    // Rows sit on each bound and between them. On a bound both neighbouring formulas give the same
    // position, so rounding to either side does not matter; -180 and 180 also meet at (0, 1). For
    // 45/135 at -120, t is 1 - (135 - 120) / (135 - 90) = 2/3.
    const Row rows[] = {
        {30, 110, -180, 0, 1},    {30, 110, -145, -0.5, 1}, {30, 110, -110, -1, 1},
        {30, 110, -100, -1, 0.5}, {30, 110, -90, -1, 0},    {30, 110, -60, -1, -0.5},
        {30, 110, -30, -1, -1},   {30, 110, -15, -0.5, -1}, {30, 110, 0, 0, -1},
        {30, 110, 15, 0.5, -1},   {30, 110, 30, 1, -1},     {30, 110, 60, 1, -0.5},
        {30, 110, 90, 1, 0},      {30, 110, 100, 1, 0.5},   {30, 110, 110, 1, 1},
        {30, 110, 145, 0.5, 1},   {30, 110, 180, 0, 1},     {45, 135, -120, -1, 2.0 / 3},
        {45, 135, 67.5, 1, -0.5}, {45, 135, 157.5, 0.5, 1},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        ASSERT_EQ(msnd::setSpeakerAngles(listener, static_cast<float>(r.front * kDeg),
                                         static_cast<float>(r.rear * kDeg)),
                  msnd::MSND_OK);
        SEmitter3D emitter = emitterAt(onCircle(r.angle, 10));
        msnd::calculate(emitter, listener.state);
        // Kept in a named string so that the c_str pointers below stay valid for both checks.
        const std::string name = std::to_string(r.front) + "/" + std::to_string(r.rear) + " at " +
                                 std::to_string(r.angle);
        expectClose(emitter.panX, r.u, "u", name.c_str());
        expectClose(emitter.panY, r.t, "t", name.c_str());
    }
}

// Covers how the focus point moves the centre of the pan, and when the front/back bias takes part.
TEST(MsndListenerTest, FocusPointAndFrontBackBias) {
    struct Row {
        const char* name;
        float radius;
        float factor;
        float bias;
        SVector4 pos;
        double panX;
        double panY;
    };
    // (3, 0, 2) lies at 123.7 degrees, past the rear angle of 110.
    const double uBehind = 1 - (std::atan2(3.0, -2.0) / kDeg - 110) / 70;
    // With radius 2 and factor 1 the focus is at z = 2, so (3, 0, 2) is directly to its right and
    // pans to (1, 0). Factor -0.5 puts it at z = -1, so an emitter at -0.5 is behind it and one at
    // -3 ahead. Without a focus (3, 0, 2) has u = 1 - 13.7 / 70, about 0.80.
    const Row rows[] = {
        {"focus behind, ahead", 2, 1, 0.5f, {0, 0, -10, 0}, 0, -1},
        {"focus behind, beside it (bias ignored)", 2, 1, 0.5f, {3, 0, 2, 0}, 1, 0},
        // Within the focus radius: spread (0.5 / 0.5) x (0.5 / 2), towards the back.
        {"focus ahead, emitter between", 2, -0.5f, 0, {0, 0, -0.5f, 0}, 0, 0.25},
        {"focus ahead, emitter past it", 2, -0.5f, 0, {0, 0, -3, 0}, 0, -1},
        {"focus radius with factor 0 takes the bias", 2, 0, 0.5f, {3, 0, 0, 0}, 1, 0.5},
        {"no focus", -1, 0.5f, 0, {3, 0, 2, 0}, uBehind, 1},
        {"no focus, bias forward", -1, 0, -0.5f, {3, 0, 2, 0}, uBehind, 0.5},
        {"bias clamped", -1, 0, 0.5f, {0, 0, 10, 0}, 0, 1},
        {"bias clamped forward", -1, 0, -0.75f, {0, 0, -10, 0}, 0, -1},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        ASSERT_EQ(msnd::setListenerFocus(listener, r.radius, r.factor), msnd::MSND_OK) << r.name;
        // A bias is set even where the focus should cancel it. In the first row it would turn panY
        // from -1 into -0.5 if it were added.
        ASSERT_EQ(msnd::setFrontBackBias(listener, r.bias), msnd::MSND_OK) << r.name;
        SEmitter3D emitter = emitterAt(r.pos);
        msnd::calculate(emitter, listener.state);
        expectClose(emitter.panX, r.panX, "panX", r.name);
        expectClose(emitter.panY, r.panY, "panY", r.name);
        // The focus moves the pan only, never the distance.
        expectClose(emitter.distance,
                    std::sqrt(double(r.pos.x) * r.pos.x + double(r.pos.z) * r.pos.z), "distance",
                    r.name);
    }
}

// Cutoff in Hz against distance, unit scale and low-pass factor, including both limits and the
// factors that switch the filter off.
TEST(MsndListenerTest, LowPassCutoffs) {
    struct Row {
        float distance;
        float unitScale;
        float factor;
        int cutoff;
    };
    // Results are truncated, not rounded: 16000 / 6.8 is 2352.9 and gives 2352. At 4000 the
    // divisor is 3998 x 0.3 + 2 = 1201.4, hence 13. At 1.0e5 the quotient falls below 1 and the
    // floor of 10 takes over.
    const Row rows[] = {
        {1.5f, 1, 1, 8000}, {2, 1, 1, 8000},    {10, 1, 1, 3636},  // 16000 / 4.4
        {10, 1, 2, 2352},                                          // 16000 / 6.8
        {5, 2, 1, 3636},                                           // scaled to 10
        {4000, 1, 1, 13},   {1.0e5f, 1, 1, 10}, {10, 1, 0, 0},    {10, 1, -1, 0}, {10, 1, kNaN, 0},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        SListenerParams params;
        // Fills the whole struct first. Only the unit scale is then changed and selected, so the
        // other members keep their device defaults.
        msnd::getListener(listener, &params);
        params.unitScale = r.unitScale;
        ASSERT_EQ(msnd::setListener(listener, params, msnd::LISTENER_UNIT_SCALE), msnd::MSND_OK);
        msnd::applyListener(listener);
        // Placed straight ahead, so the listener-space distance equals the row's distance.
        SEmitter3D emitter = emitterAt({0, 0, -r.distance, 0});
        emitter.lowPassFactor = r.factor;
        msnd::calculate(emitter, listener.state);
        EXPECT_EQ(emitter.lowPassCutoff, r.cutoff)
            << "d " << r.distance << " x " << r.unitScale << ", factor " << r.factor;
    }
}

// A distance that is not finite must give silence and neutral outputs, and must still respect a
// disabled pan.
TEST(MsndListenerTest, NonFiniteDistanceSilencesAndCentres) {
    // The last position is finite, but the squares of 3.0e38 overflow, so its length is infinite
    // as well.
    const SVector4 positions[] = {
        {kInf, 0, 0, 0}, {0, kNaN, 0, 0}, {0, 0, -kInf, 0}, {3.0e38f, 3.0e38f, 0, 0}};
    for (const SVector4& p : positions) {
        for (const std::uint8_t panEnabled : {std::uint8_t{1}, std::uint8_t{0}}) {
            SListener3D listener = initialisedListener();
            SEmitter3D emitter = emitterAt(p);
            emitter.lowPassFactor = 1.0f;
            emitter.panEnabled = panEnabled;
            // The outputs start at odd values so that each one calculate has to reset, or has to
            // leave alone, can be told apart.
            emitter.panX = 0.7f;
            emitter.panY = -0.3f;
            emitter.doppler = 1.5f;
            emitter.lowPassCutoff = 123;
            msnd::calculate(emitter, listener.state);
            EXPECT_EQ(emitter.distance, FLT_MAX);
            EXPECT_EQ(emitter.attenuatedVolume, 0.0f);
            EXPECT_EQ(emitter.doppler, 1.0f);
            EXPECT_EQ(emitter.lowPassCutoff, 0);
            // With the pan disabled the caller's earlier pan values must survive even on this
            // early return.
            EXPECT_EQ(emitter.panX, panEnabled ? 0.0f : 0.7f);
            EXPECT_EQ(emitter.panY, panEnabled ? 0.0f : -0.3f);
        }
    }
    // Without the pan a finite emitter leaves the pan outputs alone as well.
    SListener3D listener = initialisedListener();
    SEmitter3D emitter = emitterAt({5, 0, 0, 0});
    emitter.panEnabled = 0;
    emitter.panX = 0.7f;
    msnd::calculate(emitter, listener.state);
    EXPECT_EQ(emitter.panX, 0.7f);
    // panY still holds the 0 from initEmitter. An enabled pan would have moved panX to 1 for this
    // emitter on the right.
    EXPECT_EQ(emitter.panY, 0.0f);
    EXPECT_FLOAT_EQ(emitter.distance, 5.0f);
}

// Passes all range checks and differs from the device defaults in position, velocity and the three
// scales. Front and top equal the defaults.
SListenerParams validParams() {
    return {{1, 2, 3, 0}, {0.5f, 0, 0, 0}, {0, 0, -1, 0}, {0, 1, 0, 0}, 2.0f, 0.5f, 3.0f};
}

// Each row spoils one member and tries it twice: selected, where the whole call must be refused,
// and unselected, where the others must still be stored.
TEST(MsndListenerTest, SetListenerRefusesABadSelectedMemberAndIgnoresAnUnselectedOne) {
    struct Row {
        const char* name;
        std::uint32_t bit;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*spoil)(SListenerParams&);
    };
    const Row rows[] = {
        {"position x NaN", msnd::LISTENER_POSITION,
         [](SListenerParams& p) { p.position.x = kNaN; }},
        {"velocity y inf", msnd::LISTENER_VELOCITY,
         [](SListenerParams& p) { p.velocity.y = kInf; }},
        {"front z -inf", msnd::LISTENER_FRONT, [](SListenerParams& p) { p.front.z = -kInf; }},
        {"top x NaN", msnd::LISTENER_TOP, [](SListenerParams& p) { p.top.x = kNaN; }},
        {"unit scale 0", msnd::LISTENER_UNIT_SCALE, [](SListenerParams& p) { p.unitScale = 0; }},
        {"unit scale denormal", msnd::LISTENER_UNIT_SCALE,
         [](SListenerParams& p) { p.unitScale = 1.0e-39f; }},
        {"unit scale inf", msnd::LISTENER_UNIT_SCALE,
         [](SListenerParams& p) { p.unitScale = kInf; }},
        {"unit scale NaN", msnd::LISTENER_UNIT_SCALE,
         [](SListenerParams& p) { p.unitScale = kNaN; }},
        {"rolloff below 0", msnd::LISTENER_ROLLOFF_SCALE,
         [](SListenerParams& p) { p.rolloffScale = -0.01f; }},
        {"rolloff above 10", msnd::LISTENER_ROLLOFF_SCALE,
         [](SListenerParams& p) { p.rolloffScale = 10.01f; }},
        {"rolloff NaN", msnd::LISTENER_ROLLOFF_SCALE,
         [](SListenerParams& p) { p.rolloffScale = kNaN; }},
        {"Doppler above 10", msnd::LISTENER_DOPPLER_SCALE,
         [](SListenerParams& p) { p.dopplerScale = 10.5f; }},
        {"Doppler below 0", msnd::LISTENER_DOPPLER_SCALE,
         [](SListenerParams& p) { p.dopplerScale = -1.0f; }},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        SListenerParams before;
        msnd::getListener(listener, &before);
        // Taken after initListener, so it already holds the view matrix that the later apply has
        // to reproduce.
        const msnd::SListenerState stateBefore = listener.state;
        SListenerParams bad = validParams();
        r.spoil(bad);

        // All seven members are selected and six are valid, so this also shows that the good ones
        // are not stored alongside a bad one.
        EXPECT_EQ(msnd::setListener(listener, bad, msnd::LISTENER_ALL), msnd::MSND_E_INVALID_ARG)
            << r.name;
        SListenerParams after;
        msnd::getListener(listener, &after);
        // A byte comparison is possible because the record consists of floats without padding.
        EXPECT_EQ(std::memcmp(&after, &before, sizeof after), 0) << r.name;
        EXPECT_EQ(listener.dirty, 0u) << r.name;
        // With no dirty bit nothing is copied, but the view is still rebuilt. The same inputs must
        // give the same bytes.
        msnd::applyListener(listener);
        EXPECT_EQ(std::memcmp(&listener.state, &stateBefore, sizeof stateBefore), 0) << r.name;

        // Unselected, the bad member is neither checked nor stored; the others are.
        const std::uint32_t others = msnd::LISTENER_ALL & ~r.bit;
        // others is the full mask without the spoiled bit, for example 0x7F & ~0x1 = 0x7E for the
        // position.
        EXPECT_EQ(msnd::setListener(listener, bad, others), msnd::MSND_OK) << r.name;
        EXPECT_EQ(listener.dirty, others) << r.name;
        msnd::getListener(listener, &after);
        // Only the bad member keeps its old value.
        SListenerParams mixed = validParams();
        // Builds the expected record: the new values with the unselected member put back to its
        // old one. For front and top the old and new values coincide, so those rows show just that
        // the spoiled value stays out.
        switch (r.bit) {
            case msnd::LISTENER_POSITION:
                mixed.position = before.position;
                break;
            case msnd::LISTENER_VELOCITY:
                mixed.velocity = before.velocity;
                break;
            case msnd::LISTENER_FRONT:
                mixed.front = before.front;
                break;
            case msnd::LISTENER_TOP:
                mixed.top = before.top;
                break;
            case msnd::LISTENER_UNIT_SCALE:
                mixed.unitScale = before.unitScale;
                break;
            case msnd::LISTENER_ROLLOFF_SCALE:
                mixed.rolloffScale = before.rolloffScale;
                break;
            default:
                mixed.dopplerScale = before.dopplerScale;
                break;
        }
        EXPECT_EQ(std::memcmp(&after, &mixed, sizeof after), 0) << r.name;
    }
}

TEST(MsndListenerTest, SetListenerAcceptsTheBoundsAndIgnoresAnEmptyMask) {
    SListener3D listener = initialisedListener();
    SListenerParams p = validParams();
    p.position.w = kNaN;  // only x, y and z are checked
    // Both ends of each range count as valid. The last pass stores FLT_MAX and 10, which the check
    // near the end relies on.
    for (const float unit : {FLT_MIN, FLT_MAX}) {
        for (const float scale : {0.0f, 10.0f}) {
            p.unitScale = unit;
            p.rolloffScale = scale;
            p.dopplerScale = scale;
            EXPECT_EQ(msnd::setListener(listener, p, msnd::LISTENER_ALL), msnd::MSND_OK);
        }
    }
    // Clears the dirty bits left by the loop, so the zero expected below can only come from the
    // two ignored calls.
    msnd::applyListener(listener);
    SListenerParams nothing;
    std::memset(&nothing, 0xFF, sizeof nothing);  // NaNs everywhere
    // 0x80 lies outside LISTENER_ALL and is masked away, so this call ends like the zero mask:
    // success, with the NaN record neither checked nor stored.
    EXPECT_EQ(msnd::setListener(listener, nothing, 0x80), msnd::MSND_OK);
    EXPECT_EQ(msnd::setListener(listener, nothing, 0), msnd::MSND_OK);
    EXPECT_EQ(listener.dirty, 0u);
    SListenerParams stored;
    msnd::getListener(listener, &stored);
    // Still the loop's last value, so neither ignored call reached the record.
    EXPECT_EQ(stored.unitScale, FLT_MAX);
    // A null destination is allowed and does nothing.
    msnd::getListener(listener, nullptr);
}

// Follows one listener through two rounds of store and apply, calculating the same emitter before
// and after each apply.
TEST(MsndListenerTest, StoredMembersTakeEffectOnlyWhenApplied) {
    SListener3D listener = initialisedListener();
    SEmitter3D emitter = emitterAt({0, 0, -10, 0});
    SListenerParams p = validParams();
    p.position = {0, 0, 10, 0};
    p.front = {1, 0, 0, 0};
    p.unitScale = 2.0f;
    // p also carries a new front and unit scale, but only the position is selected, so those two
    // must wait for the second round.
    ASSERT_EQ(msnd::setListener(listener, p, msnd::LISTENER_POSITION), msnd::MSND_OK);
    EXPECT_EQ(listener.dirty, msnd::LISTENER_POSITION);

    SListenerParams stored;
    msnd::getListener(listener, &stored);
    EXPECT_EQ(stored.position.z, 10.0f);  // the record, applied or not
    msnd::calculate(emitter, listener.state);
    // The state still has the listener at the origin, 10 from the emitter.
    EXPECT_FLOAT_EQ(emitter.distance, 10.0f);

    msnd::applyListener(listener);
    EXPECT_EQ(listener.dirty, 0u);
    msnd::calculate(emitter, listener.state);
    // The listener now stands at z = 10 and the emitter at z = -10, hence 20. Front is unchanged,
    // so the emitter stays straight ahead.
    EXPECT_FLOAT_EQ(emitter.distance, 20.0f);
    EXPECT_NEAR(emitter.panY, -1.0f, 1e-6f);

    // Front and unit scale stored together; velocity given but not selected.
    ASSERT_EQ(msnd::setListener(listener, p, msnd::LISTENER_FRONT | msnd::LISTENER_UNIT_SCALE),
              msnd::MSND_OK);
    // The new front is stored but not applied, so the pan still points ahead.
    msnd::calculate(emitter, listener.state);
    EXPECT_NEAR(emitter.panY, -1.0f, 1e-6f);
    EXPECT_EQ(listener.state.speedOfSound, 343.5f);
    msnd::applyListener(listener);
    msnd::calculate(emitter, listener.state);
    EXPECT_NEAR(emitter.panX, -1.0f, 1e-6f);  // facing +x, the emitter is to the left
    EXPECT_NEAR(emitter.panY, 0.0f, 1e-6f);
    // The speed of sound is derived from the unit scale during the apply, not when the scale is
    // stored.
    EXPECT_EQ(listener.state.speedOfSound, 343.5f / 2.0f);
    // p had 0.5 here, but LISTENER_VELOCITY was in neither mask.
    EXPECT_EQ(listener.state.velocity.x, 0.0f);
}

TEST(MsndListenerTest, ConstructionAndDeviceDefaults) {
    // Constructed but not initialised: the rear angle is 120 degrees here, against 110 or 135
    // after initListener.
    SListener3D fresh;
    float front = 0;
    float rear = 0;
    msnd::getSpeakerAngles(fresh, &front, &rear);
    EXPECT_FLOAT_EQ(front, static_cast<float>(30 * kDeg));
    EXPECT_FLOAT_EQ(rear, static_cast<float>(120 * kDeg));
    float radius = 0;
    // Starts away from the expected 0 so that the getter has to write it.
    float factor = 1;
    msnd::getListenerFocus(fresh, &radius, &factor);
    EXPECT_EQ(radius, -1.0f);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(fresh.state.speedOfSound, 343.5f);
    EXPECT_EQ(fresh.dirty, 0u);

    struct Row {
        std::uint32_t speakerChannels;
        std::uint32_t deviceChannels;
        double front;
        double rear;
    };
    // One count below 3 is enough for the 45/135 pair, whichever of the two it is.
    const Row rows[] = {{8, 2, 45, 135}, {2, 8, 45, 135}, {8, 8, 30, 110}, {6, 6, 30, 110}};
    for (const Row& r : rows) {
        SListener3D listener;
        msnd::initListener(listener, r.speakerChannels, r.deviceChannels);
        msnd::getSpeakerAngles(listener, &front, &rear);
        EXPECT_FLOAT_EQ(front, static_cast<float>(r.front * kDeg));
        EXPECT_FLOAT_EQ(rear, static_cast<float>(r.rear * kDeg));
        // Exact, because the left angle is the negated copy of the same float.
        EXPECT_EQ(listener.state.speakerAngles[0], -front);
        EXPECT_EQ(listener.state.speakerAngles[2], -rear);
        EXPECT_EQ(listener.dirty, 0u);
        SListenerParams stored;
        msnd::getListener(listener, &stored);
        EXPECT_EQ(stored.front.z, -1.0f);
        EXPECT_EQ(stored.top.y, 1.0f);
        EXPECT_EQ(stored.unitScale, 1.0f);
        EXPECT_EQ(listener.state.front.z, -1.0f);
        SEmitter3D emitter = emitterAt({0, 0, -5, 0});
        msnd::calculate(emitter, listener.state);
        // The constructor leaves front at zero, so an emitter panned fully to the front shows that
        // initListener also rebuilt the view.
        EXPECT_NEAR(emitter.panY, -1.0f, 1e-6f);
    }

    SEmitter3D emitter;
    // Fills every field with a pattern, so a default that initEmitter failed to write would show
    // up in the checks below.
    std::memset(&emitter, 0x5A, sizeof emitter);
    // The pattern read as a float is an ordinary number, not NaN, so the equality check at the end
    // can hold.
    const float lowPass = emitter.lowPassFactor;
    msnd::initEmitter(emitter);
    EXPECT_EQ(emitter.minDistance, 1.0f);
    EXPECT_EQ(emitter.maxDistance, 1.0e9f);
    EXPECT_EQ(emitter.volume, 1.0f);
    EXPECT_EQ(emitter.attenuatedVolume, 1.0f);
    EXPECT_EQ(emitter.doppler, 1.0f);
    EXPECT_EQ(emitter.lowPassCutoff, 0);
    EXPECT_EQ(emitter.panEnabled, 1);
    EXPECT_EQ(emitter.scaledRadii, 0);
    EXPECT_EQ(emitter.position.x, 0.0f);
    EXPECT_EQ(emitter.lowPassFactor, lowPass);  // the owner's
}

TEST(MsndListenerTest, SpeakerAngleChecks) {
    // The nearest floats on either side of pi/2 and just below pi, used to show that the bounds
    // are strict to the last bit.
    const float below = std::nextafter(kHalfPiF, 0.0f);
    const float above = std::nextafter(kHalfPiF, 4.0f);
    const float belowPi = std::nextafter(kPiF, 0.0f);
    struct Row {
        float front;
        float rear;
        bool accepted;
    };
    // pi/2 itself is refused both as front and as rear, while its two neighbours are accepted as a
    // pair. NaN is refused in either place.
    const Row rows[] = {
        {kHalfPiF, 2.0f, false}, {0.0f, 2.0f, false}, {-0.1f, 2.0f, false},
        {0.5f, kHalfPiF, false}, {0.5f, kPiF, false}, {0.5f, 3.5f, false},
        {kNaN, 2.0f, false},     {0.5f, kNaN, false}, {below, above, true},
        {0.01f, belowPi, true},  {0.6f, 2.5f, true},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        const msnd::SListenerState before = listener.state;
        const std::int32_t result = msnd::setSpeakerAngles(listener, r.front, r.rear);
        float front = 0;
        float rear = 0;
        msnd::getSpeakerAngles(listener, &front, &rear);
        if (r.accepted) {
            EXPECT_EQ(result, msnd::MSND_OK) << r.front << "/" << r.rear;
            // The angles must come back unchanged, since they are stored without conversion.
            EXPECT_EQ(front, r.front);
            EXPECT_EQ(rear, r.rear);
            EXPECT_EQ(listener.state.speakerAngles[0], -r.front);
            EXPECT_EQ(listener.state.speakerAngles[2], -r.rear);
        } else {
            EXPECT_EQ(result, msnd::MSND_E_INVALID_ARG) << r.front << "/" << r.rear;
            // Covers the whole state, so a refused pair may not leave even one of the four angles
            // changed.
            EXPECT_EQ(std::memcmp(&listener.state, &before, sizeof before), 0);
        }
    }
}

TEST(MsndListenerTest, FocusRadiusAndBiasChecks) {
    struct Row {
        float radius;
        float factor;
        bool accepted;
        float pointZ;
    };
    // -0.0 is not below 0, so it counts as zero and is refused, and 1.0e-38 lies under the
    // smallest allowed radius. A negative radius is accepted with any valid factor but puts the
    // point at 0, whereas 4 with factor -1 gives -4.
    const Row rows[] = {
        {0.0f, 0.5f, false, 0},         {-0.0f, 0.5f, false, 0},
        {1.0e-38f, 0.5f, false, 0},     {kNaN, 0.5f, false, 0},
        {kInf, 0.5f, false, 0},         {4.0f, 1.0001f, false, 0},
        {4.0f, kNaN, false, 0},         {1.17549e-37f, 1.0f, true, 1.17549e-37f},
        {4.0f, 0.5f, true, 2.0f},       {4.0f, -1.0f, true, -4.0f},
        {FLT_MAX, 1.0f, true, FLT_MAX}, {-1.0f, 0.5f, true, 0.0f},
        {-0.25f, -1.0f, true, 0.0f},
    };
    for (const Row& r : rows) {
        SListener3D listener = initialisedListener();
        // A valid focus comes first: 3 x 0.25 puts the point at 0.75. A refused call must leave
        // all three values standing, and an accepted one must replace them.
        ASSERT_EQ(msnd::setListenerFocus(listener, 3.0f, 0.25f), msnd::MSND_OK);
        const std::int32_t result = msnd::setListenerFocus(listener, r.radius, r.factor);
        float radius = 0;
        float factor = 0;
        // Each call passes null for the other output, which shows that the two are optional
        // independently.
        msnd::getListenerFocus(listener, &radius, nullptr);
        msnd::getListenerFocus(listener, nullptr, &factor);
        if (r.accepted) {
            EXPECT_EQ(result, msnd::MSND_OK) << r.radius << ", " << r.factor;
            EXPECT_EQ(radius, r.radius);
            EXPECT_EQ(factor, r.factor);
            EXPECT_EQ(listener.state.focusPoint.z, r.pointZ);
        } else {
            EXPECT_EQ(result, msnd::MSND_E_INVALID_ARG) << r.radius << ", " << r.factor;
            EXPECT_EQ(radius, 3.0f);
            EXPECT_EQ(factor, 0.25f);
            EXPECT_EQ(listener.state.focusPoint.z, 0.75f);
        }
    }

    SListener3D listener = initialisedListener();
    float bias = 0;
    // 0.3 comes last on purpose: it is the value the refused calls below must leave in place.
    for (const float b : {-1.0f, 1.0f, 0.3f}) {
        EXPECT_EQ(msnd::setFrontBackBias(listener, b), msnd::MSND_OK);
        msnd::getFrontBackBias(listener, &bias);
        EXPECT_EQ(bias, b);
    }
    // The values just past each end are refused along with NaN and infinity, and the getter is
    // asked after every attempt.
    for (const float b : {1.01f, -1.01f, kNaN, kInf}) {
        EXPECT_EQ(msnd::setFrontBackBias(listener, b), msnd::MSND_E_INVALID_ARG);
        msnd::getFrontBackBias(listener, &bias);
        EXPECT_EQ(bias, 0.3f);
    }
}

}  // namespace msnd_listener_test
