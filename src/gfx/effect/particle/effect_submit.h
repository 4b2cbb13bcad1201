// Submission of one built frame of effect commands to the device through an effect shader:
// the opaque (back) commands with depth writes and the pass filter, then the blended (front)
// commands, each run of one technique bracketed by the shader's technique calls, mesh
// instances drawn with instanced streams. The device states it changes are put back.
//
// Drawing thread only. The frame record only points at what its owner keeps.
#pragma once

#include <cstdint>

#include "gfx/shader/effect_shader_interface.h"

namespace mgfx {

class CEffectBatcher;

// One built frame as submission reads it.
struct S_EFFECT_SUBMIT_FRAME {
    CDX9VertexStream* vertexStream = nullptr;  // 32-byte vertices and 64-byte instance records
    // Front commands from commands[0]; back (opaque) commands in the last backCount slots.
    const S_EFFECT_COMMAND* commands = nullptr;
    std::uint32_t commandCapacity = 0;
    std::uint32_t frontCount = 0;
    std::uint32_t backCount = 0;
    CDX9TexContext* const* textureSets = nullptr;  // by a command's texture set index
    std::uint32_t textureSetCount = 0;
    const S_EFFECT_MESH_PART* const* meshParts = nullptr;  // by a mesh instance's word 3 - 1
    std::uint32_t meshPartCount = 0;
    const S_CAMERA* camera = nullptr;  // its view and projection unless matrices are given
    const SFogRecord* sceneParameters = nullptr;
    std::uint32_t stencilUse = 0;
    std::uint32_t stencilMask = 0;
};

// Passes of the opaque commands: 0 all of them, 1 the special blend indices, 2 the others.
// Any other pass draws them all.
bool filterPass(std::uint32_t pass, std::uint32_t blendIndex);
// Blend indices above 54 draw mesh instances.
bool isInstanced(std::uint32_t blendIndex);

// Draws the frame with the shader (null: the batcher's fixed-function shader). blendWords are
// the frame's 14 blend words, matrices view then projection (32 floats; null: the camera's).
// False without drawing when the batcher has no device or the frame no vertex stream, and when
// the shader's begin answers false; the saved device states are restored in every case.
bool submit(CEffectBatcher& batcher, const S_EFFECT_SUBMIT_FRAME& frame, IEffectShader* shader,
            std::uint32_t stateA, std::uint32_t stateB, const std::uint32_t* blendWords,
            const float* matrices, bool back, bool front, std::uint32_t pass);

// One side of the frame (back: the opaque commands) inside a shader's begin and end, with the
// batcher's shader context as submit filled it.
void drawCommands(CEffectBatcher& batcher, const S_EFFECT_SUBMIT_FRAME& frame,
                  IEffectShader& shader, CDX9VertexDeclaration* declaration, bool back,
                  std::uint32_t pass);

}  // namespace mgfx
