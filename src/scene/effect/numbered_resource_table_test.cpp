// The effect pack table over packs and indexes written into the data folder: reading the index,
// the per-pack references, loading on demand, the queries and making effect objects.
#include "scene/effect/numbered_resource_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_system.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "system/files/resource_service.h"
#include "system/files/resource_service_internal.h"
#include "system/mgfx/allocator.h"
#include "testing/effect_data_writer.h"
#include "testing/recording_effect.h"

namespace vantor {
namespace effect_table_test {

using Table = VNNumberedResourceTable;

// The first three characters of each file name set the pack number, so these four paths give 0, 4,
// 12 and 30. Renaming a file here moves its pack in number order and can change which two packs
// are resident.
constexpr const char* kBasePack = "Effect/000_base.vantor.gz";
constexpr const char* kFieldPack = "Effect/004_field.vantor";
constexpr const char* kTownPack = "Effect/012_town.vantor";
constexpr const char* kCavePack = "Effect/030_cave.vantor";

// Packs 0, 4, 12 and 30 (the first two resident), their effects:
//   0: 001 spark, 002 smoke        4: 040 fire_small, 041 dust
//  12: 120 fire_big, 121 rain     30: 300 drip (no mesh container)
// Effect 120 has three containers, the others one.
class EffectTableTest : public effect_test::EffectPackTest {
protected:
    // Writes the four packs and the index but leaves the table uncreated, so a test can first
    // write an index of its own and then call create.
    void SetUp() override {
        EffectPackTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so without this check the
        // packs would be written into a fixture that is not ready.
        if (HasFatalFailure()) return;
        writePack(kBasePack, plan({"001_spark", "002_smoke"}, "base"));
        writePack(kFieldPack, plan({"040_fire_small", "041_dust"}, "field"));
        z64test::EffectPackPlan town = plan({"120_fire_big", "121_rain"}, "town");
        // Data is given for the first effect alone, 120 at index 0; 121 at index 1 keeps one
        // container, which the createEffect test counts on.
        town.data = {effectDataOfContainers(3)};
        writePack(kTownPack, town);
        z64test::EffectPackPlan cave = plan({"300_drip"}, "cave");
        // Effect 300 has index 0, which lies in 0..n-3 only when n is at least 3. The empty mesh
        // therefore has to keep its place as the third entry.
        cave.mesh.clear();
        writePack(kCavePack, cave);
        // Listed out of number order.
        writeIndex({{kTownPack, {120, 121}},
                    {kBasePack, {1, 2}},
                    {kCavePack, {300}},
                    {kFieldPack, {40, 41}}});
    }
    // The order of the names is the order of the effect entries, so it must match the numbers
    // listed for the pack in the index. The stem ends up in the names of the last two entries,
    // which the name search must skip.
    static z64test::EffectPackPlan plan(std::vector<std::string> effects, std::string stem) {
        z64test::EffectPackPlan p;
        p.effects = std::move(effects);
        p.stem = std::move(stem);
        return p;
    }
    // Looks at the handle without going through Table::isPackLoaded, which would request a pack
    // that has no handle and so change the state being tested.
    static bool loadedIn(int number) {
        const VNResourceHandle* h = packState(number).handle;
        return h != nullptr && h->state() == RESOURCE_LOADED;
    }
    // Reads the count from the table's own snapshot and takes no reference itself.
    static int references(int number) { return packState(number).references; }
};

// Works on the index alone: the pack files it names are not written, and create still succeeds
// because its result depends on reading the index, not on the first two packs loading.
TEST_F(EffectTableTest, IndexGivesPackNumbersFromTheLastComponentAndLastPositions) {
    // Numbers by the three-character rule: "012" gives 12, "5_y" gives 5, "abc" gives 0, "-3z"
    // gives -3, and "001234" gives 1 because reading stops after "001". The effect number " 44x"
    // reads as 44, past the leading space and up to the letter.
    writeIndexText(
        "<List>"
        "<A path=\"Effect/012_x.vantor\"><E number=\"7\"/><E number=\"8\"/><E/></A>"
        "<B path=\"deep/dir/5_y\"><E number=\"7\"/><Other number=\"9\"><E number=\"1\"/></Other>"
        "</B>"
        "<C path=\"Effect/abc.vantor\"/>"
        "<D path=\"Effect/-3z\"/>"
        "<F path=\"d/001234\"/>"
        "<G path=\"Effect/012_again\"><E number=\" 44x\"/></G>"
        "</List>",
        "Saves/effect/numbers.xml");
    ASSERT_TRUE(Table::create("Saves/effect/numbers.xml"));
    struct Pack {
        int number;
        const char* path;
    };
    // Six pack elements give five states, since both 012 elements share number 12. The order is
    // ascending by number, with the negative one first.
    const Pack packs[] = {{-3, "Effect/-3z"},
                          {0, "Effect/abc.vantor"},
                          {1, "d/001234"},
                          {5, "deep/dir/5_y"},
                          {12, "Effect/012_again"}};  // listed twice: the last path
    const std::vector<Table::PackState> states = Table::packs();
    // Fatal on a mismatch, because the loop indexes the expected array by the size of the actual
    // one.
    ASSERT_EQ(states.size(), std::size(packs));
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(states[i].number, packs[i].number) << i;
        EXPECT_STREQ(states[i].path, packs[i].path) << i;
    }
    // Positions start again at 0 in each pack element. Effect 7 is first at pack 12, index 0, then
    // at pack 5, index 0, and the later one stands. Effect 44 gets index 0 from the second 012
    // element, while 8 and 0 keep the positions 1 and 2 that the first one gave them.
    struct Place {
        int number, pack, index;
    };
    // Effect 7 keeps its last position; an element with no number is effect 0; child elements
    // count whatever their names.
    const Place places[] = {{0, 12, 2}, {7, 5, 0}, {8, 12, 1}, {9, 5, 1}, {44, 12, 0}};
    const std::vector<Table::EffectPlace> effects = Table::effects();
    ASSERT_EQ(effects.size(), std::size(places));
    for (std::size_t i = 0; i < effects.size(); ++i) {
        EXPECT_EQ(effects[i].number, places[i].number) << i;
        EXPECT_EQ(effects[i].pack, places[i].pack) << i;
        EXPECT_EQ(effects[i].index, places[i].index) << i;
    }
    EXPECT_TRUE(Table::hasEffect(9));
    EXPECT_FALSE(Table::hasEffect(1));  // nested under an effect: not read
}

// The index lists the packs as 12, 0, 30, 4, so finding 0 and 4 loaded shows that number order
// decides, not list order. The states are checked without a wait because create has already
// waited.
TEST_F(EffectTableTest, CreateLoadsTheFirstTwoPacksAtOnce) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    EXPECT_TRUE(Table::exists());
    EXPECT_TRUE(loadedIn(0));
    EXPECT_TRUE(loadedIn(4));
    EXPECT_EQ(references(0), 1);
    EXPECT_EQ(references(4), 1);
    EXPECT_FALSE(packHeld(12));
    EXPECT_FALSE(packHeld(30));
    EXPECT_EQ(references(12), 0);
    // Effect 41 is at index 1 of pack 4, so its name comes from the second entry of a resident
    // pack.
    EXPECT_STREQ(Table::getEffectName(41), "041_dust");
    EXPECT_EQ(Table::getEffectName(120), nullptr);  // its pack is not loaded
    EXPECT_EQ(Table::getEffectName(999), nullptr);
}

