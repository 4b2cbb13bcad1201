#include "ui/node/dollmake_xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace vantor {
namespace {

struct VectorCase {
    const char* attribute;  // nullptr: absent
    Vector4 four;
    Vector4 three;
};

TEST(DollmakeXml, ComponentsNotGivenKeepTheDefault) {
    const Vector4 d{1.0f, 2.0f, 3.0f, 4.0f};
    const VectorCase cases[] = {
        {nullptr, d, d},
        {"", d, d},
        {"abc", d, d},
        {"9", {9.0f, 2.0f, 3.0f, 4.0f}, {9.0f, 2.0f, 3.0f, 4.0f}},
        {"9,8", {9.0f, 8.0f, 3.0f, 4.0f}, {9.0f, 8.0f, 3.0f, 4.0f}},
        {"9,8,7", {9.0f, 8.0f, 7.0f, 4.0f}, {9.0f, 8.0f, 7.0f, 4.0f}},
        {"9,8,7,6", {9.0f, 8.0f, 7.0f, 6.0f}, {9.0f, 8.0f, 7.0f, 4.0f}},
        {"9,x,7,6", {9.0f, 2.0f, 3.0f, 4.0f}, {9.0f, 2.0f, 3.0f, 4.0f}},
        {" -0.5, 1e2,2.25,0", {-0.5f, 100.0f, 2.25f, 0.0f}, {-0.5f, 100.0f, 2.25f, 4.0f}},
        {"5 ,6,7,8", {5.0f, 2.0f, 3.0f, 4.0f}, {5.0f, 2.0f, 3.0f, 4.0f}},
        {"1;2;3;4", {1.0f, 2.0f, 3.0f, 4.0f}, {1.0f, 2.0f, 3.0f, 4.0f}},
    };
    for (const VectorCase& c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("node");
        doc.InsertEndChild(e);
        if (c.attribute != nullptr) e->SetAttribute("v", c.attribute);
        const std::string label = c.attribute != nullptr ? c.attribute : "(absent)";
        const Vector4 four = readXmlVector4(e, "v", d);
        const Vector4 three = readXmlVector3(e, "v", d);
        EXPECT_EQ(four.x, c.four.x) << label;
        EXPECT_EQ(four.y, c.four.y) << label;
        EXPECT_EQ(four.z, c.four.z) << label;
        EXPECT_EQ(four.w, c.four.w) << label;
        EXPECT_EQ(three.x, c.three.x) << label;
        EXPECT_EQ(three.y, c.three.y) << label;
        EXPECT_EQ(three.z, c.three.z) << label;
        EXPECT_EQ(three.w, c.three.w) << label;
    }
}

TEST(DollmakeXml, NoElementGivesTheDefault) {
    const Vector4 d{1.0f, 2.0f, 3.0f, 4.0f};
    const Vector4 v = readXmlVector4(nullptr, "v", d);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.w, 4.0f);
}

struct ScalarCase {
    const char* attribute;  // nullptr: absent
    float f;
    std::int32_t i;
};

TEST(DollmakeXml, ScalarsFallBackToTheDefaultOnlyWhenNothingReads) {
    const ScalarCase cases[] = {
        {nullptr, 7.5f, -3},
        {"", 7.5f, -3},
        {"abc", 7.5f, -3},
        {"0", 0.0f, 0},
        {"12", 12.0f, 12},
        {" -4.75xyz", -4.75f, -4},
        {"1e2", 100.0f, 1},
        {"99999999999", 99999999999.0f, INT32_MAX},
        {"-99999999999", -99999999999.0f, INT32_MIN},
    };
    for (const ScalarCase& c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("node");
        doc.InsertEndChild(e);
        if (c.attribute != nullptr) e->SetAttribute("v", c.attribute);
        const std::string label = c.attribute != nullptr ? c.attribute : "(absent)";
        EXPECT_EQ(readXmlFloat(e, "v", 7.5f), c.f) << label;
        EXPECT_EQ(readXmlInt(e, "v", -3), c.i) << label;
        // Text is handed back as it stands, present even when empty.
        const char* text = readXmlString(e, "v", "fallback");
        EXPECT_STREQ(text, c.attribute != nullptr ? c.attribute : "fallback") << label;
        EXPECT_EQ(readXmlAttribute(e, "v") == nullptr, c.attribute == nullptr) << label;
    }
}

