// The party panel: the formation's members in the panels, the background's height, the LP
// colours, the costume picture and the switch that leaves the flag alone.
#include "field/hud/fm_squad_status.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <array>
#include <string>
#include <vector>

#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "event/services/event_area_services.h"
#include "save/state/user_data_party.h"
#include "testing/engine_heaps.h"
#include "ui/database/ui_database.h"
#include "ui/image/ui_image.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext.h"
#include "ui/text/jtext_test_support.h"
#include "ui/text/ui_text.h"

namespace fm_squad_status_test {
namespace {

std::string squadPanelXml(const char* name) {
    return std::string("<node name=\"") + name +
           "\"><image name=\"image\"/><text name=\"count\"/><text name=\"lp_label\"/></node>";
}

// The background lies directly under the root and the four panels are siblings in "top/lp_list",
// the two places build looks. The panels' own names play no part in build, which goes by their
// order.
std::string squadLayoutXml() {
    return "<root><image name=\"lpbg\" size_wh=\"300,100\"/><node name=\"top\">"
           "<node name=\"lp_list\">" +
           squadPanelXml("m1") + squadPanelXml("m2") + squadPanelXml("m3") + squadPanelXml("m4") +
           "</node></node></root>";
}

// The formation words the panel reads.
class SquadParty : public vantor::PartySaveServices {
public:
    // Hands out the live object, so a word written by setFormation is seen by the next refresh
    // without registering anything again.
    vantor::RosterWords* rosterWords() override { return &words; }
    vantor::RosterWords words{};
};

class SquadCostumes : public EventDollMakeServices {
public:
    bool isWearingDefaultCostume(std::int32_t character) override {
        // Keeps a list of who was asked about, so a test can check the questions as well as the
        // picture.
        asked.push_back(character);
        return wearingDefault;
    }
    bool wearingDefault = true;
    std::vector<std::int32_t> asked;
};

class FMSquadStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The party data outlives a single test, so it is copied here and written back in
        // TearDown.
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) saved[i] = *getPartyData(i);
        for (std::int32_t& slot : party.words.roster) slot = -1;
        setFormation({-1, -1, -1, -1});
        vantor::setPartySaveServices(&party);
        // 50 of 100 is above both colour limits, so members start out white unless a test changes
        // their LP.
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) setLp(i, 50, 100);
        db.clear(true);
        tinyxml2::XMLDocument doc;
        ASSERT_EQ(doc.Parse(squadLayoutXml().c_str()), tinyxml2::XML_SUCCESS);
        ASSERT_TRUE(db.getRoot()->readXml(&db, doc.RootElement()));
        // Left unbuilt on purpose: one test checks the state before build, and the others choose
        // their formation first.
        panel = new FMSquadStatus(db.getRoot());
    }
    void TearDown() override {
        // The panel goes before the layout whose nodes it points to, and the party service is
        // unregistered while the fixture's object still exists.
        delete panel;
        db.unload();
        vantor::setPartySaveServices(nullptr);
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) *getPartyData(i) = saved[i];
    }
    void setFormation(const std::array<std::int32_t, 4>& words) {
        for (std::size_t s = 0; s < words.size(); ++s) party.words.formation[s] = words[s];
    }
    static void setLp(std::int32_t member, std::int32_t lp, std::int32_t maxLp) {
        getPartyData(member)->setParam(75, maxLp);
        getPartyData(member)->setParam(2, lp);
    }
    vantor::UINode* panelNode(int n) {
        static const char* const names[] = {"m1", "m2", "m3", "m4"};
        return db.getRoot()->findNode(names[n]);
    }
    vantor::UIText* panelText(int n, const char* name) {
        return vantor::UINode::findText(panelNode(n), name);
    }
    vantor::UIImage* picture(int n) {
        vantor::UINode* node = panelNode(n)->findNode("image");
        return node != nullptr ? node->asImage() : nullptr;
    }
    float backgroundHeight() {
        vantor::UINode* node = db.getRoot()->findNode("lpbg");
        return node->asImage()->getImageParams().height;
    }

    z64test::ScopedEngineHeaps heaps{4u << 20};
    vantor::jtext_test::ScopedAsciiFontTables fonts;
    SquadParty party;
    SquadCostumes costumes;
    // Declared after costumes because it takes that object's address, and so it is also destroyed
    // before it.
    ScopedEventDollMakeServices costumeScope{&costumes};
    vantor::PartyMember saved[vantor::kPartyMembers];
    vantor::UIDataBase db;
    FMSquadStatus* panel = nullptr;
};

