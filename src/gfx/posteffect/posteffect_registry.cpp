// The fixed registry of the twelve functor creators, found by the hash of a functor's name.
//
// Each creator is a static object whose name hash is computed and whose next link is cleared
// when it is constructed, before the program's main code runs.
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {

CPostEffectFunctorCreatorBase::CPostEffectFunctorCreatorBase(const char* functorName)
    : name(functorName), nameHash(hashPostEffectName(functorName)) {}

namespace {

// The kinds with creators but no functor yet (glare, star, lens flare, anamorphic star,
// hexagonal depth of field): they answer size 0 and create nothing.
class RegistryPlaceholderCreator final : public CPostEffectFunctorCreatorBase {
public:
    using CPostEffectFunctorCreatorBase::CPostEffectFunctorCreatorBase;
    CPostEffectFunctor* create(void*, std::uint32_t) override { return nullptr; }
    std::uint32_t getSize(std::uint32_t) override { return 0; }
};

CPostEffectFunctorCreator<CPostEffectFunctorDefault> g_registryDefault("PostEffectFunctorDefault");
CPostEffectFunctorCreator<CPostEffectFunctorDOFMerge> g_registryDOFMerge(
    "PostEffectFunctorDOFMerge");
RegistryPlaceholderCreator g_registryMGF("PostEffectFunctorMGF");
CPostEffectFunctorCreator<CPostEffectFunctorOnce> g_registryOnce("PostEffectFunctorOnce");
CPostEffectFunctorCreator<CPostEffectFunctorSwitchTex> g_registrySwitchTex(
    "PostEffectFunctorSwitchTex");
RegistryPlaceholderCreator g_registryRenderStar("PostEffectFunctorRenderStar");
CPostEffectFunctorCreator<CBrightnessAndContrastFunctor> g_registryBrightness(
    "BrightnessAndContrast");
// The name descriptions use for colour correction, spelt as they spell it.
CPostEffectFunctorCreator<CImageBasedColorCorrectFunctor> g_registryColorCorrect(
    "ImabeBasedColorCorrect");
CPostEffectFunctorCreator<CPostEffectFunctorMRT> g_registryMRT("PostEffectFunctorMRT");
RegistryPlaceholderCreator g_registryLensFlare("PostEffectFunctorRenderLensFlare");
RegistryPlaceholderCreator g_registryAnamorphic("PostEffectFunctorRenderAnamorphicStar");
RegistryPlaceholderCreator g_registryHexDOF("PostEffectFunctorRenderHexDOF");

IPostEffectFunctorCreator* const g_registryTable[kPostEffectFunctorCreators] = {
    &g_registryDefault,   &g_registryDOFMerge,   &g_registryMGF,        &g_registryOnce,
    &g_registrySwitchTex, &g_registryRenderStar, &g_registryBrightness, &g_registryColorCorrect,
    &g_registryMRT,       &g_registryLensFlare,  &g_registryAnamorphic, &g_registryHexDOF,
};

}  // namespace

IPostEffectFunctorCreator* const* postEffectFunctorCreators() { return g_registryTable; }

}  // namespace mgfx
