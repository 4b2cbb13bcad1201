// The loading icon with injected update times: its state table, the pop, the choice of what pops,
// the reset on hiding, the backdrop of the first and later showings, the parked button help, and
// the sample data's layout.
#include "app/screens/now_loading_icon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/framework/screen_overlay_list.h"
#include "app/input/input.h"
#include "data/party/party_services.h"
#include "dollmake/costume/costume_tables.h"
#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_factory.h"
#include "platform/d3d9/d3d9.h"
#include "platform/win32/win32.h"
#include "save/image/system_data.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_party.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_requests.h"
#include "testing/known_answer.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "ui/anim/ui_anim_ctrl.h"
#include "ui/database/ui_database.h"
#include "ui/database/ui_layout_test_support.h"
#include "ui/image/ui_image.h"
#include "ui/text/ui_text.h"
#include "widgets/screen/button_help.h"
#include "widgets/screen/ipu.h"

namespace {

using vantor::UINode;

// Exact in binary, so the timers hit their thresholds on known updates.
constexpr float kIconDt = 1.0f / 64.0f;

// A page of three images, a picture list of ten, and "chara" as a node over its image part.
constexpr const char* kIconTestStyles = R"(<root>
  <image_list name="t_page">
    <image texture="ui/none.v9t" uvwh="0,0,8,8"/>
    <image texture="ui/none.v9t" uvwh="8,0,8,8"/>
    <image texture="ui/none.v9t" uvwh="16,0,8,8"/>
  </image_list>
  <image_list name="t_chara">
    <image texture="ui/none.v9t"/><image texture="ui/none.v9t"/><image texture="ui/none.v9t"/>
    <image texture="ui/none.v9t"/><image texture="ui/none.v9t"/><image texture="ui/none.v9t"/>
    <image texture="ui/none.v9t"/><image texture="ui/none.v9t"/><image texture="ui/none.v9t"/>
    <image texture="ui/none.v9t"/>
  </image_list>
  <image name="t_plain" texture="ui/none.v9t" uvwh="0,0,8,8"/>
</root>)";
// The glow runs the alpha from 0 to 255 over 30 frames; the layout below binds it to light01
// through its anim_ctrl.
constexpr const char* kIconTestAnims = R"(<root>
  <anim name="t_glow"><curve attr="color" interpolate="linear">
    <key frame="0" value="255,255,255,0"/><key frame="30" value="255,255,255,255"/>
  </curve></anim>
</root>)";
// The node names and their nesting are the paths findNodes looks up, and the two files named in
// the command are the ones makeIcon writes. The three pop candidates have different positions, so
// a position identifies its node.
constexpr const char* kIconTestLayout = R"(<root>
  <command load_style="Saves/ui/z64_loading/uis_t.xml" load_anim="Saves/ui/z64_loading/uia_t.xml"/>
  <node name="top">
    <node name="book"><image name="page" style="t_page" flick_time="0.1"/></node>
    <node name="lightandchara">
      <image name="light01" style="t_plain"/>
      <image name="light02_back" style="t_plain"/>
      <image name="light02_front" style="t_plain"/>
      <node name="chara" pos="10,20,0"><image name="picture" style="t_chara"/></node>
      <image name="item" style="t_plain" pos="30,40,0"/>
      <image name="monster" style="t_plain" pos="50,60,0"/>
      <anim_ctrl name="anim"><bind_node node="light01" anim="t_glow"/></anim_ctrl>
    </node>
  </node>
</root>)";

