// The text node: its layout attributes, copies, the set_text command, the draw with the
// renderer's blend and the node's cull mode, and freeing its render memory.
#include "ui/text/ui_text.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_test_support.h"
#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/render/ui_traversers.h"
#include "ui/text/jtext_test_support.h"

namespace vantor {
namespace {

// "日本語" in code page 932.
const char kUITextTestJapaneseSjis[] = "\x93\xfa\x96\x7b\x8c\xea";
// The same three characters in UTF-8, as layouts carry them: nine bytes here against six in code
// page 932. JText stores the shorter form, so the two arrays are the two ends of one conversion.
const char kUITextTestJapaneseUtf8[] = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e";

// Gives each test an empty database on top of the primitive fixture. Tests fill it with read() and
// fetch nodes by name with text().
class UITextTest : public prim2d_test::Prim2DTest {
protected:
    void SetUp() override {
        Prim2DTest::SetUp();
        // A fatal assertion in the base only leaves the base's SetUp, so the check here keeps the
        // database from being built on a failed set-up.
        if (HasFatalFailure()) return;
        db = std::make_unique<UIDataBase>();
        db->clear(true);
        root = db->getRoot();
        ASSERT_NE(root, nullptr);
    }
    void TearDown() override {
        // The database goes before the base is torn down, since its text nodes hold primitives.
        // GoogleTest runs TearDown even after a failed SetUp, and reset() does nothing when db is
        // still null.
        db.reset();
        Prim2DTest::TearDown();
    }

    // Reads the text's first element into the database root.
    bool read(const std::string& xml) {
        // A parse error is recorded as a test failure and also returned as false, so the callers'
        // ASSERT_TRUE ends the test before any node is looked up.
        tinyxml2::XMLDocument doc;
        if (doc.Parse(xml.c_str()) != tinyxml2::XML_SUCCESS) {
            ADD_FAILURE() << "bad test xml";
            return false;
        }
        return root->readXml(db.get(), doc.RootElement());
    }
    // A missing node, or one of another kind, records a failure under its path and still returns
    // null.
    UIText* text(const char* path) {
        UIText* node = UINode::findText(root, path);
        EXPECT_NE(node, nullptr) << path;
        return node;
    }

