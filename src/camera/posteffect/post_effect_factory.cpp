// The factory of the game's post-effect kinds.
#include <new>

#include "camera/posteffect/post_effect_base.h"
#include "camera/posteffect/post_effect_blur.h"
#include "camera/posteffect/post_effect_capture.h"
#include "camera/posteffect/post_effect_fade.h"
#include "camera/posteffect/post_effect_filters.h"
#include "camera/posteffect/post_effect_glow.h"
#include "camera/posteffect/post_effect_sepia_old.h"
#include "camera/posteffect/post_effect_soft_dof.h"
#include "camera/posteffect/post_effect_tone_curve.h"

namespace {

// Turns a kind number into a new post-effect object. newGamePostEffect picks the class in its
// switch, and this helper builds it with the four arguments that most kinds share. The cursor
// travels by reference into the constructor, so a kind that reads argument words leaves it just
// behind the last word it took. The result is a raw pointer that the receiver must own and delete,
// and it is null for an unknown kind as well as when memory runs out.
template <class Kind>
PostEffectBase* make(std::int32_t type, float time, const EventCommand* cmd, std::size_t& cursor) {
    // The nothrow form turns a failed allocation into null instead of std::bad_alloc, so callers
    // have one null check for both failures.
    return new (std::nothrow) Kind(type, time, cmd, cursor);
}

}  // namespace

// The cursor is left untouched when no object is built, or when the chosen kind reads no
// arguments.
PostEffectBase* newGamePostEffect(std::int32_t kind, std::int32_t type, float time,
                                  const EventCommand* cmd, std::size_t& cursor) {
    switch (kind) {
        case POST_EFFECT_FADE:
            return make<PostEffectFade>(type, time, cmd, cursor);
        case POST_EFFECT_BLUR:
            return make<PostEffectBlur>(type, time, cmd, cursor);
        case POST_EFFECT_SEPIA_OLD:
            return make<PostEffectSepiaOld>(type, time, cmd, cursor);
        case POST_EFFECT_CROSS_FADE:
            return make<PostEffectCrossFade>(type, time, cmd, cursor);
        case POST_EFFECT_NEGA:
            return make<PostEffectNegative>(type, time, cmd, cursor);
        case POST_EFFECT_GLOW:
            return make<PostEffectGlow>(type, time, cmd, cursor);
        case POST_EFFECT_HUE:
            return make<PostEffectHue>(type, time, cmd, cursor);
        case POST_EFFECT_GAMMA:
            return make<PostEffectGamma>(type, time, cmd, cursor);
        case POST_EFFECT_COLOR:
            return make<PostEffectColor>(type, time, cmd, cursor);
        case POST_EFFECT_BLUR_OLD:
            // Built directly because make passes only four arguments. The extra true sets this
            // kind apart from POST_EFFECT_BLUR, which uses the same class.
            return new (std::nothrow) PostEffectBlur(type, time, cmd, cursor, true);
        case POST_EFFECT_SEPIA:
            return make<PostEffectSepia>(type, time, cmd, cursor);
        case POST_EFFECT_MONOTONE:
            return make<PostEffectMonotone>(type, time, cmd, cursor);
        case POST_EFFECT_TEX_FILTER:
            return make<PostEffectTexFilter>(type, time, cmd, cursor);
        case POST_EFFECT_WAVE:
            return make<PostEffectWave>(type, time, cmd, cursor);
        case POST_EFFECT_SOFT_DOF:
            return make<PostEffectSoftDOF>(type, time, cmd, cursor);
        default:  // 4, 7, 8, negative or above 17
            return nullptr;
    }
}
