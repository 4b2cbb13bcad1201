// The gimmick's contact handlers: the map-change notice (plain and flagged), the in-change of
// another gimmick's kind and the work flag added while in contact.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "field/gimmick/fm_gimmick.h"
#include "field/gimmick/fm_gimmick_test_support.h"
#include "field/hud/fm_change_info.h"
#include "save/state/event_state.h"

namespace fm_gimmick_contact_test {
namespace {

using namespace fm_gimmick_test;

constexpr std::int32_t kId = 7;

using ContactTest = GimmickFixture<>;

TEST_F(ContactTest, AMapChangeNoticeShowsWhileInContact) {
    static const char* const kNotice[] = {"To the Plain", nullptr};
    hud().initialize();  // the guide text lives in the HUD's layouts
    ASSERT_NE(hud().changeInfo(), nullptr);
    struct Case {
        const char* what;
        std::int32_t kind;
        bool withParams;
        std::int32_t flagValue;  // of work flag 30; the parameters ask for 2
        const char* const* texts;
        bool shows;
    };
    const Case cases[] = {
        {"a notice", 19, false, 0, kNotice, true},
        {"a notice without texts", 19, false, 0, nullptr, false},
        {"a flagged notice whose flag holds", 52, true, 2, kNotice, true},
        {"a flagged notice whose flag does not", 52, true, 1, kNotice, false},
        {"a flagged notice without parameters", 52, false, 0, kNotice, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setEventFlagSilently(30, c.flagValue);
        FMGimmickRecord r = placed(c.kind);
        if (c.withParams) setParamsA(r, {30, 2, 0, 0, 0});
        r.texts = c.texts;
        FMGimmick& g = make(r);
        hud().resetGuide();
        const FMChangeInfo& guide = *hud().changeInfo();
        EXPECT_TRUE(g.onContact());
        EXPECT_EQ(guide.ownerKey(), c.shows ? kId : -1);
        EXPECT_EQ(guide.phase(), c.shows ? FMChangeInfo::kFadingIn : FMChangeInfo::kIdle);
        g.onNoContact();
        EXPECT_EQ(guide.phase(), c.shows ? FMChangeInfo::kFadingOut : FMChangeInfo::kIdle)
            << "the guide shown fades out";
        // Inactive: neither shows nor hides.
        hud().resetGuide();
        g.active = false;
        EXPECT_TRUE(g.onContact());
        EXPECT_EQ(guide.ownerKey(), -1);
        hud().showGuide(kId, "shown");
        g.onNoContact();
        EXPECT_EQ(guide.phase(), FMChangeInfo::kFadingIn);
        gimmicks.clear();
    }
    setEventFlagSilently(30, 0);
}

TEST_F(ContactTest, AnInChangeSwitchesTheOtherGimmicksKindInAndOutOfContact) {
    FMGimmick* box = core().appearTreasure(kMap, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f, {});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->kind, 47);
    FMGimmickRecord r = placed(12);
    setParamsA(r, {box->id, 48, 49, 0, 0});
    FMGimmick& change = make(r);
    struct Step {
        bool contact;
        std::int32_t kind;
        std::int32_t selector;
    };
    // Each switch happens once: the kind already there changes nothing.
    const Step steps[] = {
        {true, 48, 1}, {true, 48, 1}, {false, 49, 0}, {false, 49, 0}, {true, 48, 1}};
    for (const Step& s : steps) {
        if (s.contact) {
            EXPECT_TRUE(change.onContact());
        } else {
            change.onNoContact();
        }
        EXPECT_EQ(box->kind, s.kind);
        EXPECT_EQ(box->selector, s.selector);
    }
    ASSERT_NE(box->object, nullptr);
    EXPECT_EQ(box->object->charaId, 616) << "the rare drop's object";

    // Without parameters, or for an id no placed gimmick has, nothing changes.
    FMGimmick& bare = make(placed(12), 8);
    EXPECT_TRUE(bare.onContact());
    FMGimmickRecord missing = placed(12);
    setParamsA(missing, {999, 47, 47, 0, 0});
    EXPECT_TRUE(make(missing, 9).onContact());
    EXPECT_EQ(box->kind, 48);
}

TEST_F(ContactTest, AFlagGimmickAddsToItsWorkFlagEveryFrameInContact) {
    // No kind of the table has this action: kind 13 is given it.
    FMDataGimmickKind* row = kinds.kindForTest(13);
    ASSERT_NE(row, nullptr);
    row->actionType = 18;
    row->triggerKind = 2;
    setEventFlagSilently(31, 1);
    FMGimmickRecord r = placed(13);
    setParamsA(r, {31, 5, 0, 0, 0});
    FMGimmick& g = make(r);
    EXPECT_TRUE(g.isContactKind());
    EXPECT_TRUE(g.onContact());
    EXPECT_TRUE(g.onContact());
    EXPECT_EQ(getEventFlag(31), 11);
    g.onNoContact();
    EXPECT_EQ(getEventFlag(31), 11);
    setEventFlagSilently(31, 0);
}

}  // namespace
}  // namespace fm_gimmick_contact_test
