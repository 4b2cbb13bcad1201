// The shading key: the part of a draw's shading that the generated bodies' texts depend on, as a
// short string (register values, matrices, fog numbers, level counts and border colours are
// uniforms, left out; of the samplers, what the sampling helpers are written for).
#include <cstddef>
#include <string>

#include "platform/d3d9/raster.h"
#include "platform/gl/glsl_interface.h"
#include "platform/gl/glsl_pixel_parts.h"

namespace gl {
namespace {

using d3d9::DWORD;

void keyHex(std::string& key, DWORD value) {
    char digits[8];
    int n = 0;
    do {
        digits[n++] = "0123456789abcdef"[value & 0xFu];
        value >>= 4;
    } while (value);
    while (n) key += digits[--n];
    key += ',';
}

// A program's words, or '-' for none (a bound program of no words is not "none").
void keyProgram(std::string& key, char kind, const DWORD* words, std::size_t count) {
    key += kind;
    if (!words) {
        key += '-';
        return;
    }
    key += ':';
    for (std::size_t i = 0; i < count; ++i) keyHex(key, words[i]);
}

// The stages the fixed-function pixel stage runs: up to the first whose colour operation it does
// not run (DISABLE or not modelled), that operation included.
void keyStages(std::string& key, const d3d9::raster::Shading& shading) {
    key += 's';
    for (const d3d9::raster::Stage& stage : shading.stages) {
        keyHex(key, stage.colorOp);
        if (stage.colorOp == d3d9::D3DTOP_DISABLE ||
            !d3d9::raster::knowsStageOperation(stage.colorOp))
            return;
        keyHex(key, stage.colorArg1);
        keyHex(key, stage.colorArg2);
        keyHex(key, stage.colorArg0);
        keyHex(key, stage.alphaOp);
        keyHex(key, stage.alphaArg1);
        keyHex(key, stage.alphaArg2);
        keyHex(key, stage.alphaArg0);
        keyHex(key, stage.texCoordIndex);
        key += ';';
    }
}

}  // namespace

std::string shadingKey(const d3d9::raster::Shading& shading, const BodyOptions& options) {
    std::string key;
    key.reserve(64);
    keyProgram(key, 'v', shading.vertexProgram, shading.vertexProgramWords);
    if (shading.pixelProgram)
        keyProgram(key, 'p', shading.pixelProgram, shading.pixelProgramWords);
    else
        keyStages(key, shading);
    key += 'f';
    key += shading.fog.enabled ? '1' : '0';
    keyHex(key, shading.fog.tableMode);
    // The states of the samplers the pixel body samples.
    const unsigned used = detail::pixelSamplersUsed(shading);
    for (d3d9::DWORD s = 0; s < d3d9::raster::kSamplers; ++s) {
        if (((used >> s) & 1) == 0) continue;
        key += 't';
        keyHex(key, s);
        detail::sampleKey(key, detail::sampleState(shading, s, options));
    }
    return key;
}

}  // namespace gl
