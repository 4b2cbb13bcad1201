// Private to the model loader: the reading state shared by its chunk readers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/model/model_data.h"

namespace mgfx::model_detail {

// Word indices of the 48-word information record: what each word counts, summed over
// everything the file writes.
enum InfoWord : int {
    INFO_MAP_ENTRIES = 0,      // skeleton index-map entries
    INFO_BONES = 1,            // bone records
    INFO_SKELETONS = 2,        // skeleton chunks
    INFO_KIND1 = 3,            // kind-1 records
    INFO_MATRICES = 4,         // "V9MM" matrices
    INFO_KIND2 = 5,            // kind-2 entries
    INFO_MATERIALS = 6,        // materials
    INFO_PARAMS = 7,           // material parameters
    INFO_NAME_BYTES = 8,       // material parameter name bytes
    INFO_VALUE_BYTES = 9,      // the material value area (fixed)
    INFO_JOINT_ITEMS = 10,     // joint-map items
    INFO_JOINT_MAPS = 11,      // joint maps
    INFO_SUBMESHES = 12,       // submeshes
    INFO_GROUPS = 13,          // mesh groups
    INFO_VERTEX_BUFFERS = 14,  // vertex buffers
    INFO_INDEX_BUFFERS = 15,   // index buffers
    INFO_SETS = 16,            // attribute sets
    INFO_SUBMESH_ITEMS = 17,   // submesh items
    INFO_MESHES = 18,          // mesh records
    INFO_MESH_SUBMESHES = 19,  // submesh indices of mesh records
    INFO_SET_BUFFERS = 20,     // buffer indices of attribute sets
    INFO_COLL_GROUPS = 21,     // collision groups
    INFO_BOXES = 22,           // collision boxes
    INFO_CLOTH_B = 23,         // cloth-B records
    INFO_CLOTH_B_B = 24,       // cloth-B b counts
    INFO_CLOTH_B_A = 25,       // cloth-B a counts
    INFO_CLOTH_A = 26,         // cloth-A records
    INFO_CLOTH_A_CD = 27,      // cloth-A c + d counts
    INFO_CLOTH_V_A = 28,       // cloth-V a counts
    INFO_EXTRAS = 29,          // extra records
    INFO_CLOTH_A_E = 30,       // cloth-A e counts
    INFO_SEGMENTS = 31,        // skeleton segment entries
    INFO_CLOTH_V_B = 32,       // cloth-V b counts
    INFO_CLOTH_V = 33,         // cloth-V records
    INFO_CLOTH_V_C = 34,       // cloth-V c counts
    INFO_CLOTH_A_A = 35,       // cloth-A a counts
    INFO_CLOTH_A_B = 36,       // cloth-A b counts
    INFO_CLOTH_S = 37,         // cloth-S records
    INFO_CLOTH_S_B = 38,       // cloth-S b counts
    INFO_CLOTH_S_A = 39,       // cloth-S a counts
    INFO_CLOTH_S_C = 40,       // cloth-S c counts
    INFO_CLOTH_S_D = 41,       // cloth-S d counts
    INFO_CLOTH_S_E = 42,       // cloth-S e bytes, added as they stand
    INFO_CLOTH_S_F = 43,       // cloth-S f counts
    INFO_HAIR = 44,            // hair records
    INFO_HAIR_L = 45,          // hair l counts
    INFO_HAIR_G = 46,          // hair g counts
    INFO_HAIR_H = 47,          // hair h counts
    INFO_WORDS = 48,
};

constexpr std::uint32_t kMaxSkeletons = 8;
// Blocks above this are refused as absurd for any model file.
constexpr std::uint64_t kMaxModelBlockBytes = std::uint64_t{256} << 20;

// Block bytes for the information record (object included); 0 when it does not fit.
std::uint64_t modelBlockBytes(const std::uint32_t* info);

struct ModelLoader {
    IInputStream* stream = nullptr;
    CDX9GraphicsDevice* device = nullptr;
    ICreateModelDataCallBack* callback = nullptr;
    CModelData* data = nullptr;
    std::uint8_t* block = nullptr;
    std::uint64_t front = 0;  // offsets in the block
    std::uint64_t back = 0;
    std::uint64_t position = 0;  // bytes consumed from the stream
    std::uint64_t chunkEnd = 0;  // stream position where the current chunk ends
    std::uint32_t info[INFO_WORDS] = {};
    S_MODEL_SKELETON* skeletons[kMaxSkeletons] = {};
    S_MODEL_BONE* bones[kMaxSkeletons] = {};
    std::uint32_t skeletonCount = 0;
    std::uint32_t geometryVersion = 0;

    // Bytes the current chunk has left.
    std::uint64_t room() const { return position < chunkEnd ? chunkEnd - position : 0; }
    bool read(void* out, std::uint64_t bytes);
    bool readWord(std::uint32_t& out) { return read(&out, 4); }
    bool skip(std::uint64_t bytes);
    // Room from the front (8-byte aligned) or the back (16-byte aligned); false when the
    // cursors would cross. A zero-byte take gives null and moves nothing.
    bool takeFront(std::uint64_t bytes, void*& out);
    bool takeBack(std::uint64_t bytes, void*& out);
    template <class T>
    bool front_(std::uint64_t bytes, T*& out) {
        void* p = nullptr;
        const bool ok = takeFront(bytes, p);
        out = static_cast<T*>(p);
        return ok;
    }
    template <class T>
    bool back_(std::uint64_t bytes, T*& out) {
        void* p = nullptr;
        const bool ok = takeBack(bytes, p);
        out = static_cast<T*>(p);
        return ok;
    }
};

// Chunk readers: called behind the 12-byte chunk head; size is the chunk size.
bool readSkeletonChunk(ModelLoader& loader, std::uint32_t size);
bool readMatrixChunk(ModelLoader& loader, std::uint32_t size);
bool readCollisionChunk(ModelLoader& loader, std::uint32_t size);
bool readFrameChunk(ModelLoader& loader, std::uint32_t tag, std::uint32_t version,
                    std::uint32_t size);
// Behind the 36-byte geometry head: K sub-chunks.
bool readGeometrySubChunks(ModelLoader& loader, std::uint32_t count, std::uint32_t version);
// Vertex totals, offsets and ranges of the mesh groups; false when a mesh names a submesh or
// joint map that does not exist.
bool finishMeshGroups(CModelData* data, std::uint32_t version);

// Room left between the cursors after the last successful load on this thread (tests).
std::uint64_t lastModelRoomLeft();
void setLastModelRoomLeft(std::uint64_t bytes);

}  // namespace mgfx::model_detail