// Owns the icon and puts back the global state the tests change: the party flags, the party
// indices and the costume of slot 0. Tests build the icon themselves, most through makeIcon, so
// that they can set the party or leave out the layout first.
class NowLoadingIconTest : public vantor::testing::UILayoutTest {
protected:
    void SetUp() override {
        UILayoutTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // checked here before anything builds on it.
        if (HasFatalFailure()) return;
        mgfx::registerTextureLoader();
        ScreenOverlayList::create();
        loadStillShader();
        // Both the flag and the index are kept, because partyOf overwrites both.
        for (std::int32_t i = 0; i < vantor::kPartyMembers; ++i) {
            savedInParty.push_back(isMemberInParty(i));
            savedIndices.push_back(getPartyData(i)->index);
        }
        savedCostume = getSlotCostume(0);
        // A fixed seed, so that the choices of what pops do not vary from run to run.
        win32::srand(61);
        // The button help's texts come from the pad labels, which other tests may leave set.
        vantor::clearPadLabels();
    }
    void TearDown() override {
        // The button help test leaves its bar to the fixture; in the other tests the instance may
        // be null, and deleting null does nothing.
        delete ButtonHelp::instance();
        clearInPartyAll();
        // Goes by the number of saved entries, so it restores just what SetUp got round to saving.
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(savedInParty.size()); ++i) {
            setMemberInParty(i, savedInParty[static_cast<std::size_t>(i)]);
            getPartyData(i)->index = savedIndices[static_cast<std::size_t>(i)];
        }
        setSlotCostume(0, savedCostume);
        vantor::releaseShaderList();
        UILayoutTest::TearDown();
    }
    void releaseServices() override {
        // The icon goes first, while the overlay list, the shader callbacks and the texture loader
        // are still in place. Clearing the pointer keeps a second call from deleting it again.
        delete icon;
        icon = nullptr;
        ScreenOverlayList::destroy();
        for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
        UILayoutTest::releaseServices();
        vantor::setTextureLoader(nullptr);
    }
    // The still's shader, 53, from the sample shader file.
    void loadStillShader() {
        // The callbacks come before the list is loaded, so that they are in place when its entries
        // are read.
        vantor::registerShaderCreateCallbacks();
        vantor::initShaderList();
        // Ids 0 to 53, so that entry 53 exists at its own index. Only that one gets a file; the
        // others keep just their number.
        std::vector<z64test::ShaderListWriterEntry> entries(54);
        for (std::size_t n = 0; n < entries.size(); ++n)
            entries[n].id = static_cast<std::int32_t>(n);
        const z64test::ShaderSampleFile file = z64test::shaderPictureSampleFile(true);
        // The list entry takes the bare file name: everything after the last slash, or the whole
        // name when there is no slash.
        entries[53].file = file.name.substr(file.name.rfind('/') + 1);
        entries[53].enableDrawOp = 1;
        writeResource(file.name, file.bytes);
        writeHost("Saves/shader/shader.xml",
                  vantor::files_test::bytesOf(z64test::shaderListXml(entries)));
        ASSERT_TRUE(
            vantor::loadShaderList("Saves/shader/shader.xml", vantor::kGameShaderClassRanges));
        // Stops here if the shader is missing, rather than letting the backdrop test fail later
        // for a less obvious reason.
        ASSERT_NE(vantor::getShaderByNumber(Ipu::kShaderDrive), nullptr);
    }

    // The files have to be written before the icon is made, because its constructor loads the
    // layout. The styles and animations go under the names the layout's command asks for.
    void makeIcon() {
        writeLayout("z64_loading/uis_t.xml", kIconTestStyles);
        writeLayout("z64_loading/uia_t.xml", kIconTestAnims);
        writeLayout("z64_loading/uil_z64_loading.xml", kIconTestLayout);
        icon = new NowLoadingIcon;
        ASSERT_NE(icon->layout(), nullptr);
        ASSERT_NE(icon->layout()->getRoot(), nullptr);
    }
    UINode* node(const char* path) const {
        UINode* found = icon->layout()->getRoot()->findNode(path);
        // A missing node is reported with its path, so a failure shows which part of the layout
        // was expected.
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    vantor::UIImage* page() const { return node("top/book/page")->asImage(); }
    vantor::UIImage* charaImage() const {
        return node("top/lightandchara/chara/picture")->asImage();
    }
    bool visible(const char* name) const {
        return node((std::string("top/lightandchara/") + name).c_str())->isVisible();
    }
    // Updates until the state changes; answers how many updates that took (0 when it never did).
    int updatesUntilStateChanges(int limit = 1000) {
        // The count includes the update that makes the change: a state that ends on its seventh
        // update answers 7. Since counting starts at 1, 0 is free to mean that the limit was
        // reached.
        const std::int32_t from = icon->state();
        for (int n = 1; n <= limit; ++n) {
            icon->update(kIconDt);
            if (icon->state() != from) return n;
        }
        return 0;
    }
    void runUntilState(std::int32_t state) {
        // Does nothing when the icon is already in the state. The limit of 5000 updates is about
        // 78 s of icon time, far more than one round, so a stuck animation fails instead of
        // hanging.
        for (int n = 0; n < 5000 && icon->state() != state; ++n) icon->update(kIconDt);
        ASSERT_EQ(icon->state(), state);
    }
    // Sets the party to exactly these members, each record carrying its own party index.
    static void partyOf(const std::vector<std::int32_t>& members) {
        // Clearing first makes the list exact; an empty list leaves nobody in the party.
        clearInPartyAll();
        for (std::int32_t i : members) {
            // The icon uses the record's index as the image number, so it has to match the member
            // for the expected images to hold.
            getPartyData(i)->index = i;
            setMemberInParty(i, true);
        }
    }
    // Runs rounds until `rounds` nodes have popped; answers the popped nodes in order, with the
    // picture's image number for each "chara".
    std::vector<std::pair<UINode*, std::int32_t>> pops(int rounds) {
        std::vector<std::pair<UINode*, std::int32_t>> out;
        for (int r = 0; r < rounds; ++r) {
            // The node is recorded as soon as it is chosen. The image number is read for every
            // pop, but it says something only when "chara" was chosen, since the item and the
            // monster leave the picture as it was.
            runUntilState(NowLoadingIcon::STATE_POP);
            if (HasFatalFailure()) break;
            out.emplace_back(icon->poppedNode(), charaImage()->getImageNo());
            // Leaves the pop before the next pass; otherwise runUntilState would return at once
            // and count the same pop twice.
            runUntilState(NowLoadingIcon::STATE_PAGE);
            if (HasFatalFailure()) break;
        }
        return out;
    }

    // Made by the test and deleted in releaseServices.
    NowLoadingIcon* icon = nullptr;
    std::vector<bool> savedInParty;
    std::vector<std::int32_t> savedIndices;
    std::int32_t savedCostume = 0;
};

