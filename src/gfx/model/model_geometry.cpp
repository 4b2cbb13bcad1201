// Model loader: the geometry chunk's sub-chunks (kinds 1 to 9) and the finishing pass over the
// mesh groups.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_loader_detail.h"

namespace mgfx::model_detail {

namespace {

// Reads the geometry chunk into the model data's tables and then derives the bone offsets that
// depend on several of them. readGeometrySubChunks dispatches each sub-chunk by kind to a reader,
// which checks the count against the bytes left, takes memory from the loader, fills a table and
// attaches it to the data. Vertex buffers must come before the attribute sets that name them, and
// skeletons before mesh groups. finishMeshGroups needs submeshes, joint maps and groups in place.
// A false return from any reader ends the load of the chunk.
constexpr std::uint32_t kGeometryMaxItems = 16;
// First value of a range that holds no nodes; the count beside it is then 0.
constexpr std::uint32_t kGeometryEmptyRange = 0xFFFFFFFFu;

// Rounds up to a multiple of 4: 5 gives 8 and 8 stays 8. The 64-bit type keeps sizes close to the
// 32-bit limit from wrapping to 0.
std::uint64_t geometryRound4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// A count of records of at least minBytes file bytes each that the chunk can still hold.
bool geometryCountFits(const ModelLoader& loader, std::uint64_t count, std::uint64_t minBytes) {
    // The counts come from 32-bit file words and the sizes are small, so the 64-bit product cannot
    // overflow. Checking here turns down an impossible count before memory is taken for it.
    return count * minBytes <= loader.room();
}

// A table {count, count entries of T}, cleared.
template <class T>
bool geometryTable(ModelLoader& loader, std::uint32_t count, S_MODEL_TABLE<T>*& table) {
    const std::uint64_t bytes = 8 + std::uint64_t{count} * sizeof(T);
    if (!loader.front_(bytes, table)) return false;
    // Readers that attach their table before filling it rely on this: the count starts at 0 and
    // the entries hold null pointers.
    std::memset(static_cast<void*>(table), 0, bytes);
    return true;
}

bool geometryReadKind1(ModelLoader& loader) {
    std::uint32_t head[2];
    if (!loader.read(head, sizeof head) || !geometryCountFits(loader, head[0], 64)) return false;
    S_MODEL_TABLE<Matrix4, 16>* table = nullptr;
    // This table has a 16-byte head in front of its 64-byte matrices, so 3 matrices take 16 + 192
    // = 208 bytes. Only the head is cleared, since the read below fills all the matrices.
    if (!loader.back_(16 + std::uint64_t{head[0]} * 64, table)) return false;
    std::memset(static_cast<void*>(table), 0, 16);
    table->count = head[0];
    if (!loader.read(table->entries(), std::uint64_t{head[0]} * 64)) return false;
    loader.data->kind1 = table;
    return true;
}

bool geometryReadKind2(ModelLoader& loader) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 16)) return false;
    S_MODEL_TABLE<S_MODEL_KIND2_ENTRY>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    table->count = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t head[4];
        // A record has room for 16 entries, so a larger count must fail before the read below
        // writes into it.
        if (!loader.read(head, sizeof head) || head[1] > kGeometryMaxItems) return false;
        S_MODEL_KIND2_ENTRY& entry = (*table)[i];
        entry.itemCount = static_cast<std::uint16_t>(head[1]);
        entry.word8 = static_cast<std::uint16_t>(head[2]);
        entry.word12 = static_cast<std::uint16_t>(head[3]);
        // Just the entries the file has are read, 12 bytes each. Those past the count keep the
        // zeros from geometryTable.
        if (!loader.read(entry.items, std::uint64_t{head[1]} * 12)) return false;
    }
    loader.data->kind2 = table;
    return true;
}