// Every way the index can fail to be read must end in the same empty table, with the queries still
// answering.
TEST_F(EffectTableTest, MissingOrDamagedIndexLeavesAnEmptyTable) {
    // The second text breaks off after a well-formed pack element, so it shows that no part of a
    // half-read index stays in the maps.
    for (const char* text : {"", "<List><Pack path=\"Effect/000_base.vantor.gz\">", "no xml"}) {
        SCOPED_TRACE(text);
        writeIndexText(text, "Saves/effect/damaged.xml");
        // Each pass calls create over the table of the pass before, which create destroys first.
        EXPECT_FALSE(Table::create("Saves/effect/damaged.xml"));
        EXPECT_TRUE(Table::packs().empty());
        EXPECT_TRUE(Table::effects().empty());
        EXPECT_EQ(Table::createEffect(1), nullptr);
    }
    EXPECT_FALSE(Table::create("Saves/effect/none.xml"));
    EXPECT_FALSE(Table::create(nullptr));
    Table::destroy();
    EXPECT_FALSE(Table::exists());
    // Asked after destroy, so the search has to answer -1 with no table present.
    EXPECT_EQ(Table::findEffectNumber("spark"), -1);
}

// Follows the count of pack 12 through 0, 1, 2, 1, 0. The handle appears with the first acquire
// and goes with the release that reaches 0.
TEST_F(EffectTableTest, ReferencesKeepAPackUntilTheLastRelease) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    Table::acquire(12, false);
    // The pack has its handle by now, so this call adds a reference and requests nothing.
    Table::acquire(12, false);
    EXPECT_EQ(references(12), 2);
    EXPECT_TRUE(loadedIn(12));
    Table::release(12, false);
    EXPECT_EQ(references(12), 1);
    EXPECT_TRUE(loadedIn(12));
    Table::release(12, false);
    EXPECT_FALSE(packHeld(12));
    EXPECT_EQ(references(12), 0);
    EXPECT_EQ(findLoadedResource("120_fire_big"), nullptr);  // the pack's entries are gone

    // A pack without a handle is left as it is: the count never goes below 0.
    Table::release(12, false);
    // Forcing makes no difference without a handle: there is nothing to wait for or to release.
    Table::release(12, true);
    Table::release(30, false);
    EXPECT_EQ(references(12), 0);
    EXPECT_EQ(references(30), 0);
    EXPECT_FALSE(packHeld(30));

    // A forced release unloads whatever the count; unknown packs are ignored.
    Table::acquire(12, false);
    Table::acquire(12, false);
    // One forced call takes the count from 2 straight to 0, so the other holder's reference is
    // gone too.
    Table::release(12, true);
    EXPECT_FALSE(packHeld(12));
    EXPECT_EQ(references(12), 0);
    Table::acquire(77, false);
    Table::release(77, true);
    // packState reports number -1 for a pack the table does not know, so acquiring 77 has not
    // added an entry for it.
    EXPECT_EQ(packState(77).number, -1);
}

