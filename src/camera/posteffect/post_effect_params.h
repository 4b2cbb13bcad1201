// Parameter writes of the game's post effects into an object's parameter container; each does
// nothing when the object has no container or the shader file has no such parameter.
#pragma once

#include "gfx/model/gfx_math.h"
#include "gfx/posteffect/posteffect.h"
#include "scene/posteffect/post_effect_manager.h"

inline void setPostEffectFloat(const vantor::VNPostEffectObject& object, const char* name,
                               float value) {
    if (mgfx::CPostEffectParamContainer* params = object.parameters())
        params->setParameterByName(name, &value, sizeof(value));
}

inline void setPostEffectVector(const vantor::VNPostEffectObject& object, const char* name,
                                const Vector4& value) {
    const float data[4] = {value.x, value.y, value.z, value.w};
    if (mgfx::CPostEffectParamContainer* params = object.parameters())
        params->setParameterByName(name, data, sizeof(data));
}