// Values of value type 4 and 7 fill the area from the top, the others from the bottom; each
// value takes its size rounded up to 4 bytes.
bool geometryReadKind3(ModelLoader& loader) {
    std::uint32_t m;
    if (!loader.readWord(m) || !geometryCountFits(loader, m, 4)) return false;
    S_MODEL_TABLE<S_MODEL_MATERIAL*>* table = nullptr;
    if (!geometryTable(loader, m, table)) return false;
    // One area holds the values of all materials in this sub-chunk. Its size comes from the info
    // words and is rounded up to 16, so 20 bytes become 32.
    const std::uint64_t areaBytes =
        (std::uint64_t{loader.info[INFO_VALUE_BYTES]} + 15) & ~std::uint64_t{15};
    std::uint8_t* area = nullptr;
    if (!loader.back_(areaBytes, area)) return false;
    // The free space lies between bottom and top. Both carry on from one material to the next, and
    // bottom never passes top.
    std::uint64_t bottom = 0;
    std::uint64_t top = areaBytes;
    table->count = m;
    for (std::uint32_t i = 0; i < m; ++i) {
        std::uint32_t p;
        if (!loader.readWord(p) || !geometryCountFits(loader, p, 16)) return false;
        S_MODEL_MATERIAL* material = nullptr;
        if (!loader.front_(
                sizeof(S_MODEL_MATERIAL) + std::uint64_t{p} * sizeof(S_MODEL_MATERIAL_PARAM),
                material)) {
            return false;
        }
        material->parameterCount = p;
        material->reserved = 0;
        (*table)[i] = material;
        for (std::uint32_t j = 0; j < p; ++j) {
            std::uint32_t head[4];
            if (!loader.read(head, sizeof head)) return false;
            const std::uint32_t total = head[0];
            const std::uint32_t nameLength = head[1];
            // The total covers the 16-byte head, the name and the value: total 40 with a 4-byte
            // name leaves 20 value bytes. The total is tested first, because total - 16 would wrap
            // for a smaller one.
            if (total < 16 || nameLength > total - 16) return false;
            const std::uint32_t valueBytes = total - 16 - nameLength;
            S_MODEL_MATERIAL_PARAM& param = material->parameters()[j];
            param.valueBytes = valueBytes;
            param.nameLength = nameLength;
            // Two file words hold two 16-bit fields each, the low half first.
            param.kind = static_cast<std::uint16_t>(head[2]);
            param.word1 = static_cast<std::uint16_t>(head[2] >> 16);
            param.valueType = static_cast<std::uint16_t>(head[3]);
            param.word2 = static_cast<std::uint16_t>(head[3] >> 16);
            // Both pointers start as null, so a parameter without a value keeps a null value
            // pointer.
            param.name = nullptr;
            param.value = nullptr;
            char* name = nullptr;
            if (!loader.front_(nameLength, name) || !loader.read(name, nameLength)) return false;
            if (name) {
                // The last byte of the name is overwritten with zero, so the strcmp below stops
                // inside the name even if the file did not end it.
                name[nameLength - 1] = 0;
                param.name = name;
                // A parameter with this name gets kind 2 whatever kind the file gave it.
                if (std::strcmp(name, "fBW") == 0) param.kind = 2;
            }
            if (valueBytes == 0) continue;
            const std::uint64_t slot = geometryRound4(valueBytes);
            // Fails when the two ends would meet. In a 32-byte area, a 16-byte value of type 4
            // takes offset 16 and a 12-byte value of another type takes offset 0; 4 bytes remain,
            // so a 5-byte value, which needs a slot of 8, is turned down.
            if (slot > top - bottom) return false;
            std::uint8_t* value;
            if (param.valueType == 4 || param.valueType == 7) {
                top -= slot;
                value = area + top;
            } else {
                value = area + bottom;
                bottom += slot;
            }
            // The rounding applies to memory alone: the file is read for the exact value size,
            // with no padding skipped.
            if (!loader.read(value, valueBytes)) return false;
            param.value = value;
        }
    }
    loader.data->materials = table;
    return true;
}

bool geometryReadKind4(ModelLoader& loader, std::uint32_t version) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 12)) return false;
    S_MODEL_TABLE<S_MODEL_VERTEX_BUFFER>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    // Last wins; the streams of an earlier table stay counted in it until the object goes.
    if (loader.data->vertexBuffers) return false;
    // The table is attached while still empty, so streams made before a later failure belong to
    // the model data. A second sub-chunk of this kind fails the load.
    loader.data->vertexBuffers = table;
    // Versions after 0040 have a fourth head word. For older ones it stays 0, because the head is
    // cleared on each pass.
    const std::uint32_t headBytes = version > modelWord("0040") ? 16 : 12;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t head[4] = {};
        if (!loader.read(head, headBytes)) return false;
        table->count = i + 1;  // the destructor releases what the callback made
        std::uint32_t bytesRead = 0;
        const bool ok = loader.callback->createVertexStream(&(*table)[i], &bytesRead, head,
                                                            loader.stream, loader.device);
        // The callback reads from the stream directly, so the loader's position has to be moved by
        // hand, and this happens before the result is tested.
        loader.position += bytesRead;
        if (!ok) return false;
    }
    return true;
}