TEST_F(NowLoadingIconTest, ConstructionHidesThePopCandidatesAndTheLights) {
    makeIcon();
    for (const char* name :
         {"chara", "item", "monster", "light01", "light02_back", "light02_front"}) {
        EXPECT_FALSE(visible(name)) << name;
    }
    // The page is the one moving part that starts out visible, because the first state is its
    // flip.
    EXPECT_TRUE(page()->isVisible());
    EXPECT_EQ(icon->state(), NowLoadingIcon::STATE_PAGE);
    ASSERT_NE(icon->picture(), nullptr);
    EXPECT_EQ(icon->picture()->shaderKind(), Ipu::kShaderDrive);
}

TEST_F(NowLoadingIconTest, ThePageFlipsToItsLastImageThenTheStatesRunOnTheirTimes) {
    // With nobody in the party the choice falls on the item or the monster. Both exist in the
    // layout, so the round is sure to reach the pop.
    partyOf({});
    makeIcon();
    // State 0 ends on the first update that begins with the page on its last image (2).
    for (int n = 0; n < 100 && icon->state() == NowLoadingIcon::STATE_PAGE; ++n) {
        // Read before the update, because the icon checks the page before the layout's animation
        // moves it on. The comparison below works both ways: the state changes if, and only if,
        // the page was already on its last image.
        const std::int32_t before = page()->getImageNo();
        icon->update(kIconDt);
        EXPECT_EQ(icon->state() == NowLoadingIcon::STATE_LIGHT1, before == 2) << "update " << n;
    }
    ASSERT_EQ(icon->state(), NowLoadingIcon::STATE_LIGHT1);
    // The page leaves its state hidden, rewound and with its flip stopped, and the first light has
    // yet to come.
    EXPECT_FALSE(page()->isVisible());
    EXPECT_EQ(page()->getImageNo(), 0);
    EXPECT_EQ(page()->getImageParams().flickTime, 0.0f);
    EXPECT_FALSE(visible("light01"));

    // Each state waits for its timer to pass its bound (strictly), counted in updates of 1/64 s.
    struct Step {
        std::int32_t next;
        int updates;
    };
    // Each count is the first multiple of 1/64 s above the bound. For 0.3 s, 19/64 = 0.297 is too
    // early and 20/64 = 0.3125 passes. For the pop, 64/64 equals 1.0 exactly and does not pass the
    // strict comparison, so it takes 65.
    const Step steps[] = {
        {NowLoadingIcon::STATE_LIGHT2, 7},    // > 0.1 s: light 1
        {NowLoadingIcon::STATE_CHOOSE, 7},    // > 0.1 s: lights 2 and the animation
        {NowLoadingIcon::STATE_POP, 20},      // > 0.3 s: the item or the monster pops
        {NowLoadingIcon::STATE_RESTART, 65},  // > 1.0 s: the pop ends
        {NowLoadingIcon::STATE_PAGE, 4},      // > 0.05 s: the page restarts
    };
    for (const Step& step : steps) {
        // Names the state being entered in any failure, since all steps share the same checks.
        SCOPED_TRACE(step.next);
        EXPECT_EQ(updatesUntilStateChanges(), step.updates);
        ASSERT_EQ(icon->state(), step.next);
        // Exactly zero, not the overshoot: the next count would otherwise come out shorter.
        EXPECT_EQ(icon->stateTimer(), 0.0f);
        switch (step.next) {
            case NowLoadingIcon::STATE_LIGHT2:
                EXPECT_TRUE(visible("light01"));
                // The second lights wait for a bound of their own, so they must still be dark
                // here.
                EXPECT_FALSE(visible("light02_back"));
                break;
            case NowLoadingIcon::STATE_CHOOSE:
                EXPECT_TRUE(visible("light02_back"));
                EXPECT_TRUE(visible("light02_front"));
                EXPECT_TRUE(node("top/lightandchara/anim")->asAnimCtrl()->isPlaying());
                break;
            case NowLoadingIcon::STATE_POP:
                ASSERT_NE(icon->poppedNode(), nullptr);
                EXPECT_TRUE(icon->poppedNode()->isVisible());
                break;
            case NowLoadingIcon::STATE_RESTART:
                // The node is still held during the pause, because it stays on screen until the
                // page restarts.
                EXPECT_NE(icon->poppedNode(), nullptr);
                break;
            case NowLoadingIcon::STATE_PAGE:
                EXPECT_EQ(icon->poppedNode(), nullptr);
                EXPECT_TRUE(page()->isVisible());
                EXPECT_FLOAT_EQ(page()->getImageParams().flickTime, 0.1f);
                for (const char* name :
                     {"chara", "item", "monster", "light01", "light02_back", "light02_front"}) {
                    EXPECT_FALSE(visible(name)) << name;
                }
                break;
        }
    }
    // The next round flips the page again.
    EXPECT_GT(updatesUntilStateChanges(), 1);
    EXPECT_EQ(icon->state(), NowLoadingIcon::STATE_LIGHT1);
}

