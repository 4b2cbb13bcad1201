// The field HUD manager over small layouts of the test's own: initialize and finalize, the
// prompt icon's rules, the event and encounter rules of the update, the registries, the
// map-name banner and the icon pass over a person it activates.
#include "field/hud/fm_advertise_core.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/camera_field_services.h"
#include "event/chara/chara_data_table.h"
#include "event/script/event.h"
#include "event/script/event_runner.h"
#include "field/chara/field_camera_services.h"
#include "field/chara/fm_camera.h"
#include "field/chara/fm_character_core.h"
#include "field/chara/fm_npc.h"
#include "field/data/fm_data_infomation.h"
#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/gimmick_core.h"
#include "field/gimmick/gimmick_core_test_support.h"
#include "field/hud/fm_change_info.h"
#include "field/hud/fm_icon.h"
#include "field/hud/fm_item_log.h"
#include "field/hud/fm_marquee.h"
#include "field/hud/fm_progress_notice.h"
#include "field/hud/fm_squad_status.h"
#include "field/hud/fm_tweet_log.h"
#include "field/state/fm_state_core.h"
#include "field/world/field_mode_link.h"
#include "testing/ui_layout_writer.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/node/ui_node.h"
#include "ui/text/jtext_test_support.h"

namespace fm_advertise_core_test {
namespace {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Builds one element of a test layout: tag, attributes, children. Taking the lists by value and
// moving them lets the nested braces in the layouts below be written in place.
z64test::UILayoutElement el(const char* tag, Attrs attributes,
                            std::vector<z64test::UILayoutElement> children = {}) {
    return {tag, std::move(attributes), std::move(children)};
}

// The outer root element carries no name, so the paths used further down start at its children.
std::string layoutXml(std::vector<z64test::UILayoutElement> children) {
    return z64test::uiLayoutXml(el("root", {}, std::move(children)));
}

// A marquee that counts its steps.
class CountingMarquee : public FMMarquee {
public:
    // Works without a layout, since update is replaced and touches nothing but the counter.
    CountingMarquee() : FMMarquee(nullptr) {}
    bool update(float /*dt*/) override {
        ++steps;
        return true;
    }
    int steps = 0;
};

// A remark log that counts its steps.
class CountingTweetLog : public FMTweetLog {
public:
    CountingTweetLog() : FMTweetLog(nullptr) {}
    bool update(float /*dt*/) override {
        // The base update is not called, so the counter shows whether the manager stepped the log
        // and nothing else changes.
        ++steps;
        return true;
    }
    int steps = 0;
};

// A log element that counts its steps.
class CountingLog : public FMItemImageLog {
public:
    // Only update is replaced. The enabled flag that the manager reads and sets in its event rules
    // is still the real log's.
    CountingLog() : FMItemImageLog(nullptr) {}
    bool update(float /*dt*/) override {
        ++steps;
        return true;
    }
    int steps = 0;
};

// The field mode's event runner for the update's event rules.
class RunnerLink : public FieldModeLink {
public:
    // Hands out the runner owned by this link, so an event pushed in a test is the one the
    // manager's event checks see.
    EventRunner* eventRunner() override { return &runner; }
    EventRunner runner{nullptr};
};

// Writes four minimal layouts before each test and installs a field mode link with an event
// runner, so a test has only to make the manager and call initialize.
class AdvertiseCoreTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal failure inside the base SetUp returns only from that function, so it is checked
        // here before any file is written.
        if (HasFatalFailure()) return;
        write(FMAdvertiseCore::kAdvertiseLayout1Path,
              layoutXml({el("node", {{"name", "fm_icon"}})}));
        // The banner's x of 500 lies away from both 964 and 1290, so a later move to either is
        // visible.
        write(FMAdvertiseCore::kAdvertiseLayout2Path,
              layoutXml({el("node", {{"name", "fm_guide"}}, {el("text", {{"name", "text_3"}})}),
                         el("node", {{"name", "progress_notice"}}),
                         el("node", {{"name", "now_map_name"}, {"pos", "500,40,3"}},
                            {el("text", {{"name", "map_name_text"}})})}));
        // The place 7,8,9 shares no value with the one initialize sets, which lets the first test
        // see that every component is overwritten.
        write(FMAdvertiseCore::kAdvertiseLayout3Path,
              layoutXml({el("node", {{"name", "retry_win"}, {"pos", "7,8,9"}})}));
        write(FMAdvertiseCore::kMemberStatusLayoutPath,
              layoutXml({el("image", {{"name", "lpbg"}}),
                         el("node", {{"name", "top"}}, {el("node", {{"name", "lp_list"}})})}));
        setFieldModeLink(&link);
    }
    void TearDown() override {
        // The link is a member of the fixture, so the global pointer to it has to be cleared
        // before the fixture is destroyed.
        setFieldModeLink(nullptr);
        UILayoutTest::TearDown();
    }
    void write(const std::string& path, const std::string& text) {
        writeHost(path, vantor::files_test::bytesOf(text));
    }
    void startEvent(std::int32_t eventIndex) {
        EventStartParam param;
        param.eventIndex = eventIndex;
        // A failed ASSERT leaves only this helper and not the test that called it.
        ASSERT_TRUE(link.runner.pushEvent(vantor::newObject<Event>(param, &link.runner), 0));
    }

