// The fixed functor registry: order, names, hashes and what each creator builds.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>
#include <vector>

#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {
namespace {

struct RegistryRow {
    const char* name;
    std::uint32_t hash;
    const std::type_info* kind;  // null: a creator that builds nothing yet
};

const RegistryRow kRegistryRows[kPostEffectFunctorCreators] = {
    {"PostEffectFunctorDefault", 0x2613B08F, &typeid(CPostEffectFunctorDefault)},
    {"PostEffectFunctorDOFMerge", 0x71D3A731, &typeid(CPostEffectFunctorDOFMerge)},
    {"PostEffectFunctorMGF", 0x9119659A, nullptr},
    {"PostEffectFunctorOnce", 0xF62C41ED, &typeid(CPostEffectFunctorOnce)},
    {"PostEffectFunctorSwitchTex", 0x89593B61, &typeid(CPostEffectFunctorSwitchTex)},
    {"PostEffectFunctorRenderStar", 0x63BA0886, nullptr},
    {"BrightnessAndContrast", 0x2171F1BA, &typeid(CBrightnessAndContrastFunctor)},
    {"ImabeBasedColorCorrect", 0xA7CE6EE3, &typeid(CImageBasedColorCorrectFunctor)},
    {"PostEffectFunctorMRT", 0x356B08BD, &typeid(CPostEffectFunctorMRT)},
    {"PostEffectFunctorRenderLensFlare", 0x51195088, nullptr},
    {"PostEffectFunctorRenderAnamorphicStar", 0x18332458, nullptr},
    {"PostEffectFunctorRenderHexDOF", 0x69827A38, nullptr},
};

// The creators that answer a hash, as table positions.
std::vector<std::uint32_t> registryAnswering(std::uint32_t hash) {
    std::vector<std::uint32_t> out;
    IPostEffectFunctorCreator* const* table = postEffectFunctorCreators();
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i) {
        if (table[i]->getSize(hash) != 0) out.push_back(i);
    }
    return out;
}

TEST(PostEffectRegistry, NameHashesFollowTheOneRule) {
    for (const RegistryRow& row : kRegistryRows) {
        EXPECT_EQ(hashPostEffectName(row.name), row.hash) << row.name;
    }
    EXPECT_EQ(hashPostEffectName(nullptr), 0u);
    EXPECT_EQ(hashPostEffectName(""), 0u);
}

TEST(PostEffectRegistry, TableKeepsItsOrderNamesAndUnlinkedCreators) {
    IPostEffectFunctorCreator* const* table = postEffectFunctorCreators();
    ASSERT_NE(table, nullptr);
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i) {
        SCOPED_TRACE(i);
        auto* creator = dynamic_cast<CPostEffectFunctorCreatorBase*>(table[i]);
        ASSERT_NE(creator, nullptr);
        EXPECT_STREQ(creator->name, kRegistryRows[i].name);
        EXPECT_EQ(creator->nameHash, kRegistryRows[i].hash);
        EXPECT_EQ(creator->getNext(), nullptr);
        for (std::uint32_t j = 0; j < i; ++j) EXPECT_NE(table[j], table[i]);
    }
}

TEST(PostEffectRegistry, EachCreatorBuildsItsKindOnlyForItsOwnHash) {
    IPostEffectFunctorCreator* const* table = postEffectFunctorCreators();
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i) {
        SCOPED_TRACE(kRegistryRows[i].name);
        const RegistryRow& row = kRegistryRows[i];
        for (std::uint32_t j = 0; j < kPostEffectFunctorCreators; ++j) {
            if (j != i) {
                EXPECT_EQ(table[i]->getSize(kRegistryRows[j].hash), 0u);
            }
        }
        const std::uint32_t size = table[i]->getSize(row.hash);
        alignas(16) unsigned char memory[512];
        if (row.kind == nullptr) {
            EXPECT_EQ(size, 0u);
            EXPECT_EQ(table[i]->create(memory, row.hash), nullptr);
            continue;
        }
        ASSERT_GT(size, 0u);
        ASSERT_LE(size, sizeof(memory));
        EXPECT_EQ(table[i]->create(memory, row.hash ^ 1), nullptr);
        EXPECT_EQ(table[i]->create(nullptr, row.hash), nullptr);
        CPostEffectFunctor* functor = table[i]->create(memory, row.hash);
        ASSERT_NE(functor, nullptr);
        EXPECT_EQ(static_cast<void*>(functor), static_cast<void*>(memory));
        EXPECT_TRUE(typeid(*functor) == *row.kind);
        EXPECT_EQ(functor->technique, CPostEffectFunctor::kUnset);
        EXPECT_EQ(functor->pass, CPostEffectFunctor::kUnset);
        EXPECT_EQ(functor->allocator, nullptr);
        // Inside an effect's block: the final release runs the destructor and frees nothing.
        functor->addRef();
        EXPECT_EQ(functor->release(), 0);
    }
}

TEST(PostEffectRegistry, ColourCorrectionAnswersOnlyToItsRegisteredSpelling) {
    EXPECT_EQ(registryAnswering(hashPostEffectName("ImabeBasedColorCorrect")),
              std::vector<std::uint32_t>{7});
    EXPECT_TRUE(registryAnswering(hashPostEffectName("ImageBasedColorCorrect")).empty());
    EXPECT_TRUE(registryAnswering(hashPostEffectName("PostEffectFunctorMGF")).empty());
    EXPECT_TRUE(registryAnswering(0).empty());
}

}  // namespace
}  // namespace mgfx
