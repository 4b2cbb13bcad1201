// The effect batcher's state: batches, runs and their commands, the record state, the
// reservations and vertex writer of the strip callbacks, and the device objects it keeps.
#include "gfx/effect/particle/effect_batcher.h"

#include <bit>
#include <cstddef>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "system/mgfx/resource.h"

namespace mgfx {

namespace {

// The effect vertex as the fixed-function path reads it (the extra value as a second texture
// coordinate) and as the effect shaders read it (the extra value as the position's w). Type
// codes: 0..3 one to four floats, 14 a packed colour; usages: 0 position, 5 texture
// coordinate, 10 colour.
constexpr S_DX9_GD_VERTEX_ELEMENT kBatcherFixedElements[5] = {
    {0, 0, 2, 0, 0, 0},    {0, 12, 0, 0, 5, 1}, {0, 16, 14, 0, 10, 0},
    {0, 20, 14, 0, 10, 1}, {0, 24, 1, 0, 5, 0},
};
// Both element tables describe the same 32 bytes, so a vertex needs no rewriting for either path:
// the float at offset 12 is simply read on its own or as the fourth float of the position.
constexpr S_DX9_GD_VERTEX_ELEMENT kBatcherShaderElements[4] = {
    {0, 0, 3, 0, 0, 0},
    {0, 16, 14, 0, 10, 0},
    {0, 20, 14, 0, 10, 1},
    {0, 24, 1, 0, 5, 0},
};

// Every failure answers null with nothing left held, which init sees as a missing texture and
// tries again on its next call.
CDX9Texture* makeBatcherWhiteTexture(CDX9GraphicsDevice* device) {
    CDX9Texture* texture = device->createTextureObject(1, 1, 1, FORMAT_A8R8G8B8, 0);
    if (texture == nullptr) return nullptr;
    constexpr std::uint32_t kWriteLock = 2;
    S_DX9_GD_LOCKED locked{};
    if (texture->lockLevel(0, kWriteLock, &locked) != 0 || locked.data == nullptr) {
        texture->release();
        return nullptr;
    }
    // One texel of this format is four bytes; all bits set give opaque white.
    std::memset(locked.data, 255, 4);
    texture->unlockLevel(0);
    return texture;
}

// Front and back commands grow toward each other in one array, so it is full when both counts
// together reach the capacity: with 8 slots, 5 front and 3 back commands leave no room.
bool batcherCommandRoom(const S_EFFECT_BATCH_TARGET* target) {
    return target != nullptr && target->commands != nullptr &&
           target->frontCount + target->backCount < target->commandCapacity;
}

// The slot of the next command: layer 6 from the back, every other layer from the front.
S_EFFECT_COMMAND* placeBatcherCommand(S_EFFECT_BATCH_TARGET* target, std::uint32_t layer,
                                      std::uint16_t blendIndex) {
    // Tested before any counter moves, so a refused command leaves the counts matching the slots
    // in use.
    if (!batcherCommandRoom(target)) return nullptr;
    ++target->commandCount;
    if ((layer & 7u) == kEffectOpaqueLayer) {
        // With capacity 100 the first back command takes slot 99 and the next slot 98, so back
        // commands lie in memory in reverse order of building.
        S_EFFECT_COMMAND* command =
            &target->commands[target->commandCapacity - target->backCount - 1];
        ++target->backCount;
        if (isSpecialBlendIndex(blendIndex)) ++target->specialCount;
        return command;
    }
    return &target->commands[target->frontCount++];
}

// Blend index in bits 0-15, inverted alpha in 16-23, state flags in 24-31: index 5, inverse 0x37
// and flag 1 give 0x01370005.
std::uint32_t batcherStateWord(std::uint16_t blendIndex, std::uint8_t alphaInvert,
                               std::uint8_t stateFlags) {
    return blendIndex | std::uint32_t{alphaInvert} << 16 | std::uint32_t{stateFlags} << 24;
}

}  // namespace

CEffectBatcher::CEffectBatcher() = default;

CEffectBatcher::~CEffectBatcher() { release(); }

// May be called again: only what is still missing gets created, and objects made before a failure
// are kept for the next try.
bool CEffectBatcher::init(CDX9GraphicsDevice* newDevice) {
    if (newDevice == nullptr) return false;
    if (device != newDevice) {
        // Runs before the new pointer is stored, because release drops whatever `device` holds and
        // the kept objects belong to the old device.
        release();
        newDevice->addRef();
        device = newDevice;
    }
    if (whiteTexture == nullptr) whiteTexture = makeBatcherWhiteTexture(device);
    if (declarationA == nullptr)
        declarationA = device->getVertexDeclaration(kBatcherFixedElements, 5);
    if (declarationB == nullptr) {
        declarationB = device->getVertexDeclaration(kBatcherShaderElements, 4);
    }
    return whiteTexture != nullptr && declarationA != nullptr && declarationB != nullptr;
}

void CEffectBatcher::release() {
    if (device != nullptr) {
        // One of our declarations may still be bound, so it is unbound while both it and the
        // device are alive; a declaration bound by someone else is left in place.
        CDX9VertexDeclaration* bound = device->getCachedVertexDeclaration();
        if (bound != nullptr && (bound == declarationA || bound == declarationB)) {
            device->setVertexDeclaration(nullptr);
        }
    }
    safeRelease(declarationA);
    safeRelease(declarationB);
    // The texture goes back to the device, so it goes before the device reference.
    safeRelease(whiteTexture);
    safeRelease(device);
    shaderContext = S_EFFECT_SHADER_CONTEXT{};  // it pointed at what was just released
}

void CEffectBatcher::reset() {
    context.colourRows = kVertexAttributeRows;
    context.blendIndices = kRenderTypeTechniques;
    colourOps = nullptr;
}

void CEffectBatcher::buildBatch(S_EFFECT_DRAW_ITEM* items, S_EFFECT_BATCH_TARGET& batchTarget,
                                std::uint32_t limit) {
    // Cleared ahead of the early return, so a target without a write position reads as an empty
    // batch.
    batchTarget.commandCount = 0;
    batchTarget.frontCount = 0;
    batchTarget.backCount = 0;
    batchTarget.specialCount = 0;
    batchTarget.vertexTotal = 0;
    // Kept by address after this call returns, so the target must outlive any later reservation or
    // commit.
    target = &batchTarget;
    capacity = 0;
    used = 0;
    dropped = 0;
    writeCursor = nullptr;
    writeBytes = nullptr;
    if (batchTarget.writePosition == nullptr) return;

    context = batchTarget.renderContext != nullptr ? *batchTarget.renderContext
                                                   : S_EFFECT_RENDER_CONTEXT{};
    colourOps = nullptr;
    // Whole vertices only: 100 bytes give 3 slots and the last 4 bytes stay unused.
    capacity = batchTarget.vertexBytes / sizeof(S_EFFECT_VERTEX);
    sortKey = 0;
    recentKey = 0;
    alphaInvert = 0;
    blendIndex = 0;
    layer = 0;
    pass = 0;
    texture = 0;
    wordSwitch = true;
    firstItemKeys = 1;
    meshPart = nullptr;
    writeCursor = batchTarget.writePosition;
    writeBytes = batchTarget.writePosition;

    // The limit is tested between items, and one cross-faded record can add three commands: with
    // limit 10 and 9 commands built, the batch may end at 12. The array's own capacity is still
    // enforced for each command.
    std::uint32_t room = limit < batchTarget.commandCapacity ? limit : batchTarget.commandCapacity;
    if (batchTarget.commands == nullptr) room = 0;
    for (S_EFFECT_DRAW_ITEM* item = items; item != nullptr && batchTarget.commandCount < room;
         item = item->next) {
        if (firstItemKeys) setSortKey(item->key);
        meshPart = item->meshPart;
        if (item->record != nullptr) buildRecord(item->record);
    }
    // `dropped` saturates at 32 bits, so the sum is formed in 64 and clamped instead of wrapping
    // to a small total.
    const std::uint64_t total = std::uint64_t{used} + dropped;
    batchTarget.vertexTotal = total > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(total);
}

bool CEffectBatcher::allocateRun(std::uint32_t n, std::uint32_t primitiveType) {
    // Command room is checked here so that no vertices are reserved for a run that could not be
    // drawn. With capacity 100 and 98 used, a run of 4 is refused and `used` stays 98, so a later
    // run of 2 still fits.
    if (n > kEffectMaxRunVertices || std::uint64_t{used} + n > capacity ||
        !batcherCommandRoom(target)) {
        dropped = dropped > 0xFFFFFFFFu - n ? 0xFFFFFFFFu : dropped + n;
        return false;
    }
    vertexCount = n;
    firstVertex = used;
    used += n;
    // Only the end moves; writeCursor stays at the start of the run until vertices are written or
    // the run is committed. The gap between the two is the room writeEffectVertex may fill.
    if (writeBytes != nullptr) writeBytes += std::size_t{n} * sizeof(S_EFFECT_VERTEX);
    primitive = primitiveType;
    return true;
}

// Entries are only appended, so a number already stored in a command keeps its meaning. A full
// table still answers for parts it holds.
std::uint32_t CEffectBatcher::meshPartNumber() {
    if (meshPart == nullptr || target == nullptr || target->meshParts == nullptr) return 0;
    const std::uint32_t count = target->meshPartCount < target->meshPartCapacity
                                    ? target->meshPartCount
                                    : target->meshPartCapacity;
    for (std::uint32_t i = 0; i < count; ++i)
        if (target->meshParts[i] == meshPart) return i + 1;
    if (count >= target->meshPartCapacity) return 0;
    target->meshParts[count] = meshPart;
    target->meshPartCount = count + 1;
    return count + 1;
}

void CEffectBatcher::endRun() {
    writeCursor = writeBytes;
    S_EFFECT_COMMAND* command = placeBatcherCommand(target, layer, blendIndex);
    if (command == nullptr) return;
    // The key loses its low four bits to make room for the layer in bits 28-30 and material bit 15
    // in bit 31: key 1.0 (0x3F800000), layer 2 and that bit set give 0xA3F80000.
    command->words[0] =
        (sortKey >> 4 & 0x0FFFFFFFu) | (layer & 7u) << 28 | std::uint32_t{material} >> 15 << 31;
    command->words[1] = (std::uint32_t{material} >> 8 & 3u) | (texture & 0xFFFu) << 2;
    command->words[2] = (target->baseVertex + firstVertex) & 0x3FFFFFu;
    command->words[3] = meshPartNumber();
    command->words[4] = batcherStateWord(blendIndex, alphaInvert, stateFlags);
}

void CEffectBatcher::commitDraw() {
    writeCursor = writeBytes;
    S_EFFECT_COMMAND* command = placeBatcherCommand(target, layer, blendIndex);
    if (command == nullptr) return;
    // The vertex count has the top 12 bits, which is why allocateRun caps a run. Primitive 5,
    // layer 2, pass 0, texture 3 and 4 vertices give 0x00400315.
    command->words[0] = (primitive & 7u) | (layer & 7u) << 3 | (pass & 3u) << 6 |
                        (texture & 0xFFFu) << 8 | (vertexCount & 0xFFFu) << 20;
    command->words[1] = target->baseVertex + firstVertex;
    command->words[2] = sortKey;
    command->words[4] = batcherStateWord(blendIndex, alphaInvert, stateFlags);
}

// commitDraw leaves `pass` as it is, so without the clearing here a strip's pass would carry into
// the following runs of the batch.
void CEffectBatcher::commitDrawClearPass() {
    commitDraw();
    pass = 0;
}

// The row is checked before anything is stored: on false the state still describes the previous
// record, so the caller must not draw.
bool CEffectBatcher::applyVertexRecordState(const std::uint8_t* record) {
    const std::uint32_t row = drawRecordU16(record, DRAW_MATERIAL) & 0xFFu;
    if (row >= kRenderTypeCount || context.colourRows == nullptr ||
        context.blendIndices == nullptr) {
        return false;
    }
    texture = drawRecordU16(record, DRAW_TEXTURE);
    layer = drawRecordU16(record, DRAW_LAYER);
    colourOps = &context.colourRows[row];
    blendIndex = static_cast<std::uint16_t>(context.blendIndices[row] & 0xFFFFu);
    stateFlags = (drawRecordU16(record, DRAW_FLAGS) & DRAW_FLAG_STATE) != 0 ? 1 : 0;
    return true;
}

void CEffectBatcher::applyRecordState(const std::uint8_t* record) {
    texture = drawRecordU16(record, DRAW_TEXTURE);
    layer = drawRecordU16(record, DRAW_LAYER);
    material = drawRecordU16(record, DRAW_MATERIAL);
    // Low byte 80 gives index 7. A low byte under 73 would wrap to a huge index, so drawMesh
    // refuses those before it calls this.
    blendIndex = static_cast<std::uint16_t>((material & 0xFFu) - 73u);
    stateFlags = (drawRecordU16(record, DRAW_FLAGS) & DRAW_FLAG_STATE) != 0 ? 1 : 0;
}

void CEffectBatcher::setSortKey(float key) {
    // Commands carry the key as raw bits; for non-negative floats these order as the numbers do.
    const auto bits = std::bit_cast<std::uint32_t>(key);
    if (firstItemKeys) sortKey = bits;
    recentKey = bits;
}

S_EFFECT_VERTEX* CEffectBatcher::reserveVertices(std::uint32_t count, std::uint32_t primitiveType) {
    if (!allocateRun(count, primitiveType)) return nullptr;
    // Commit each run before reserving the next: the cursor reaches the new run's start only
    // through a commit or by filling the old run.
    return reinterpret_cast<S_EFFECT_VERTEX*>(writeCursor);
}

bool CEffectBatcher::reserveLineStrip(std::uint32_t count) {
    return reserveVertices(count, EFFECT_PRIMITIVE_LINE_STRIP) != nullptr;
}

bool CEffectBatcher::reserveStrip(std::uint32_t count) {
    return reserveVertices(count, EFFECT_PRIMITIVE_TRIANGLE_STRIP) != nullptr;
}

bool CEffectBatcher::reserveStripForPass(std::uint32_t count) {
    // Set even when the reservation fails, and kept until commitDrawClearPass or the next batch.
    pass = target != nullptr ? target->passValue : 0;
    return reserveStrip(count);
}

bool CEffectBatcher::reserveQuad() { return reserveStrip(4); }

S_EFFECT_VERTEX* CEffectBatcher::reserveQuadVertices() {
    return reserveVertices(4, EFFECT_PRIMITIVE_TRIANGLE_STRIP);
}

void CEffectBatcher::setDescriptorWordSwitch(bool on) {
    wordSwitch = on;
    sortKey = on ? recentKey : 0;
}

bool CEffectBatcher::selectDrawHeader(const std::uint8_t* header) {
    // Unlike applyVertexRecordState, this stores layer, texture and state flag before the row
    // check, so they change even when the answer is false.
    layer = drawRecordU16(header, DRAW_LAYER);
    texture = drawRecordU16(header, DRAW_TEXTURE);
    stateFlags = (drawRecordU16(header, DRAW_FLAGS) & DRAW_FLAG_STATE) != 0 ? 1 : 0;
    const std::uint32_t row = drawRecordU16(header, DRAW_MATERIAL) & 0xFFu;
    if (row >= kRenderTypeCount || context.colourRows == nullptr ||
        context.blendIndices == nullptr) {
        colourOps = nullptr;
        blendIndex = 0;
        return false;
    }
    colourOps = &context.colourRows[row];
    blendIndex = static_cast<std::uint16_t>(context.blendIndices[row] & 0xFFFFu);
    return true;
}

void CEffectBatcher::writeEffectVertex(const S_EFFECT_VERTEX& vertex) {
    // After reserveQuad the gap is 128 bytes; four vertices close it and a fifth is ignored.
    if (writeCursor == nullptr || writeBytes == nullptr ||
        static_cast<std::size_t>(writeBytes - writeCursor) < sizeof(S_EFFECT_VERTEX)) {
        return;
    }
    const float* m = currentMatrix;
    S_EFFECT_VERTEX out = vertex;
    out.x = vertex.x * m[0] + vertex.y * m[4] + vertex.z * m[8] + m[12];
    out.y = vertex.x * m[1] + vertex.y * m[5] + vertex.z * m[9] + m[13];
    out.z = vertex.x * m[2] + vertex.y * m[6] + vertex.z * m[10] + m[14];
    std::memcpy(writeCursor, &out, sizeof out);
    writeCursor += sizeof out;
}

}  // namespace mgfx