TEST_F(NowLoadingIconTest, ThePopRisesByMinusHalfCosinePerUpdateAndReturns) {
    partyOf({});
    makeIcon();
    runUntilState(NowLoadingIcon::STATE_POP);
    UINode* popped = icon->poppedNode();
    ASSERT_NE(popped, nullptr);
    // Taken before any rise: the update that enters the pop only saves the position, and the first
    // rise comes with the next one.
    const Vector4 saved = popped->position;
    // Uneven updates: the rise depends on how often the thread updates.
    const float dts[] = {0.01f, 0.03f, 0.017f, 0.05f};
    float timer = 0.0f;
    float y = saved.y;
    for (int n = 0; icon->state() == NowLoadingIcon::STATE_POP; ++n) {
        const float dt = dts[n % 4];
        // The expected height repeats the icon's order: the timer moves on first and the cosine is
        // taken of the new time. After the first update of 0.01 s, y has changed by -0.5 *
        // cos(0.0314), about -0.4998.
        icon->update(dt);
        timer += dt;
        y += -0.5f * std::cos(3.14159265f * timer);
        // The update that ends the pop also puts the position back, so the running sum no longer
        // applies to it.
        if (icon->state() != NowLoadingIcon::STATE_POP) break;
        EXPECT_FLOAT_EQ(popped->position.y, y) << "update " << n;
        EXPECT_EQ(popped->position.x, saved.x);
        EXPECT_EQ(popped->position.z, saved.z);
    }
    EXPECT_GT(timer, 1.0f);
    // Compared exactly, because the saved vector is copied back and not reached by adding up.
    EXPECT_EQ(popped->position.x, saved.x);
    EXPECT_EQ(popped->position.y, saved.y);
    EXPECT_EQ(popped->position.z, saved.z);
    EXPECT_EQ(popped->position.w, saved.w);
}