    RunnerLink link;
};

TEST_F(AdvertiseCoreTest, InitializeBuildsTheHudInItsLayoutsAndFinalizeTakesItDown) {
    FMAdvertiseCore hud;
    // The constructor registers the singleton, so instance works before initialize has run.
    EXPECT_EQ(FMAdvertiseCore::instance(), &hud);
    EXPECT_EQ(hud.promptIconId(), -1);
    hud.initialize();
    const char* const paths[] = {
        FMAdvertiseCore::kAdvertiseLayout1Path, FMAdvertiseCore::kAdvertiseLayout2Path,
        FMAdvertiseCore::kAdvertiseLayout3Path, FMAdvertiseCore::kMemberStatusLayoutPath};
    vantor::UIDataBase* const layouts[] = {hud.advertiseLayout1(), hud.advertiseLayout2(),
                                           hud.advertiseLayout3(), hud.memberStatusLayout()};
    for (int n = 0; n < 4; ++n) {
        // Fatal, since the next lines follow the pointer; the stream output names the layout that
        // failed.
        ASSERT_NE(layouts[n], nullptr) << n;
        EXPECT_EQ(layouts[n]->fileName(), paths[n]);
        EXPECT_NE(layouts[n]->getRoot(), nullptr) << paths[n];
    }
    // Each element on its layout.
    ASSERT_NE(hud.itemImageLog(), nullptr);
    EXPECT_EQ(hud.itemImageLog()->layout, hud.advertiseLayout3());
    EXPECT_EQ(hud.tweetLog()->layout, hud.advertiseLayout2());
    EXPECT_EQ(hud.marquee()->layout, hud.advertiseLayout2());
    EXPECT_EQ(hud.changeInfo()->layout, hud.advertiseLayout2());
    ASSERT_NE(hud.progressNotice(), nullptr);
    ASSERT_NE(hud.squadStatus(), nullptr);
    // The panel is built and hidden, its flag kept.
    EXPECT_FALSE(hud.memberStatusLayout()->getRoot()->isVisible());
    EXPECT_TRUE(hud.squadStatus()->isEnabled());
    // The banner: found, empty and hidden.
    ASSERT_NE(hud.mapNameNode(), nullptr);
    // The accessor must give the node inside layout 2 itself, not a copy.
    EXPECT_EQ(hud.mapNameNode(), hud.advertiseLayout2()->getRoot()->findNode("now_map_name"));
    EXPECT_NE(hud.mapNameText(), nullptr);
    EXPECT_FALSE(hud.mapNameNode()->isVisible());
    const vantor::UINode* retry = hud.advertiseLayout3()->getRoot()->findNode("retry_win");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->position.x, -330.0f);
    EXPECT_EQ(retry->position.y, 180.0f);
    EXPECT_EQ(retry->position.z, 0.0f);
    EXPECT_EQ(retry->position.w, 0.0f);

    // One icon of each kind is made, so that finalize has something to release in every registry
    // and in the prompt.
    hud.setCharacterEmotion(3, 1, nullptr);
    hud.setEnemyEmotion(4, 1, nullptr);
    hud.setGimmickIcon(5, 0);
    hud.setPromptIcon(6, 0, -1);
    EXPECT_TRUE(hud.update(1.0f / 60.0f));
    EXPECT_TRUE(hud.draw());
    EXPECT_TRUE(hud.updateTransforms());
    hud.finalize();
    EXPECT_TRUE(hud.characterIcons().empty());
    EXPECT_TRUE(hud.enemyIcons().empty());
    EXPECT_TRUE(hud.gimmickIcons().empty());
    EXPECT_EQ(hud.promptIcon(), nullptr);
    EXPECT_EQ(hud.promptIconId(), -1);
    EXPECT_EQ(hud.advertiseLayout1(), nullptr);
    EXPECT_EQ(hud.memberStatusLayout(), nullptr);
    EXPECT_EQ(hud.changeInfo(), nullptr);
    EXPECT_EQ(hud.squadStatus(), nullptr);
    EXPECT_EQ(hud.mapNameNode(), nullptr);
    // Without layouts everything is inert.
    EXPECT_TRUE(hud.update(0.1f));
    EXPECT_TRUE(hud.draw());
}

