// The game character's effects: the effect pack of its id released by the destructor, and the
// attached effects that follow its alpha, killed on reset.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/modes/core/object_heap.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/effect_pack_table.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "event/chara/chara.h"
#include "event/chara/chara_effect_test_support.h"
#include "save/state/event_bridge_services.h"
#include "scene/effect/effect_test_support.h"
#include "testing/coded_file_writer.h"

namespace chara_effect_test {

// The effect packs of the character's id: three packs, the character's the third (the first
// two stay loaded for the run).
class CharaEffectPackTest : public vantor::effect_test::EffectPackTest {
protected:
    // Writes three packs with one effect each (100, 101 and 102), then binds the tag of one real
    // character to pack 2. The steps build on each other: packs and index are written before the
    // resource table is created from the index path, and the binding is checked last.
    void SetUp() override {
        EffectPackTest::SetUp();
        // A fatal failure in the base returns from the base's SetUp alone, so it has to be asked
        // for here.
        if (HasFatalFailure()) return;
        const char* names[3] = {"Effect/000_a.vantor", "Effect/001_b.vantor",
                                "Effect/002_c.vantor"};
        for (int n = 0; n < 3; ++n) {
            z64test::EffectPackPlan plan;
            plan.effects = {std::to_string(100 + n) + "_fx"};
            plan.stem = "pack" + std::to_string(n);
            writePack(names[n], plan);
        }
        writeIndex({{names[0], {100}}, {names[1], {101}}, {names[2], {102}}});
        ASSERT_TRUE(vantor::VNNumberedResourceTable::create(vantor::effect_test::kEffectIndexPath));
        // The tag is taken from the enumeration itself, so the test depends on no particular
        // character name.
        const vantor::TagEnumeration& tags = vantor::tagEnumeration(vantor::TagList::Chara);
        ASSERT_GE(tags.tableCount, 1);
        ASSERT_GT(tags.tables[0].count, 1);
        tag = tags.tables[0].rows[1];
        charaId = vantor::charaTagToIndex(tag.c_str());
        ASSERT_GE(charaId, 0);
        writePackTable({{{"pack_no", "2"}, {"tag_type", "0"}, {"tag", tag}}});
        ASSERT_EQ(EffectPackTable::instance().packForChara(charaId), 2);
    }
    // The pack table is a shared instance that outlives the test, so a different row for the tag
    // is loaded over the binding. This comes before the base's TearDown because the file is
    // written into the fixture's folder.
    void TearDown() override {
        // The run's table forgets the character again.
        writePackTable({{{"pack_no", "0"}, {"tag_type", "2"}, {"tag", tag}}});
        EffectPackTest::TearDown();
    }
    void writePackTable(const std::vector<z64test::XmlRow>& rows) {
        z64test::writeCodedFile(folder, kEffectPackTableFile,
                                z64test::xmlTableText(rows, "EffPackData", "Data"));
        ASSERT_TRUE(EffectPackTable::instance().load());
    }

    std::string tag;
    std::int32_t charaId = -1;
};

// Pack 2 starts unheld and is counted up and down; pack 0 is watched as well, so a release that
// hit the wrong pack would show.
TEST_F(CharaEffectPackTest, TheDestructorReleasesTheCharactersPack) {
    ASSERT_FALSE(packHeld(2));
    auto chara = std::make_unique<Chara>(charaId);
    chara->acquireEffectPack(false);
    EXPECT_TRUE(packHeld(2));
    EXPECT_EQ(packState(2).references, 1);
    // A character without a pack takes none and gives none back.
    auto other = std::make_unique<Chara>(charaId + 1);
    other->acquireEffectPack(false);
    other.reset();
    EXPECT_EQ(packState(2).references, 1);
    EXPECT_EQ(packState(0).references, 1);

    chara.reset();
    EXPECT_FALSE(packHeld(2));
    EXPECT_EQ(packState(2).references, 0);
    EXPECT_TRUE(packHeld(0));
}

// Release has to go by what the object itself acquired and not by its id: two acquires by holder
// count once, and destroying bystander, which shares the id but acquired nothing, leaves the count
// at 1.
TEST_F(CharaEffectPackTest, ACharaGivesBackOnlyThePackItTook) {
    auto holder = std::make_unique<Chara>(charaId);
    holder->acquireEffectPack(false);
    holder->acquireEffectPack(false);  // still one reference
    EXPECT_EQ(packState(2).references, 1);
    // The same character id without an acquire leaves the holder's reference alone.
    auto bystander = std::make_unique<Chara>(charaId);
    bystander.reset();
    EXPECT_EQ(packState(2).references, 1);
    holder.reset();
    EXPECT_EQ(packState(2).references, 0);
}

}  // namespace chara_effect_test

namespace chara_effect_test {

// Answers the effect-manager query with the test's manager.
class CharaAttachedEffectTest : public chara_effect_support::CharaEffectFixture {
protected:
    std::int32_t attach(bool followAlpha) { return attachEffect(followAlpha); }
    const mgfx::CEffectContainer* container(std::int32_t handle) {
        return firstContainer(manager->getEffect(handle));
    }
};

TEST_F(CharaAttachedEffectTest, VisibilityAndColourAlphaReachTheEffectsThatFollowIt) {
    const std::int32_t follows = attach(true);
    const std::int32_t keeps = attach(false);
    ASSERT_NE(container(follows), nullptr);
    ASSERT_NE(container(keeps), nullptr);
    // Bit 11 of the mask belongs to parameter 11, the alpha read below.
    constexpr std::uint32_t kAlphaBit = 1u << 11;

    // A null name addresses the whole character, which is why visible turns false as well.
    chara->setPartVisible(false, nullptr);
    EXPECT_FALSE(chara->visible);
    EXPECT_EQ(sentParameter(*container(follows), 11), 0.0f);
    EXPECT_NE(sentParameterMask(*container(follows)) & kAlphaBit, 0u);
    EXPECT_EQ(sentParameterMask(*container(keeps)) & kAlphaBit, 0u);
    chara->setPartVisible(true, nullptr);
    EXPECT_EQ(sentParameter(*container(follows), 11), 1.0f);

    // The character was shown again first, because setColor passes its alpha on to effects just
    // while the character is visible.
    chara->setColor({1.0f, 1.0f, 1.0f, 0.25f});
    EXPECT_EQ(sentParameter(*container(follows), 11), 0.25f);
    // An alpha above zero keeps the shadow, so 0.25 casts one and 0.0 does not.
    EXPECT_TRUE(chara->castsShadow);
    chara->setColor({1.0f, 1.0f, 1.0f, 0.0f});
    EXPECT_FALSE(chara->castsShadow);
    EXPECT_EQ(sentParameterMask(*container(keeps)) & kAlphaBit, 0u);
    // Attached effects are addressed by their position in the order of attaching: 1 is the second,
    // and 2 is past the end and gives -1.
    EXPECT_EQ(chara->getAttachedEffectHandle(1), keeps);
    EXPECT_EQ(chara->getAttachedEffectHandle(2), -1);

    // Reset kills and deletes them.
    chara->reset();
    EXPECT_TRUE(chara->attachedEffects.empty());
    EXPECT_EQ(manager->getEffect(follows), nullptr);
    EXPECT_EQ(manager->getEffect(keeps), nullptr);
}

}  // namespace chara_effect_test