bool geometryReadKind5(ModelLoader& loader) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 8)) return false;
    S_MODEL_TABLE<S_MODEL_ATTRIBUTE_SET*>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    if (loader.data->attributeSets) return false;
    loader.data->attributeSets = table;
    // Attribute sets refer to vertex buffers by index, so those must have been read already. With
    // none, the limit is 0 and a set that names a buffer fails.
    const std::uint32_t buffers =
        loader.data->vertexBuffers ? loader.data->vertexBuffers->count : 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t k;
        if (!loader.readWord(k) || !geometryCountFits(loader, k, 4)) return false;
        S_MODEL_ATTRIBUTE_SET* set = nullptr;
        if (!loader.front_(sizeof(S_MODEL_ATTRIBUTE_SET) + std::uint64_t{k} * 4, set)) return false;
        // The declaration is null before the set is counted, so a failure further down leaves no
        // stray pointer in a counted set.
        set->declaration = nullptr;
        set->bufferCount = k;
        set->reserved = 0;
        (*table)[i] = set;
        table->count = i + 1;
        if (!loader.read(set->buffers(), std::uint64_t{k} * 4)) return false;
        for (std::uint32_t b = 0; b < k; ++b) {
            if (set->buffers()[b] >= buffers) return false;
        }
        std::uint32_t e;
        // The elements go into a local array of 16, so the count is checked before the read.
        if (!loader.readWord(e) || e > kGeometryMaxItems) return false;
        S_DX9_GD_VERTEX_ELEMENT elements[kGeometryMaxItems];
        if (!loader.read(elements, std::uint64_t{e} * sizeof(S_DX9_GD_VERTEX_ELEMENT)))
            return false;
        std::uint32_t used = 0;
        while (used < e && elements[used].stream != 0xFF) ++used;  // an end marker ends the list
        // A declaration can be made only with a device, so without one the first set fails; a
        // table of no sets still loads.
        if (!loader.device) return false;
        // The end marker is not passed on: with three elements of which the third has stream 0xFF,
        // two are handed over.
        set->declaration = loader.device->getVertexDeclaration(elements, used);
        if (!set->declaration) return false;
    }
    return true;
}

bool geometryReadKind6(ModelLoader& loader) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 4)) return false;
    S_MODEL_TABLE<S_MODEL_JOINT_MAP*>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    // The full count can be set at once, unlike for streams, because the table joins the model
    // data only after every map has been read.
    table->count = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t c;
        if (!loader.readWord(c) || !geometryCountFits(loader, c, 12)) return false;
        S_MODEL_JOINT_MAP* map = nullptr;
        if (!loader.front_(
                sizeof(S_MODEL_JOINT_MAP) + std::uint64_t{c} * sizeof(S_MODEL_JOINT_ITEM), map)) {
            return false;
        }
        map->count = c;
        (*table)[i] = map;
        // The items are stored as they stand in the file. finishMeshGroups later splits their node
        // numbers by the top bit.
        if (!loader.read(map->items(), std::uint64_t{c} * sizeof(S_MODEL_JOINT_ITEM))) return false;
    }
    loader.data->jointMaps = table;
    return true;
}

bool geometryReadKind7(ModelLoader& loader, std::uint32_t version) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 8)) return false;
    S_MODEL_TABLE<S_MODEL_INDEX_BUFFER>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    if (loader.data->indexBuffers) return false;
    loader.data->indexBuffers = table;
    // The same version step as for vertex buffers, but the head is one word shorter: 12 bytes
    // after 0040 and 8 before, with the third word left at 0.
    const std::uint32_t headBytes = version > modelWord("0040") ? 12 : 8;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t head[3] = {};
        if (!loader.read(head, headBytes)) return false;
        table->count = i + 1;
        std::uint32_t bytesRead = 0;
        const bool ok = loader.callback->createIndexStream(&(*table)[i], &bytesRead, head,
                                                           loader.stream, loader.device);
        loader.position += bytesRead;
        // Index data is padded to 4 bytes in the file: after 6 bytes read, 2 more are skipped so
        // that the next head is read from the right place.
        if (!ok || !loader.skip(geometryRound4(bytesRead) - bytesRead)) return false;
    }
    return true;
}

