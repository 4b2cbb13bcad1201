// The game's post effects: the base of every kind (a post-effect object of the engine that loads
// one shader file of the post-effect pack, feeds it parameters and is drawn by the post-effect
// manager) and the factory that builds a kind by number. A kind is constructed with a type (a
// preset, or negative to read the values from the command) and a time in seconds (negative: no
// fade clock; exactly 0: done at once). Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/modes/core/event_exec.h"
#include "gfx/model/gfx_math.h"
#include "scene/posteffect/post_effect_manager.h"

namespace mgfx {
class CCamera;
}

class PostEffectBase : public vantor::VNPostEffectObject {
public:
    PostEffectBase(std::int32_t type, float time);
    ~PostEffectBase() override;

    // Loads the shader file and binds the parameters (nothing in the base).
    virtual void initialize() {}
    // Releases what initialize made (nothing in the base).
    virtual void finalize() {}
    // The engine's start and end of an object are the game's initialize and finalize.
    void begin() override { initialize(); }
    void finish() override { finalize(); }
    // Indices 0..2 store vector0..2; others are ignored.
    virtual void setVector(std::int32_t index, const Vector4& value);
    // A command offered by the manager to the objects of its lists; false in the base.
    virtual bool executeCommand(float dt, const EventCommand& cmd) {
        (void)dt;
        (void)cmd;
        return false;
    }
    void setTechnique(std::int32_t index) { technique = index; }

    std::int32_t type() const { return m_type; }
    const Vector4& vector(std::int32_t index) const;

protected:
    Vector4 m_vector[3] = {};
    std::int32_t m_type;
};

// Post-effect kind numbers.
enum : std::int32_t {
    POST_EFFECT_FADE = 0,
    POST_EFFECT_BLUR = 1,
    POST_EFFECT_SEPIA_OLD = 2,
    POST_EFFECT_CROSS_FADE = 3,
    POST_EFFECT_NEGA = 5,
    POST_EFFECT_GLOW = 6,
    POST_EFFECT_HUE = 9,
    POST_EFFECT_GAMMA = 10,
    POST_EFFECT_COLOR = 11,
    POST_EFFECT_BLUR_OLD = 12,
    POST_EFFECT_SEPIA = 13,
    POST_EFFECT_MONOTONE = 14,
    POST_EFFECT_TEX_FILTER = 15,
    POST_EFFECT_WAVE = 16,
    POST_EFFECT_SOFT_DOF = 17,
};

// A new object of the kind (default heap), constructed with type, time and, for the kinds that
// read arguments, the command and the cursor (which it advances); null for kinds 4, 7, 8, a
// negative kind or one above 17. Not yet initialized. cmd may be null (an object made in code).
PostEffectBase* newGamePostEffect(std::int32_t kind, std::int32_t type, float time,
                                  const EventCommand* cmd, std::size_t& cursor);

// The soft depth of field follows this camera's near, far and field of view (kind 17); the
// manager hands it the field camera holder's camera, when one exists, before initializing it.
void setSoftDofCamera(PostEffectBase* softDof, const mgfx::CCamera* camera);
