// The engine's scene manager: one per game mode that shows a 3D scene.
#pragma once

#include <cstdint>

#include "scene/manager/chara_light.h"

namespace vantor {

class VNSceneManager {
public:
    static bool setCharaLightShaders(const std::int32_t* numbers, std::uint32_t count) {
        return VNCharaLight::setShaderNumbers(numbers, count);
    }
};

}  // namespace vantor
