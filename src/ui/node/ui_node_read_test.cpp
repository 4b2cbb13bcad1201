// Tests of the UI node's layout reader.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <limits>
#include <string>
#include <utility>

#include "system/files/files_test_support.h"
#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_node.h"
#include "ui/node/ui_xml_values.h"

namespace vantor {
namespace {

// A second node kind for kind checks (a copy must come from the same kind).
class UINodeReadOtherKind : public UINode {
public:
    explicit UINodeReadOtherKind(UIDataBase* database) : UINode(database) {}
    // A plain node answers UI_KIND_NODE, so a node of this class does not count as the same kind
    // as one read from a node element.
    std::int32_t getKind() const override { return UI_KIND_SPRITE; }
};

// Fixture that reads layouts from strings straight into the database root. The heaps are declared
// before the database, so they are destroyed after it and still exist when the database releases
// its nodes.
class UINodeReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.clear(true);
        // A clear has to be followed by a new getRoot(). Tests that clear halfway repeat both
        // steps, or they would go on with the pointer from the earlier tree.
        root = db.getRoot();
        ASSERT_NE(root, nullptr);
    }

    // Reads the text's first element into the database root.
    bool read(const std::string& xml) {
        // The parsed document lives only for this call, so nodes must not keep pointers into it.
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) {
            // Malformed XML is a mistake in the test itself and is reported here. Without this
            // failure, a false result means that readXml refused the layout, which the nesting
            // test relies on.
            ADD_FAILURE() << "bad test xml";
            return false;
        }
        return root->readXml(&db, doc.RootElement());
    }

    UINode* find(const char* path) { return root->findNode(path); }

    z64test::ScopedEngineHeaps heaps;
    UIDataBase db;
    UINode* root = nullptr;
};

// The scalar and colour forms that every kind reads its attributes with.
TEST(UIXmlValues, ScalarsAndWrappedColours) {
    struct Case {
        const char* text;  // nullptr: absent
        bool flag;
        float number;
        std::int32_t integer;
    };
    // Numbers are read from the longest valid prefix: "2.5x" gives 2.5 and 2. The integer reader
    // knows no exponent, so "1e20" stops at the e and gives 1, while the float reader takes it
    // whole. Integers beyond 32 bits saturate at the nearer limit.
    const Case cases[] = {
        {nullptr, true, 7.0f, 7},
        {"false", false, 0.0f, 0},
        {"FaLsE", false, 0.0f, 0},
        {"no", true, 0.0f, 0},
        {"2.5x", true, 2.5f, 2},
        {"-3", true, -3.0f, -3},
        {"1e20", true, 1e20f, 1},
        {"-99999999999", true, -99999999999.0f, INT32_MIN},
        {"99999999999", true, 99999999999.0f, INT32_MAX},
    };
    for (const Case& c : cases) {
        tinyxml2::XMLDocument doc;
        tinyxml2::XMLElement* e = doc.NewElement("e");
        if (c.text != nullptr) e->SetAttribute("v", c.text);
        // The three start values equal the expectations of the absent row, so that row proves that
        // a missing attribute leaves the output as it was.
        bool flag = true;
        float number = 7.0f;
        std::int32_t integer = 7;
        // The return value tells whether the attribute is present, not what it says: "false"
        // returns true and sets the flag to false.
        EXPECT_EQ(uiReadBool(e, "v", flag), c.text != nullptr);
        uiReadFloat(e, "v", number);
        uiReadInt(e, "v", integer);
        const std::string label = c.text != nullptr ? c.text : "(absent)";
        EXPECT_EQ(flag, c.flag) << label;
        EXPECT_EQ(number, c.number) << label;
        EXPECT_EQ(integer, c.integer) << label;
    }
    // The results fit adding a half, cutting towards zero and keeping the low eight bits. 255.5
    // becomes 256 and wraps to 0, 513 wraps to 1, -2 becomes -1.5, then -1, which is 255, and -1
    // becomes -0.5, then 0.
    const std::pair<float, int> bytes[] = {{127.6f, 128}, {127.4f, 127}, {255.5f, 0},
                                           {256.0f, 0},   {-2.0f, 255},  {-1.0f, 0},
                                           {513.0f, 1},   {1e30f, 0},    {-1e30f, 0}};
    for (const auto& [value, byte] : bytes) EXPECT_EQ(uiWrappedColorByte(value), byte) << value;
    // Converting NaN to an integer is undefined in C++, so it needs its own answer before the
    // cast, and that answer is 0.
    EXPECT_EQ(uiWrappedColorByte(std::numeric_limits<float>::quiet_NaN()), 0);

    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* e = doc.NewElement("e");
    // Style colours wrap: 300 - 256 = 44, and -2 gives 255 as in the table above. Only two
    // components are given, so blue and alpha keep 3 and 4.
    e->SetAttribute("c", "300,-2");
    UIStyleColor color{1, 2, 3, 4};
    uiReadStyleColor(e, "c", color);
    EXPECT_EQ(color.r, 44);
    EXPECT_EQ(color.g, 255);
    EXPECT_EQ(color.b, 3);
    EXPECT_EQ(color.a, 4);
    uiReadStyleColor(e, "absent", color);
    EXPECT_EQ(color.r, 44);
}

