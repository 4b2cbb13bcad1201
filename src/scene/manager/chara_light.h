// Character main and rim lights: the process-wide table of shader numbers that take part, the
// shaders collected from it with their parameter handles, the light fields and their writes.
//
// The scene manager embeds one VNCharaLight: setup() once when the scene is set up,
// refreshDirections() every update. Owners change the light by writing the public fields, then
// calling setShaderParameter and applyCharaLight. The shaders belong to the shader list; they
// are not referenced. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "gfx/model/gfx_math.h"

namespace mgfx {
class CShader;
struct S_CAMERA;
}  // namespace mgfx

namespace vantor {

// Parameter handles of one collected shader (-1: the shader has no such parameter).
struct VNCharaLightHandles {
    std::int32_t lightDir = -1;          // "atCharaLightDir"
    std::int32_t rimLightDir = -1;       // "atCharaRimLightDir"
    std::int32_t lightVividScale = -1;   // "atCharaLightVividScale"
    std::int32_t lightVividOffset = -1;  // "atCharaLightVividOffset"
    std::int32_t rimVividScale = -1;     // "atRimLightVividScale"
    std::int32_t rimVividOffset = -1;    // "atRimLightVividOffset"
};

// The colour-curve blocks of a colour: (scale r, g, b, 0) and (offset r, g, b, 0).
struct VNVividBlocks {
    Vector4 scale;
    Vector4 offset;
};

// The vivid blocks of the rgb of 'color' at 'strength' (0 leaves scale 1 and offset 0). A zero
// channel makes its offset infinite when the strength is not 0: owners keep colours above 0.
VNVividBlocks computeCharaVividBlocks(const Vector4& color, float strength);

class VNCharaLight {
public:
    static constexpr std::uint32_t kMaxShaderNumbers = 128;
    static constexpr std::int32_t kVector4Type = 4;  // shader parameter type: four floats

    // Stores count numbers and fills the rest of the table with -1. A count above 128 (or
    // numbers missing for a non-zero count) answers false and leaves the table as it was.
    static bool setShaderNumbers(const std::int32_t* numbers, std::uint32_t count);
    static std::uint32_t shaderNumberCount();
    // Entry i of the table (-1 when unused or past its end).
    static std::int32_t shaderNumber(std::uint32_t i);

    VNCharaLight() = default;
    virtual ~VNCharaLight() = default;
    VNCharaLight(const VNCharaLight&) = delete;
    VNCharaLight& operator=(const VNCharaLight&) = delete;

    // Refills charaShaders and charaHandles from the table: numbers without a shader in the
    // shader list are skipped, so both stay aligned.
    void collect();
    // Sets the named parameter on every collected shader.
    void setShaderParameter(const char* name, std::int32_t type, std::uint32_t count,
                            const void* data);
    // Writes the vivid blocks of lightColor (main) and of rimLightColor (rim), both at the
    // strength lightColor.w, to their handles of every collected shader.
    void applyCharaLight(bool main, bool rim);
    // Collects, then writes the colours, the vivid blocks and the point-light strength.
    void setup();
    // Turns the camera-relative directions into world directions through the inverse of the
    // view's rotation and writes them to every collected shader. Nothing without a camera or
    // with a singular view rotation.
    void refreshDirections(const mgfx::S_CAMERA* camera);

    std::vector<mgfx::CShader*> charaShaders;
    std::vector<VNCharaLightHandles> charaHandles;
    Vector4 lightDirection{2.0f, -1.0f, -1.0f, 0.0f};
    Vector4 rimLightDirection{2.56f, -2.67f, 1.0f, 0.0f};
    Vector4 lightColor{0.76862746f, 0.76862746f, 0.76862746f, 0.2f};
    Vector4 rimLightColor{0.76862746f, 0.76862746f, 0.76862746f, 0.14f};
    Vector4 pointLightStrength{0.3f, 0.0f, 0.0f, 0.0f};

protected:
    // Every write to a shader passes through these two.
    virtual void writeByName(mgfx::CShader* shader, const char* name, std::int32_t type,
                             std::uint32_t count, const void* data);
    // A negative handle writes nothing.
    virtual void writeByHandle(mgfx::CShader* shader, std::int32_t handle, const Vector4& value);
};

}  // namespace vantor