bool geometryReadKind8(ModelLoader& loader) {
    std::uint32_t n;
    if (!loader.readWord(n) || !geometryCountFits(loader, n, 36)) return false;
    S_MODEL_TABLE<S_MODEL_SUBMESH*>* table = nullptr;
    if (!geometryTable(loader, n, table)) return false;
    table->count = n;
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t head[9];
        // Word 8 of the head is the number of 20-byte ranges that follow, and it is checked before
        // it sizes the block.
        if (!loader.read(head, sizeof head) || !geometryCountFits(loader, head[8], 20))
            return false;
        S_MODEL_SUBMESH* submesh = nullptr;
        if (!loader.front_(sizeof(S_MODEL_SUBMESH) + std::uint64_t{head[8]} * 20, submesh))
            return false;
        // The head is kept whole and its fields are picked out by the submesh's accessors. The
        // indices in it are not checked here; finishMeshGroups checks the joint map of submeshes
        // that meshes use.
        std::memcpy(submesh->head, head, sizeof head);
        (*table)[i] = submesh;
        if (!loader.read(submesh->items(), std::uint64_t{head[8]} * 20)) return false;
    }
    loader.data->submeshes = table;
    return true;
}

bool geometryReadMeshRecord(ModelLoader& loader, S_MODEL_MESH*& out) {
    std::uint8_t record[28];
    if (!loader.read(record, sizeof record)) return false;
    std::uint32_t s;
    // The record is a byte array, so wider fields are copied out and not read through a cast
    // pointer, which could be misaligned. The submesh count is at byte 24.
    std::memcpy(&s, record + 24, 4);
    if (!geometryCountFits(loader, s, 4)) return false;
    S_MODEL_MESH* mesh = nullptr;
    if (!loader.front_(sizeof(S_MODEL_MESH) + std::uint64_t{s} * 4, mesh)) return false;
    // One byte longer than the name in the file and cleared first, so a name that fills all 16
    // bytes still ends in zero. The mesh keeps the hash, not the text.
    char name[17] = {};
    std::memcpy(name, record, 16);
    mesh->nameHash = loader.callback->hashName(name, 33);
    mesh->marker = 0xFFFF;
    std::memcpy(&mesh->kind, record + 16, 2);
    mesh->byteA = record[18];
    mesh->byteB = record[19];
    std::memcpy(&mesh->wordC, record + 20, 2);
    // A placeholder: finishMeshGroups sets the real bone offset once submeshes and joint maps are
    // known.
    mesh->offset = 0;
    mesh->submeshCount = s;
    out = mesh;
    return loader.read(mesh->submeshes(), std::uint64_t{s} * 4);
}