TEST_F(FMSquadStatusTest, PanelsFillFromTheFormationSkippingEmptyAndInvalidSlots) {
    struct Case {
        std::array<std::int32_t, 4> formation;
        std::array<std::int32_t, 4> shown;
        float height;
    };
    // In the first row 3 and 0 are valid, so they close up into panels 0 and 1 and the height is
    // (2 - 1) * 60 + 210 = 270. Id 8 is the highest member accepted, while 9, 12 and negative
    // words count as empty. With nobody left the height is 150.
    const Case cases[] = {
        {{3, -1, 0, 9}, {3, 0, -1, -1}, 270.0f},     {{0, 1, 2, 8}, {0, 1, 2, 8}, 390.0f},
        {{-1, -1, 5, -1}, {5, -1, -1, -1}, 210.0f},  {{-1, -1, -1, -1}, {-1, -1, -1, -1}, 150.0f},
        {{12, -3, 9, -1}, {-1, -1, -1, -1}, 150.0f},
    };
    // Built once and only refreshed per case, so the cases also check that panels are hidden
    // again: the second shows four members, the third just one.
    panel->build();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.formation));
        setFormation(c.formation);
        panel->refresh();
        for (int n = 0; n < FMSquadStatus::kPanels; ++n) {
            EXPECT_EQ(panel->panelMember(n), c.shown[static_cast<std::size_t>(n)]) << n;
            EXPECT_EQ(panelNode(n)->isVisible(), c.shown[static_cast<std::size_t>(n)] >= 0) << n;
        }
        EXPECT_FLOAT_EQ(backgroundHeight(), c.height);
    }
}

TEST_F(FMSquadStatusTest, BuildFindsThePanelsAndRefreshesAtOnce) {
    setFormation({3, -1, 0, 9});
    setLp(3, 42, 100);
    // No records exist yet, so even a valid panel index answers -1.
    EXPECT_EQ(panel->panelMember(0), -1) << "nothing before build";
    panel->build();
    EXPECT_EQ(panel->panelMember(0), 3);
    EXPECT_EQ(panel->panelMember(1), 0);
    // The indices just past either end, 4 and -1, answer -1 as well.
    EXPECT_EQ(panel->panelMember(4), -1);
    EXPECT_EQ(panel->panelMember(-1), -1);
    EXPECT_EQ(panelText(0, "count")->getJText()->text(), "42");
    EXPECT_EQ(picture(0)->getImageNo(), 3);
    EXPECT_FLOAT_EQ(backgroundHeight(), 270.0f);

    // Panel 3 is hidden because the formation fills only two. Setting a member by hand shows it
    // without a refresh, and -1 hides it again.
    panel->setPanelMember(3, 7);
    EXPECT_EQ(panel->panelMember(3), 7);
    EXPECT_TRUE(panelNode(3)->isVisible());
    panel->setPanelMember(3, -1);
    EXPECT_FALSE(panelNode(3)->isVisible());
    panel->setPanelMember(9, 2);  // no such panel
}

