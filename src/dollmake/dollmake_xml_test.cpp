/*
 * Runs both vector readers over a table of attribute texts, from absent to malformed, and checks
 * each component against a default of 1, 2, 3, 4. A second test passes no element at all.
 */
#include "dollmake/dollmake_xml.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>

namespace vantor {
namespace {

// The two expectations differ only in w, and only where the text gives a fourth number.
struct VectorCase {
    const char* attribute;  // nullptr: absent
    Vector4 four;
    Vector4 three;
};

TEST(DollmakeXml, ComponentsNotGivenKeepTheDefault) {
    const Vector4 d{1.0f, 2.0f, 3.0f, 4.0f};
    // Blanks are skipped before a number but not before a comma, so " -0.5, 1e2" reads on while "5
    // ,6,7,8" stops after x.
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
        // An absent attribute and an empty one take different paths in the reader, so null sets
        // nothing.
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

// The reader must return before it asks a null element for its attribute.
TEST(DollmakeXml, NoElementGivesTheDefault) {
    const Vector4 d{1.0f, 2.0f, 3.0f, 4.0f};
    const Vector4 v = readXmlVector4(nullptr, "v", d);
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.w, 4.0f);
}

}  // namespace
}  // namespace vantor