bool geometryReadKind9(ModelLoader& loader, std::uint32_t version) {
    std::uint32_t g;
    if (!loader.readWord(g) || !geometryCountFits(loader, g, 20)) return false;
    S_MODEL_MESH_GROUP_TABLE* table = nullptr;
    const std::uint64_t tableBytes =
        sizeof(S_MODEL_MESH_GROUP_TABLE) + std::uint64_t{g} * sizeof(void*);
    if (!loader.front_(tableBytes, table)) return false;
    std::memset(static_cast<void*>(table), 0, tableBytes);
    table->count = g;
    // Versions after 0041 store the two node ranges of a group in 4 extra head words, so the head
    // is 36 bytes instead of 20.
    const bool newer = version > modelWord("0041");
    for (std::uint32_t i = 0; i < g; ++i) {
        std::uint32_t head[9];
        if (!loader.read(head, newer ? 36 : 20)) return false;
        // The word holds the set in its low 31 bits and a flag in the top bit: 0x80000001 means
        // set 1 with the flag on.
        const std::uint32_t set = head[1] & 0x7FFFFFFFu;
        // Set-0 groups first, then set-1 groups; a skeleton read before this chunk.
        if (head[0] >= loader.skeletonCount || set > 1 || (set == 0 && table->setOneCount > 0)) {
            return false;
        }
        // Added in 64 bits, so two large counts cannot wrap to a small sum and slip past the check
        // below.
        const std::uint64_t meshes = std::uint64_t{head[3]} + head[4];
        if (!geometryCountFits(loader, meshes, 28)) return false;
        S_MODEL_MESH_GROUP* group = nullptr;
        if (!loader.front_(sizeof(S_MODEL_MESH_GROUP) + meshes * sizeof(void*), group))
            return false;
        group->skeleton = loader.skeletons[head[0]];
        group->bones = loader.bones[head[0]];
        group->flag = head[1] >> 31;
        group->listOne = head[3];
        group->listTwo = head[4];
        group->vertexTotal = 0;
        // Older versions start with empty ranges; finishMeshGroups works them out from the joint
        // maps for the set-0 groups.
        group->rangeOneFirst = newer ? head[5] : kGeometryEmptyRange;
        group->rangeOneCount = newer ? head[6] : 0;
        group->rangeTwoFirst = newer ? head[7] : kGeometryEmptyRange;
        group->rangeTwoCount = newer ? head[8] : 0;
        table->groups()[i] = group;
        if (set == 0) {
            ++table->setZeroCount;
        } else {
            ++table->setOneCount;
        }
        for (std::uint64_t m = 0; m < meshes; ++m) {
            if (!geometryReadMeshRecord(loader, group->meshes()[m])) return false;
            // byteB of a set-1 mesh is the index of its partner in the set-0 group. Before version
            // 0044 the file's value is replaced by the mesh's own position.
            if (set == 1 && version < modelWord("0044")) {
                group->meshes()[m]->byteB = static_cast<std::uint8_t>(m);
            }
        }
    }
    // Both sets are views into the one group array, which is why set-1 groups may not come before
    // set-0 groups. With 3 groups in set 0, set 1 starts at entry 3. The start is known only after
    // the loop has counted set 0.
    table->setZero = table->groups();
    table->setOne = table->groups() + table->setZeroCount;
    // Every set-1 group and mesh has its set-0 partner.
    if (table->setOneCount > table->setZeroCount) return false;
    for (std::uint32_t i = 0; i < table->setOneCount; ++i) {
        const S_MODEL_MESH_GROUP* one = table->setOne[i];
        const S_MODEL_MESH_GROUP* zero = table->setZero[i];
        for (std::uint32_t m = 0; m < one->listOne + one->listTwo; ++m) {
            // finishMeshGroups uses byteB as an index without testing it again, so a partner
            // outside the set-0 group must fail here.
            if (one->meshes()[m]->byteB >= zero->listOne + zero->listTwo) return false;
        }
    }
    loader.data->meshGroups = table;
    return true;
}

// The joint map a submesh index leads to, or null when either index is past its table.
const S_MODEL_JOINT_MAP* geometryJointMapOf(const CModelData* data, std::uint32_t submesh,
                                            std::uint32_t& mapIndex) {
    if (!data->submeshes || submesh >= data->submeshes->count) return nullptr;
    // The index is handed back beside the map because finishMeshGroups compares indices to see
    // whether two neighbours use the same map.
    mapIndex = (*data->submeshes)[submesh]->jointMap();
    if (!data->jointMaps || mapIndex >= data->jointMaps->count) return nullptr;
    return (*data->jointMaps)[mapIndex];
}

}  // namespace

bool readGeometrySubChunks(ModelLoader& loader, std::uint32_t count, std::uint32_t version) {
    if (!geometryCountFits(loader, count, 8)) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t head[2];
        if (!loader.read(head, sizeof head)) return false;
        bool ok = true;
        // The low 16 bits of the first word are the kind; the upper bits do not affect the choice.
        switch (head[0] & 0xFFFF) {
            case 1:
                ok = geometryReadKind1(loader);
                break;
            case 2:
                ok = geometryReadKind2(loader);
                break;
            case 3:
                ok = geometryReadKind3(loader);
                break;
            case 4:
                ok = geometryReadKind4(loader, version);
                break;
            case 5:
                ok = geometryReadKind5(loader);
                break;
            case 6:
                ok = geometryReadKind6(loader);
                break;
            case 7:
                ok = geometryReadKind7(loader, version);
                break;
            case 8:
                ok = geometryReadKind8(loader);
                break;
            case 9:
                ok = geometryReadKind9(loader, version);
                break;
            default:
                break;  // no body
        }
        // The position is tested even after a reader succeeds, because the stream callbacks report
        // how much they read and the position is moved by that amount without a check against the
        // chunk.
        if (!ok || loader.position > loader.chunkEnd) return false;
    }
    return true;
}