// Sets the two bulk releases against each other: the first spares packs 0 and 4, the second spares
// nothing, and both leave the index entries in place.
TEST_F(EffectTableTest, ReleaseAllKeepsTheFirstTwoAndForceReleaseAllDropsEverything) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    Table::acquireAll();
    for (int pack : {0, 4, 12, 30}) EXPECT_TRUE(loadedIn(pack)) << pack;
    // One reference from create and one from acquireAll; pack 12 has just the latter.
    EXPECT_EQ(references(0), 2);
    EXPECT_EQ(references(12), 1);
    Table::releaseAll();
    EXPECT_TRUE(loadedIn(0));
    EXPECT_TRUE(loadedIn(4));
    // The spared packs keep their full count: releaseAll skips them and does not take one
    // reference off.
    EXPECT_EQ(references(0), 2);
    EXPECT_FALSE(packHeld(12));
    EXPECT_FALSE(packHeld(30));
    // Packs 0 and 4 hold two references each here, so reaching 0 shows that the release is forced.
    Table::forceReleaseAll();
    for (int pack : {0, 4, 12, 30}) {
        EXPECT_FALSE(packHeld(pack)) << pack;
        EXPECT_EQ(references(pack), 0) << pack;
    }
    EXPECT_EQ(Table::packs().size(), 4u);  // still known
    // Comes after the forced release because clear drops the entries without releasing. A handle
    // still held at this point would be lost with its entry.
    Table::clear();
    EXPECT_TRUE(Table::packs().empty());
    EXPECT_FALSE(Table::hasEffect(1));
}

// The query has a side effect: for a known pack without a handle it acquires one reference and
// answers false, so its caller is expected to ask again.
TEST_F(EffectTableTest, IsPackLoadedStartsTheLoadWithoutWaiting) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    EXPECT_FALSE(Table::isPackLoaded(12));
    ASSERT_TRUE(packHeld(12));  // requested
    EXPECT_EQ(references(12), 1);
    // Waits on the handle itself, not through acquire, so the load has surely ended and the count
    // is still 1 for the checks below.
    EXPECT_EQ(packState(12).handle->wait(), RESOURCE_LOADED);
    EXPECT_TRUE(Table::isPackLoaded(12));
    EXPECT_EQ(references(12), 1);  // asking again takes no reference
    EXPECT_TRUE(Table::isPackLoaded(0));
    EXPECT_FALSE(Table::isPackLoaded(5));  // unknown
    // Asking about an unknown number must not create an entry for it.
    EXPECT_EQ(packState(5).number, -1);
}