TEST_F(NowLoadingIconTest, WithAnEmptyPartyOnlyTheItemOrTheMonsterPops) {
    // No members leave two outcomes, 0 for the item and 1 for the monster.
    partyOf({});
    makeIcon();
    UINode* item = node("top/lightandchara/item");
    UINode* monster = node("top/lightandchara/monster");
    int items = 0;
    int monsters = 0;
    // Forty rounds give both outcomes ample room to turn up.
    for (const auto& [popped, image] : pops(40)) {
        ASSERT_TRUE(popped == item || popped == monster);
        (popped == item ? items : monsters) += 1;
    }
    EXPECT_GT(items, 0);
    EXPECT_GT(monsters, 0);
}

TEST_F(NowLoadingIconTest, APartyMemberShowsItsIndexAndIndexZeroItsCostume) {
    // The default costume is read from the table, so the cases do not depend on its value.
    const CharaCostumeRecord* record = getCharaCostumeRecord(costumeSlotOf(0));
    ASSERT_NE(record, nullptr);
    struct Case {
        std::vector<std::int32_t> party;
        std::int32_t costume;
        std::int32_t image;
    };
    // The same change of costume in slot 0 turns image 0 into the costume image but leaves member
    // 3 on image 3: only party index 0 looks at its costume.
    const Case cases[] = {
        {{0}, record->defaultCostume, 0},
        {{0}, record->defaultCostume + 1, NowLoadingIcon::kCostumeImage},
        {{3}, record->defaultCostume + 1, 3},
    };
    // One icon serves all cases. pops ends on the page state, so a new party and costume are in
    // place before the next choice is made.
    makeIcon();
    UINode* chara = node("top/lightandchara/chara");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        partyOf(c.party);
        setSlotCostume(0, c.costume);
        int charas = 0;
        for (const auto& [popped, image] : pops(30)) {
            // With one member the item and the monster still come up, and they say nothing about
            // the picture.
            if (popped != chara) continue;
            ++charas;
            EXPECT_EQ(image, c.image);
        }
        // Without this the case would pass even if the member had never popped.
        EXPECT_GT(charas, 0);
    }
}

TEST_F(NowLoadingIconTest, HidingDuringAPopPutsItBackAndStartsOver) {
    partyOf({});
    makeIcon();
    runUntilState(NowLoadingIcon::STATE_POP);
    UINode* popped = icon->poppedNode();
    ASSERT_NE(popped, nullptr);
    const Vector4 saved = popped->position;
    // Ten updates stay within the first half second, where every step moves y the same way, so
    // they add up to about -4.8 units and cannot cancel out.
    for (int n = 0; n < 10; ++n) icon->update(kIconDt);
    ASSERT_NE(popped->position.y, saved.y);
    // Set here so that the check below shows onHidden clearing it.
    icon->setWithoutBackground(true);

    icon->onHidden();
    EXPECT_EQ(popped->position.y, saved.y);
    EXPECT_EQ(icon->poppedNode(), nullptr);
    EXPECT_EQ(icon->state(), NowLoadingIcon::STATE_PAGE);
    EXPECT_EQ(icon->stateTimer(), 0.0f);
    EXPECT_FALSE(icon->isWithoutBackground());
    EXPECT_TRUE(page()->isVisible());
    // The rewind and the flick time together let the next showing begin with a complete flip.
    EXPECT_EQ(page()->getImageNo(), 0);
    EXPECT_FLOAT_EQ(page()->getImageParams().flickTime, 0.1f);
    for (const char* name :
         {"chara", "item", "monster", "light01", "light02_back", "light02_front"}) {
        EXPECT_FALSE(visible(name)) << name;
    }
}