TEST_F(AdvertiseCoreTest, ThePromptIconBelongsToOneIdAndTheTalkPromptIsKeptUnlessForced) {
    FMAdvertiseCore hud;
    hud.initialize();
    hud.setPromptIcon(4, 7, -1);
    const FMIconEmotion* first = hud.promptIcon();
    ASSERT_NE(first, nullptr);
    // Stands for several frames asking for the same prompt. The pointer is compared afterwards, so
    // an icon made anew each frame would be noticed.
    for (int frame = 0; frame < 3; ++frame) hud.setPromptIcon(4, 7, -1);
    EXPECT_EQ(hud.promptIcon(), first) << "the same id keeps its icon";
    // A second type other than -1 takes the double balloon path. The old icon has been deleted by
    // then and its address may be used again, so the test asks for the new id and not for a
    // different pointer.
    hud.setPromptIcon(5, 7, 2);
    EXPECT_EQ(hud.promptIconId(), 5);
    EXPECT_NE(hud.promptIcon(), nullptr);

    struct Case {
        const char* what;
        std::int32_t shown;
        int hide;  // 0 unforced, 1 forced, 2 the talk prompt only
        // The id expected afterwards; -1 also means that no icon may be left.
        std::int32_t after;
    };
    const Case cases[] = {
        {"unforced keeps the talk prompt", 999, 0, 999},
        {"unforced removes another", 5, 0, -1},
        {"forced removes the talk prompt", 999, 1, -1},
        {"the talk-only hide removes the talk prompt", 999, 2, -1},
        {"the talk-only hide keeps another", 5, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Some cases end with their prompt still shown. The forced hide brings the id back to -1,
        // so the next setPromptIcon really makes an icon.
        hud.hidePromptIcon(true);
        hud.setPromptIcon(c.shown, 1, -1);
        if (c.hide == 2)
            hud.hideTalkPromptIcon();
        else
            hud.hidePromptIcon(c.hide == 1);
        EXPECT_EQ(hud.promptIconId(), c.after);
        // Checks that id and icon go together: an icon exists exactly when the id is not -1.
        EXPECT_EQ(hud.promptIcon() != nullptr, c.after != -1);
    }
}

TEST_F(AdvertiseCoreTest, AnEventRemovesAllButTheTalkPromptAndHoldsTheItemImageLogOff) {
    FMAdvertiseCore hud;
    hud.initialize();
    // An event with index -1 is running but has no id. That is enough for the prompt and item log
    // rules, which ask only whether an event runs.
    startEvent(-1);
    // Set while the event already runs: the manager accepts it, and the next update takes it away.
    hud.setPromptIcon(5, 1, -1);
    hud.update(0.1f);
    EXPECT_EQ(hud.promptIconId(), -1);
    EXPECT_FALSE(hud.itemImageLog()->isEnabled()) << "forced off";
    hud.setPromptIcon(999, 1, -1);
    hud.update(0.1f);
    EXPECT_EQ(hud.promptIconId(), 999) << "the talk prompt stays";
    link.runner.finishCurrentEvent();
    // Makes sure the runner is idle, since the log is switched on again only in the branch for no
    // running event.
    ASSERT_FALSE(link.runner.isRunning());
    hud.update(0.1f);
    EXPECT_TRUE(hud.itemImageLog()->isEnabled()) << "forced on after the event";
}

TEST_F(AdvertiseCoreTest, TheLogsRestDuringEncountersAndAllThreeDuringAnEventWithAnId) {
    // Without a state core update would see type -1 and the logs would never rest, so the
    // encounter cases need a real one.
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    FMAdvertiseCore hud;
    hud.initialize();
    struct Case {
        const char* what;
        std::int32_t state;
        // The value -2 is used for no event because -1 is itself an index the cases need, the
        // event without an id.
        std::int32_t event;  // -2 none
        bool logs;
        bool marquee;
    };
    // States 7 and 22 stop the two logs but leave the marquee stepping. Event 12 has an id and
    // stops all three, while event -1 stops none.
    const Case cases[] = {
        {"free walking", 0, -2, true, true},           {"an encounter", 7, -2, false, true},
        {"a forced encounter", 22, -2, false, true},   {"a talk", 41, -2, true, true},
        {"an event without an id", 0, -1, true, true}, {"an event with an id", 0, 12, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New counters for each case start at 0. The manager owns them after the replace calls and
        // deletes them when the next case replaces them, so the test must not delete them.
        auto* image = vantor::newObject<CountingLog>();
        auto* tweet = vantor::newObject<CountingTweetLog>();
        auto* marquee = vantor::newObject<CountingMarquee>();
        hud.replaceLog(FMAdvertiseCore::LogSlot::kItemImageLog, image);
        hud.replaceTweetLog(tweet);
        hud.replaceMarquee(marquee);
        states->setCurrentStateType(c.state);
        if (c.event != -2) startEvent(c.event);
        // One update, so a counter reads 1 if its element was stepped and 0 if it rested. The
        // event is finished right after it, so the next case starts with an idle runner.
        hud.update(0.1f);
        while (link.runner.isRunning()) link.runner.finishCurrentEvent();
        EXPECT_EQ(image->steps, c.logs ? 1 : 0);
        EXPECT_EQ(tweet->steps, c.logs ? 1 : 0);
        EXPECT_EQ(marquee->steps, c.marquee ? 1 : 0);
    }
    // Takes the HUD down, and the last counters with it, while the state core it reads still
    // exists.
    hud.finalize();
    FMStateCore::destroy();
}

TEST_F(AdvertiseCoreTest, RegistriesMakeIconsOnDemandAndIgnoreAbsentKeys) {
    FMAdvertiseCore hud;
    hud.initialize();
    // Absent keys: nothing happens.
    hud.removeCharacterEmotion(1);
    hud.removeEnemyEmotion(1);
    hud.removeGimmickIcon(1);
    hud.setCharacterEmotionEnabled(1, true, true);
    hud.setEnemyEmotionEnabled(1, true, true);
    hud.setGimmickIconEnabled(1, true, true);
    hud.startGimmickIconBlink(1, 0.5f);
    hud.stopGimmickIconBlink(1);
    // The calls above must not have inserted an entry while looking for the key.
    EXPECT_TRUE(hud.characterIcons().empty());
    EXPECT_TRUE(hud.enemyIcons().empty());
    EXPECT_FALSE(hud.hasGimmickIcon(1));

    // A set makes the icon and gives it the type; a second set keeps the icon.
    hud.setCharacterEmotion(3, 7, nullptr);
    // Fatal, because at() below throws when the key is missing.
    ASSERT_EQ(hud.characterIcons().count(3), 1u);
    // Kept to compare addresses: a second set must change the type from 7 to 13 on this same icon.
    const FMIconEmotion* icon = hud.characterIcons().at(3).icon;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(hud.characterIcons().at(3).type, 7);
    hud.setCharacterEmotion(3, 13, nullptr);
    EXPECT_EQ(hud.characterIcons().at(3).icon, icon);
    EXPECT_EQ(hud.characterIcons().at(3).type, 13);
    hud.setCharacterEmotionEnabled(3, false, true);
    EXPECT_FALSE(icon->isEnabled());
    hud.setCharacterEmotionEnabled(3, true, true);
    EXPECT_TRUE(icon->isEnabled());
    EXPECT_TRUE(hud.enemyIcons().empty()) << "the registries are apart";
    // The same key 3 in the other registry must give a separate icon, and removing the character's
    // must leave this one.
    hud.setEnemyEmotion(3, 2, nullptr);
    EXPECT_NE(hud.enemyIcons().at(3).icon, icon);
    hud.removeCharacterEmotion(3);
    EXPECT_TRUE(hud.characterIcons().empty());
    EXPECT_EQ(hud.enemyIcons().size(), 1u);

    // The gimmick blink: a ping-pong down from 1; a second start keeps period and phase.
    hud.setGimmickIcon(9, 2);
    FMIconGimmick* gimmick = hud.gimmickIcon(9);
    ASSERT_NE(gimmick, nullptr);
    hud.startGimmickIconBlink(9, 0.5f);
    EXPECT_TRUE(gimmick->blinking);
    EXPECT_FLOAT_EQ(gimmick->blink.getValue(), 1.0f);
    // Half of the 0.5 s period has passed, so the value on its way from 1 to 0 stands at 0.5.
    gimmick->blink.update(0.25f);
    EXPECT_NEAR(gimmick->blink.getValue(), 0.5f, 1e-5f);
    // If this restarted the blink, the period would become 2.0 and the value would jump back to 1.
    hud.startGimmickIconBlink(9, 2.0f);
    EXPECT_EQ(gimmick->blink.period, 0.5f);
    EXPECT_NEAR(gimmick->blink.getValue(), 0.5f, 1e-5f);
    // Together with the first step this makes 0.5 s, one whole period, so the value reaches the
    // bottom.
    gimmick->blink.update(0.25f);
    EXPECT_NEAR(gimmick->blink.getValue(), 0.0f, 1e-5f);
    hud.stopGimmickIconBlink(9);
    EXPECT_FALSE(gimmick->blinking);
    // Steps of 0.3 s sample the blink at several phases, so one still moving between two values
    // would show.
    for (int n = 0; n < 5; ++n) {
        gimmick->blink.update(0.3f);
        EXPECT_EQ(gimmick->blink.getValue(), 1.0f) << "constant 1";
    }
    hud.setGimmickIconEnabled(9, false, true);
    EXPECT_FALSE(gimmick->isEnabled());
    hud.removeGimmickIcon(9);
    EXPECT_FALSE(hud.hasGimmickIcon(9));
}

TEST_F(AdvertiseCoreTest, TheBannerEasesInToItsPlaceAndSlidesOutThenHides) {
    // setMapName reads the table through its instance, so it has to exist and be loaded before a
    // name is set.
    FMDataInfomation table;
    table.load();
    FMAdvertiseCore hud;
    hud.initialize();
    vantor::UINode* banner = hud.mapNameNode();
    ASSERT_NE(banner, nullptr);
    constexpr float kFrame = 1.0f / 60.0f;

    // No name yet: never eases in, but slides out.
    banner->position = {900.0f, 40.0f, 3.0f, 5.0f};
    // Slide-out is not asked for, but without a name the banner goes out anyway. One frame moves
    // it by 4000 / 60, to about 966.7, past the resting place.
    hud.updateMapNameBanner(false, kFrame);
    EXPECT_FLOAT_EQ(banner->position.x, 900.0f + 4000.0f * kFrame);

    hud.setMapName(20);
    // If this call cleared the name, the easing cases below would slide out and miss their
    // expected x.
    hud.setMapName(100000);  // outside the table: the name stays
    struct Case {
        const char* what;
        bool slideOut;
        float x;
        float dt;
        float expectedX;
        bool visible;
    };
    // At 1/60 s the easing covers 10 / 60 of the distance: 500 goes to about 577.3 and 1200 to
    // about 1160.7. Sliding moves about 66.7, so 964 goes to about 1030.7, while 1280 is less than
    // one step from 1290 and stops there, still visible. Hiding takes one more call.
    const Case cases[] = {
        {"eases a sixth of the way per frame from the left", false, 500.0f, kFrame,
         500.0f + (964.0f - 500.0f) / 6.0f, true},
        {"and from the right", false, 1200.0f, kFrame, 1200.0f - (1200.0f - 964.0f) / 6.0f, true},
        {"lands on 964 when a step reaches it", false, 964.5f, 0.1f, 964.0f, true},
        {"slides out at 4000 per second", true, 964.0f, kFrame, 964.0f + 4000.0f / 60.0f, true},
        {"stops on 1290", true, 1280.0f, kFrame, 1290.0f, true},
        {"then hides", true, 1290.0f, kFrame, 1290.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Shown before each case, so the last one proves that the call itself hides the node.
        banner->setVisible(true);
        // The values of y, z and w differ from one another, so a write to any of them would be
        // caught below.
        banner->position = {c.x, 40.0f, 3.0f, 5.0f};
        hud.updateMapNameBanner(c.slideOut, c.dt);
        EXPECT_NEAR(banner->position.x, c.expectedX, 1e-3f);
        EXPECT_EQ(banner->isVisible(), c.visible);
        EXPECT_EQ(banner->position.y, 40.0f);
        EXPECT_EQ(banner->position.z, 3.0f);
        EXPECT_EQ(banner->position.w, 5.0f);
    }

    // The hold after a map entry leaves the banner where it is.
    hud.setMapNameHoldTime(FMAdvertiseCore::kMapNameHoldSeconds);
    banner->position.x = 700.0f;
    // The hold falls from 2.5 to 1.5 and is still running, so update does not reach the banner's
    // movement at all.
    hud.update(1.0f);
    EXPECT_FLOAT_EQ(hud.mapNameHoldTime(), 1.5f);
    EXPECT_EQ(banner->position.x, 700.0f);
}

// A node that logs its draws under its label.
std::vector<std::string> g_drawLog;

class DrawLogNode : public vantor::UINode {
public:
    explicit DrawLogNode(vantor::UIDataBase* database) : UINode(database) {}
    // Replaces the drawing with a record of the label, so the test needs no renderer output to see
    // the order.
    void draw(vantor::UIRendererBase* /*renderer*/) override { g_drawLog.push_back(label); }
    std::string label;
};

TEST_F(AdvertiseCoreTest, TheFourLayoutsDrawInTheirOrder) {
    FMAdvertiseCore hud;
    hud.initialize();
    vantor::UIDataBase* const layouts[] = {hud.advertiseLayout1(), hud.advertiseLayout2(),
                                           hud.advertiseLayout3(), hud.memberStatusLayout()};
    const char* const labels[] = {"advertise01", "advertise02", "advertise03", "member_status"};
    for (int n = 0; n < 4; ++n) {
        ASSERT_NE(layouts[n], nullptr);
        ASSERT_NE(layouts[n]->getRoot(), nullptr);
        // One logging node is put under each layout's root, so the sequence of labels is the
        // sequence in which the layouts are rendered.
        DrawLogNode* node = vantor::UINode::createNode<DrawLogNode>(layouts[n]);
        ASSERT_NE(node, nullptr);
        node->label = labels[n];
        node->attachTo(layouts[n]->getRoot(), true);
    }
    // The panel's root is hidden by the build: shown, it draws too.
    layouts[3]->getRoot()->setVisible(true);
    // The log is global and may hold entries from before, so it is emptied before the one draw
    // being checked.
    g_drawLog.clear();
    EXPECT_TRUE(hud.draw());
    EXPECT_EQ(g_drawLog, std::vector<std::string>(std::begin(labels), std::end(labels)));
    g_drawLog.clear();
    hud.finalize();
}

// The four layouts with every node the manager and its elements look up, the one at the path
// `drop` (from its layout's root) left out.
void removeAt(std::vector<z64test::UILayoutElement>& elements, const std::string& drop,
              const std::string& prefix = "") {
    // The loop header does not advance: erase already returns the next element, and advancing
    // after it would skip a sibling.
    for (auto it = elements.begin(); it != elements.end();) {
        std::string name;
        for (const auto& [key, value] : it->attributes)
            if (key == "name") name = value;
        // Paths join names from below the layout's root: under the prefix fm_icon/fm_icon_balloon,
        // the name iconbg gives fm_icon/fm_icon_balloon/iconbg.
        const std::string path = prefix.empty() ? name : prefix + "/" + name;
        // The whole path is compared and not just the name, so dropping the button of one balloon
        // keeps the button of the other. The dropped element's children go with it.
        if (path == drop) {
            it = elements.erase(it);
            continue;
        }
        removeAt(it->children, drop, path);
        ++it;
    }
}

std::vector<z64test::UILayoutElement> iconTemplates() {
    // The templates the icons look up, all hidden. The place 1,2,3 of fm_icon_balloon matters: the
    // test of setGimmickIcon expects an unplaced icon to keep it.
    return {el("node", {{"name", "fm_icon"}},
               {el("node", {{"name", "fm_icon_question"}, {"visible", "false"}}),
                el("node", {{"name", "fm_icon_exclamation"}, {"visible", "false"}}),
                el("node", {{"name", "fm_icon_anger"}, {"visible", "false"}}),
                el("node", {{"name", "fm_icon_balloon"}, {"visible", "false"}, {"pos", "1,2,3"}},
                   {el("image", {{"name", "iconbg"}}), el("text", {{"name", "button"}})}),
                el("node", {{"name", "fm_icon_double_balloon"}, {"visible", "false"}},
                   {el("image", {{"name", "icon1"}}), el("image", {{"name", "icon2"}}),
                    el("text", {{"name", "button"}})})})};
}

std::vector<z64test::UILayoutElement> memberPanels() {
    // Four panels named member0 to member3, each with the same three children.
    std::vector<z64test::UILayoutElement> panels;
    for (int n = 0; n < 4; ++n)
        panels.push_back(el("node", {{"name", "member" + std::to_string(n)}},
                            {el("image", {{"name", "image"}}), el("text", {{"name", "count"}}),
                             el("text", {{"name", "lp_label"}})}));
    return panels;
}

class AdvertiseNodeContractTest : public AdvertiseCoreTest {
protected:
    // Overwrites the small layouts written by SetUp, so it must be called before initialize reads
    // them.
    void writeLayouts(const std::string& layout, const std::string& drop) {
        struct Layout {
            const char* name;
            const char* path;
            std::vector<z64test::UILayoutElement> nodes;
        };
        std::vector<Layout> all;
        all.push_back({"advertise01", FMAdvertiseCore::kAdvertiseLayout1Path, iconTemplates()});
        all.push_back({"advertise02",
                       FMAdvertiseCore::kAdvertiseLayout2Path,
                       {el("node", {{"name", "fm_guide"}}, {el("text", {{"name", "text_3"}})}),
                        el("node", {{"name", "progress_notice"}},
                           {el("text", {{"name", "name"}}), el("image", {{"name", "gauge_main"}}),
                            el("anim_ctrl", {{"name", "get_in_notice"}})}),
                        el("node", {{"name", "now_map_name"}, {"pos", "500,40,3"}},
                           {el("text", {{"name", "map_name_text"}})})}});
        all.push_back({"advertise03",
                       FMAdvertiseCore::kAdvertiseLayout3Path,
                       {el("node", {{"name", "retry_win"}, {"pos", "7,8,9"}})}});
        all.push_back(
            {"member_status",
             FMAdvertiseCore::kMemberStatusLayoutPath,
             {el("image", {{"name", "lpbg"}}),
              el("node", {{"name", "top"}}, {el("node", {{"name", "lp_list"}}, memberPanels())})}});
        for (Layout& l : all) {
            // No layout has an empty name, so an empty first argument removes nothing and writes
            // all the nodes.
            if (l.name == layout) removeAt(l.nodes, drop);
            write(l.path, layoutXml(l.nodes));
        }
    }

    // Held by the fixture, so the tables last through the whole test, including its text and its
    // drawing.
    vantor::jtext_test::ScopedAsciiFontTables fonts;
};

TEST_F(AdvertiseNodeContractTest, EachNamedNodeMissingLeavesItsElementInertAndTheHudRunsClean) {
    FMDataInfomation table;
    table.load();
    FMStateCore* states = FMStateCore::create();
    ASSERT_NE(states, nullptr);
    struct Case {
        const char* layout;
        const char* drop;  // "" drops nothing
    };
    // Each case drops one path. Where a parent goes its children go too, so both are listed to
    // tell a missing element from one that is only incomplete.
    const Case cases[] = {
        {"", ""},
        {"advertise01", "fm_icon"},
        {"advertise01", "fm_icon/fm_icon_question"},
        {"advertise01", "fm_icon/fm_icon_exclamation"},
        {"advertise01", "fm_icon/fm_icon_anger"},
        {"advertise01", "fm_icon/fm_icon_balloon"},
        {"advertise01", "fm_icon/fm_icon_balloon/iconbg"},
        {"advertise01", "fm_icon/fm_icon_balloon/button"},
        {"advertise01", "fm_icon/fm_icon_double_balloon"},
        {"advertise01", "fm_icon/fm_icon_double_balloon/icon1"},
        {"advertise01", "fm_icon/fm_icon_double_balloon/icon2"},
        {"advertise02", "fm_guide"},
        {"advertise02", "fm_guide/text_3"},
        {"advertise02", "progress_notice"},
        {"advertise02", "progress_notice/name"},
        {"advertise02", "progress_notice/gauge_main"},
        {"advertise02", "progress_notice/get_in_notice"},
        {"advertise02", "now_map_name"},
        {"advertise02", "now_map_name/map_name_text"},
        {"advertise03", "retry_win"},
        {"member_status", "lpbg"},
        {"member_status", "top"},
        {"member_status", "top/lp_list"},
        {"member_status", "top/lp_list/member0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.drop);
        writeLayouts(c.layout, c.drop);
        // For the case that drops nothing this is just a slash, which equals none of the paths
        // compared below.
        const std::string dropped = std::string(c.layout) + "/" + c.drop;
        // Made inside the loop, so each case starts from the layouts just written and ends with
        // its own finalize.
        FMAdvertiseCore hud;
        hud.initialize();
        ASSERT_NE(hud.advertiseLayout1(), nullptr);
        ASSERT_NE(hud.advertiseLayout1()->getRoot(), nullptr) << "the layout did not load";

        hud.setCharacterEmotion(3, 1, nullptr);
        hud.setEnemyEmotion(4, 7, nullptr);
        hud.setGimmickIcon(5, 2);
        hud.startGimmickIconBlink(5, 0.5f);
        // Goes through the double balloon path first. The next call has another id and replaces
        // the icon with a single balloon, so both kinds meet the missing templates.
        hud.setPromptIcon(6, 0, 2);  // a double balloon
        hud.setPromptIcon(999, 1, -1);
        hud.setMapName(20);
        hud.showGuide(2, "guide");
        // The hold lasts only the first few of the 30 frames, so update runs both with it and
        // after it.
        hud.setMapNameHoldTime(0.1f);
        for (int frame = 0; frame < 30; ++frame) {
            EXPECT_TRUE(hud.update(1.0f / 60.0f));
            EXPECT_TRUE(hud.updateTransforms());
            EXPECT_TRUE(hud.draw());
        }

        // The element that looks the node up stays inert; the others work.
        const bool banner = dropped.rfind("advertise02/now_map_name", 0) == 0;
        EXPECT_EQ(hud.mapNameNode() == nullptr, dropped == "advertise02/now_map_name");
        EXPECT_EQ(hud.mapNameText() == nullptr, banner);
        // An icon of kind 2 loses its node when the balloon or the whole template group is
        // missing. Without just iconbg or the button it still has one.
        const bool balloons =
            dropped == "advertise01/fm_icon" || dropped == "advertise01/fm_icon/fm_icon_balloon";
        ASSERT_NE(hud.gimmickIcon(5), nullptr);
        EXPECT_EQ(hud.gimmickIcon(5)->iconNode() == nullptr, balloons);
        // The prompt keeps its id and its object even if its template is missing; the icon is then
        // there without a node to show.
        EXPECT_EQ(hud.promptIconId(), 999);
        ASSERT_NE(hud.promptIcon(), nullptr);
        // The node is absent in the case that drops it, so its place is checked only where it
        // exists.
        if (const vantor::UINode* retry =
                hud.advertiseLayout3()->getRoot()->findNode("retry_win")) {
            EXPECT_EQ(retry->position.x, -330.0f);
        }
        hud.finalize();
        EXPECT_TRUE(hud.gimmickIcons().empty());
        EXPECT_EQ(hud.promptIcon(), nullptr);
    }
    FMStateCore::destroy();
}

// setGimmickIcon runs the gimmick pass with dt 0: without a camera the icon stands at once at
// the screen origin plus its offset (-35, -160); an icon whose gimmick is not found keeps the
// template's place.
TEST_F(AdvertiseNodeContractTest, SetGimmickIconPlacesTheIconAtOnce) {
    writeLayouts("", "");
    gimmick_core_test_support::GimmickMap map;
    map.setUp();
    FMAdvertiseCore hud;
    hud.initialize();
    FMGimmick* box = map.core->appearTreasure(gimmick_core_test_support::kMap,
                                              {100.0f, 0.0f, 200.0f, 0.0f}, 0.0f, {});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(map.core->findGimmick(box->id), box);
    // Clears an icon the box may have been given on appearing, so the icon examined below is made
    // by this test's own call. For a key without an icon it does nothing.
    hud.removeGimmickIcon(box->id);
    const std::int32_t absent = box->id + 1000;
    // The test needs an id that no gimmick has, so the offset id is checked and not assumed to be
    // free.
    ASSERT_EQ(map.core->findGimmick(absent), nullptr);

    hud.setGimmickIcon(box->id, 2);
    // This call runs the pass over the first icon too. Its gimmick gets the same zero screen
    // position again, so its place does not change.
    hud.setGimmickIcon(absent, 2);
    const FMIconGimmick* placed = hud.gimmickIcon(box->id);
    const FMIconGimmick* unplaced = hud.gimmickIcon(absent);
    ASSERT_NE(placed, nullptr);
    ASSERT_NE(unplaced, nullptr);
    ASSERT_NE(placed->iconNode(), nullptr);
    ASSERT_NE(unplaced->iconNode(), nullptr);
    const Vector4 at = placed->iconNode()->position;
    // The screen position is 0,0 without a camera, so only the icon's offset is left.
    EXPECT_EQ(at.x, -35.0f);
    EXPECT_EQ(at.y, -160.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(at.w, 0.0f);
    const Vector4 kept = unplaced->iconNode()->position;
    // The pass skips an icon whose gimmick is not found before placing it, so the template's 1,2,3
    // remains.
    EXPECT_EQ(kept.x, 1.0f);
    EXPECT_EQ(kept.y, 2.0f);
    EXPECT_EQ(kept.z, 3.0f);
    // The icons go before the gimmick map they were placed from is taken down.
    hud.finalize();
    map.tearDown();
}

// Finding a person for its icon activates it, and a person without a talk entry removes its own
// icon on activation: the pass goes on over the other keys and places their icons.
TEST_F(AdvertiseNodeContractTest, APersonActivatedByTheIconPassMayRemoveItsOwnIcon) {
    // The smaller key makes the pass reach this person first, so the entry vanishes while a later
    // key is still to be visited. With the order reversed, the step past a removed entry would
    // hardly be tested.
    constexpr std::int32_t kLate = 30;   // activation put off
    constexpr std::int32_t kReady = 31;  // active before the pass
    writeLayouts("", "");
    // The character table the people's making reads goes with the test.
    struct TableGuard {
        // A guard instead of a last statement, so the table also goes when an ASSERT leaves the
        // test early. Declared first, it is destroyed after the characters and the HUD.
        ~TableGuard() { CharaDataTable::destroy(); }
    } tableGuard;
    const ScopedCameraFieldServices services{&fieldCameraServices()};
    FMCamera camera;
    ASSERT_TRUE(camera.createCamera());
    camera.setControllerKind(FMCamera::kFieldMapController);
    // The pass places icons only with a camera whose controller is ready, so the camera gets a
    // controller and one update before the HUD is stepped.
    camera.update(1.0f / 60.0f);
    FMCharacterCore characters;
    FMNpc* late = vantor::newObject<FMNpc>(kLate, -1, kBrainKindNpc, 0, -1, nullptr);
    FMNpc* ready = vantor::newObject<FMNpc>(kReady, -1, kBrainKindNpc, 0, -1, nullptr);
    ASSERT_NE(late, nullptr);
    ASSERT_NE(ready, nullptr);
    characters.addPerson(late);
    characters.addPerson(ready);
    ASSERT_EQ(late->activated, 0) << "no event and no event actor: put off";
    // Activated before it has an icon: its activation would remove the icon too, and the pass
    // would have nothing left to place.
    ready->activate(true);

    FMAdvertiseCore hud;
    hud.initialize();
    hud.setCharacterEmotion(kLate, 1, late);
    hud.setCharacterEmotion(kReady, 1, ready);
    const FMIconEmotion* kept = hud.characterIcons().at(kReady).icon;
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->iconNode(), nullptr);
    // A place the projection is not expected to give, so any placing by the pass shows as a
    // change.
    const Vector4 unplaced{-12345.0f, -12345.0f, -12345.0f, -12345.0f};
    kept->iconNode()->position = unplaced;

    // The pass looks up key 30, whose activation erases its entry, then goes on from that key to
    // 31 and places the icon there.
    EXPECT_TRUE(hud.update(1.0f / 60.0f));
    EXPECT_EQ(late->activated, 1);
    EXPECT_EQ(hud.characterIcons().count(kLate), 0u) << "removed by its own activation";
    ASSERT_EQ(hud.characterIcons().count(kReady), 1u);
    // The surviving icon must be the same object, not one made again during the pass.
    EXPECT_EQ(hud.characterIcons().at(kReady).icon, kept);
    EXPECT_NE(kept->iconNode()->position.x, unplaced.x) << "placed by the pass";
    EXPECT_NE(kept->iconNode()->position.y, unplaced.y);
    hud.finalize();
}

}  // namespace
}  // namespace fm_advertise_core_test