bool finishMeshGroups(CModelData* data, std::uint32_t version) {
    S_MODEL_MESH_GROUP_TABLE* table = data->meshGroups;
    // A model without mesh groups has nothing to finish, and that counts as success.
    if (!table) return true;
    const bool newer = version > modelWord("0041");
    // Every mesh of every group names existing submeshes with existing joint maps.
    for (std::uint32_t i = 0; i < table->count; ++i) {
        const S_MODEL_MESH_GROUP* group = table->groups()[i];
        for (std::uint32_t m = 0; m < group->listOne + group->listTwo; ++m) {
            const S_MODEL_MESH* mesh = group->meshes()[m];
            for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                std::uint32_t mapIndex = 0;
                // This pass covers both sets and runs before anything is written. The loop below
                // relies on it when it uses a joint map without testing for null.
                if (!geometryJointMapOf(data, mesh->submeshes()[s], mapIndex)) return false;
            }
        }
    }
    for (std::uint32_t i = 0; i < table->setZeroCount; ++i) {
        S_MODEL_MESH_GROUP* group = table->setZero[i];
        std::uint32_t total = 0;
        bool havePrevious = false;
        std::uint32_t previous = 0;
        std::uint32_t lowOne = 0xFFFFFFFFu, highOne = 0, lowTwo = 0xFFFFFFFFu, highTwo = 0;
        bool metOne = false, metTwo = false;
        for (std::uint32_t m = 0; m < group->listOne + group->listTwo; ++m) {
            S_MODEL_MESH* mesh = group->meshes()[m];
            // A mesh starts where the bones counted so far end. This stands if its first submesh
            // opens a new run, and also for a mesh without submeshes.
            mesh->offset = total;
            // In newer versions a mesh of kind 3 adds no bones. The previous map is left as it
            // was, so the meshes on either side of it can still share a run.
            if (newer && mesh->kind == 3) continue;
            for (std::uint32_t s = 0; s < mesh->submeshCount; ++s) {
                std::uint32_t mapIndex = 0;
                const S_MODEL_JOINT_MAP* map =
                    geometryJointMapOf(data, mesh->submeshes()[s], mapIndex);
                // Only a change of joint map adds bones. For maps A, A, B with 4, 4 and 3 bones
                // the offsets are 0, 0, 4 and the total is 7; a later return to A would start a
                // new run at 7.
                if (!havePrevious || mapIndex != previous) {
                    total += map->count;
                    previous = mapIndex;
                    havePrevious = true;
                } else if (s == 0) {
                    // The first submesh uses the map that was added last, so the mesh starts at
                    // the beginning of that run. With a total of 4 and a map of 4 bones, the
                    // offset goes back to 0.
                    mesh->offset = total - map->count;
                }
                // Newer files bring their node ranges with them, so the scan below is for older
                // versions alone.
                if (newer) continue;
                for (std::uint32_t k = 0; k < map->count; ++k) {
                    const std::uint32_t node = map->items()[k].node;
                    // The top bit sorts a node into the second range, and the remaining 31 bits
                    // are its number there.
                    if (node & 0x80000000u) {
                        const std::uint32_t n = node & 0x7FFFFFFFu;
                        lowTwo = n < lowTwo ? n : lowTwo;
                        highTwo = n > highTwo ? n : highTwo;
                        metTwo = true;
                    } else {
                        lowOne = node < lowOne ? node : lowOne;
                        highOne = node > highOne ? node : highOne;
                        metOne = true;
                    }
                }
            }
        }
        group->vertexTotal = total;
        if (!newer) {
            // The range spans the lowest to the highest node, gaps included: nodes 5 and 9 give
            // first 5 and count 5. The met flags are needed because without a node the low and
            // high values still hold their starting values.
            group->rangeOneFirst = metOne ? lowOne : kGeometryEmptyRange;
            group->rangeOneCount = metOne ? highOne - lowOne + 1 : 0;
            group->rangeTwoFirst = metTwo ? lowTwo : kGeometryEmptyRange;
            group->rangeTwoCount = metTwo ? highTwo - lowTwo + 1 : 0;
        }
    }
    // Set 1 takes its total and offsets from set 0, so this loop has to run after the one above
    // has finished every set-0 group.
    for (std::uint32_t i = 0; i < table->setOneCount; ++i) {
        S_MODEL_MESH_GROUP* one = table->setOne[i];
        const S_MODEL_MESH_GROUP* zero = table->setZero[i];
        one->vertexTotal = zero->vertexTotal;
        for (std::uint32_t m = 0; m < one->listOne + one->listTwo; ++m) {
            S_MODEL_MESH* mesh = one->meshes()[m];
            // The partner is found through byteB and not by position, so set-1 meshes may stand in
            // a different order: a mesh with byteB 2 gets the offset of set-0 mesh 2.
            mesh->offset = zero->meshes()[mesh->byteB]->offset;
        }
    }
    return true;
}

}  // namespace mgfx::model_detail