TEST_F(UINodeReadTest, CopiesInOrderThenTheChildTemplateWins) {
    // The sources differ in position, scale and visibility, so the checks can tell which copy was
    // applied last. The order is copy, copy2, copy3: for "a" that is s1, s3, s2.
    ASSERT_TRUE(read(R"(<root>
        <node name="s1" pos="1,0,0" color="1,1,1,1" user="x"/>
        <node name="s2" pos="2,0,0" scale="5,5,5"/>
        <node name="s3" pos="3,0,0" visible="false"/>
        <node name="t" pos="9,9,9"/>
        <node name="a" copy="s1" copy2="s3" copy3="s2"/>
        <node name="b" copy="s2" copy2="s3"/>
        <node name="c" copy="nowhere"/>
        <node name="p" child_copy="t">
          <node name="k" copy="s1"/>
          <node copy="s1"/>
        </node>
        <node name="q" copy="/s1"/>
      </root>)"));
    UINode* a = find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->position.x, 2.0f);
    EXPECT_EQ(a->scale.x, 5.0f);
    EXPECT_TRUE(a->isVisible()) << "s2 came last";
    // A copy that succeeded leaves its mark in the flags; the failed one of "c" below keeps the
    // plain default of 7.
    EXPECT_NE(a->getFlags() & UI_FLAG_COPIED, 0u);
    UINode* b = find("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->position.x, 3.0f);
    EXPECT_FALSE(b->isVisible());
    // s2 had set the scale to 5, and s3, which gives no scale, brings its default of 1 along.
    // Copies replace settings, they do not merge them.
    EXPECT_EQ(b->scale.x, 1.0f) << "each copy takes the whole transform";
    UINode* c = find("c");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getFlags(), 7u);

    UINode* p = find("p");
    ASSERT_NE(p, nullptr);
    // The look-up is in pre-order, so it meets the real "t" before the unnamed child of "p", which
    // has taken over the same name.
    EXPECT_EQ(p->getChildTemplate(), find("t"));
    UINode* k = find("p/k");
    ASSERT_NE(k, nullptr);
    // s1 would give 1 and the template gives 9, so the parent's template is applied after the
    // node's own copies. That "p/k" is found at all shows that the node's own name survives both.
    EXPECT_EQ(k->position.x, 9.0f) << "the template wins over the copy";
    // Without a name the copied name stays.
    UINode* unnamed = p->getChildAt(1);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->getName(), "t");
    // The stored hash must change together with the name, because look-ups compare the hash before
    // the string.
    EXPECT_EQ(unnamed->getNameHash(), uiNameHash("t"));
    // A path with a leading slash has an empty first component: nothing found.
    EXPECT_EQ(find("q")->position.x, 0.0f);
}

