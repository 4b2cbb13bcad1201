// The effect batcher, which is also the particle render context: it turns runs of draw records
// into 32-byte vertices (or 64-byte instance records) in a frame's vertex area and into 20-byte
// draw commands, through the table of eighteen builders indexed by a record's kind, and it
// offers the vertex reservations and the command commit that the strip callbacks draw through.
//
// One batcher per effect system; a batch runs from buildBatch to the end of its items and is
// never shared by two threads. Nothing here allocates while batching: vertices go straight into
// the target's area, and a run that does not fit is counted in `dropped` and not written.
//
// A mesh instance names its sub-mesh by number in the frame's mesh-part table (the target's,
// shared by every batch of the frame): the batcher takes the current part from each item (an
// indirect record's own part replaces it) and its command's word 3 is the part's 1-based
// number in the table, appended when new; 0 for no part or a full table.
#pragma once

#include <cstdint>

#include "gfx/effect/particle/effect_draw_record.h"
#include "gfx/effect/particle/effect_fixed_shader.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9Texture;
class CDX9VertexDeclaration;
class CEffectBatcher;

// A registered draw as the display list links it: far to near.
struct S_EFFECT_DRAW_ITEM {
    std::uint8_t* record;  // the draw record
    void* value;           // the texture set of the effect object that registered it
    S_EFFECT_DRAW_ITEM* next;
    float key;
    const S_EFFECT_MESH_PART* meshPart = nullptr;  // the registration's sub-mesh, or null
};

// Where one batch writes: the vertex room and the command list, and the counters it keeps.
struct S_EFFECT_BATCH_TARGET {
    std::uint8_t* writePosition = nullptr;  // null: nothing is written
    std::uint32_t vertexBytes = 0;          // room behind writePosition
    std::uint32_t baseVertex = 0;  // added to every command's first vertex (the area's offset)
    S_EFFECT_COMMAND* commands = nullptr;
    std::uint32_t commandCapacity = 0;
    // Cleared by buildBatch: every command, the front ones, the back (layer 6) ones and the back
    // ones whose blend index is special.
    std::uint32_t commandCount = 0;
    std::uint32_t frontCount = 0;
    std::uint32_t backCount = 0;
    std::uint32_t specialCount = 0;
    std::uint32_t vertexTotal = 0;  // used + dropped at the end of the batch
    std::uint32_t passValue = 0;    // the pass of reserveStripForPass
    const S_EFFECT_RENDER_CONTEXT* renderContext = nullptr;
    // The frame's mesh-part table: meshPartCount entries in use of meshPartCapacity. Batches
    // append to it and leave the count for the next batch of the frame (buildBatch keeps it).
    const S_EFFECT_MESH_PART** meshParts = nullptr;
    std::uint32_t meshPartCapacity = 0;
    std::uint32_t meshPartCount = 0;
};

// A user callback of a draw record (kinds 5 and 14): (record, batcher, matrix or null) ->
// written.
using EffectDrawCallback = bool (*)(std::uint8_t* record, CEffectBatcher* batcher,
                                    const float* matrix);

class CEffectBatcher {
public:
    CEffectBatcher();
    ~CEffectBatcher();
    CEffectBatcher(const CEffectBatcher&) = delete;
    CEffectBatcher& operator=(const CEffectBatcher&) = delete;

    // Takes a reference on the device and makes the white texture (once) and the two vertex
    // declarations; false unless all exist. release drops them.
    bool init(CDX9GraphicsDevice* device);
    void release();
    // Stores the two table pointers again and clears the selected row.
    void reset();

    // Builds the items into the target, while it holds fewer commands than limit (and than its
    // room). Afterwards target.vertexTotal = used + dropped.
    void buildBatch(S_EFFECT_DRAW_ITEM* items, S_EFFECT_BATCH_TARGET& target, std::uint32_t limit);
    // Builder [record kind]; false when nothing was written (and for kinds outside 0..17). A
    // matrix form (9..17) reached here has no matrix and draws as its plain kind.
    bool buildRecord(std::uint8_t* record);