    // Members are built before SetUp runs and destroyed in reverse order, so the heaps and font
    // tables are in place before the database exists and outlast it.
    z64test::ScopedEngineHeaps heaps{4u << 20};
    jtext_test::ScopedAsciiFontTables tables;
    std::unique_ptr<UIDataBase> db;
    // Borrowed from db, never deleted here. It has to be fetched again after every clear.
    UINode* root = nullptr;
};

// Three nodes cover the table: "plain" has no attributes and shows the defaults, "full" sets them
// to other values, and "junk" holds values that cannot be used.
TEST_F(UITextTest, NewNodeDefaultsAndAttributeTable) {
    ASSERT_TRUE(read(R"(<root>
        <text name="plain"/>
        <text name="full" menu_item_color_cancel="TRUE" align="right" font_size="12"
              font_width_scale="1.5" word_space="3" line_space="4" event_disp_flag="False"
              limit_width="200" line_char_length="7" drop_shadow="yes" bold_size="2.5"
              bold_color="10.4,20.6,30,40" font_color="1,2,3,4" alpha_blend="sub"
              screen_clip="true" text="ab"/>
        <text name="junk" align="Center" font_size="x" word_space="-3.4028235e38"
              alpha_blend="ADD" font="no_such_page"/>
        <node name="other"/>
    </root>)"));
    const JText* plain = text("plain")->getJText();
    EXPECT_EQ(plain->align(), 0);
    EXPECT_FLOAT_EQ(plain->getFontSize(), 24.0f);
    EXPECT_FLOAT_EQ(plain->widthScale(), 0.7f);
    EXPECT_EQ(plain->wordSpace(), 0.0f);
    EXPECT_EQ(plain->getLineSpace(), 0.0f);
    EXPECT_TRUE(plain->markupEnabled());
    EXPECT_EQ(plain->boldColor(), 0xFF000000u);
    EXPECT_EQ(plain->getColor(), 0xFFFFFFFFu);
    EXPECT_EQ(plain->blendWord(), kUITextBlendNormal);
    EXPECT_EQ(plain->fontNumber(), 0);
    EXPECT_EQ(text("plain")->getAlphaBlend(), UI_ALPHA_BLEND_AVE);

    UIText* fullNode = text("full");
    const JText* full = fullNode->getJText();
    EXPECT_TRUE(fullNode->menuItemColorCancel());
    EXPECT_EQ(full->align(), 2);
    EXPECT_FLOAT_EQ(full->getFontSize(), 12.0f);
    EXPECT_FLOAT_EQ(full->widthScale(), 1.5f);
    EXPECT_FLOAT_EQ(full->wordSpace(), 3.0f);
    EXPECT_FLOAT_EQ(full->getLineSpace(), 4.0f);
    // event_disp_flag drives the markup switch, which is on by default. "False" here and "TRUE"
    // above show that capitals do not matter in these flags.
    EXPECT_FALSE(full->markupEnabled());
    EXPECT_FLOAT_EQ(full->limitWidth(), 200.0f);
    EXPECT_EQ(full->lineCharLength(), 7);
    EXPECT_TRUE(full->dropShadow());
    EXPECT_FLOAT_EQ(full->boldSize(), 2.5f);
    // Channels are rounded to the nearest integer and packed with red in the low byte: 10.4 gives
    // 0x0A, 20.6 gives 0x15, 30 gives 0x1E and 40 gives 0x28 on top.
    EXPECT_EQ(full->boldColor(), 0x281E150Au);
    EXPECT_EQ(full->getColor(), 0x04030201u);
    EXPECT_EQ(full->blendWord(), kUITextBlendSub);
    EXPECT_EQ(fullNode->getAlphaBlend(), UI_ALPHA_BLEND_SUB);
    EXPECT_TRUE(full->screenClip());
    EXPECT_EQ(full->text(), "ab");

    const JText* junk = text("junk")->getJText();
    // "Center" with a capital is not recognised and leaves alignment 0, while "center" gives 1 in
    // the copy test below.
    EXPECT_EQ(junk->align(), 0);
    // A size that is no number becomes 0, not the default 24 that an absent attribute leaves.
    EXPECT_EQ(junk->getFontSize(), 0.0f);
    // The lowest float value counts as "not given", so the spacing keeps what it had, 0 on a new
    // node.
    EXPECT_EQ(junk->wordSpace(), 0.0f);
    EXPECT_EQ(junk->blendWord(), kUITextBlendNormal);
    EXPECT_EQ(junk->fontNumber(), 0);

    // The search answers null both for a node that is not a text and for a name that does not
    // exist.
    EXPECT_EQ(UINode::findText(root, "other"), nullptr);
    EXPECT_EQ(UINode::findText(root, "none"), nullptr);
    EXPECT_EQ(UINode::findJText(root, "full"), full);
}

TEST_F(UITextTest, BlendNamesAndQueries) {
    struct Case {
        const char* name;
        std::uint32_t word;
        std::int32_t query;
    };
    // Names must match whole and in lower case. "ADD" and "adds" both fall back to the normal
    // blend, which the query reports as AVE.
    const Case cases[] = {
        {"non", kUITextBlendNon, UI_ALPHA_BLEND_NON},
        {"add", kUITextBlendAdd, UI_ALPHA_BLEND_ADD},
        {"sub", kUITextBlendSub, UI_ALPHA_BLEND_SUB},
        {"ave", kUITextBlendNormal, UI_ALPHA_BLEND_AVE},
        {"ADD", kUITextBlendNormal, UI_ALPHA_BLEND_AVE},
        {"", kUITextBlendNormal, UI_ALPHA_BLEND_AVE},
        {"adds", kUITextBlendNormal, UI_ALPHA_BLEND_AVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass reuses the name "t", so the database is emptied first to keep the look-up from
        // finding the previous pass's node.
        db->clear(true);
        root = db->getRoot();
        ASSERT_TRUE(
            read(std::string("<root><text name=\"t\" alpha_blend=\"") + c.name + "\"/></root>"));
        EXPECT_EQ(text("t")->getJText()->blendWord(), c.word);
        EXPECT_EQ(text("t")->getAlphaBlend(), c.query);
    }
}

// Copies keep alignment and spacing but not the width scale; an absent blend keeps the
// source's blend.
TEST_F(UITextTest, CopiedNodesKeepTheTableValues) {
    ASSERT_TRUE(read(R"(<root>
        <text name="src" align="center" font_width_scale="1.0" word_space="5" line_space="6"
              alpha_blend="add" font_size="48" font_color="9,8,7,6" text="ab"
              menu_item_color_cancel="true" bold_color="1,1,1,1"/>
        <text name="copy" copy="src"/>
        <text name="copy2" copy="src" align="left" word_space="-3.4028235e38" line_space="1"/>
        <text name="fresh" word_space="-3.4028235e38"/>
    </root>)"));
    const JText* copy = text("copy")->getJText();
    EXPECT_NE(text("copy")->getFlags() & UI_FLAG_COPIED, 0u);
    EXPECT_EQ(copy->align(), 1);
    // The source has 1.0, yet the copy ends at the default 0.7 because its own element gives no
    // font_width_scale.
    EXPECT_FLOAT_EQ(copy->widthScale(), 0.7f);
    EXPECT_FLOAT_EQ(copy->wordSpace(), 5.0f);
    EXPECT_FLOAT_EQ(copy->getLineSpace(), 6.0f);
    EXPECT_EQ(copy->blendWord(), kUITextBlendAdd);
    EXPECT_FLOAT_EQ(copy->getFontSize(), 48.0f);
    EXPECT_EQ(copy->getColor(), 0x06070809u);
    EXPECT_EQ(copy->boldColor(), 0x01010101u);
    EXPECT_EQ(copy->text(), "ab");
    EXPECT_TRUE(text("copy")->menuItemColorCancel());

    const JText* copy2 = text("copy2")->getJText();
    // An attribute on the copy's own element wins over the source: "left" replaces the copied
    // centre alignment, 1, with 0.
    EXPECT_EQ(copy2->align(), 0);
    // "Not given" means keep the copied value, so the source's 5 stays. The same attribute on
    // "fresh", which copies nothing, leaves 0.
    EXPECT_FLOAT_EQ(copy2->wordSpace(), 5.0f);
    EXPECT_FLOAT_EQ(copy2->getLineSpace(), 1.0f);
    EXPECT_EQ(text("fresh")->getJText()->wordSpace(), 0.0f);

    // A clone through the database copies the same way.
    UINode* clone = db->cloneTree(text("src"), root);
    ASSERT_NE(clone, nullptr);
    ASSERT_NE(clone->asText(), nullptr);
    const JText* cloned = clone->asText()->getJText();
    // Here the width scale does come across: the clone has the source's 1.0, where the copy
    // attribute above left 0.7.
    EXPECT_FLOAT_EQ(cloned->widthScale(), 1.0f);
    EXPECT_EQ(cloned->align(), 1);
    EXPECT_EQ(cloned->text(), "ab");
}

TEST_F(UITextTest, JapaneseTextRoundTripsThroughCodePage932) {
    const std::string utf8 = kUITextTestJapaneseUtf8;
    // The commands follow the nodes they target. The last one aims set_text at a plain node, which
    // must not make the read fail.
    ASSERT_TRUE(read("<root><text name=\"a\" text=\"" + utf8 + "\"/><text name=\"b\"/>" +
                     "<command target_node=\"b\" set_text=\"" + utf8 + "\"/>" +
                     "<node name=\"n\"/><command target_node=\"n\" set_text=\"x\"/></root>"));
    EXPECT_EQ(text("a")->getJText()->text(), kUITextTestJapaneseSjis);
    EXPECT_EQ(text("b")->getJText()->text(), kUITextTestJapaneseSjis);

    tinyxml2::XMLDocument doc;
    ASSERT_EQ(doc.Parse("<command target_node=\"a\" set_text=\"ab\"/>"), tinyxml2::XML_SUCCESS);
    db->executeCommand(root, doc.RootElement());
    EXPECT_EQ(text("a")->getJText()->text(), "ab");

    // The same text again lays out nothing.
    UIText* node = text("a");
    // Laying out first clears the dirty flag. Without this, the check after setText could not tell
    // an ignored call from a layout still pending.
    node->updatePrimitive();
    EXPECT_FALSE(node->getJText()->isDirty());
    node->setText("ab");
    EXPECT_FALSE(node->getJText()->isDirty());
    node->setNumber(12);
    EXPECT_EQ(node->getJText()->text(), "12");
    node->setTextColor(0x11223344u);
    EXPECT_EQ(node->getJText()->getColor(), 0x11223344u);
}

TEST_F(UITextTest, DrawMapsCullModeAndUsesTheRenderersBlendForOneDraw) {
    makeRoleShaders();
    ASSERT_TRUE(read(R"(<root><text name="t" text="ab" alpha_blend="sub" pos="5,6,0"/></root>)"));
    UIText* node = text("t");
    node->color = UIColor{10, 20, 30, 200};
    db->updateTransforms();
    // The primitive is created by this update, not by reading the layout, so it has to come before
    // the draws.
    node->updatePrimitive();
    const JText* jtext = node->getJText();
    ASSERT_NE(jtext->primitive(), nullptr);

    struct CullCase {
        std::int32_t effective;
        std::int32_t before;
        std::int32_t after;
    };
    // Modes 1 to 3 pass through and 0 becomes 1. Values outside that range, 7 and -1, leave the
    // JText's mode as it was. Where a change is expected, the starting mode differs from the
    // result, so a draw that sets nothing would fail.
    const CullCase culls[] = {{0, 3, 1}, {1, 3, 1}, {2, 1, 2}, {3, 1, 3}, {7, 2, 2}, {-1, 3, 3}};
    UIRendererBase plain(device);
    for (const CullCase& c : culls) {
        SCOPED_TRACE(c.effective);
        node->getJText()->setCullMode(c.before);
        node->effectiveCullMode = c.effective;
        node->draw(&plain);
        EXPECT_EQ(jtext->cullMode(), c.after);
    }

    // Drops the draws made by the cull loop, so the count below belongs to the overriding renderer
    // alone.
    clearAll();
    node->effectiveCullMode = 0;
    UIRendererBase overriding(device, 0x00112233u);
    node->draw(&overriding);
    EXPECT_GT(drawCount(), 0u);
    // The renderer's blend reaches the primitive only. The JText keeps its own blend word, which
    // lets the plain renderer's draw at the end put the subtractive blend back.
    EXPECT_EQ(jtext->primitive()->getBlendMode(), 0x00112233u);
    EXPECT_EQ(jtext->blendWord(), kUITextBlendSub);
    EXPECT_EQ(jtext->materialColor(), node->getWorldColor().word());
    EXPECT_EQ(jtext->materialColor(), (UIColor{10, 20, 30, 200}.word()));
    EXPECT_FLOAT_EQ(jtext->matrix()[12], node->getWorldMatrix().m[12]);
    // Element 12 of the matrix is the x translation, 5 from pos="5,6,0".
    EXPECT_FLOAT_EQ(jtext->matrix()[12], 5.0f);

    node->draw(&plain);
    EXPECT_EQ(jtext->primitive()->getBlendMode(), kUITextBlendSub);
}

TEST_F(UITextTest, WorldAlphaZeroStillLaysOutButDrawsNothing) {
    makeRoleShaders();
    ASSERT_TRUE(read(R"(<root><text name="t" text="ab"/></root>)"));
    UIText* node = text("t");
    // The animation colour feeds the world colour, so alpha 0 here makes the world alpha 0 while
    // the node's own colour stays untouched.
    node->animColor.a = 0;
    db->updateTransforms();
    EXPECT_EQ(node->getWorldColor().a, 0);
    EXPECT_TRUE(node->getJText()->isDirty());
    // Layout does not depend on visibility: the width must be known even for a text that is fully
    // transparent.
    db->updateDirtyPrimitives();
    EXPECT_FALSE(node->getJText()->isDirty());
    EXPECT_NE(node->getJText()->primitive(), nullptr);
    EXPECT_GT(node->getJText()->getWidth(), 0.0f);
    clearAll();
    UIRendererBase renderer(device);
    renderer.visit(node);
    EXPECT_EQ(drawCount(), 0u);
}

TEST_F(UITextTest, FreeingRenderMemoryReleasesTheLayoutUntilTheNextUpdate) {
    ASSERT_TRUE(read(R"(<root><text name="t" text="ab"/><text name="e"/></root>)"));
    db->updateTransforms();
    db->updateDirtyPrimitives();
    UIText* node = text("t");
    ASSERT_NE(node->getJText()->primitive(), nullptr);
    // Freeing drops the primitive and also marks the text dirty. That mark is what makes the next
    // updateDirtyPrimitives build it again, with no new setText call.
    db->freeRenderMemory();
    EXPECT_EQ(node->getJText()->primitive(), nullptr);
    EXPECT_TRUE(node->getJText()->isDirty());
    db->updateDirtyPrimitives();
    EXPECT_NE(node->getJText()->primitive(), nullptr);
}

}  // namespace
}  // namespace vantor