TEST_F(UINodeReadTest, CopiesAndTemplatesOfAnotherKindAreIgnored) {
    UINode* other = UINode::createNode<UINodeReadOtherKind>(&db);
    other->setName("o");
    other->position = Vector4{4, 0, 0, 0};
    // A created node starts detached, so it must be attached before the read or the path "o" could
    // not reach it. The read adds its nodes beside the existing child.
    other->attachTo(root, true);
    ASSERT_TRUE(read(R"(<root>
        <node name="n" copy="o"/>
        <node name="p" child_copy="o"><node name="k"/></node>
      </root>)"));
    // The source is found but has another kind, so its x of 4 is not taken over and the copied
    // flag stays clear.
    EXPECT_EQ(find("n")->position.x, 0.0f);
    EXPECT_EQ(find("n")->getFlags() & UI_FLAG_COPIED, 0u);
    // The template is remembered whatever its kind; the kind is compared when it is applied to a
    // child, which is why "k" below stays at its defaults.
    EXPECT_EQ(find("p")->getChildTemplate(), other);
    EXPECT_EQ(find("p/k")->position.x, 0.0f);
    EXPECT_EQ(find("p/k")->getFlags() & UI_FLAG_COPIED, 0u);
}

TEST_F(UINodeReadTest, BooleanAttributes) {
    struct Case {
        const char* value;
        bool set;
    };
    // Only the word "false", in any mix of cases, clears a flag. "no", "0" and "false " with a
    // trailing space all set it.
    const Case cases[] = {{"false", false}, {"FALSE", false}, {"False", false}, {"no", true},
                          {"0", true},      {"", true},       {"true", true},   {"false ", true}};
    // Only 0x1 is part of the default flags of 7. For "visible" the test therefore shows a bit
    // being cleared, for the other four a bit being set.
    const struct {
        const char* name;
        std::uint32_t bit;
    } attributes[] = {{"visible", 0x1},
                      {"viewer_visible", 0x8},
                      {"parent_rot_cancel", 0x10},
                      {"pivot_enable", 0x20},
                      {"alpha_masked_properly", 0x40}};
    for (const auto& attribute : attributes) {
        for (const Case& c : cases) {
            // Each combination starts from an empty tree. Otherwise find("n") would return the
            // first "n" ever read and the later combinations would go unchecked.
            db.clear(true);
            root = db.getRoot();
            ASSERT_TRUE(read(std::string("<root><node name=\"n\" ") + attribute.name + "=\"" +
                             c.value + "\"/></root>"));
            const UINode* n = find("n");
            ASSERT_NE(n, nullptr);
            EXPECT_EQ((n->getFlags() & attribute.bit) != 0, c.set)
                << attribute.name << "=" << c.value;
            // The other bits must stay at their defaults: with "viewer_visible" set the flags are
            // 0xF, and without bit 0x8 they are 7 again.
            EXPECT_EQ(n->getFlags() & ~attribute.bit, 7u & ~attribute.bit) << attribute.name;
        }
    }
    // Spot checks by name.
    db.clear(true);
    root = db.getRoot();
    ASSERT_TRUE(read(R"(<root><node name="h" visible="FALSE"/><node name="s" visible="no"
        pivot_enable="yes" parent_rot_cancel="1" viewer_visible="x" alpha_masked_properly="on"/>
        </root>)"));
    EXPECT_FALSE(find("h")->isVisible());
    EXPECT_EQ(find("s")->getFlags(), 7u | 0x8u | 0x10u | 0x20u | 0x40u);
}

TEST_F(UINodeReadTest, TransformColourAndEnumerations) {
    ASSERT_TRUE(read(R"(<root>
        <node name="n" pos="1.5,-2,3" rot="0,90,180" scale="2"
              color="10.4,10.5,254.6,0.49" cull="cw" alpha_mask="create" stencil_mask="masked"
              pos_ratio_x="0.25" pos_ratio_y="0.75" pivot_pos="7,8"/>
        <node name="r" pos_ratio_x="0.25" pos_ratio_y="0.75" pos_ratio="0.5"/>
        <node name="clamped" color="300,-5,nan,128"/>
        <node name="bad" pos="x,1,2" color="junk" cull="CW" alpha_mask="Create"/>
      </root>)"));
    UINode* n = find("n");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->position.x, 1.5f);
    EXPECT_EQ(n->position.y, -2.0f);
    EXPECT_EQ(n->position.w, 0.0f);
    EXPECT_EQ(n->rotation.x, 0.0f);
    // Angles are written in degrees and stored in radians. The comparison is exact, so the reader
    // has to multiply by this same float constant; a more precise one could round differently.
    EXPECT_EQ(n->rotation.y, 90.0f * 0.017453292f);
    EXPECT_EQ(n->rotation.z, 180.0f * 0.017453292f);
    EXPECT_EQ(n->scale.x, 2.0f);
    EXPECT_EQ(n->scale.y, 1.0f) << "components not given keep their defaults";
    EXPECT_EQ(n->scale.w, 0.0f);
    EXPECT_EQ(n->color.r, 10);
    // Fractions round to the nearest value with halves going up: 10.4 gives 10, 10.5 gives 11,
    // 254.6 gives 255 and 0.49 gives 0.
    EXPECT_EQ(n->color.g, 11);
    EXPECT_EQ(n->color.b, 255);
    EXPECT_EQ(n->color.a, 0);
    EXPECT_EQ(n->getCullMode(), 2);
    EXPECT_EQ(n->alphaMaskMode, 1);
    EXPECT_EQ(n->stencilMaskMode, 2);
    EXPECT_EQ(n->pivotPos.x, 7.0f);
    EXPECT_EQ(n->pivotPos.y, 8.0f);
    EXPECT_EQ(n->pivotPos.z, 0.0f);
    float x = 0, y = 0;
    n->getPosRatio(x, y);
    EXPECT_EQ(x, 0.25f);
    EXPECT_EQ(y, 0.75f);
    find("r")->getPosRatio(x, y);
    EXPECT_EQ(x, 0.5f);
    EXPECT_EQ(y, 0.75f) << "pos_ratio defaults to the values just read";

    const UINode* clamped = find("clamped");
    // Node colours clamp where style colours wrap: 300 becomes 255 here, not 44. "nan" counts as a
    // number and gives 0, so the 128 after it is still read.
    EXPECT_EQ(clamped->color.r, 255);
    EXPECT_EQ(clamped->color.g, 0);
    EXPECT_EQ(clamped->color.b, 0);
    EXPECT_EQ(clamped->color.a, 128);

    const UINode* bad = find("bad");
    EXPECT_EQ(bad->position.x, 0.0f);
    EXPECT_EQ(bad->position.y, 0.0f) << "parsing stops at the first bad component";
    EXPECT_EQ(bad->color.r, 255);
    // Unlike the boolean values, enumeration words are case-sensitive: "CW" and "Create" match
    // nothing and the mode stays 0.
    EXPECT_EQ(bad->getCullMode(), 0);
    EXPECT_EQ(bad->alphaMaskMode, 0);
}

TEST_F(UINodeReadTest, RotationReadBackKeepsUnreadComponents) {
    ASSERT_TRUE(read(R"(<root><node name="n" rot="45"/></root>)"));
    UINode* n = find("n");
    EXPECT_EQ(n->rotation.x, 45.0f * 0.017453292f);
    EXPECT_EQ(n->rotation.y, 0.0f);
    // An absent "rot" leaves the rotation untouched (no degree round trip).
    n->rotation = Vector4{0.1f, 0.2f, 0.3f, 0.0f};
    tinyxml2::XMLDocument doc;
    doc.Parse(R"(<node name="n"/>)");
    // readXml can also run on a node that is already in the tree. The element gives no rotation,
    // so the value set by hand must come through bit for bit.
    ASSERT_TRUE(n->readXml(&db, doc.RootElement()));
    EXPECT_EQ(n->rotation.y, 0.2f);
}

TEST_F(UINodeReadTest, ClonesAndTheirFailures) {
    ASSERT_TRUE(read(R"(<root>
        <node name="src"><node name="c1"/><node name="c2"><node name="g"/></node></node>
        <node name="p">
          <node name="parentclone" clone_tree="p"/>
          <node name="self" clone_tree="p/self"/>
          <node name="selfkids" clone_child_tree="p/selfkids"/>
          <node name="parentkids" clone_child_tree="p"/>
          <node name="missing" clone_tree="nope" clone_child_tree="nope"/>
        </node>
        <node name="tree" clone_tree="src"/>
        <node name="kids" clone_child_tree="src"/>
      </root>)"));
    struct Case {
        const char* path;
        std::uint32_t failed;
        std::int32_t children;
    };
    // Cloning an ancestor would copy the very node being filled, so it is refused and flagged.
    // Naming the node itself yields nothing but is no failure. A missing source sets the flag of
    // each attribute that named it.
    const Case cases[] = {
        {"p/parentclone", UI_FLAG_CLONE_TREE_FAILED, 0},
        {"p/self", 0, 0},
        {"p/selfkids", 0, 0},
        {"p/parentkids", UI_FLAG_CLONE_CHILD_TREE_FAILED, 0},
        {"p/missing", UI_FLAG_CLONE_TREE_FAILED | UI_FLAG_CLONE_CHILD_TREE_FAILED, 0},
        {"tree", 0, 1},
        {"kids", 0, 2},
    };
    const std::uint32_t both = UI_FLAG_CLONE_TREE_FAILED | UI_FLAG_CLONE_CHILD_TREE_FAILED;
    for (const Case& c : cases) {
        UINode* n = find(c.path);
        ASSERT_NE(n, nullptr) << c.path;
        EXPECT_EQ(n->getFlags() & both, c.failed) << c.path;
        EXPECT_EQ(n->getChildCount(), c.children) << c.path;
    }
    // clone_tree puts the source itself below the node, hence one child and "src" in the path.
    // clone_child_tree takes only the source's children, hence two children in their old order.
    EXPECT_NE(find("tree/src/c2/g"), nullptr);
    EXPECT_NE(find("kids/c2/g"), nullptr);
    EXPECT_EQ(find("kids")->getChildAt(0)->getName(), "c1");
}

TEST_F(UINodeReadTest, ChildElementsKnownKindsCommandsAndOthers) {
    const std::size_t before = db.nodeCount();
    ASSERT_TRUE(read(R"(<root>
        <bogus name="b"><node name="inside_bogus"/></bogus>
        <Node name="capital"/>
        <node name="first"/>
        <command target_node="first" set_visible="false"/>
        <node name="second"><node name="deeper"/></node>
        <image name="img"/>
      </root>)"));
    // The four are "first", "second", "deeper" and "img". The root element is read into the
    // existing root, the command makes no node, and an unknown element is skipped with its whole
    // content, even known elements inside it.
    EXPECT_EQ(db.nodeCount(), before + 4);
    ASSERT_NE(find("img"), nullptr);
    EXPECT_EQ(find("img")->getKind(), UI_KIND_IMAGE);
    EXPECT_EQ(find("img")->getParent(), root);
    EXPECT_EQ(find("inside_bogus"), nullptr);
    EXPECT_EQ(find("capital"), nullptr);
    // Skipped elements and commands leave no gap in the child list.
    EXPECT_EQ(root->getChildAt(0), find("first"));
    EXPECT_EQ(root->getChildAt(1), find("second"));
    EXPECT_FALSE(find("first")->isVisible()) << "the command ran on the node read before it";
    EXPECT_NE(find("second/deeper"), nullptr);
}

TEST_F(UINodeReadTest, NestingIsBounded) {
    // Builds the given number of node elements, each inside the one before; the root element comes
    // on top.
    auto nested = [](int depth) {
        std::string xml;
        for (int i = 0; i < depth; ++i) xml += "<node name=\"n\">";
        for (int i = 0; i < depth; ++i) xml += "</node>";
        return xml;
    };
    EXPECT_TRUE(read("<root>" + nested(40) + "</root>"));
    db.clear(true);
    root = db.getRoot();
    // The limit lies between 40 and 90 levels. Passing it makes the whole read fail instead of
    // cutting the tree short.
    EXPECT_FALSE(read("<root>" + nested(90) + "</root>"));
    // The database can read again afterwards.
    db.clear(true);
    root = db.getRoot();
    EXPECT_TRUE(read("<root>" + nested(3) + "</root>"));
    EXPECT_NE(find("n/n/n"), nullptr);
}

// ---- "load" through the file layer -------------------------------------------------------------

class UINodeLoadTest : public files_test::EngineFilesTest {
protected:
    void writeLayout(const std::string& name, const std::string& xml) {
        // The folder is the same one that the load attributes and db.load() name in these tests.
        writeHost("Saves/ui/" + name, files_test::bytesOf(xml));
    }
};

TEST_F(UINodeLoadTest, LoadReadsAnotherLayoutIntoTheNode) {
    // The root element of a loaded file is read into the node that loads it, so this position ends
    // up on "holder" and "inner" becomes its child.
    writeLayout("uil_sub.xml", R"(<root pos="5,0,0"><node name="inner"/></root>)");
    writeLayout("uil_main.xml",
                R"(<root><node name="holder" load="Saves/ui/uil_sub.xml"/><node name="after"
                    load="Saves/ui/uil_missing.xml"/></root>)");
    UIDataBase db;
    ASSERT_TRUE(db.load("Saves/ui/uil_main.xml"));
    UINode* holder = db.getRoot()->findNode("holder");
    ASSERT_NE(holder, nullptr);
    EXPECT_NE(holder->findNode("inner"), nullptr);
    EXPECT_EQ(holder->position.x, 5.0f);
    EXPECT_EQ(holder->getName(), "holder") << "the loaded root element names nothing";
    // "after" names a file that does not exist. The node stays and the load as a whole still
    // succeeds.
    EXPECT_NE(db.getRoot()->findNode("after"), nullptr);
}

TEST_F(UINodeLoadTest, LoadChainsThatComeBackStopThere) {
    writeLayout("uil_self.xml",
                R"(<root><node name="again" load="Saves/ui/uil_self.xml"/></root>)");
    writeLayout("uil_ping.xml", R"(<root><node name="ping" load="Saves/ui/uil_pong.xml"/></root>)");
    writeLayout("uil_pong.xml", R"(<root><node name="pong" load="Saves/ui/uil_ping.xml"/></root>)");
    {
        UIDataBase db;
        EXPECT_TRUE(db.load("Saves/ui/uil_self.xml"));
        UINode* again = db.getRoot()->findNode("again");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->getChildCount(), 0);
        // The root and "again": the second request for a file that is still being read is ignored,
        // without an error.
        EXPECT_EQ(db.nodeCount(), 2u);
    }
    {
        UIDataBase db;
        EXPECT_TRUE(db.load("Saves/ui/uil_ping.xml"));
        UINode* pong = db.getRoot()->findNode("ping/pong");
        ASSERT_NE(pong, nullptr);
        EXPECT_EQ(pong->getChildCount(), 0);
        // The root, "ping" and "pong": reading pong.xml adds "pong", whose way back to ping.xml is
        // then ignored.
        EXPECT_EQ(db.nodeCount(), 3u);
    }
}

TEST_F(UINodeLoadTest, NestingThroughLoadsIsBoundedToo) {
    // Each file nests 30 elements and its innermost one loads the next file.
    auto chain = [](const std::string& next) {
        std::string xml = "<root>";
        for (int i = 0; i < 29; ++i) xml += "<node name=\"n\">";
        xml += next.empty() ? "<node name=\"end\"/>"
                            : "<node name=\"n\" load=\"Saves/ui/" + next + "\"/>";
        // Closes the 29 outer nodes; the innermost one closed itself.
        for (int i = 0; i < 29; ++i) xml += "</node>";
        return xml + "</root>";
    };
    writeLayout("uil_d1.xml", chain("uil_d2.xml"));
    writeLayout("uil_d2.xml", chain(""));
    writeLayout("uil_e1.xml", chain("uil_e2.xml"));
    writeLayout("uil_e2.xml", chain("uil_e3.xml"));
    writeLayout("uil_e3.xml", chain(""));
    UIDataBase db;
    // Depth adds up across files: two files make 60 levels, which pass, and the three files of the
    // next chain make 90, which do not.
    EXPECT_TRUE(db.load("Saves/ui/uil_d1.xml"));
    EXPECT_NE(db.getRoot()->findNode("end"), nullptr);
    EXPECT_FALSE(db.load("Saves/ui/uil_e1.xml"));
    // A missing file is no limit: the layout around it still loads.
    writeLayout("uil_f1.xml", chain("uil_missing.xml"));
    // This load follows a refused one on the same database, so the depth counted there must not
    // carry over.
    EXPECT_TRUE(db.load("Saves/ui/uil_f1.xml"));
}

}  // namespace
}  // namespace vantor