TEST(DollmakeXml, ScalarsWithoutElementOrNameGiveTheDefault) {
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("node");
    doc.InsertEndChild(e);
    e->SetAttribute("v", "5");
    EXPECT_EQ(readXmlAttribute(nullptr, "v"), nullptr);
    EXPECT_EQ(readXmlAttribute(e, nullptr), nullptr);
    EXPECT_EQ(readXmlInt(nullptr, "v", 9), 9);
    EXPECT_EQ(readXmlFloat(e, nullptr, 2.5f), 2.5f);
    EXPECT_EQ(readXmlString(nullptr, "v", nullptr), nullptr);
    EXPECT_EQ(readXmlInt(e, "V", 9), 9);  // names are case-sensitive
}

TEST(DollmakeXml, ScaleVector100KeepsW) {
    const Vector4 v = scaleVector100({0.5f, -0.25f, 3.0f, 0.75f});
    EXPECT_EQ(v.x, 50.0f);
    EXPECT_EQ(v.y, -25.0f);
    EXPECT_EQ(v.z, 300.0f);
    EXPECT_EQ(v.w, 0.75f);
}

TEST(DollmakeXml, CFloatReadsAsAtofInTheCLocale) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* attribute;  // nullptr: absent
        float value;            // NaN: not a number
    };
    const Case cases[] = {
        {nullptr, 7.5f},    {"", 0.0f},       {"abc", 0.0f},    {"--1", 0.0f},   {"+-1", 0.0f},
        {" \t2.5x", 2.5f},  {"+1.5", 1.5f},   {".5", 0.5f},     {"5.", 5.0f},    {"1e", 1.0f},
        {"1e2", 100.0f},    {"0x1p3", 8.0f},  {"-0x.8", -0.5f}, {"0x", 0.0f},    {"0xg", 0.0f},
        {"1e40", kInf},     {"-1e40", -kInf}, {"1e-50", 0.0f},  {"1e999", kInf}, {"-inf", -kInf},
        {"Infinity", kInf}, {"nan", NAN},     {"1,5", 1.0f},
    };
    for (const Case& c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("node");
        doc.InsertEndChild(e);
        if (c.attribute != nullptr) e->SetAttribute("v", c.attribute);
        const std::string label = c.attribute != nullptr ? c.attribute : "(absent)";
        const float read = readXmlCFloat(e, "v", 7.5f);
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(read)) << label;
        } else {
            EXPECT_EQ(read, c.value) << label;
        }
    }
    // Only a present text that is no number tells the two readers apart.
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("node");
    doc.InsertEndChild(e);
    e->SetAttribute("v", "x");
    EXPECT_EQ(readXmlFloat(e, "v", 7.5f), 7.5f);
    EXPECT_EQ(readXmlCFloat(e, "v", 7.5f), 0.0f);
    float out = 3.0f;
    EXPECT_EQ(parseCFloat(nullptr, out), nullptr);
    EXPECT_EQ(parseCFloat("  x", out), nullptr);
    EXPECT_EQ(out, 3.0f) << "untouched without a number";
    const char* text = " -2.25e1,4";
    EXPECT_EQ(parseCFloat(text, out), text + 8);
    EXPECT_EQ(out, -22.5f);
}

// A process locale that writes numbers with a decimal comma changes nothing read.
TEST(DollmakeXml, NumbersIgnoreTheProcessLocale) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            comma = name;
            break;
        }
    }
    if (comma == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("node");
    doc.InsertEndChild(e);
    e->SetAttribute("v", "1.5,2.25,3,4");
    const Vector4 v = readXmlVector4(e, "v", {0.0f, 0.0f, 0.0f, 0.0f});
    const float f = readXmlCFloat(e, "v", 0.0f);
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(v.x, 1.5f) << comma;
    EXPECT_EQ(v.y, 2.25f) << comma;
    EXPECT_EQ(v.w, 4.0f) << comma;
    EXPECT_EQ(f, 1.5f) << comma;
}

}  // namespace
}  // namespace vantor