// The search neither requests nor waits for a pack, so its answers change as packs come in: "rain"
// goes from -1 to 121 once pack 12 is loaded.
TEST_F(EffectTableTest, FindEffectNumberWalksOnlyLoadedPacksInNumberOrder) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    // Pack 0 has no name with this text, so the walk goes on to pack 4, where "040_fire_small"
    // gives 40.
    EXPECT_EQ(Table::findEffectNumber("fire"), 40);  // pack 12's fire_big is not loaded
    EXPECT_EQ(Table::findEffectNumber("rain"), -1);  // only an unloaded pack would match
    EXPECT_EQ(Table::findEffectNumber("smoke"), 2);
    EXPECT_EQ(Table::findEffectNumber("field"), -1);  // the last two entries are no effects
    EXPECT_EQ(Table::findEffectNumber("base"), -1);
    EXPECT_EQ(Table::findEffectNumber(nullptr), -1);
    EXPECT_EQ(Table::findEffectNumber(""), 1);
    Table::acquire(12, false);
    EXPECT_EQ(Table::findEffectNumber("rain"), 121);
    // The longer text rules out "040_fire_small", so the walk passes pack 4 and stops at
    // "120_fire_big".
    EXPECT_EQ(Table::findEffectNumber("fire_b"), 120);
    EXPECT_EQ(Table::findEffectNumber("fire"), 40);  // pack 4 before pack 12
}

