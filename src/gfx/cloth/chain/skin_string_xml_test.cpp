// The bone-chain settings store: creation on demand, settings by character base, holders
// rebuilt in registration order; and a chain's own bookkeeping.
#include "gfx/cloth/chain/skin_string_xml.h"

#include <gtest/gtest.h>

#include <vector>

namespace skin_string_xml_test {

// Records the order of its rebuilds; one of them may unregister another holder on its turn.
struct RecordingHolder : IBoneChainHolder {
    std::int32_t rebuild() override {
        order->push_back(id);
        if (dropOnRebuild != nullptr) SkinStringXml::instance()->unregisterHolder(dropOnRebuild);
        return 0;
    }
    mgfx::CModelObject* boneChainModel() override { return nullptr; }
    int id = 0;
    std::vector<int>* order = nullptr;
    IBoneChainHolder* dropOnRebuild = nullptr;
};

class SkinStringXmlTest : public ::testing::Test {
protected:
    void TearDown() override { SkinStringXml::release(); }
};

TEST_F(SkinStringXmlTest, CreatedOnFirstUseAndFreedByRelease) {
    EXPECT_EQ(SkinStringXml::instance(), nullptr);
    SkinStringXml* store = SkinStringXml::getOrCreate();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(SkinStringXml::getOrCreate(), store);
    EXPECT_EQ(SkinStringXml::instance(), store);
    EXPECT_EQ(store->findCharacter(0), nullptr);  // no settings until some are given

    store->setCharacter(4, {{3, 5}, {6, 6}});
    const SkinStringCharacter* four = store->findCharacter(4);
    ASSERT_NE(four, nullptr);
    ASSERT_EQ(four->params.size(), 2u);
    EXPECT_EQ(four->params[0].headBone, 3);
    EXPECT_EQ(four->params[0].tailBone, 5);
    EXPECT_EQ(store->findCharacter(5), nullptr);
    store->setCharacter(4, {});
    EXPECT_EQ(store->findCharacter(4), nullptr);

    SkinStringXml::release();
    EXPECT_EQ(SkinStringXml::instance(), nullptr);
    SkinStringXml::release();  // twice is harmless
}

TEST_F(SkinStringXmlTest, HoldersRebuildInRegistrationOrder) {
    SkinStringXml* store = SkinStringXml::getOrCreate();
    std::vector<int> order;
    RecordingHolder a, b, c;
    a.id = 1;
    b.id = 2;
    c.id = 3;
    for (RecordingHolder* h : {&a, &b, &c}) h->order = &order;
    store->registerHolder(&a);
    store->registerHolder(&b);
    store->registerHolder(&c);
    store->registerHolder(&a);  // moved to the end, not added twice
    store->registerHolder(nullptr);
    EXPECT_EQ(store->holderCount(), 3u);
    store->rebuildHolders();
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));

    // A holder dropped during the pass is not rebuilt after it.
    order.clear();
    b.dropOnRebuild = &a;
    store->rebuildHolders();
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
    EXPECT_EQ(store->holderCount(), 2u);
    store->unregisterHolder(&a);  // absent: nothing
    store->unregisterHolder(&b);
    store->unregisterHolder(&c);
    EXPECT_EQ(store->holderCount(), 0u);
}

TEST(BoneChain, SetUpInitialisedAndCountedUpdates) {
    RecordingHolder holder;
    SkinStringCharacter settings;
    settings.params = {{2, 4}};
    BoneChain chain;
    chain.setup(&holder, settings.params[0], settings);
    EXPECT_EQ(chain.holder(), &holder);
    EXPECT_EQ(chain.param().headBone, 2);
    EXPECT_EQ(chain.param().tailBone, 4);
    EXPECT_FALSE(chain.isDisabled());
    EXPECT_FALSE(chain.isInitialised());
    chain.initialise();
    EXPECT_TRUE(chain.isInitialised());
    chain.update(0.1f);
    chain.update(0.1f);
    EXPECT_EQ(chain.updateCount(), 2u);
}

}  // namespace skin_string_xml_test