    // ---- Runs (the builders and the strip callbacks) ----
    // n slots of the primitive: false (dropped += n) when they do not fit, n > 4095 or the
    // target has no command room; else vertexCount = n, firstVertex = used, used += n,
    // writeBytes += 32 n. The run starts at writeCursor.
    bool allocateRun(std::uint32_t n, std::uint32_t primitive);
    // Mesh instances: writeCursor = writeBytes, then the instance command (its first vertex,
    // like a vertex run's, offset by the target's baseVertex; word 3 meshPartNumber()).
    void endRun();
    // The current mesh part's 1-based number in the target's table, appended when it is not
    // there yet; 0 without a part, a table, or room for a new entry.
    std::uint32_t meshPartNumber();
    // Vertex runs: writeCursor = writeBytes, then the vertex-run command.
    void commitDraw();
    void commitDrawClearPass();
    // Texture, layer, colour row, blend index and state flag of a vertex-run record; false when
    // its render type has no attribute row.
    bool applyVertexRecordState(const std::uint8_t* record);
    // The same for a mesh instance: blend index = low byte of the material - 73.
    void applyRecordState(const std::uint8_t* record);
    void setSortKey(float key);

    // The reservations of the strip callbacks: the pointer form answers the run's first vertex
    // or null; the bool forms answer whether vertices were reserved and may be written.
    S_EFFECT_VERTEX* reserveVertices(std::uint32_t count, std::uint32_t primitive);
    bool reserveLineStrip(std::uint32_t count);
    bool reserveStrip(std::uint32_t count);
    bool reserveStripForPass(std::uint32_t count);
    bool reserveQuad();
    S_EFFECT_VERTEX* reserveQuadVertices();
    // On: the descriptor's word (the sort key) takes the stored key; off: it becomes 0.
    void setDescriptorWordSwitch(bool on);
    // The strip callbacks' selection: layer, texture, attribute row, technique and state flag
    // of a draw header. False (colourOps null) when its render type has no attribute row.
    bool selectDrawHeader(const std::uint8_t* header);
    // (x, y, z, 1) x currentMatrix, the other words copied; the write cursor moves one vertex.
    // Nothing is written without a write cursor or past the reserved run.
    void writeEffectVertex(const S_EFFECT_VERTEX& vertex);

    // ---- State, in the order of its description ----
    S_EFFECT_RENDER_CONTEXT context;                    // copied from the target's at every batch
    const S_VERTEX_ATTRIBUTE_ROW* colourOps = nullptr;  // the row of the current record
    CDX9GraphicsDevice* device = nullptr;
    CDX9Texture* whiteTexture = nullptr;
    CDX9VertexDeclaration* declarationA = nullptr;
    CDX9VertexDeclaration* declarationB = nullptr;

    std::uint32_t primitive = 0;
    std::uint32_t layer = 0;
    std::uint32_t pass = 0;  // the cleared word; the strips' pass
    std::uint32_t texture = 0;
    std::uint32_t vertexCount = 0;  // the run length
    std::uint16_t material = 0;     // mesh instances
    std::uint32_t firstVertex = 0;
    std::uint16_t blendIndex = 0;
    std::uint8_t alphaInvert = 0;  // also the strips' alpha reference
    std::uint8_t stateFlags = 0;
    std::uint32_t sortKey = 0;    // float bits
    std::uint32_t recentKey = 0;  // the most recent key given to setSortKey
    bool wordSwitch = true;

    std::uint32_t capacity = 0;  // vertex slots of the target
    std::uint32_t used = 0;
    std::uint32_t dropped = 0;
    std::uint8_t* writeCursor = nullptr;  // where the next vertex goes
    std::uint8_t* writeBytes = nullptr;   // the first byte not reserved
    S_EFFECT_BATCH_TARGET* target = nullptr;
    std::uint8_t firstItemKeys = 1;
    std::uint8_t frameBlend = 1;
    const S_EFFECT_MESH_PART* meshPart = nullptr;  // of the record being built

    float currentMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // the strips'

    // Submission: the shader a frame is drawn with when none is given, and what the shaders
    // read while a frame is submitted (effect_submit.h).
    CDX9FixedFuncEffectShader shader;
    S_EFFECT_SHADER_CONTEXT shaderContext;
};

}  // namespace mgfx