// Follows createEffect from an unloaded pack to the finished object, then checks several
// containers, a missing mesh container and a stopped effect system.
TEST_F(EffectTableTest, CreateEffectLoadsItsPackAndHandsEveryContainerTheMeshContainer) {
    // Declared before any effect is made and so destroyed after the rest of the test, which keeps
    // the recorder in place for each recorded() call.
    z64test::ScopedRecordingEffects recording;  // the effects show what they were given
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    initializeEffectSystem();
    ASSERT_TRUE(isEffectSystemRunning());
    // Makes sure the load seen below is the work of createEffect itself.
    ASSERT_FALSE(packHeld(12));
    mgfx::CEffectObject* effect = Table::createEffect(121);
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(loadedIn(12));
    EXPECT_EQ(references(12), 1);
    // A reference into the pack's handle, used again for effect 120 below. It holds only while
    // pack 12 stays loaded, and releasing an effect object leaves the pack loaded.
    const std::vector<VNResourceHandle*>& entries = packState(12).handle->subHandles();
    // Two effects at 0 and 1, the texture set at n-2 = 2 and the mesh container at n-1 = 3.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(effect->textureResource(), entries[2]->get());
    // Without this check, an effect that was given no mesh container would still compare equal to
    // a null entry.
    ASSERT_NE(entries[3]->get(), nullptr);
    ASSERT_EQ(effect->getContainerCount(), 1u);
    EXPECT_EQ(recorded(*effect->getContainer(0)).meshContainer, entries[3]->get());
    releaseEffectInstance(effect);
    EXPECT_EQ(effect, nullptr);

    // Every container of an effect of several containers.
    ASSERT_NE(effectData(12, 0), nullptr);
    // Confirms that the stored data really has three containers, so the object made from it is
    // held to a known number.
    EXPECT_EQ(effectData(12, 0)->getContainerCount(), 3u);
    effect = Table::createEffect(120);
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->getContainerCount(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(recorded(*effect->getContainer(i)).meshContainer, entries[3]->get()) << i;
    releaseEffectInstance(effect);

    // A pack without a mesh container still makes effects, without one.
    effect = Table::createEffect(300);
    ASSERT_NE(effect, nullptr);
    // The pack is loaded and the effect is made as usual; the null mesh entry is passed on and
    // does not refuse the effect.
    EXPECT_EQ(recorded(*effect->getContainer(0)).meshContainer, nullptr);
    releaseEffectInstance(effect);
    releaseEffectInstance(effect);  // null: nothing

    // Without the effect system nothing is made.
    finalizeEffectSystem();
    // Effect 1 lies in resident pack 0 and its data is sound, so the missing effect system is what
    // gives null here.
    EXPECT_EQ(Table::createEffect(1), nullptr);
}

// Each pack below is broken in one respect, so a null result can be traced to one condition of
// createEffect.
TEST_F(EffectTableTest, CreateEffectRefusesWhatThePackCannotGive) {
    // Pack 50: an effect, an absent effect entry, textures that are no texture file, a mesh.
    z64test::EffectPackPlan broken = plan({"500_ok", "501_gone"}, "broken");
    // These bytes make the texture entry unusable while effect 500 itself stays valid, which
    // leaves the texture set as the reason for the refusal.
    broken.textures = {'n', 'o', 't'};
    writePack("Effect/050_broken.vantor", broken);
    const std::vector<z64test::ResourceItem> absent = {
        {"600_ok", z64test::effectData(z64test::EffectDataPlan{})},
        {"601_gone", {}},
        {"absent.v9t", z64test::effectPackTextures()},
        {"absent_mesh.bin", {9}}};
    writeResource("Effect/060_absent.vantor", z64test::resourceArchive(absent));
    // With n = 1 the range 0..n-3 runs to -2 and is empty, so even index 0 must be refused.
    writeResource("Effect/070_short.vantor", z64test::resourceArchive({{"700_a", {1}}}));
    // Lists more numbers than the packs have effects. Pack 0 holds four entries, so 3 lands on
    // index 2, its texture set, and 4 on index 3, its mesh container. Likewise 602 lands on index
    // 2 of pack 60.
    writeIndex({{kBasePack, {1, 2, 3, 4}},
                {kFieldPack, {40}},
                {"Effect/050_broken.vantor", {500}},
                {"Effect/060_absent.vantor", {600, 601, 602, 603}},
                {"Effect/070_short.vantor", {700}},
                {"Effect/080_missing.vantor", {800}}});
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    initializeEffectSystem();
    // Succeeds from the same pack as 601 and 602, so the pack and its texture set are usable and
    // those two fail through their own entries.
    mgfx::CEffectObject* made = Table::createEffect(600);
    EXPECT_NE(made, nullptr);
    releaseEffectInstance(made);
    struct Case {
        int number;
        const char* why;
    };
    const Case cases[] = {
        {3, "index n-2: the texture set is no effect"},
        {4, "index n-1: the mesh container is no effect"},
        {500, "no texture set"},
        {601, "absent effect data"},
        {602, "index n-2 of another pack"},
        {700, "a pack of one entry has no effects"},
        {800, "the pack does not load"},
        {999, "unknown number"},
    };
    for (const Case& c : cases) {
        mgfx::CEffectObject* effect = Table::createEffect(c.number);
        EXPECT_EQ(effect, nullptr) << c.why;
        // Does nothing for the expected null, and frees the object if one was made after all.
        releaseEffectInstance(effect);
    }
    // The failed handle stays in the table, so a pack that did not load is told apart from one
    // that was not requested.
    EXPECT_EQ(packState(80).handle->state(), RESOURCE_FAILED);
}

// A refused request leaves the pack as if it had not been asked for: no handle and a count of 0,
// however often it is tried.
TEST_F(EffectTableTest, RefusedRequestsAddNoReference) {
    // The long tail makes the service refuse the path, yet the number still reads as 1 from "001",
    // so this is the first of the two packs create acquires.
    const std::string longPath = "Effect/001_" + std::string(130, 'x');
    writeIndex({{longPath, {1}}, {kFieldPack, {40}}});
    // True all the same, because the index was read; a refused pack does not make create fail.
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    EXPECT_FALSE(packHeld(1));
    EXPECT_EQ(references(1), 0);
    // With no handle to look at, this tries the request again, and the second refusal must not add
    // a reference either.
    EXPECT_FALSE(Table::isPackLoaded(1));
    EXPECT_EQ(references(1), 0);
    EXPECT_EQ(Table::createEffect(1), nullptr);
    // The refusal of pack 1 does not keep create from going on to the second pack.
    EXPECT_TRUE(loadedIn(4));
}

// Destroys the table while loads may still be running, then checks that neither resources nor
// request memory are left behind.
TEST_F(EffectTableTest, DestroyLeavesNoPackLoadedAndNoLoadRequest) {
    ASSERT_TRUE(Table::create(effect_test::kEffectIndexPath));
    // Not waiting lets destroy meet requests still in flight; its forced release has to wait for
    // each handle before letting it go.
    Table::acquire(12, true);  // still loading, perhaps
    Table::acquire(30, true);
    Table::destroy();
    EXPECT_FALSE(Table::exists());
    EXPECT_TRUE(Table::packs().empty());
    drainResourceChannel(1);  // the channel lets go of what it loaded
    // Read after the drain, since the channel may hold on to a resource it loaded until then.
    EXPECT_EQ(ResourceServiceAccess::mapSize(), 0u);
    EXPECT_EQ(system->getAllocator()->getTagUsedSize(mgfx::ALLOC_TAG_LOAD_REQUEST), 0u);
    Table::destroy();  // again: nothing
    // With no table there is no known pack, so this does nothing.
    Table::acquire(0, false);
    EXPECT_EQ(Table::createEffect(1), nullptr);
}

}  // namespace effect_table_test
}  // namespace vantor