TEST_F(NowLoadingIconTest, TheFirstShowingHasNoBackdropAndLaterOnesShowTheStill) {
    makeIcon();
    device->getD3DDevice()->enableCallLog();
    // Draws one frame of the icon; answers whether it bound the still.
    const auto drawsStill = [&] {
        EXPECT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // Cleared after the scene has begun, so that the log holds the calls made from the icon's
        // update onward.
        device->getD3DDevice()->clearCallLog();
        icon->update(kIconDt);
        icon->draw(device);
        device->endScene();
        mgfx::CDX9Texture* still = icon->picture()->screenTexture();
        // With no still there is nothing that could have been bound.
        if (still == nullptr) return false;
        const std::string bound = "SetTexture(0,#" + std::to_string(still->d3dTexture()->id());
        for (const std::string& line : device->getD3DDevice()->callLog()) {
            if (line.rfind(bound, 0) == 0) return true;
        }
        return false;
    };

    // The application sets the switch right after construction.
    icon->setWithoutBackground(true);
    // The picture is set whatever the switch says; the switch only keeps draw from using it, so
    // the still exists although the next two frames leave it out.
    icon->onShown();
    EXPECT_EQ(icon->picture()->getPicture(), 0);
    ASSERT_NE(icon->picture()->screenTexture(), nullptr);
    // The still takes the back buffer's size.
    EXPECT_EQ(icon->picture()->screenTexture()->m_record.width, 64);
    EXPECT_EQ(icon->picture()->screenTexture()->m_record.height, 32);
    EXPECT_FALSE(drawsStill());
    // The second frame shows that drawing does not use the switch up; it lasts until the icon is
    // hidden.
    EXPECT_FALSE(drawsStill());

    // Hiding clears the switch, so this showing is the first with the still behind the layout.
    icon->onHidden();
    icon->onShown();
    EXPECT_TRUE(drawsStill());
    icon->onHidden();
    icon->onShown();
    EXPECT_TRUE(drawsStill());
}

TEST_F(NowLoadingIconTest, EveryUpdateHasTheButtonHelpParkItsTexts) {
    makeIcon();
    icon->update(kIconDt);                // without the bar nothing happens
    ButtonHelp* help = new ButtonHelp();  // the fixture deletes it
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Round 2 leaves the icon out, to show that one request parks the texts once and does not
        // carry over to later updates of the bar.
        const bool iconRan = round != 2;
        for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
            // A different x for each slot and a different y for each round, all away from the
            // parked position, so that each check can tell whether the text moved.
            help->textNode(slot)->position.x = 100.0f + 10.0f * static_cast<float>(slot);
            help->textNode(slot)->position.y = 20.0f + static_cast<float>(round);
        }
        if (iconRan) icon->update(kIconDt);
        // The icon runs on the now-loading thread: the texts move at the bar's next update.
        EXPECT_EQ(help->textNode(0)->position.x, 100.0f);
        help->update(kIconDt);
        for (int slot = 0; slot < ButtonHelp::kTextCount; ++slot) {
            // In the round without a request, slot 0 slides from 100 to 100 + 4000 / 64 = 162.5
            // and keeps its height.
            const float start = 100.0f + 10.0f * static_cast<float>(slot);
            const auto& at = help->textNode(slot)->position;
            if (iconRan) {
                EXPECT_EQ(at.x, 1280.0f) << slot;
                EXPECT_EQ(at.y, 666.0f) << slot;
            } else {
                // Without a request the empty texts only slide on toward the edge.
                EXPECT_FLOAT_EQ(at.x, start + 4000.0f * kIconDt) << slot;
                EXPECT_EQ(at.y, 20.0f + static_cast<float>(round)) << slot;
            }
        }
    }
}

