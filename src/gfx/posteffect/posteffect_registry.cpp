// The fixed registry of the twelve functor creators, found by the hash of a functor's name.
//
// Each creator is a static object whose name hash is computed and whose next link is cleared
// when it is constructed, before the program's main code runs.
#include "gfx/posteffect/posteffect_functor.h"
#include "gfx/posteffect/posteffect_functors.h"
#include "gfx/posteffect/posteffect_glare.h"
#include "gfx/posteffect/posteffect_hexdof.h"
#include "gfx/posteffect/posteffect_star.h"
#include "system/mgfx/string_hash.h"

namespace mgfx {

CPostEffectFunctorCreatorBase::CPostEffectFunctorCreatorBase(const char* functorName)
    : name(functorName), nameHash(hashPostEffectName(functorName)) {}

namespace {

CPostEffectFunctorCreator<CPostEffectFunctorDefault> g_registryDefault("PostEffectFunctorDefault");
CPostEffectFunctorCreator<CPostEffectFunctorDOFMerge> g_registryDOFMerge(
    "PostEffectFunctorDOFMerge");
CPostEffectFunctorCreator<CPostEffectFunctorMGF> g_registryMGF("PostEffectFunctorMGF");
CPostEffectFunctorCreator<CPostEffectFunctorOnce> g_registryOnce("PostEffectFunctorOnce");
CPostEffectFunctorCreator<CPostEffectFunctorSwitchTex> g_registrySwitchTex(
    "PostEffectFunctorSwitchTex");
CPostEffectFunctorCreator<CPostEffectFunctorRenderStarBase> g_registryRenderStar(
    "PostEffectFunctorRenderStar");
CPostEffectFunctorCreator<CBrightnessAndContrastFunctor> g_registryBrightness(
    "BrightnessAndContrast");
// The name descriptions use for colour correction, spelt as they spell it.
CPostEffectFunctorCreator<CImageBasedColorCorrectFunctor> g_registryColorCorrect(
    "ImabeBasedColorCorrect");
CPostEffectFunctorCreator<CPostEffectFunctorMRT> g_registryMRT("PostEffectFunctorMRT");
CPostEffectFunctorCreator<CPostEffectFunctorRenderLensFlare> g_registryLensFlare(
    "PostEffectFunctorRenderLensFlare");
CPostEffectFunctorCreator<CPostEffectFunctorRenderAnamorphicStarBase> g_registryAnamorphic(
    "PostEffectFunctorRenderAnamorphicStar");
CPostEffectFunctorCreator<CPostEffectFunctorRenderHexDOFBase> g_registryHexDOF(
    "PostEffectFunctorRenderHexDOF");

IPostEffectFunctorCreator* const g_registryTable[kPostEffectFunctorCreators] = {
    &g_registryDefault,   &g_registryDOFMerge,   &g_registryMGF,        &g_registryOnce,
    &g_registrySwitchTex, &g_registryRenderStar, &g_registryBrightness, &g_registryColorCorrect,
    &g_registryMRT,       &g_registryLensFlare,  &g_registryAnamorphic, &g_registryHexDOF,
};

}  // namespace

IPostEffectFunctorCreator* const* postEffectFunctorCreators() { return g_registryTable; }

}  // namespace mgfx
