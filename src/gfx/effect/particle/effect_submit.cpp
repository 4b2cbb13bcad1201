// Submission of a built frame: saved states, the shader's begin and end, the two sides, the
// technique runs and their stream set-ups.
#include "gfx/effect/particle/effect_submit.h"

#include "gfx/device/graphics_device.h"
#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/model/camera.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {
namespace {

// One vertex stream serves both uses, so its stride depends on the run: 32 bytes for a plain
// vertex, 64 for an instance record. Instance offsets count in 32-byte units, half a record, so an
// offset of 3 starts at byte 96.
constexpr std::uint32_t kSubmitVertexStride = 32;
constexpr std::uint32_t kSubmitInstanceStride = 64;
constexpr std::uint32_t kSubmitInstanceUnit = 32;  // a mesh instance's offset unit in bytes
// Every mesh instance command draws one instance.
constexpr std::uint32_t kSubmitMeshFrequency = d3d9::D3DSTREAMSOURCE_INDEXEDDATA | 1u;
// With a divider of 1 stream 1 moves on by one record per instance, and the mesh stream's count of
// 1 makes that a single record per draw.
constexpr std::uint32_t kSubmitInstanceFrequency = d3d9::D3DSTREAMSOURCE_INSTANCEDATA | 1u;

// The device states a submission changes and puts back.
struct S_SUBMIT_SAVED_STATES {
    bool zWrite, alphaBlend, alphaTest;
    std::uint32_t alphaFunc, alphaRef, blend, cull;
};

// Reads the device's cached values. The braces fill the struct by position, so this list and the
// field order have to change together. A depth-write value other than 1 is put back as off.
S_SUBMIT_SAVED_STATES saveSubmitStates(const CDX9GraphicsDevice* device) {
    return {device->getCachedZWriteEnable() == 1,
            device->getCachedAlphaBlendEnable(0) != 0,
            device->getCachedAlphaTestEnable() != 0,
            device->getCachedAlphaFunc(),
            device->getCachedAlphaRef(),
            device->getCachedBlend(),
            device->getCachedCullMode()};
}

void restoreSubmitStates(CDX9GraphicsDevice* device, const S_SUBMIT_SAVED_STATES& saved) {
    device->setZWriteEnable(saved.zWrite);
    setAlphaBlendEnableCached(device, 0, saved.alphaBlend);
    device->setAlphaTestEnable(saved.alphaTest);
    device->setAlphaTest(saved.alphaFunc, saved.alphaRef);
    device->setBlendMode(saved.blend);
    device->setCullMode(saved.cull);
}

const S_EFFECT_MESH* submitMeshOf(const S_EFFECT_SUBMIT_FRAME& frame,
                                  const S_EFFECT_COMMAND& command) {
    // Part numbers in a command start at 1 and 0 stands for no mesh, so part 1 reads meshParts[0]
    // and a part equal to meshPartCount is still in range. Entries of the table may be null too.
    const std::uint32_t part = command.meshPart();
    if (part == 0 || part > frame.meshPartCount || frame.meshParts == nullptr) return nullptr;
    const S_EFFECT_MESH_PART* record = frame.meshParts[part - 1];
    return record != nullptr ? record->mesh : nullptr;
}

// The streams of a run: instance records on stream 1 and the mesh on stream 0, or the frame's
// vertices on stream 0 (a mesh run may have moved it) with the side's declaration.
void switchSubmitStreams(CDX9GraphicsDevice* device, const S_EFFECT_SUBMIT_FRAME& frame,
                         CDX9VertexDeclaration* declaration, const S_EFFECT_COMMAND& command) {
    if (isInstanced(command.blendIndex())) {
        // The byte offset selects this command's instance record inside the frame's own stream.
        device->setVertexStream(1, frame.vertexStream, kSubmitInstanceStride,
                                command.meshInstanceOffset() * kSubmitInstanceUnit);
        if (const S_EFFECT_MESH* mesh = submitMeshOf(frame, command);
            mesh != nullptr && mesh->vertexStream != nullptr) {
            device->setVertexStream(0, mesh->vertexStream, mesh->stride, mesh->vertexOffset);
        }
        device->setStreamSourceFreq(1, kSubmitInstanceFrequency);
        device->setStreamSourceFreq(0, kSubmitMeshFrequency);
        return;
    }
    // The frequencies go back to 1 first, or a plain run that follows a mesh run would still draw
    // with instancing set up.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
    device->setVertexDeclaration(declaration);
    device->setVertexStream(0, frame.vertexStream, kSubmitVertexStride, 0);
}

}  // namespace

bool filterPass(std::uint32_t pass, std::uint32_t blendIndex) {
    // Passes 1 and 2 are exact complements, so running both draws each opaque command once.
    if (pass == 1) return isSpecialBlendIndex(blendIndex);
    if (pass == 2) return !isSpecialBlendIndex(blendIndex);
    return true;
}

bool isInstanced(std::uint32_t blendIndex) { return isInstancedBlendIndex(blendIndex); }