TEST_F(FMSquadStatusTest, LpColoursByTheShareLeft) {
    struct Case {
        std::int32_t lp, maxLp;
        vantor::UIColor node, outline;
    };
    const vantor::UIColor red{227, 72, 41, 255}, redOutline{149, 0, 0, 255};
    const vantor::UIColor yellow{248, 255, 45, 255}, yellowOutline{145, 124, 5, 255};
    const vantor::UIColor white{255, 255, 255, 255}, whiteOutline{111, 111, 111, 255};
    // Pairs on either side of each limit: 25 and 26, 10 and 11. With a maximum of 11 the share is
    // cut to a whole number, so 1 gives 9 percent (red) and 2 gives 18 (yellow). A maximum of 0
    // must give white and not divide.
    const Case cases[] = {
        {25, 100, yellow, yellowOutline}, {26, 100, white, whiteOutline},
        {10, 100, red, redOutline},       {11, 100, yellow, yellowOutline},
        {0, 0, white, whiteOutline},      {1, 11, red, redOutline},
        {2, 11, yellow, yellowOutline},   {100, 100, white, whiteOutline},
        {0, 100, red, redOutline},
    };
    setFormation({4, -1, -1, -1});
    panel->build();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lp) + " of " + std::to_string(c.maxLp));
        setLp(4, c.lp, c.maxLp);
        // setLp changes only the member's data; the panel reads it again on refresh.
        panel->refresh();
        for (const char* name : {"count", "lp_label"}) {
            const vantor::UIText* text = panelText(0, name);
            EXPECT_EQ(text->color.word(), c.node.word()) << name;
            EXPECT_EQ(text->getJText()->boldColor(), c.outline.word()) << name;
        }
        EXPECT_EQ(panelText(0, "count")->getJText()->text(), std::to_string(c.lp));
    }
}

TEST_F(FMSquadStatusTest, MemberZeroInACostumeShowsPictureSixteen) {
    setFormation({0, 1, 2, -1});
    panel->build();
    EXPECT_EQ(picture(0)->getImageNo(), 0);
    costumes.wearingDefault = false;
    // build has already asked once. Emptying the list leaves just the questions of the next
    // refresh, which must be a single one about member 0.
    costumes.asked.clear();
    panel->refresh();
    EXPECT_EQ(picture(0)->getImageNo(), 16);
    EXPECT_EQ(picture(1)->getImageNo(), 1) << "other members always show their own id";
    EXPECT_EQ(picture(2)->getImageNo(), 2);
    EXPECT_EQ(costumes.asked, std::vector<std::int32_t>{0}) << "asked for member 0 only";
    // Member 0 moves to the second panel, so the costume picture has to follow the member and not
    // the panel's position.
    setFormation({5, 0, -1, -1});
    panel->refresh();
    EXPECT_EQ(picture(0)->getImageNo(), 5);
    EXPECT_EQ(picture(1)->getImageNo(), 16) << "whichever panel member 0 lands in";
}

TEST_F(FMSquadStatusTest, TheSwitchChangesVisibilityButNeverTheFlag) {
    panel->build();
    vantor::UINode* root = db.getRoot();
    // force is tried both ways because the panel ignores it.
    for (bool force : {false, true}) {
        panel->setEnabled(false, force);
        EXPECT_FALSE(root->isVisible());
        EXPECT_TRUE(panel->isEnabled());
        panel->setEnabled(true, force);
        EXPECT_TRUE(root->isVisible());
        EXPECT_TRUE(panel->isEnabled());
    }
    panel->setEnabled(false);
    // Called through the base type as well, since the override must apply there too.
    FMIElement& element = *panel;
    element.setEnabled(false, false);
    EXPECT_FALSE(root->isVisible());
    EXPECT_TRUE(element.isEnabled());
}

TEST_F(FMSquadStatusTest, WithoutItsNodesThePanelIsInert) {
    setFormation({1, 2, -1, -1});
    // With no root there are no nodes at all, yet build still makes the records and fills them
    // from the formation.
    FMSquadStatus bare(nullptr);
    bare.build();
    bare.setEnabled(false, true);
    EXPECT_EQ(bare.panelMember(0), 1) << "the records still follow the formation";
    EXPECT_EQ(bare.panelMember(1), 2);
    EXPECT_TRUE(bare.isEnabled());

    vantor::UIDataBase empty;
    empty.clear(true);
    // Here a root exists but "top/lp_list" does not, so the panels get no nodes while the ids
    // still follow the formation.
    FMSquadStatus noList(empty.getRoot());
    noList.build();
    noList.refresh();
    EXPECT_EQ(noList.panelMember(0), 1);
    // The nodes go before noList is destroyed, which works because releasing its panels touches
    // only the records.
    empty.unload();
}

}  // namespace
}  // namespace fm_squad_status_test
