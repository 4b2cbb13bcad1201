/*
 * Checks how UI animations are read from XML, evaluated at a time and kept in a library by file
 * path. The reading tests build document text, parse it and pass its first "anim" element to
 * UIAnim::readXml, while the curve tests fill in keys by hand and call UIAnimCurve::evaluate.
 * UIAnim::evaluate is then tested on animations read from text, where the curves' results are
 * converted into the fields of UIAnimValues. The library tests write real files through their
 * fixture, because loading depends on what is on disk and on which paths were loaded before.
 */
#include "ui/anim/ui_anim_library.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cmath>
#include <limits>
#include <string>

#include "scene/curve/easing.h"
#include "system/files/files_test_support.h"
#include "testing/engine_heaps.h"

namespace vantor {
namespace {

// The first "anim" of a "root" document text, read.
UIAnim uiAnimTestRead(const std::string& xml) {
    // The document dies when this function returns, so the tests rely on the animation holding
    // nothing that points into it.
    tinyxml2::XMLDocument doc;
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and so need a
    // void function. Text that does not parse is reported and the reading still goes on.
    EXPECT_EQ(doc.Parse(xml.c_str()), tinyxml2::XML_SUCCESS) << xml;
    UIAnim anim;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("root");
    // A missing "root" and a missing "anim" both reach readXml as null.
    anim.readXml(root != nullptr ? root->FirstChildElement("anim") : nullptr);
    return anim;
}

// One curve of the attribute and interpolation holding the key elements.
std::string uiAnimTestCurve(const std::string& attr, const std::string& keys,
                            const std::string& interpolate = "") {
    std::string curve = "<curve attr=\"" + attr + "\"";
    // Without a name the attribute is left out altogether instead of being written empty, so such
    // a curve shows what a missing interpolation gives.
    if (!interpolate.empty()) curve += " interpolate=\"" + interpolate + "\"";
    return curve + ">" + keys + "</curve>";
}

// The curves go in as one text, in their order. Several results of uiAnimTestCurve can be joined
// with +, which is how the tests put more than one curve into an animation.
std::string uiAnimTestDoc(const std::string& curves, const std::string& name = "a") {
    return "<root><anim name=\"" + name + "\">" + curves + "</anim></root>";
}

// The default easing 0.5 and edging 0 are what a key element without these attributes reads as,
// which KeysTable checks, so keys made by hand match keys that were read.
UIAnimKey uiAnimTestKey(float time, Vector4 value, float easing = 0.5f, float edging = 0.0f) {
    UIAnimKey k;
    k.time = time;
    k.value = value;
    k.easing = easing;
    k.edging = edging;
    return k;
}

// With the default tolerance of 0 the components must be equal. Pass a tolerance where the
// expected number is itself rounded, as with radians.
void uiAnimExpectVec(const Vector4& v, float x, float y, float z, float w, float tolerance = 0.0f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
    EXPECT_NEAR(v.w, w, tolerance);
}

TEST(UIAnimNames, InterpolationAndAttributeTables) {
    // The order matters: the loop below takes a name's place in this list as its number.
    const char* const easing[] = {
        "easing_insine",     "easing_outsine",    "easing_inoutsine",    "easing_inquad",
        "easing_outquad",    "easing_inoutquad",  "easing_incubic",      "easing_outcubic",
        "easing_inoutcubic", "easing_inquart",    "easing_outquart",     "easing_inoutquart",
        "easing_inquint",    "easing_outquint",   "easing_inoutquint",   "easing_inexpo",
        "easing_outexpo",    "easing_inoutexpo",  "easing_incirc",       "easing_outcirc",
        "easing_inoutcirc",  "easing_inback",     "easing_outback",      "easing_inoutback",
        "easing_inelastic",  "easing_outelastic", "easing_inoutelastic", "easing_inbounce",
        "easing_outbounce",  "easing_inoutbounce"};
    // Numbers 0 to 2 belong to linear, constant and spline, so the easing names start at 3.
    // "easing_inquad" at index 3 must give 6.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(uiAnimInterpolationByName(easing[i]), i + 3) << easing[i];
    EXPECT_EQ(uiAnimInterpolationByName("linear"), 0);
    EXPECT_EQ(uiAnimInterpolationByName("constant"), 1);
    EXPECT_EQ(uiAnimInterpolationByName("spline"), 2);
    // Names compare exactly; anything else is linear.
    for (const char* other : {"Linear", "CONSTANT", "easing_inquad ", "cubic", ""})
        EXPECT_EQ(uiAnimInterpolationByName(other), 0) << other;
    // A null name is taken as linear too, so a caller may pass on an attribute that is not there.
    EXPECT_EQ(uiAnimInterpolationByName(nullptr), 0);

    // Each known attribute has one bit of its own, so the bits of several curves can be joined
    // into one mask. The fourteen bits from 0x1 to 0x2000 make 0x3FFF together, the full mask
    // expected in ValuesByAttribute. Names that differ in case or spelling give 0, which adds
    // nothing to a mask.
    const struct {
        const char* name;
        std::uint32_t bit;
    } attrs[] = {{"pos", 0x1},
                 {"rot", 0x2},
                 {"scale", 0x4},
                 {"color", 0x8},
                 {"image_no", 0x10},
                 {"offset_uvwh", 0x20},
                 {"width", 0x40},
                 {"height", 0x80},
                 {"scale_width", 0x100},
                 {"scale_height", 0x200},
                 {"scale_tex_width", 0x400},
                 {"scale_tex_height", 0x800},
                 {"scale_tex_width_rev", 0x1000},
                 {"scale_tex_height_rev", 0x2000},
                 {"Pos", 0},
                 {"position", 0},
                 {"", 0}};
    for (const auto& a : attrs) EXPECT_EQ(uiAnimAttrByName(a.name), a.bit) << a.name;
    EXPECT_EQ(uiAnimAttrByName(nullptr), 0u);
}

// How key elements are read: times, the curve's default under the value, dropped keys.
TEST(UIAnimRead, KeysTable) {
    // Each row is one curve without an interpolation. The first value shows the default of the
    // attribute with the numbers given laid over it from the left: "10,20" on a color default of
    // 255 in all four gives (10, 20, 255, 255). In the row with a key going back, 0.5 is dropped
    // because 1 was already kept, and 2 is still accepted after it.
    const struct {
        const char* what;
        std::string attr;
        std::string keys;
        std::vector<float> times;
        Vector4 firstValue;
    } cases[] = {
        {"frame is thirtieths", "pos", "<key frame=\"15\"/>", {0.5f}, {0, 0, 0, 1}},
        {"time replaces frame", "pos", "<key frame=\"15\" time=\"2\"/>", {2.0f}, {0, 0, 0, 1}},
        {"a key going back is dropped",
         "pos",
         "<key time=\"0\"/><key time=\"1\"/><key time=\"0.5\"/><key time=\"2\"/>",
         {0.0f, 1.0f, 2.0f},
         {0, 0, 0, 1}},
        {"negative and NaN times are dropped",
         "pos",
         "<key time=\"-0.1\"/><key time=\"nan\"/><key frame=\"-3\"/><key time=\"0.25\"/>",
         {0.25f},
         {0, 0, 0, 1}},
        {"equal times stay",
         "pos",
         "<key time=\"1\"/><key time=\"1\"/>",
         {1.0f, 1.0f},
         {0, 0, 0, 1}},
        {"unreadable numbers give 0",
         "pos",
         "<key frame=\"x\" time=\"abc\"/>",
         {0.0f},
         {0, 0, 0, 1}},
        {"one value on scale", "scale", "<key value=\"3\"/>", {0.0f}, {3, 1, 1, 1}},
        {"two values on color", "color", "<key value=\"10,20\"/>", {0.0f}, {10, 20, 255, 255}},
        {"scale_width default", "scale_width", "<key/>", {0.0f}, {1, 0, 0, 0}},
        {"unknown attribute", "wobble", "<key value=\"4\"/>", {0.0f}, {4, 0, 0, 1}},
        {"elements of other names are skipped",
         "pos",
         "<Key time=\"1\"/><frame time=\"2\"/><key time=\"3\"/>",
         {3.0f},
         {0, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const UIAnim anim = uiAnimTestRead(uiAnimTestDoc(uiAnimTestCurve(c.attr, c.keys)));
        // The sizes are asserted before anything is indexed, so a wrong count ends the test
        // instead of reading past the end.
        ASSERT_EQ(anim.curves.size(), 1u);
        const UIAnimCurve& curve = anim.curves[0];
        ASSERT_EQ(curve.keys.size(), c.times.size());
        for (std::size_t i = 0; i < c.times.size(); ++i)
            EXPECT_FLOAT_EQ(curve.keys[i].time, c.times[i]);
        uiAnimExpectVec(curve.keys[0].value, c.firstValue.x, c.firstValue.y, c.firstValue.z,
                        c.firstValue.w);
        // No row sets easing or edging, so the first key must carry the defaults in all of them.
        EXPECT_EQ(curve.keys[0].easing, 0.5f);
        EXPECT_EQ(curve.keys[0].edging, 0.0f);
    }
}

TEST(UIAnimRead, AnimationFieldsLengthAndMask) {
    // The curves cover a known easing, an unknown attribute, a misspelt interpolation and a curve
    // without keys. The "other" element has a key at 9, which would show in the length if it were
    // read as a curve.
    const UIAnim anim = uiAnimTestRead(
        "<root><anim name=\"pop\">"
        "<curve attr=\"scale\" interpolate=\"easing_outback\"><key/><key frame=\"9\"/></curve>"
        "<curve attr=\"wobble\"><key time=\"2.5\"/></curve>"
        "<curve attr=\"color\" interpolate=\"Linear\"><key time=\"1\" easing=\"0.25\" "
        "edging=\"0.75\"/></curve>"
        "<curve attr=\"pos\" interpolate=\"spline\"/>"
        "<other attr=\"rot\"><key time=\"9\"/></other>"
        "</anim></root>");
    EXPECT_EQ(anim.name, "pop");
    ASSERT_EQ(anim.curves.size(), 4u);
    // "easing_outback" is at index 22 of the name list, and 22 + 3 is 25.
    EXPECT_EQ(anim.curves[0].interpolation, 25);
    EXPECT_EQ(anim.curves[1].attribute, 0u);
    // "Linear" does not match because of its capital, and falls back to 0.
    EXPECT_EQ(anim.curves[2].interpolation, 0);
    EXPECT_EQ(anim.curves[2].keys[0].easing, 0.25f);
    EXPECT_EQ(anim.curves[2].keys[0].edging, 0.75f);
    EXPECT_EQ(anim.curves[3].interpolation, 2);
    // The unknown attribute's key counts towards the length, not the mask.
    EXPECT_FLOAT_EQ(anim.length, 2.5f);
    // The "pos" curve counts here although it has no keys. The bit of "rot" is missing because its
    // element is not a curve.
    EXPECT_EQ(anim.mask, 0x4u | 0x8u | 0x1u);

    // Without a name attribute the animation is called "none". A curve without keys leaves the
    // length at 0 and still sets its bit.
    const UIAnim unnamed = uiAnimTestRead("<root><anim><curve attr=\"pos\"/></anim></root>");
    EXPECT_EQ(unnamed.name, "none");
    EXPECT_EQ(unnamed.length, 0.0f);
    EXPECT_EQ(unnamed.mask, 0x1u);
}

TEST(UIAnimCurveEval, OutsideTheKeysAndLinearConstant) {
    UIAnimCurve curve;
    curve.defaultValue = {1, 2, 3, 4};
    // The curve's own default is the result while there are no keys to take a value from.
    uiAnimExpectVec(curve.evaluate(0.5f), 1, 2, 3, 4);  // no keys
    curve.keys = {uiAnimTestKey(1.0f, {10, 20, 30, 40}), uiAnimTestKey(3.0f, {20, 0, 30, 80})};
    // Up to and including the first key's time its value holds. NaN ends up here as well, so a
    // broken time gives a value of the curve and not NaN.
    for (float t : {-5.0f, 0.0f, 0.5f, 1.0f, std::numeric_limits<float>::quiet_NaN()})
        uiAnimExpectVec(curve.evaluate(t), 10, 20, 30, 40);
    // From the last key's time on its value holds, for infinity too.
    for (float t : {3.0f, 3.5f, 1e30f, std::numeric_limits<float>::infinity()})
        uiAnimExpectVec(curve.evaluate(t), 20, 0, 30, 80);
    // The interpolation has not been set yet, so this is the default, linear. 1.5 lies (1.5 - 1) /
    // (3 - 1) = 0.25 into the segment: x is 10 + 0.25 * 10 = 12.5 and y is 20 - 0.25 * 20 = 15.
    uiAnimExpectVec(curve.evaluate(1.5f), 12.5f, 15, 30, 50);
    curve.interpolation = 99;  // any other number is linear
    uiAnimExpectVec(curve.evaluate(2.0f), 15, 10, 30, 60);
    curve.interpolation = UI_ANIM_CONSTANT;
    // Constant keeps the earlier key right up to the later key's time and jumps there.
    uiAnimExpectVec(curve.evaluate(2.999f), 10, 20, 30, 40);
    uiAnimExpectVec(curve.evaluate(3.0f), 20, 0, 30, 80);

    // A zero-length segment holds the earlier key up to the later one.
    curve.interpolation = UI_ANIM_LINEAR;
    curve.keys = {uiAnimTestKey(0.0f, {0, 0, 0, 0}), uiAnimTestKey(1.0f, {5, 5, 5, 5}),
                  uiAnimTestKey(1.0f, {9, 9, 9, 9})};
    // Time 1 still belongs to the segment that ends at the first of the two equal keys. The second
    // one takes over after it, which gives a step without dividing by the zero length.
    uiAnimExpectVec(curve.evaluate(1.0f), 5, 5, 5, 5);
    uiAnimExpectVec(curve.evaluate(1.5f), 9, 9, 9, 9);
}

TEST(UIAnimCurveEval, EasingWithEqualComponentsSkipsTheFunction) {
    const float inf = std::numeric_limits<float>::infinity();
    UIAnimCurve curve;
    // This name is number 7, which runs engine function 5, the number passed to evaluateEasing
    // below.
    curve.interpolation = uiAnimInterpolationByName("easing_outquad");
    // x and w change, y and z are the same in both keys. Time 0.5 of a segment of length 2 is the
    // fraction 0.25.
    curve.keys = {uiAnimTestKey(0.0f, {0, inf, 5, -2}), uiAnimTestKey(2.0f, {10, inf, 5, 6})};
    const Vector4 v = curve.evaluate(0.5f);
    // Easing from inf to inf would give NaN; equal components come back as they are.
    EXPECT_EQ(v.y, inf);
    EXPECT_EQ(v.z, 5.0f);
    // The engine function is given the start and the end value, not the start and the difference:
    // w runs from -2 to 6 and passes 6.
    EXPECT_EQ(v.x, evaluateEasing(5, 0.25f, 0.0f, 10.0f, 1.0f));
    EXPECT_EQ(v.w, evaluateEasing(5, 0.25f, -2.0f, 6.0f, 1.0f));
    EXPECT_NE(v.x, 2.5f);  // not the straight line

    // Every easing number runs the engine function of number - 2 on the segment fraction.
    for (std::int32_t m = UI_ANIM_EASING_FIRST; m <= UI_ANIM_EASING_LAST; ++m) {
        curve.interpolation = m;
        // The segment starts at 1 and is 4 long, so time 2 is the fraction 0.25. This would fail
        // if the time itself were passed instead of the fraction.
        curve.keys = {uiAnimTestKey(1.0f, {0, 0, 0, 0}), uiAnimTestKey(5.0f, {8, 8, 8, -8})};
        const Vector4 e = curve.evaluate(2.0f);
        EXPECT_EQ(e.x, evaluateEasing(m - 2, 0.25f, 0.0f, 8.0f, 1.0f)) << m;
        EXPECT_EQ(e.w, evaluateEasing(m - 2, 0.25f, 0.0f, -8.0f, 1.0f)) << m;
        // At the last key the key's value is returned as it is, whatever the easing function would
        // give at its end.
        uiAnimExpectVec(curve.evaluate(5.0f), 8, 8, 8, -8);
    }
}

// The spline against the Hermite basis written out, blended towards the straight line.
TEST(UIAnimCurveEval, SplineHermiteAndEdging) {
    // The segments are 1, 2 and 1 long, so a spline that used the time instead of the fraction
    // would show in the middle one. The easings and edgings differ between the keys so that mixing
    // up the two ends changes the result.
    const std::vector<UIAnimKey> keys = {
        uiAnimTestKey(0.0f, {0, 10, 0, 1}, 0.5f, 0.0f),
        uiAnimTestKey(1.0f, {4, 6, 2, 1}, 0.3f, 0.0f),
        uiAnimTestKey(3.0f, {1, 6, -2, 3}, 0.8f, 1.0f),
        uiAnimTestKey(4.0f, {5, 0, 0, 3}, 0.5f, 0.5f),
    };
    // The key difference, (0, 0, 0, 1) with a missing key.
    auto diff = [&](int k1, int k0, int j) -> double {
        // Either end of the row can lack a neighbour: the first segment has no key before it and
        // the last has none after it.
        if (k0 < 0 || k1 >= static_cast<int>(keys.size())) return j == 3 ? 1.0 : 0.0;
        return static_cast<double>(keys[k1].value.data()[j]) - keys[k0].value.data()[j];
    };
    // i is the index of the later key of the segment, d the fraction within it and j the
    // component.
    auto expected = [&](int i, double d, int j) {
        const double a = keys[i - 1].value.data()[j];
        const double b = keys[i].value.data()[j];
        const double e0 = keys[i - 1].easing;
        const double e1 = keys[i].easing;
        // At a key, easing weighs the difference to the next key and 1 - easing the difference
        // from the one before. For x in the first segment this gives t0 = 0 * 0.5 + 4 * 0.5 = 2
        // and t1 = 4 * 0.7 - 3 * 0.3 = 1.9. The differences are not divided by the segments'
        // lengths.
        const double t0 = diff(i - 1, i - 2, j) * (1 - e0) + diff(i, i - 1, j) * e0;
        const double t1 = diff(i, i - 1, j) * (1 - e1) + diff(i + 1, i, j) * e1;
        const double h = (2 * d * d * d - 3 * d * d + 1) * a + (d * d * d - 2 * d * d + d) * t0 +
                         (-2 * d * d * d + 3 * d * d) * b + (d * d * d - d * d) * t1;
        // The edging runs linearly from one key to the other: 0 keeps the spline, 1 gives the
        // straight line. In the segment from key 1 to key 2 it goes from 0 to 1, so the curve
        // straightens on the way.
        double w = keys[i - 1].edging * (1 - d) + keys[i].edging * d;
        w = std::fmin(std::fmax(w, 0.0), 1.0);
        return h * (1 - w) + (b * d + a * (1 - d)) * w;
    };
    UIAnimCurve curve;
    curve.interpolation = UI_ANIM_SPLINE;
    curve.keys = keys;
    const struct {
        float t;
        int segment;
        // The fraction is written out rather than computed from t: 1.5 is 0.25 of the way from 1
        // to 3.
        double d;
    } cases[] = {{0.25f, 1, 0.25}, {0.5f, 1, 0.5}, {1.5f, 2, 0.25},
                 {2.0f, 2, 0.5},   {3.5f, 3, 0.5}, {3.9f, 3, 0.9}};
    for (const auto& c : cases) {
        const Vector4 v = curve.evaluate(c.t);
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(v.data()[j], expected(c.segment, c.d, j), 1e-4) << c.t << " " << j;
    }
    // A missing key's difference is (0, 0, 0, 1): w bends although both keys hold 1.
    EXPECT_NEAR(curve.evaluate(0.25f).w, 1.0421875f, 1e-6f);
    // Edging 1 at both ends is the straight line.
    curve.keys[1].edging = 1.0f;
    uiAnimExpectVec(curve.evaluate(2.0f), 2.5f, 6.0f, 0.0f, 2.0f, 1e-6f);
    // The keys themselves are met exactly.
    uiAnimExpectVec(curve.evaluate(1.0f), 4, 6, 2, 1);
    uiAnimExpectVec(curve.evaluate(3.0f), 1, 6, -2, 3);
}

TEST(UIAnimEval, ValuesByAttribute) {
    // Except for "image_no" the curves have a single key, so their values are the same at any time
    // and the conversions can be checked without interpolation.
    const UIAnim anim = uiAnimTestRead(uiAnimTestDoc(
        uiAnimTestCurve("pos", "<key value=\"1,2,3,9\"/>") +
        uiAnimTestCurve("rot", "<key value=\"180,90,-45\"/>") +
        uiAnimTestCurve("scale", "<key value=\"2,3,4,5\"/>") +
        uiAnimTestCurve("color", "<key value=\"127.6,256,-1,0.4\"/>") +
        uiAnimTestCurve("image_no", "<key value=\"0\"/><key time=\"1\" value=\"4\"/>") +
        uiAnimTestCurve("offset_uvwh", "<key value=\"1,2,3,4\"/>") +
        uiAnimTestCurve("width", "<key value=\"11\"/>") +
        uiAnimTestCurve("height", "<key value=\"12\"/>") +
        uiAnimTestCurve("scale_width", "<key value=\"0.1\"/>") +
        uiAnimTestCurve("scale_height", "<key value=\"0.2\"/>") +
        uiAnimTestCurve("scale_tex_width", "<key value=\"0.3\"/>") +
        uiAnimTestCurve("scale_tex_height", "<key value=\"0.4\"/>") +
        uiAnimTestCurve("scale_tex_width_rev", "<key value=\"0.5\"/>") +
        uiAnimTestCurve("scale_tex_height_rev", "<key value=\"0.6\"/>") +
        uiAnimTestCurve("wobble", "<key value=\"99,99,99,99\"/>") +
        // A later curve of one attribute wins.
        uiAnimTestCurve("width", "<key value=\"13\"/>")));
    UIAnimValues v;
    anim.evaluate(0.55f, v);
    // All fourteen known bits are set. The "wobble" curve is evaluated into no field and adds no
    // bit.
    EXPECT_EQ(v.mask, 0x3FFFu);
    // Position, rotation and scale take three components. The fourth numbers given, 9 and 5, must
    // not come through.
    uiAnimExpectVec(v.position, 1, 2, 3, 0);
    // Rotations are written in degrees and come out in radians: 180 becomes pi.
    uiAnimExpectVec(v.rotation, 3.1415927f, 1.5707964f, -0.7853982f, 0, 1e-6f);
    uiAnimExpectVec(v.scale, 2, 3, 4, 0);
    // 127.6 rounds to 128, 256 wraps to 0, -1 + 0.5 truncates to 0, 0.4 + 0.5 to 0.
    EXPECT_EQ(v.color, 0x00000080u);
    // At 0.55 between the keys 0 and 4 the value is 0.55 * 4 = 2.2.
    EXPECT_EQ(v.imageNo, 2);  // 2.2 truncated
    uiAnimExpectVec(v.offsetUvwh, 1, 2, 3, 4);
    EXPECT_EQ(v.width, 13.0f);
    EXPECT_EQ(v.height, 12.0f);
    EXPECT_FLOAT_EQ(v.scaleWidth, 0.1f);
    EXPECT_FLOAT_EQ(v.scaleHeight, 0.2f);
    EXPECT_FLOAT_EQ(v.scaleTexWidth, 0.3f);
    EXPECT_FLOAT_EQ(v.scaleTexHeight, 0.4f);
    EXPECT_FLOAT_EQ(v.scaleTexWidthRev, 0.5f);
    EXPECT_FLOAT_EQ(v.scaleTexHeightRev, 0.6f);

    // Only the curves' fields are written; a negative time is time 0.
    const UIAnim fade = uiAnimTestRead(
        uiAnimTestDoc(uiAnimTestCurve("color", "<key value=\"255,255,255,0\"/><key time=\"1\"/>")));
    UIAnimValues f;
    fade.evaluate(-3.0f, f);
    EXPECT_EQ(f.mask, 0x8u);
    // The first component is the lowest byte and alpha the highest, so a white with alpha 0 is
    // 0x00FFFFFF.
    EXPECT_EQ(f.color, 0x00FFFFFFu);
    // There is no scale curve, so the values keep the scale they were constructed with.
    uiAnimExpectVec(f.scale, 1, 1, 1, 0);
    // The second key has no value and takes the color default with alpha 255, so halfway alpha is
    // 127.5.
    fade.evaluate(0.5f, f);
    EXPECT_EQ(f.color >> 24, 128u);  // 127.5 + 0.5
}

TEST(UIAnimEval, ColourAndImageNumberOfExtremeValues) {
    const UIAnim anim = uiAnimTestRead(
        uiAnimTestDoc(uiAnimTestCurve("color", "<key value=\"nan,inf,1e30,-255.7\"/>") +
                      uiAnimTestCurve("image_no",
                                      "<key value=\"1e20\"/><key time=\"1\" value=\"nan\"/>"
                                      "<key time=\"2\" value=\"-1e20\"/>")));
    UIAnimValues v;
    anim.evaluate(0.0f, v);
    // No integer holds NaN or inf (0); 1e30 has no low bits; -255.2 truncates to -255 (0x01).
    EXPECT_EQ(v.color, 0x01000000u);
    // The image number stops at the ends of the 32-bit range, unlike the color bytes, which wrap.
    EXPECT_EQ(v.imageNo, INT32_MAX);
    anim.evaluate(1.0f, v);
    EXPECT_EQ(v.imageNo, 0);
    // Time 3 is past the last key at 2, so that key's value holds.
    anim.evaluate(3.0f, v);
    EXPECT_EQ(v.imageNo, INT32_MIN);
}

class UIAnimLibraryTest : public files_test::EngineFilesTest {
protected:
    // The name is relative to Saves/ui/, while loadFile takes the whole path.
    void writeAnim(const std::string& name, const std::string& text) {
        writeHost("Saves/ui/" + name, files_test::bytesOf(text));
    }
};

TEST_F(UIAnimLibraryTest, LoadsOnceFirstDefinitionStaysAndClearGivesMemoryBack) {
    vantor::VNMemoryAllocator& heap = heaps->defaultHeap();
    // The reading is taken before the library exists, so whatever the library itself allocates
    // counts towards the comparisons below.
    const std::size_t usedBefore = heap.getExactUsedSize();
    {
        UIAnimLibrary library;
        // The two "fade" animations differ in length, 1 against 5, which tells later which of them
        // was kept. "b" has no curves here and has one in the second file, for the same reason.
        writeAnim("uia_a.xml", "<root><anim name=\"fade\">" +
                                   uiAnimTestCurve("color", "<key/><key time=\"1\"/>") +
                                   "</anim><anim name=\"fade\">" +
                                   uiAnimTestCurve("color", "<key/><key time=\"5\"/>") +
                                   "</anim><anim name=\"b\"/><skip name=\"c\"/></root>");
        writeAnim("uia_b.xml", "<root><anim name=\"b\">" +
                                   uiAnimTestCurve("pos", "<key time=\"2\"/>") +
                                   "</anim><anim name=\"z\"/></root>");
        ASSERT_TRUE(library.loadFile("Saves/ui/uia_a.xml"));
        // Shows that the library's memory comes from this heap. Without it the equal readings
        // after clear would prove nothing.
        EXPECT_GT(heap.getExactUsedSize(), usedBefore);
        // The file changes on disk; loading the same path again reads nothing.
        writeAnim("uia_a.xml", "<root><anim name=\"late\"/></root>");
        // A path already loaded counts as success, though the new text is not read.
        EXPECT_TRUE(library.loadFile("Saves/ui/uia_a.xml"));
        EXPECT_EQ(library.find("late"), nullptr);
        ASSERT_TRUE(library.loadFile("Saves/ui/uia_b.xml"));

        const UIAnim* fade = library.find("fade");
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->length, 1.0f);  // the first in the file
        const UIAnim* b = library.find("b");
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->curves.empty());  // the first file's
        EXPECT_NE(library.find("z"), nullptr);
        EXPECT_EQ(library.find("c"), nullptr);
        EXPECT_EQ(library.find("Fade"), nullptr);
        EXPECT_EQ(library.find(nullptr), nullptr);

        // The animations found above go away with this, so fade and b must not be used after it.
        library.clear();
        EXPECT_EQ(library.find("fade"), nullptr);
        // The library still exists at this point, so clear itself gives the memory back and does
        // not leave it to the destructor.
        EXPECT_EQ(heap.getExactUsedSize(), usedBefore);
        // After a clear the path is read again, now with its new text.
        ASSERT_TRUE(library.loadFile("Saves/ui/uia_a.xml"));
        EXPECT_NE(library.find("late"), nullptr);
    }
    // The block has ended and the library with it, so this covers what was loaded after the clear.
    EXPECT_EQ(heap.getExactUsedSize(), usedBefore);
}

TEST_F(UIAnimLibraryTest, RejectedFilesAreNotRecorded) {
    UIAnimLibrary library;
    // "what" labels the trace and also becomes part of the file name, so each case has a path of
    // its own.
    const struct {
        const char* what;
        const char* text;  // null: no file
    } cases[] = {
        {"missing", nullptr},
        {"not xml", "<root><anim name=\"x\">"},
        {"empty", ""},
        {"other first element", "<Root><anim name=\"x\"/></Root>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = std::string("Saves/ui/uia_") + c.what + ".xml";
        // The first nine characters are "Saves/ui/", which writeAnim puts in front again.
        if (c.text != nullptr) writeAnim(path.substr(9), c.text);
        EXPECT_FALSE(library.loadFile(path.c_str()));
        EXPECT_EQ(library.find("x"), nullptr);
        // Not recorded: once the file is good, the same path loads.
        writeAnim(path.substr(9), "<root><anim name=\"x\"/></root>");
        EXPECT_TRUE(library.loadFile(path.c_str()));
        EXPECT_NE(library.find("x"), nullptr);
        // The next case expects "x" not to be found, so this one's must go first.
        library.clear();
    }
    EXPECT_FALSE(library.loadFile(nullptr));
}

}  // namespace
}  // namespace vantor
