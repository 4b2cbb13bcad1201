// The fixed functor registry: order, names, hashes and what each creator builds.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <new>
#include <typeinfo>
#include <vector>

#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "gfx/posteffect/posteffect_glare.h"
#include "gfx/posteffect/posteffect_hexdof.h"
#include "gfx/posteffect/posteffect_star.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {
namespace posteffect_registry_test {

// Compares the creator table with a hand-written list of expected name, hash, dynamic type and
// object size, where row i describes table position i. The tests hash the names, look at the
// creators in order, let them build functors in raw memory blocks, and ask the whole table about
// known and unknown hashes. As rows and creators are matched by index alone, a creator that is
// added or moved in the registry needs the same change in the rows.
struct RegistryRow {
    const char* name;
    std::uint32_t hash;
    const std::type_info* kind;
    std::size_t size;
};

template <class T>
constexpr RegistryRow registryRow(const char* name, std::uint32_t hash) {
    // A type_info object lives as long as the program, so keeping its address in the row is valid.
    return {name, hash, &typeid(T), sizeof(T)};
}

// The hashes are literals, not calls to hashPostEffectName, so a change to the hash rule makes the
// tests fail instead of moving both sides together.
const RegistryRow kRegistryRows[kPostEffectFunctorCreators] = {
    registryRow<CPostEffectFunctorDefault>("PostEffectFunctorDefault", 0x2613B08F),
    registryRow<CPostEffectFunctorDOFMerge>("PostEffectFunctorDOFMerge", 0x71D3A731),
    registryRow<CPostEffectFunctorMGF>("PostEffectFunctorMGF", 0x9119659A),
    registryRow<CPostEffectFunctorOnce>("PostEffectFunctorOnce", 0xF62C41ED),
    registryRow<CPostEffectFunctorSwitchTex>("PostEffectFunctorSwitchTex", 0x89593B61),
    registryRow<CPostEffectFunctorRenderStarBase>("PostEffectFunctorRenderStar", 0x63BA0886),
    registryRow<CBrightnessAndContrastFunctor>("BrightnessAndContrast", 0x2171F1BA),
    registryRow<CImageBasedColorCorrectFunctor>("ImabeBasedColorCorrect", 0xA7CE6EE3),
    registryRow<CPostEffectFunctorMRT>("PostEffectFunctorMRT", 0x356B08BD),
    registryRow<CPostEffectFunctorRenderLensFlare>("PostEffectFunctorRenderLensFlare", 0x51195088),
    registryRow<CPostEffectFunctorRenderAnamorphicStarBase>("PostEffectFunctorRenderAnamorphicStar",
                                                            0x18332458),
    registryRow<CPostEffectFunctorRenderHexDOFBase>("PostEffectFunctorRenderHexDOF", 0x69827A38),
};

// Memory for one functor, aligned beyond any functor's need.
class RegistryBlock {
public:
    // Memory from the aligned form of operator new has to go back through the aligned delete with
    // the same alignment, which the destructor uses.
    explicit RegistryBlock(std::size_t size)
        : m_memory(::operator new (size, std::align_val_t{64})) {
        // The non-zero fill makes a field that construction leaves unset visible: the null checks
        // on allocator and textureList pass only if something wrote null there.
        std::memset(m_memory, 0xCD, size);
    }
    ~RegistryBlock() { ::operator delete (m_memory, std::align_val_t{64}); }
    // A copy would make two blocks delete the same memory.
    RegistryBlock(const RegistryBlock&) = delete;
    RegistryBlock& operator=(const RegistryBlock&) = delete;
    void* get() const { return m_memory; }

private:
    void* m_memory;
};

// The creators that answer a hash, as table positions.
std::vector<std::uint32_t> registryAnswering(std::uint32_t hash) {
    std::vector<std::uint32_t> out;
    IPostEffectFunctorCreator* const* table = postEffectFunctorCreators();
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i) {
        // A creator says that a hash is not its own by returning size 0.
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
        // The table holds interface pointers, while name and nameHash are fields of the base
        // class, so the cast is needed to read them.
        auto* creator = dynamic_cast<CPostEffectFunctorCreatorBase*>(table[i]);
        ASSERT_NE(creator, nullptr);
        EXPECT_STREQ(creator->name, kRegistryRows[i].name);
        EXPECT_EQ(creator->nameHash, kRegistryRows[i].hash);
        EXPECT_EQ(creator->getNext(), nullptr);
        // Comparing with the earlier entries alone still covers each pair once.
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
        ASSERT_EQ(size, row.size);
        RegistryBlock memory(size);
        // Flipping the lowest bit gives a near miss that must be refused. The block stays free for
        // the real build below.
        EXPECT_EQ(table[i]->create(memory.get(), row.hash ^ 1), nullptr);
        EXPECT_EQ(table[i]->create(nullptr, row.hash), nullptr);
        CPostEffectFunctor* functor = table[i]->create(memory.get(), row.hash);
        ASSERT_NE(functor, nullptr);
        // The functor must start at the very beginning of the block, so the block's address and
        // the functor's are interchangeable.
        EXPECT_EQ(static_cast<void*>(functor), memory.get());
        EXPECT_TRUE(typeid(*functor) == *row.kind);
        EXPECT_EQ(functor->technique, CPostEffectFunctor::kUnset);
        EXPECT_EQ(functor->pass, CPostEffectFunctor::kUnset);
        EXPECT_EQ(functor->allocator, nullptr);
        EXPECT_EQ(functor->textureList, nullptr);
        // Inside an effect's block: the final release runs the destructor and frees nothing.
        functor->addRef();
        EXPECT_EQ(functor->release(), 0);
    }
}

TEST(PostEffectRegistry, NamesNoCreatorKnowsAreAnsweredByNone) {
    // Each registered name is answered by its own creator alone.
    for (std::uint32_t i = 0; i < kPostEffectFunctorCreators; ++i)
        EXPECT_EQ(registryAnswering(kRegistryRows[i].hash), std::vector<std::uint32_t>{i})
            << kRegistryRows[i].name;
    // The colour correction answers only to the spelling descriptions use.
    EXPECT_TRUE(registryAnswering(hashPostEffectName("ImageBasedColorCorrect")).empty());
    // PostEffectFunctorRenderHexDof differs from a registered name in the case of two letters
    // only, so the lookup has to tell case apart.
    for (const char* unknown : {"PostEffectFunctorGlare", "PostEffectFunctorRenderHexDof",
                                "PostEffectFunctorStar", "PostEffectFunctorLensFlare"})
        EXPECT_TRUE(registryAnswering(hashPostEffectName(unknown)).empty()) << unknown;
    EXPECT_TRUE(registryAnswering(0).empty());
}

}  // namespace posteffect_registry_test
}  // namespace mgfx
