// The accessory name hash, the creator registry and the chain walks over a built chain.
#include "gfx/shader/shader_accessory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "gfx/shader/shader_accessory_test_support.h"

namespace mgfx {
namespace {

using testing::AccessoryLog;
using testing::accessoryRecord;
using testing::RecordingAccessoryCreator;

// Checks the accessory code from the bottom up: the name hash, then the registry ordered by that
// hash, then the walks over chains linked by hand. The recording creators enter the registry on
// construction and leave it at the end of their scope, so scope decides what a lookup can find.
// The accessories they build sit in stack buffers and write their calls into a log, which shows
// the order of a walk and where it stopped. Both chain tests destroy their chain while its buffers
// and log still exist.
TEST(AccessoryRegistry, NameHashTakesSignedBytes) {
    EXPECT_EQ(hashAccessoryName("ab"), 2717u);
    EXPECT_EQ(hashAccessoryName(""), 0u);
    EXPECT_EQ(hashAccessoryName(nullptr), 0u);
    // 0xC1 counts as -63.
    EXPECT_EQ(hashAccessoryName("\xC1"), static_cast<std::uint32_t>(-63));
    EXPECT_EQ(hashAccessoryName("a\xC1"), 97u * 27u - 63u);
    // Wrap at 32 bits.
    std::uint32_t h = 0;
    // Six z's give 1817896136, which still fits; the seventh step multiplies that by 27 and passes
    // 32 bits, so nine letters are sure to wrap.
    for (int i = 0; i < 9; ++i) h = h * 27u + 'z';
    EXPECT_EQ(hashAccessoryName("zzzzzzzzz"), h);
}

TEST(AccessoryRegistry, SortedByUnsignedHashNewestFirstAmongEqual) {
    // "a|" and "ba" share a hash (97 x 27 + 124 = 98 x 27 + 97); "\xC1" hashes above 2^31.
    ASSERT_EQ(hashAccessoryName("a|"), hashAccessoryName("ba"));
    AccessoryLog log;
    // The hashes are 4294967233 for high, 2743 for older and newer, and 98 for low. In a signed
    // comparison high would count as -63 and come first.
    RecordingAccessoryCreator high("\xC1", &log);
    RecordingAccessoryCreator older("a|", &log);
    RecordingAccessoryCreator low("b", &log);
    {
        RecordingAccessoryCreator newer("ba", &log);
        std::vector<const CShaderAccessoryCreator*> ours;
        std::uint32_t previous = 0;
        // The registry belongs to the whole process, so other creators may stand between these
        // four. The order is checked over the full walk, but only the test's own creators are
        // collected.
        for (CShaderAccessoryCreator* c = accessoryCreatorHead(); c; c = c->next()) {
            EXPECT_GE(c->nameHash(), previous);
            previous = c->nameHash();
            if (c == &high || c == &older || c == &low || c == &newer) ours.push_back(c);
        }
        EXPECT_EQ(ours, (std::vector<const CShaderAccessoryCreator*>{&low, &newer, &older, &high}));

        // Equal hashes are told apart by name, whichever comes first.
        const auto ba = accessoryRecord("ba", 0);
        const auto bar = accessoryRecord("a|", 0);
        const auto c1 = accessoryRecord("\xC1", 0);
        EXPECT_EQ(findAccessoryCreator(ba.data()), &newer);
        EXPECT_EQ(findAccessoryCreator(bar.data()), &older);
        EXPECT_EQ(findAccessoryCreator(c1.data()), &high);
        // Same hash, unknown name; and a name nobody registered.
        auto forged = accessoryRecord("a|", 0);
        // A record without settings has its name at offset 12, so the name becomes "x|" while the
        // stored hash stays 2743. A lookup by hash alone would still find a creator here.
        forged[12] = 'x';
        EXPECT_EQ(findAccessoryCreator(forged.data()), nullptr);
        EXPECT_EQ(findAccessoryCreator(accessoryRecord("unknown", 0).data()), nullptr);
    }
    // The destroyed creator has left; the one with the same hash is still found.
    const auto ba = accessoryRecord("ba", 0);
    // The creator older still carries hash 2743, so this null depends on the name being compared
    // too.
    EXPECT_EQ(findAccessoryCreator(ba.data()), nullptr);
    const auto bar = accessoryRecord("a|", 0);
    EXPECT_EQ(findAccessoryCreator(bar.data()), &older);
}

// Two accessories built by hand in aligned storage, walked by the free functions.
TEST(AccessoryChain, WalksInChainOrderAndStopAtFirstFalse) {
    AccessoryLog log;
    RecordingAccessoryCreator creatorA("RecA", &log), creatorB("RecB", &log);
    const auto recA = accessoryRecord("RecA", 0), recB = accessoryRecord("RecB", 0);
    alignas(16) unsigned char storage[2][256];
    ASSERT_LE(creatorA.getAccessorySize(recA.data()), sizeof(storage[0]));
    CShaderAccessory* a = creatorA.createAccessory(storage[0], recA.data());
    CShaderAccessory* b = creatorB.createAccessory(storage[1], recB.data());
    // The creator sets neither record nor next, so a chain built by hand must fill in both;
    // matching by name works on the record.
    a->record = recA.data();
    b->record = recB.data();
    a->next = b;
    auto* ra = static_cast<testing::RecordingAccessory*>(a);

    EXPECT_EQ(findAccessory(a, "RecB"), b);
    EXPECT_EQ(findAccessory(a, "RecA"), a);
    EXPECT_EQ(findAccessory(a, "RecC"), nullptr);
    log.clear();
    EXPECT_TRUE(activateAccessoryChain(a, nullptr));
    EXPECT_TRUE(checkAccessoryChain(a, nullptr));
    detachAccessoryChain(a, nullptr);
    setupAccessoryChainTechnique(a, nullptr);
    forwardAccessoryChainParameter(a, 7, nullptr, nullptr, nullptr);
    EXPECT_EQ(log, (AccessoryLog{"RecA:activate", "RecB:activate", "RecA:ready", "RecB:ready",
                                 "RecA:detach", "RecB:detach", "RecA:setup", "RecB:setup",
                                 "RecA:param7", "RecB:param7"}));
    log.clear();
    // This changes the accessory's own copy of the behaviour; changing creatorA now would not
    // reach it.
    ra->behaviour.activate = false;
    ra->behaviour.ready = false;
    EXPECT_FALSE(activateAccessoryChain(a, nullptr));
    EXPECT_FALSE(checkAccessoryChain(a, nullptr));
    EXPECT_EQ(log, (AccessoryLog{"RecA:activate", "RecA:ready"}));

    log.clear();
    // Runs the destructors while the storage and the log are still alive; a, b and ra must not be
    // used after this.
    destroyAccessoryChain(a);
    EXPECT_EQ(log, (AccessoryLog{"RecA:destroy", "RecB:destroy"}));
}

TEST(AccessoryChain, BlocksKeepTheFirstFourAndTablesFoldInOrder) {
    AccessoryLog log;
    RecordingAccessoryCreator creator("RecBlocks", &log);
    const auto rec = accessoryRecord("RecBlocks", 0);
    alignas(16) unsigned char storage[6][256];
    // Stand-in block addresses: the walk only passes them on.
    unsigned char blockBytes[6];
    const SShaderParamTable tables[2] = {{nullptr, 0, 0, nullptr}, {nullptr, 0, 0, nullptr}};
    CShaderAccessory* first = nullptr;
    CShaderAccessory* last = nullptr;
    for (int i = 0; i < 6; ++i) {
        // An accessory copies the behaviour when it is built, so changing the creator in between
        // gives the six different answers: blocks from 0, 2, 3, 4 and 5, tables from 2 and 4.
        creator.behaviour.block =
            i == 1 ? nullptr : reinterpret_cast<CShaderParameterBlock*>(&blockBytes[i]);
        creator.behaviour.table = i == 2 ? &tables[0] : i == 4 ? &tables[1] : nullptr;
        CShaderAccessory* a = creator.createAccessory(storage[i], rec.data());
        a->record = rec.data();
        (last ? last->next : first) = a;
        last = a;
    }
    CShaderParameterBlock* out[4] = {};
    EXPECT_EQ(collectAccessoryParameterBlocks(first, out, nullptr), 4u);
    // The four slots hold the blocks of accessories 0, 2, 3 and 4; after the first, the index
    // shifts by one because accessory 1 answered null.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], reinterpret_cast<CShaderParameterBlock*>(&blockBytes[i < 1 ? 0 : i + 1]));
    // Accessory 1 gave none; the sixth block ended the walk.
    EXPECT_EQ(std::count(log.begin(), log.end(), "RecBlocks:block"), 6);
    // The head stays null until accessory 2 puts tables[0] in its place; accessory 4 replaces that
    // with tables[1], and accessory 5 passes it on.
    EXPECT_EQ(linkAccessoryParameterNames(first, nullptr), &tables[1]);
    destroyAccessoryChain(first);
}

}  // namespace
}  // namespace mgfx
