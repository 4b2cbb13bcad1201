// UI vocabularies: every name to its number and back, the fallbacks for unlisted names and
// numbers, the blend words, and the node factory by kind and by element name.
#include "ui/node/ui_enums.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/kinds/ui_fan.h"
#include "ui/kinds/ui_primitive_nodes.h"
#include "ui/kinds/ui_scroll_bar.h"
#include "ui/kinds/ui_selector.h"
#include "ui/menu/ui_menu.h"
#include "ui/menu/ui_menu_item.h"
#include "ui/model/ui_model.h"
#include "ui/node/ui_node.h"
#include "ui/text/ui_text.h"
#include "ui/text/ui_text_slider.h"

namespace vantor {
namespace {

// Expected pairs are spelled out in the tests instead of being taken from the tables in
// ui_enums.cpp, so reordering a table there shows up as a failure.
struct UIEnumName {
    std::int32_t number;
    const char* name;
};

// Every listed name reads as its number and every number writes its name.
template <class ByName, class Name>
void expectUIEnumRoundTrip(const char* vocabulary, const std::vector<UIEnumName>& table,
                           ByName byName, Name name) {
    // Both directions are checked for each pair, because some vocabularies read names through
    // literals and write them from a table, and the two could drift apart. The vocabulary text
    // only labels a failure.
    for (const UIEnumName& e : table) {
        EXPECT_EQ(byName(e.name), e.number) << vocabulary << " " << e.name;
        // Compares the characters, not the pointers, since the expected literal and the table's
        // entry may be stored separately.
        EXPECT_STREQ(name(e.number), e.name) << vocabulary << " " << e.number;
    }
}

// The numbers are given as plain literals rather than constants, so renumbering an enum in the
// code is caught too.
TEST(UIEnums, EveryVocabularyRoundTrips) {
    expectUIEnumRoundTrip("node kind",
                          {{0, "node"},
                           {1, "text"},
                           {2, "image"},
                           {3, "menu"},
                           {4, "menu_item"},
                           {5, "anim_ctrl"},
                           {6, "model"},
                           {7, "model_node"},
                           {8, "scroll_bar"},
                           {9, "feed"},
                           {10, "selector"},
                           {11, "fan"},
                           {12, "text_slider"},
                           {13, "sprite"},
                           {14, "quads"},
                           {15, "lines"}},
                          uiNodeKindByName, uiNodeKindName);
    // "image" and "menu" are also node kinds, with other numbers there (2 and 3), so the two
    // vocabularies must not be mixed.
    expectUIEnumRoundTrip("style kind",
                          {{0, "image"}, {1, "image_list"}, {2, "menu"}, {3, "scroll_bar"}},
                          uiStyleKindByName, uiStyleKindName);
    // "ave" passes here by way of the fallback in uiAlphaBlendByName, which has no comparison for
    // it.
    expectUIEnumRoundTrip("alpha blend", {{0, "non"}, {1, "ave"}, {2, "add"}, {3, "sub"}},
                          uiAlphaBlendByName, uiAlphaBlendName);
    expectUIEnumRoundTrip("cull", {{0, "none"}, {1, "off"}, {2, "cw"}, {3, "ccw"}},
                          uiCullModeByName, uiCullModeName);
    expectUIEnumRoundTrip("mask", {{0, "none"}, {1, "create"}, {2, "masked"}}, uiMaskModeByName,
                          uiMaskModeName);
    // The only vocabulary here that starts below zero and lists the empty name, which exercises
    // the shift by one in uiTriStateName.
    expectUIEnumRoundTrip("tri-state", {{-1, ""}, {0, "keep"}, {1, "true"}, {2, "false"}},
                          uiTriStateByName, uiTriStateName);
    expectUIEnumRoundTrip("draw mode", {{0, "sprite"}, {1, "wrap"}, {2, "stretch"}},
                          uiImageDrawModeByName, uiImageDrawModeName);
    // All 33 entries are listed. The size check in ui_enums.cpp would accept two swapped easings;
    // this list would not.
    expectUIEnumRoundTrip("interpolation",
                          {{0, "linear"},
                           {1, "constant"},
                           {2, "spline"},
                           {3, "easing_insine"},
                           {4, "easing_outsine"},
                           {5, "easing_inoutsine"},
                           {6, "easing_inquad"},
                           {7, "easing_outquad"},
                           {8, "easing_inoutquad"},
                           {9, "easing_incubic"},
                           {10, "easing_outcubic"},
                           {11, "easing_inoutcubic"},
                           {12, "easing_inquart"},
                           {13, "easing_outquart"},
                           {14, "easing_inoutquart"},
                           {15, "easing_inquint"},
                           {16, "easing_outquint"},
                           {17, "easing_inoutquint"},
                           {18, "easing_inexpo"},
                           {19, "easing_outexpo"},
                           {20, "easing_inoutexpo"},
                           {21, "easing_incirc"},
                           {22, "easing_outcirc"},
                           {23, "easing_inoutcirc"},
                           {24, "easing_inback"},
                           {25, "easing_outback"},
                           {26, "easing_inoutback"},
                           {27, "easing_inelastic"},
                           {28, "easing_outelastic"},
                           {29, "easing_inoutelastic"},
                           {30, "easing_inbounce"},
                           {31, "easing_outbounce"},
                           {32, "easing_inoutbounce"}},
                          uiInterpolationByName, uiInterpolationName);
}

// Unlisted names, spelled differently or empty, fall back per vocabulary; a null name reads as
// an empty one.
TEST(UIEnums, UnlistedNamesFallBack) {
    // Holding the look-up as a function pointer lets one table of cases run over functions with
    // different fallbacks.
    struct Case {
        const char* vocabulary;
        std::int32_t (*byName)(const char*);
        const char* name;
        std::int32_t expected;
    };
    // The cases cover wrong capitals, a trailing space, a name cut short or run on, the empty name
    // and null. "xyz" has the three characters that pass the length test of the blend look-up, so
    // it reaches the comparisons and still gives 1.
    const Case cases[] = {
        {"node kind", uiNodeKindByName, "Text", -1},
        {"node kind", uiNodeKindByName, "", -1},
        {"node kind", uiNodeKindByName, "node ", -1},
        {"node kind", uiNodeKindByName, nullptr, -1},
        {"style kind", uiStyleKindByName, "Image", -1},
        {"alpha blend", uiAlphaBlendByName, "ADD", 1},
        {"alpha blend", uiAlphaBlendByName, "addx", 1},
        {"alpha blend", uiAlphaBlendByName, "ad", 1},
        {"alpha blend", uiAlphaBlendByName, "", 1},
        {"alpha blend", uiAlphaBlendByName, nullptr, 1},
        {"alpha blend", uiAlphaBlendByName, "xyz", 1},
        {"cull", uiCullModeByName, "CW", 0},
        {"cull", uiCullModeByName, "cw ", 0},
        {"cull", uiCullModeByName, nullptr, 0},
        {"mask", uiMaskModeByName, "Create", 0},
        {"mask", uiMaskModeByName, "mask", 0},
        {"tri-state", uiTriStateByName, "True", -1},
        {"tri-state", uiTriStateByName, "", -1},
        {"tri-state", uiTriStateByName, "FALSE", -1},
        {"tri-state", uiTriStateByName, nullptr, -1},
        {"draw mode", uiImageDrawModeByName, "Wrap", -1},
        {"interpolation", uiInterpolationByName, "Linear", 0},
        {"interpolation", uiInterpolationByName, "easing_inoutbounce2", 0},
        {"interpolation", uiInterpolationByName, "", 0},
    };
    // The message spells out null so that those cases can be told from the ones with an empty
    // name.
    for (const Case& c : cases)
        EXPECT_EQ(c.byName(c.name), c.expected)
            << c.vocabulary << " \"" << (c.name ? c.name : "(null)") << "\"";
}

// Most numbers sit just past an end of their vocabulary, such as 16 for node kinds or 33 for
// interpolations, where an off-by-one bound would show.
TEST(UIEnums, UnlistedNumbersFallBack) {
    struct Case {
        const char* vocabulary;
        const char* (*name)(std::int32_t);
        std::int32_t number;
        const char* expected;
    };
    // Two styles of fallback appear: blend, cull and mask give a usable name, while the others
    // give an empty one. For tri-state -2 is the first number below the range, as -1 is listed.
    const Case cases[] = {
        {"node kind", uiNodeKindName, -1, ""},
        {"node kind", uiNodeKindName, 16, ""},
        {"style kind", uiStyleKindName, 4, ""},
        {"alpha blend", uiAlphaBlendName, 4, "ave"},
        {"alpha blend", uiAlphaBlendName, -1, "ave"},
        {"cull", uiCullModeName, 4, "none"},
        {"cull", uiCullModeName, -1, "none"},
        {"mask", uiMaskModeName, 3, "none"},
        {"tri-state", uiTriStateName, 7, ""},
        {"tri-state", uiTriStateName, -2, ""},
        {"draw mode", uiImageDrawModeName, 3, ""},
        {"interpolation", uiInterpolationName, 33, ""},
        {"interpolation", uiInterpolationName, -1, ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name(c.number), c.expected) << c.vocabulary << " " << c.number;
    // An unlisted tri-state writes the empty name, which reads back as not given.
    EXPECT_EQ(uiTriStateByName(uiTriStateName(7)), -1);
}

// Checks the number-to-word table in both directions, then the words and numbers that are not in
// it.
TEST(UIEnums, AlphaBlendWords) {
    struct Case {
        std::int32_t blend;
        std::uint32_t word;
    };
    // The words are repeated here as literals, so an accidental edit of the table in ui_enums.cpp
    // fails the test.
    const Case cases[] = {{0, 0x1100}, {1, 0x554400}, {2, 0x114400}, {3, 0x114422}};
    for (const Case& c : cases) {
        EXPECT_EQ(uiAlphaBlendToWord(c.blend), c.word) << c.blend;
        EXPECT_EQ(uiAlphaBlendFromWord(c.word), c.blend) << c.blend;
    }
    // Starts from the word instead of the number: 0x554400 reads as 1 and is written back
    // unchanged.
    EXPECT_EQ(uiAlphaBlendToWord(uiAlphaBlendFromWord(0x554400)), 0x554400u);
    // Every other word is "ave".
    for (std::uint32_t word : {0u, 0x111144u, 0x440000u, 0x998800u, 0x114401u, 0xFFFFFFFFu})
        EXPECT_EQ(uiAlphaBlendFromWord(word), 1) << std::hex << word;
    // 9 is outside the four blends and must take the fallback word instead of indexing past the
    // table.
    EXPECT_EQ(uiAlphaBlendToWord(9), 0x554400u);
}

// Every kind number builds a node that answers that kind and its own cast (and no other);
// other numbers and names that are no kind build nothing.
TEST(UIEnums, NodeFactoryBuildsEveryKind) {
    using Cast = bool (*)(UINode*);
    // Indexed by kind number, so the order must follow the UI_KIND_ constants. Entry 0 is null
    // because the plain node has no cast to test, and the inner loop below starts at 1 so that it
    // is never called. Each lambda converts the cast's result back to UINode* and is true only if
    // that is the same node.
    const Cast casts[UI_KIND_COUNT] = {
        nullptr,
        [](UINode* n) { return static_cast<UINode*>(n->asText()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asImage()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asMenu()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asMenuItem()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asAnimCtrl()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asModel()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asModelNode()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asScrollBar()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asFeed()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asSelector()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asFan()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asTextSlider()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asSprite()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asQuads()) == n; },
        [](UINode* n) { return static_cast<UINode*>(n->asLines()) == n; },
    };
    for (std::int32_t kind = 0; kind < UI_KIND_COUNT; ++kind) {
        // Both factories are run for the same kind. The list is built before the loop body starts,
        // so two nodes exist at once, each made without a database.
        for (UINode* node : {createUINodeByKind(nullptr, kind),
                             createUINodeByKindName(nullptr, uiNodeKindName(kind))}) {
            // Has to be an ASSERT: the lines below dereference the node, and a failure must leave
            // the test first.
            ASSERT_NE(node, nullptr) << kind;
            EXPECT_EQ(node->getKind(), kind);
            // For kind 0 no cast may answer; for any other kind exactly the one at its own index.
            for (std::int32_t other = 1; other < UI_KIND_COUNT; ++other)
                EXPECT_EQ(casts[other](node), other == kind) << kind << " cast " << other;
            EXPECT_EQ(node->getParent(), nullptr);
            EXPECT_EQ(node->getName(), "none");
            // These nodes were made with a null database, so the test releases each one itself.
            UINode::destroy(node);
        }
    }
    // -1 matters most, as it is what uiNodeKindByName returns for an unknown name; 16 is the first
    // number past "lines".
    for (std::int32_t kind : {-1, 16, 100}) EXPECT_EQ(createUINodeByKind(nullptr, kind), nullptr);
    for (const char* name : {"Text", "command", "", "root"})
        EXPECT_EQ(createUINodeByKindName(nullptr, name), nullptr) << name;
    // Follows the whole chain for null: it is read as an empty name, becomes kind -1, and the
    // factory's default case returns null.
    EXPECT_EQ(createUINodeByKindName(nullptr, nullptr), nullptr);
}

// The factory registers every node it builds in the database's node list, in creation order,
// without linking it into the tree; what it refuses is not registered.
TEST(UIEnums, NodeFactoryRegistersInTheDatabase) {
    UIDataBase database;
    // Taken as a baseline, so the test does not depend on a new database having an empty node
    // list.
    const std::size_t before = database.nodeCount();
    std::vector<UINode*> made;
    // Counts down so that creation order is the reverse of kind order; a list sorted by kind would
    // fail the comparison at the end.
    for (std::int32_t kind = UI_KIND_COUNT - 1; kind >= 0; --kind) {
        // Odd kinds go through the number and even ones through the name, so both factories are
        // mixed in one sequence: 15 by number, 14 as "quads", down to 0 as "node".
        UINode* node = kind % 2 ? createUINodeByKind(&database, kind)
                                : createUINodeByKindName(&database, uiNodeKindName(kind));
        ASSERT_NE(node, nullptr) << kind;
        EXPECT_EQ(node->getDatabase(), &database);
        EXPECT_EQ(node->getParent(), nullptr);
        made.push_back(node);
    }
    // Both refusals come before the list is read, so a node registered by mistake would make the
    // count below too large.
    EXPECT_EQ(createUINodeByKind(&database, UI_KIND_COUNT), nullptr);
    EXPECT_EQ(createUINodeByKindName(&database, "Text"), nullptr);
    const std::vector<UINode*> listed = database.nodes();
    // An ASSERT because the iterator arithmetic that follows relies on at least as many entries as
    // the baseline.
    ASSERT_EQ(listed.size(), before + made.size());
    // Skips the baseline entries and compares the rest pointer by pointer, which checks identity
    // and order together.
    EXPECT_EQ(
        std::vector<UINode*>(listed.begin() + static_cast<std::ptrdiff_t>(before), listed.end()),
        made);
}

}  // namespace
}  // namespace vantor