TEST_F(NowLoadingIconTest, WithoutItsLayoutTheIconDoesNothing) {
    // Built directly, not through makeIcon, so no layout file is written. The layout object still
    // exists, but it has no root.
    icon = new NowLoadingIcon;
    ASSERT_NE(icon->layout(), nullptr);
    EXPECT_EQ(icon->layout()->getRoot(), nullptr);
    // About 3.1 s, longer than all the timed states together. The icon stays in its first state
    // because there is no page whose last image could end it.
    for (int n = 0; n < 200; ++n) icon->update(kIconDt);
    EXPECT_EQ(icon->state(), NowLoadingIcon::STATE_PAGE);
    // Showing, drawing and hiding have to get by without any of the nodes as well.
    icon->onShown();
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    icon->draw(device);
    device->endScene();
    icon->onHidden();
}

// The sample data's layout has every node the icon drives and goes round with its texture.
TEST_F(NowLoadingIconTest, TheSampleLayoutHasEveryPartAndGoesRound) {
    // The layout together with its styles, its animations and its texture, each written to the
    // path it is loaded from.
    for (const char* file :
         {"Saves/ui/z64_loading/uil_z64_loading.xml", "Saves/ui/z64_loading/uis_z64_loading.xml",
          "Saves/ui/z64_loading/uia_z64_loading.xml", "Data/Win32/ui/z64_loading.v9t"}) {
        const vantor::files_test::Bytes bytes =
            z64test::readKnownAnswer(std::filesystem::path("sample-data") / file);
        // An empty result means the sample file could not be read, and the failure names it.
        ASSERT_FALSE(bytes.empty()) << file;
        writeHost(file, bytes);
    }
    // makeIcon would write the small test layout over the sample's path, so the icon is made
    // directly.
    icon = new NowLoadingIcon;
    ASSERT_NE(icon->layout()->getRoot(), nullptr);
    vantor::UIImage* sheet = node("top/book/page")->asImage();
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->getStyle(), nullptr);
    // The highest image number has to be above 0; with a single image the first would also be the
    // last, and the page would not flip at all.
    EXPECT_GT(sheet->getStyle()->getMaxImageNo(), 0);
    // The first flip runs on the layout's own time, because restartPage has not been called yet.
    EXPECT_GT(sheet->getImageParams().flickTime, 0.0f);
    // Here "chara" is an image itself, unlike in the small layout, where the image lies below it.
    vantor::UIImage* picture = node("top/lightandchara/chara")->asImage();
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getStyle(), nullptr);
    // Image numbers start at 0, so a highest number equal to kCostumeImage makes the costume
    // picture the last in the list.
    EXPECT_EQ(picture->getStyle()->getMaxImageNo(), NowLoadingIcon::kCostumeImage);
    for (const char* name : {"item", "monster", "light01", "light02_back", "light02_front"}) {
        ASSERT_NE(node((std::string("top/lightandchara/") + name).c_str())->asImage(), nullptr)
            << name;
    }
    vantor::UIAnimCtrl* anim = node("top/lightandchara/anim")->asAnimCtrl();
    ASSERT_NE(anim, nullptr);
    EXPECT_GT(anim->getLength(), 0.0f);
    EXPECT_TRUE(sheet->getTextureRef().isReady());

    // Members 0 to 2 give the choice five outcomes, each with a node in this layout, so the pop is
    // reached whichever one comes up.
    partyOf({0, 1, 2});
    for (std::int32_t state :
         {NowLoadingIcon::STATE_LIGHT1, NowLoadingIcon::STATE_POP, NowLoadingIcon::STATE_PAGE}) {
        // Passing these three states in order takes the icon through one full round, back to the
        // page.
        runUntilState(state);
    }
    ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
    // Drawn once after the round, with the sample's texture in use.
    icon->draw(device);
    device->endScene();
}

}  // namespace