void drawCommands(CEffectBatcher& batcher, const S_EFFECT_SUBMIT_FRAME& frame,
                  IEffectShader& shader, CDX9VertexDeclaration* declaration, bool back,
                  std::uint32_t pass) {
    CDX9GraphicsDevice* device = batcher.device;
    if (device == nullptr || frame.commands == nullptr) return;
    // The counts stay inside the array whatever the frame says.
    const std::uint32_t front =
        frame.frontCount < frame.commandCapacity ? frame.frontCount : frame.commandCapacity;
    // The front side is clamped first and the back gets what is left, so the two ranges cannot
    // overlap: a capacity of 10 with counts 7 and 5 gives 7 front commands and 3 back ones
    // starting at slot 7.
    const std::uint32_t room = frame.commandCapacity - front;
    const std::uint32_t backCount = frame.backCount < room ? frame.backCount : room;
    const S_EFFECT_COMMAND* first =
        back ? frame.commands + (frame.commandCapacity - backCount) : frame.commands;
    const std::uint32_t count = back ? backCount : front;

    setAlphaBlendEnableCached(device, 0, !back);
    device->setZWriteEnable(back);
    S_EFFECT_SHADER_CONTEXT& context = batcher.shaderContext;
    // Needed next to current, because 0 is itself a valid blend index and could not mean that no
    // run is open yet.
    bool open = false;
    std::uint32_t current = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        const S_EFFECT_COMMAND& command = first[i];
        const std::uint32_t blend = command.blendIndex();
        // A filtered command does not close the run: in pass 2 the blends 3, 50, 3 make one run of
        // technique 3.
        if (back && !filterPass(pass, blend)) continue;
        if (!open || blend != current || command.restart()) {
            // The batch reset comes before the old run's endTechnique, and it also happens when
            // the restarting command is the first of the side.
            if (command.restart()) shader.resetBatchState(context);
            if (open) shader.endTechnique(context);
            shader.selectTechnique(context, blend);
            // Streams are chosen once per run, from the command that opens it; the restart bit
            // lets a command of the same blend index open a run and pick its own.
            switchSubmitStreams(device, frame, declaration, command);
            open = true;
            current = blend;
        }
        // Read afresh for each command, since selectTechnique may install another function for the
        // run.
        if (shader.drawFunction != nullptr) shader.drawFunction(shader, context, command);
    }
    // Closes the last run; a side whose commands were all filtered out has opened none.
    if (open) shader.endTechnique(context);
    // The stream frequencies are not among the saved states, so a side that ended on a mesh run
    // has to undo them here.
    device->setStreamSourceFreq(0, 1);
    device->setStreamSourceFreq(1, 1);
}

bool submit(CEffectBatcher& batcher, const S_EFFECT_SUBMIT_FRAME& frame, IEffectShader* shader,
            std::uint32_t stateA, std::uint32_t stateB, const std::uint32_t* blendWords,
            const float* matrices, bool back, bool front, std::uint32_t pass) {
    CDX9GraphicsDevice* device = batcher.device;
    if (device == nullptr || frame.vertexStream == nullptr || frame.commands == nullptr)
        return false;
    // Taken after the null checks, so an early return leaves the device untouched.
    const S_SUBMIT_SAVED_STATES saved = saveSubmitStates(device);

    S_EFFECT_SHADER_CONTEXT& context = batcher.shaderContext;
    context.device = device;
    context.defaultTexture = batcher.whiteTexture;
    context.declarationA = batcher.declarationA;
    context.declarationB = batcher.declarationB;
    context.vertexStream = frame.vertexStream;
    context.blendWords = blendWords;
    context.textureSets = frame.textureSets;
    // A missing table gets a count of 0, whatever count the frame carries, so a range check on the
    // index is enough to keep a shader off it.
    context.textureSetCount = frame.textureSets != nullptr ? frame.textureSetCount : 0;
    context.meshParts = frame.meshParts;
    context.meshPartCount = frame.meshParts != nullptr ? frame.meshPartCount : 0;

    // The declaration follows the shader: the batcher's own shader draws with declarationA, a
    // given one with declarationB.
    IEffectShader& drawer = shader != nullptr ? *shader : batcher.shader;
    CDX9VertexDeclaration* declaration =
        shader != nullptr ? batcher.declarationB : batcher.declarationA;

    S_EFFECT_SHADER_BEGIN begin;
    begin.camera = frame.camera;
    // Given matrices win over the camera: floats 0 to 15 are the view, 16 to 31 the projection.
    // With neither, the record keeps its initial values.
    if (matrices != nullptr) {
        begin.view = matrices;
        begin.projection = matrices + 16;
    } else if (frame.camera != nullptr) {
        begin.view = frame.camera->view;
        begin.projection = frame.camera->projection;
    }
    begin.sceneParameters = frame.sceneParameters;
    begin.stateA = stateA;
    begin.stateB = stateB;
    begin.instanceWord = 0;  // frames carry no instancing flag
    begin.flags = frame.stencilUse != 0 ? frame.stencilMask : 0;

    const bool begun = drawer.begin(context, begin);
    if (begun) {
        // Opaque commands go first, with depth writes on, so the blended ones are laid over them.
        if (back) {
            device->setVertexDeclaration(declaration);
            device->setVertexStream(0, frame.vertexStream, kSubmitVertexStride, 0);
            drawCommands(batcher, frame, drawer, declaration, true, pass);
        }
        if (front) {
            // Bound again because the last back run may have put a mesh on stream 0.
            device->setVertexDeclaration(declaration);
            device->setVertexStream(0, frame.vertexStream, kSubmitVertexStride, 0);
            drawCommands(batcher, frame, drawer, declaration, false, pass);
        }
        drawer.end(context);
    }
    // Comes after the shader's end, so states changed there are overwritten too, and it also runs
    // after a refused begin.
    restoreSubmitStates(device, saved);
    // The tables belong to the frame's owner: nothing keeps them past the submission.
    context.blendWords = nullptr;
    context.textureSets = nullptr;
    context.textureSetCount = 0;
    context.meshParts = nullptr;
    context.meshPartCount = 0;
    return begun;
}

}  // namespace mgfx
