// In-memory model data and model objects for drawing tests, built from a plain description:
// draw headers with shader offsets and kinds, submeshes with index ranges, bone lists, material
// and lighting records, parameter blocks, a skeleton and (with a device) vertex and index
// streams.
//
// Header only: the testing library does not link the model library; the test programs that
// include this do. Tables use the same heads as the loader; each table is its own zeroed,
// 16-byte-aligned block owned by the model data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_data.h"
#include "gfx/model/model_draw.h"
#include "gfx/model/model_object.h"
#include "system/mgfx/string_hash.h"

namespace z64test {

// Turns a plain TestModelSpec into the tables the drawing code reads, and wraps them in a model
// object ready for use. TestModelData::create runs build, which copies each part of the spec into
// zeroed blocks that the data object owns, linking them by raw pointers. Groups are built before
// the skeleton, which hangs on the first of them, and streams come last because only they can
// fail. TestModel then hands the data to a CModelObject, adds bone matrices, and offers chained
// setters for the remaining draw state. simpleModel fills a small spec in which the indices
// already agree with one another.
struct TestIndexRange {
    std::uint32_t type = 3;  // triangle list
    std::uint32_t baseVertex = 0;
    std::uint32_t minIndex = 0;
    std::uint32_t startIndex = 0;
    std::uint32_t primitiveCount = 1;
};

// The index fields point into the other lists of the same spec and are copied unchecked, so a test
// that changes one must also supply the entry it names. Zero everywhere suits a spec with one
// entry per list.
struct TestSubmesh {
    // For example, 0x00800200 is a primary submesh with 2 in the weights field and an alpha
    // reference of 128.
    std::uint32_t flags = 0;     // bit 0 secondary, bits 8-15 weights, bits 16-23 alpha reference
    std::uint32_t material = 0;  // material record
    std::uint32_t boneList = 0;
    std::uint32_t lighting = 0;  // lighting record
    std::uint32_t params = 0;    // parameter list (material table index)
    std::uint32_t attributeSet = 0;
    std::uint32_t indexBuffer = 0;
    std::uint32_t drawStateWord = 0;
    // One range of the defaults (sized, not listed: GCC 12 at -O2 misreads the list form).
    std::vector<TestIndexRange> ranges = std::vector<TestIndexRange>(1);
};

struct TestDrawHeader {
    std::string name = "mesh";
    std::int16_t shaderOffset = 0;
    std::int16_t kind = 0;
    std::uint8_t cull = 0;
    std::uint16_t materialNumber = 0;
    // Positions in TestModelSpec::submeshes. They are stored as given, and several headers may
    // name the same submesh.
    std::vector<std::uint32_t> submeshes;
};

// One mesh group: main-pass headers, then second-pass headers.
struct TestHeaderList {
    // Both lists end up in one mesh array, main first, with a separate count for each, so the
    // first second-pass header sits at index main.size().
    std::vector<TestDrawHeader> main, second;
};

struct TestBone {
    // For example, 0x80000002 names node 2 of the second model. The builder copies the word whole,
    // bit 31 included.
    std::uint32_t modelMatrix = 0;  // node; bit 31: of the second model
    std::uint32_t boneA = 0;
    std::uint32_t boneB = 0;
};

// The four colours are packed in this order into one sixteen-float record, four floats each.
struct TestMaterial {
    float diffuse[4] = {1, 1, 1, 1};
    float ambient[4] = {};
    float specular[4] = {};
    float emissive[4] = {};
};

struct TestLayoutEntry {
    std::uint16_t index = 0;
    std::int16_t kind = 0;
    std::uint16_t words[4] = {};
};

struct TestLighting {
    std::uint16_t stageCount = 0;
    // Stored as an unsigned 16-bit word, so the default -1 reaches the record as 0xFFFF.
    std::int16_t special = -1;
    std::vector<TestLayoutEntry> entries;  // at most 16 are kept

    TestLighting& withLightMap(std::uint16_t sampler) {
        TestLayoutEntry e;
        e.index = sampler;
        e.kind = mgfx::kModelLightMapEntry;
        entries.push_back(e);
        return *this;
    }
    // A light-map entry whose index is 0xFFFF.
    TestLighting& withBlockedEntry() {
        TestLayoutEntry e;
        e.index = 0xFFFF;
        e.kind = mgfx::kModelLightMapEntry;
        entries.push_back(e);
        return *this;
    }
};

// An empty name or value leaves the matching pointer null and its length zero in the built record.
struct TestParam {
    std::string name;
    std::uint16_t kind = 0;
    std::uint16_t valueType = 4;
    std::vector<float> value;
};

// Streams made on the device given to create (none without one: the tables then hold nulls).
struct TestStreams {
    std::vector<std::uint32_t> vertexStrides;  // one vertex buffer each
    std::uint32_t vertexCount = 3;
    std::vector<std::uint32_t> indexCounts;  // one 16-bit index buffer each
    // Buffer indices of each attribute set; each set's declaration has a FLOAT3 position on
    // stream k at offset 0 for its k-th buffer.
    std::vector<std::vector<std::uint32_t>> attributeSets;
};

// A skeleton: head flags, index map (node -> bone, -1 none), segment table and bone records.
struct TestSkeleton {
    // For example, 5 means that bones carry a scale (bit 0) and that there are three root segments
    // (the upper bits hold 2).
    std::uint32_t flags = 0;  // bit 0: bones carry a scale; bits 1..15: root segments - 1
    std::vector<std::int16_t> map;
    std::vector<std::int16_t> segments;
    std::vector<mgfx::S_MODEL_BONE> bones;
    int nodeCount = -1;  // negative: the bone count
};

// A bone at the identity rotation and unit scale.
inline mgfx::S_MODEL_BONE restBone(std::int32_t parent, float x, float y, float z) {
    mgfx::S_MODEL_BONE bone{};
    bone.scale[0] = bone.scale[1] = bone.scale[2] = 1.0f;
    bone.parent = parent;
    // The other three components stay zero from the braces above, which makes this the identity
    // rotation.
    bone.rotation[3] = 1.0f;
    bone.translation[0] = x;
    bone.translation[1] = y;
    bone.translation[2] = z;
    bone.w = 1.0f;
    return bone;
}

// A chain: bone k hangs on bone k - 1 at the origin of its parent; node k maps to bone k (-1
// past the bones); no segments.
inline TestSkeleton chainSkeleton(std::uint16_t bones, std::uint16_t nodes) {
    TestSkeleton skeleton;
    skeleton.nodeCount = nodes;
    // The map gets one entry per node, not per bone: 2 bones and 4 nodes give 0, 1, -1, -1.
    for (std::uint16_t k = 0; k < nodes; ++k)
        skeleton.map.push_back(static_cast<std::int16_t>(k < bones ? k : -1));
    // The subtraction is done in int, so bone 0 gets parent -1 and becomes the root instead of
    // wrapping to 65535.
    for (std::uint16_t k = 0; k < bones; ++k) skeleton.bones.push_back(restBone(k - 1, 0, 0, 0));
    return skeleton;
}

// Nothing built from a spec points back into it: names, values and bones are all copied, so a
// temporary spec is fine. An empty list leaves its table unmade.
struct TestModelSpec {
    std::vector<TestHeaderList> casters[2];  // mesh groups of set zero and set one
    std::vector<TestSubmesh> submeshes;
    std::vector<std::vector<TestBone>> boneLists;
    std::vector<::Matrix4> modelMatrices;
    std::vector<TestMaterial> materials;  // material records
    std::vector<TestLighting> lighting;
    std::vector<std::vector<TestParam>> params;          // material table
    std::vector<std::vector<TestParam>> extendedParams;  // numbers from 10000
    TestStreams streams;
    bool instanced = false;
    // Hung on set-zero group 0 (an empty group is made when set zero has none).
    std::optional<TestSkeleton> skeleton;
};

// Model data owning its tables; released with its last reference.
class TestModelData : public mgfx::CModelData {
public:
    // One reference; null when a stream cannot be made.
    static TestModelData* create(const TestModelSpec& spec,
                                 mgfx::CDX9GraphicsDevice* device = nullptr) {
        // The reference is taken before building so that a build that fails halfway is undone by
        // the same release path as a finished object, including any streams already made.
        auto* data = new TestModelData();
        data->addRef();
        if (!data->build(spec, device)) {
            data->release();
            return nullptr;
        }
        return data;
    }

    // The tables outlive the base destructor, which releases the streams they hold.
    void onFinalRelease() override {
        // Members of this class are destroyed before the base destructor runs, so blocks left in
        // m_blocks would be gone by the time the base walks the tables. Moving them to a local
        // keeps them alive until after the delete. Nothing may touch the object once it is
        // deleted.
        std::vector<std::unique_ptr<Chunk[]>> blocks = std::move(m_blocks);
        delete this;
    }

private:
    // The alignment belongs to the type, so every block starts on a 16-byte boundary whatever is
    // laid over it.
    struct alignas(16) Chunk {
        unsigned char bytes[16];
    };

    // Constructor and destructor are private, so instances come from create and end in
    // onFinalRelease, not on the stack or by a direct delete.
    TestModelData() = default;
    ~TestModelData() override = default;

    // Hands out raw zeroed storage viewed as T. No constructor or destructor of T runs, so callers
    // rely on zero being a valid start for every field they leave unset.
    template <class T>
    T* block(std::size_t bytes) {
        // Rounds up to whole chunks and adds one: 20 bytes take 2 + 1 chunks, or 48 bytes. A
        // request for 0 bytes still yields a real block, and at least 16 zero bytes follow the
        // data. make_unique value-initialises the array, which does the zeroing.
        auto chunk = std::make_unique<Chunk[]>((bytes + 15) / 16 + 1);
        T* p = reinterpret_cast<T*>(chunk.get());
        // Growing the vector moves only the owning pointers, not the chunks, so addresses handed
        // out earlier stay valid.
        m_blocks.push_back(std::move(chunk));
        return p;
    }
    // Head is the byte distance from the table's start to its first element. Matrix tables pass 16
    // so that their elements keep the 16-byte alignment of the block; the others use 8.
    template <class T, std::size_t Head = 8>
    mgfx::S_MODEL_TABLE<T, Head>* table(std::size_t n) {
        auto* t = block<mgfx::S_MODEL_TABLE<T, Head>>(Head + sizeof(T) * n);
        t->count = static_cast<std::uint32_t>(n);
        return t;
    }

    mgfx::S_MODEL_TABLE<mgfx::S_MODEL_MATERIAL*>* materialTable(
        const std::vector<std::vector<TestParam>>& lists) {
        // No lists means no table at all, which differs from a table with a count of zero.
        if (lists.empty()) return nullptr;
        auto* t = table<mgfx::S_MODEL_MATERIAL*>(lists.size());
        for (std::size_t i = 0; i < lists.size(); ++i) {
            const std::vector<TestParam>& list = lists[i];
            // The parameters follow the material head in the same block, so the size must cover
            // both before parameters() is written through.
            auto* m =
                block<mgfx::S_MODEL_MATERIAL>(sizeof(mgfx::S_MODEL_MATERIAL) +
                                              sizeof(mgfx::S_MODEL_MATERIAL_PARAM) * list.size());
            m->parameterCount = static_cast<std::uint32_t>(list.size());
            for (std::size_t k = 0; k < list.size(); ++k) {
                mgfx::S_MODEL_MATERIAL_PARAM& p = m->parameters()[k];
                p.kind = list[k].kind;
                p.valueType = list[k].valueType;
                p.valueBytes = static_cast<std::uint32_t>(list[k].value.size() * sizeof(float));
                if (!list[k].name.empty()) {
                    char* name = block<char>(list[k].name.size() + 1);
                    std::memcpy(name, list[k].name.c_str(), list[k].name.size() + 1);
                    p.name = name;
                    // The length counts the terminator, so "abc" is stored as 4.
                    p.nameLength = static_cast<std::uint32_t>(list[k].name.size() + 1);
                }
                if (!list[k].value.empty()) {
                    // Uses the byte size set above, so a four-float value takes 16 bytes. The
                    // parameter points to a copy in its own block.
                    float* value = block<float>(p.valueBytes);
                    std::memcpy(value, list[k].value.data(), p.valueBytes);
                    p.value = value;
                }
            }
            (*t)[static_cast<std::uint32_t>(i)] = m;
        }
        return t;
    }

    // The palette position of a header's first bone, as the loader counts it: each bone list
    // adds its bones once per run of equal lists; a header whose first list continues the run
    // starts at that list's bones.
    std::uint32_t firstBone(const TestModelSpec& spec, const TestDrawHeader& h,
                            std::uint32_t& total, std::int64_t& previous) {
        // Works on a running total shared by the headers of a group. Take list A with 3 bones and
        // list B with 2. A header using A, A, B starts at 0 and leaves the total at 5. A next
        // header starting with B continues that run, so it starts at 5 - 2 = 3. One starting with
        // A after that begins a new run at 5 and raises the total to 8.
        std::uint32_t first = total;
        for (std::size_t k = 0; k < h.submeshes.size(); ++k) {
            const std::uint32_t s = h.submeshes[k];
            // A submesh or bone list index outside the spec adds no bones and leaves the current
            // run as it was.
            if (s >= spec.submeshes.size()) continue;
            const std::uint32_t list = spec.submeshes[s].boneList;
            if (list >= spec.boneLists.size()) continue;
            const auto count = static_cast<std::uint32_t>(spec.boneLists[list].size());
            if (previous != list) {
                total += count;
                previous = list;
            } else if (k == 0) {
                // Only the first submesh can move the start back; a repeat further along the
                // header belongs to bones that are already counted.
                first = total - count;
            }
        }
        return first;
    }

    // Only the hash of the name is kept, and the submesh indices follow the mesh head in the same
    // block. The offset field receives the palette position worked out by firstBone.
    mgfx::S_MODEL_MESH* mesh(const TestDrawHeader& h, std::uint32_t first) {
        auto* m = block<mgfx::S_MODEL_MESH>(sizeof(mgfx::S_MODEL_MESH) + 4 * h.submeshes.size());
        m->nameHash = mgfx::hashString31(h.name.c_str(), 33);
        m->setShaderOffset(h.shaderOffset);
        m->kind = static_cast<std::uint16_t>(h.kind);
        m->byteA = h.cull;
        m->wordC = h.materialNumber;
        m->offset = first;
        m->submeshCount = static_cast<std::uint32_t>(h.submeshes.size());
        for (std::size_t i = 0; i < h.submeshes.size(); ++i) m->submeshes()[i] = h.submeshes[i];
        return m;
    }

    void buildGroups(const TestModelSpec& spec) {
        std::size_t zero = spec.casters[0].size();
        // The skeleton needs a group to hang on, so an empty one is made when the spec gives none
        // for set zero.
        if (zero == 0 && spec.skeleton) zero = 1;
        const std::size_t one = spec.casters[1].size();
        if (zero + one == 0) return;
        const TestHeaderList none;
        const std::size_t bytes =
            sizeof(mgfx::S_MODEL_MESH_GROUP_TABLE) + sizeof(void*) * (zero + one);
        auto* t = block<mgfx::S_MODEL_MESH_GROUP_TABLE>(bytes);
        t->count = static_cast<std::uint32_t>(zero + one);
        t->setZeroCount = static_cast<std::uint32_t>(zero);
        t->setOneCount = static_cast<std::uint32_t>(one);
        // Both sets share one pointer array, set zero first. With two groups in set zero and one
        // in set one, setOne points at slot 2.
        t->setZero = t->groups();
        t->setOne = t->groups() + zero;
        for (std::size_t set = 0; set < 2; ++set) {
            for (std::size_t g = 0; g < (set == 0 ? zero : one); ++g) {
                const TestHeaderList& list =
                    g < spec.casters[set].size() ? spec.casters[set][g] : none;
                const std::size_t n = list.main.size() + list.second.size();
                auto* group = block<mgfx::S_MODEL_MESH_GROUP>(sizeof(mgfx::S_MODEL_MESH_GROUP) +
                                                              sizeof(void*) * n);
                group->flag = static_cast<std::uint32_t>(set);
                group->listOne = static_cast<std::uint32_t>(list.main.size());
                group->listTwo = static_cast<std::uint32_t>(list.second.size());
                // The bone count starts afresh for each group but runs on from main headers into
                // second-pass headers. Starting previous at -1 in a signed 64-bit value means it
                // cannot equal any list index.
                std::uint32_t total = 0;
                std::int64_t previous = -1;
                std::size_t m = 0;
                for (const std::vector<TestDrawHeader>* part : {&list.main, &list.second}) {
                    for (const TestDrawHeader& h : *part) {
                        group->meshes()[m++] = mesh(h, firstBone(spec, h, total, previous));
                    }
                }
                // This field receives the group's bone total over both header lists, with runs of
                // equal lists counted once.
                group->vertexTotal = total;
                t->groups()[set == 0 ? g : zero + g] = group;
            }
        }
        meshGroups = t;
    }

    // Must run after buildGroups, which guarantees group 0 of set zero whenever the spec has a
    // skeleton.
    void buildSkeleton(const TestSkeleton& s) {
        const std::size_t entries = s.map.size() + s.segments.size();
        auto* head = block<mgfx::S_MODEL_SKELETON>(sizeof(mgfx::S_MODEL_SKELETON) + 2 * entries);
        head->flags = s.flags;
        head->boneCount = static_cast<std::uint16_t>(s.bones.size());
        head->mapLength = static_cast<std::int16_t>(s.map.size());
        head->segmentCount = static_cast<std::int16_t>(s.segments.size());
        head->nodeCount =
            static_cast<std::uint16_t>(s.nodeCount >= 0 ? s.nodeCount : s.bones.size());
        std::int16_t* table = head->indexMap();
        for (std::size_t k = 0; k < s.map.size(); ++k) table[k] = s.map[k];
        // Segments share the 16-bit array with the index map and start right behind it: after a
        // map of 3 entries, segment 0 is at position 3.
        for (std::size_t k = 0; k < s.segments.size(); ++k) table[s.map.size() + k] = s.segments[k];
        mgfx::S_MODEL_BONE* bones = nullptr;
        if (!s.bones.empty()) {
            bones = block<mgfx::S_MODEL_BONE>(sizeof(mgfx::S_MODEL_BONE) * s.bones.size());
            std::memcpy(bones, s.bones.data(), sizeof(mgfx::S_MODEL_BONE) * s.bones.size());
        }
        mgfx::S_MODEL_MESH_GROUP* group = meshGroups->setZero[0];
        group->skeleton = head;
        group->bones = bones;
    }

    // Without a device the strides, buffer lists and counts are still filled in and only the
    // device objects stay null. A failure returns at once, leaving what was made so far in the
    // tables for release to clean up.
    bool buildStreams(const TestStreams& s, mgfx::CDX9GraphicsDevice* device) {
        if (!s.vertexStrides.empty()) {
            vertexBuffers = table<mgfx::S_MODEL_VERTEX_BUFFER>(s.vertexStrides.size());
            for (std::uint32_t i = 0; i < vertexBuffers->count; ++i) {
                (*vertexBuffers)[i].stride = s.vertexStrides[i];
                if (!device) continue;
                (*vertexBuffers)[i].stream =
                    device->createVertexStream(nullptr, s.vertexStrides[i] * s.vertexCount, 0);
                if (!(*vertexBuffers)[i].stream) return false;
            }
        }
        if (!s.indexCounts.empty()) {
            indexBuffers = table<mgfx::S_MODEL_INDEX_BUFFER>(s.indexCounts.size());
            for (std::uint32_t i = 0; i < indexBuffers->count; ++i) {
                // Indices are 16 bits wide, so 6 of them ask for a 12-byte stream.
                if (!device) continue;
                (*indexBuffers)[i].stream =
                    device->createIndexStream(nullptr, s.indexCounts[i] * 2, 1, 0);
                if (!(*indexBuffers)[i].stream) return false;
            }
        }
        if (!s.attributeSets.empty()) {
            attributeSets = table<mgfx::S_MODEL_ATTRIBUTE_SET*>(s.attributeSets.size());
            for (std::uint32_t i = 0; i < attributeSets->count; ++i) {
                const std::vector<std::uint32_t>& buffers = s.attributeSets[i];
                auto* set = block<mgfx::S_MODEL_ATTRIBUTE_SET>(sizeof(mgfx::S_MODEL_ATTRIBUTE_SET) +
                                                               4 * buffers.size());
                set->bufferCount = static_cast<std::uint32_t>(buffers.size());
                for (std::size_t k = 0; k < buffers.size(); ++k) set->buffers()[k] = buffers[k];
                (*attributeSets)[i] = set;
                if (!device) continue;
                std::vector<mgfx::S_DX9_GD_VERTEX_ELEMENT> elements;
                for (std::size_t k = 0; k < buffers.size(); ++k) {
                    mgfx::S_DX9_GD_VERTEX_ELEMENT e{};
                    // The stream number is the position within the set, not the buffer's index: a
                    // set of buffers 2 and 0 puts buffer 2 on stream 0 and buffer 0 on stream 1.
                    e.stream = static_cast<std::uint16_t>(k);
                    e.type = 2;  // FLOAT3
                    elements.push_back(e);
                }
                set->declaration = device->getVertexDeclaration(
                    elements.data(), static_cast<std::uint32_t>(elements.size()));
                if (!set->declaration) return false;
            }
        }
        return true;
    }

    bool build(const TestModelSpec& spec, mgfx::CDX9GraphicsDevice* device) {
        instanced = spec.instanced ? 1 : 0;
        buildGroups(spec);
        if (spec.skeleton) buildSkeleton(*spec.skeleton);
        if (!spec.submeshes.empty()) {
            submeshes = table<mgfx::S_MODEL_SUBMESH*>(spec.submeshes.size());
            for (std::uint32_t i = 0; i < submeshes->count; ++i) {
                const TestSubmesh& s = spec.submeshes[i];
                auto* sub = block<mgfx::S_MODEL_SUBMESH>(sizeof(mgfx::S_MODEL_SUBMESH) +
                                                         sizeof(mgfx::S_MODEL_INDEX_RANGE) *
                                                             s.ranges.size());
                // The order must match the nine head words of the submesh record; the last is the
                // number of ranges that follow.
                const std::uint32_t head[9] = {
                    s.flags,       s.material,      s.boneList,
                    s.lighting,    s.params,        s.attributeSet,
                    s.indexBuffer, s.drawStateWord, static_cast<std::uint32_t>(s.ranges.size())};
                std::memcpy(sub->head, head, sizeof head);
                for (std::size_t r = 0; r < s.ranges.size(); ++r) {
                    const TestIndexRange& x = s.ranges[r];
                    const mgfx::S_MODEL_INDEX_RANGE range{x.type, x.baseVertex, x.minIndex,
                                                          x.startIndex, x.primitiveCount};
                    // items() is addressed in bytes here, hence the offset scaled by the record
                    // size and the copy in place of an assignment.
                    std::memcpy(sub->items() + sizeof range * r, &range, sizeof range);
                }
                (*submeshes)[i] = sub;
            }
        }
        if (!spec.boneLists.empty()) {
            jointMaps = table<mgfx::S_MODEL_JOINT_MAP*>(spec.boneLists.size());
            for (std::uint32_t i = 0; i < jointMaps->count; ++i) {
                const std::vector<TestBone>& bones = spec.boneLists[i];
                auto* map =
                    block<mgfx::S_MODEL_JOINT_MAP>(sizeof(mgfx::S_MODEL_JOINT_MAP) +
                                                   sizeof(mgfx::S_MODEL_JOINT_ITEM) * bones.size());
                map->count = static_cast<std::uint32_t>(bones.size());
                for (std::size_t k = 0; k < bones.size(); ++k)
                    map->items()[k] = {bones[k].modelMatrix, {bones[k].boneA, bones[k].boneB}};
                (*jointMaps)[i] = map;
            }
        }
        if (!spec.modelMatrices.empty()) {
            matrices = table<::Matrix4, 16>(spec.modelMatrices.size());
            for (std::uint32_t i = 0; i < matrices->count; ++i)
                (*matrices)[i] = spec.modelMatrices[i];
        }
        if (!spec.materials.empty()) {
            // Material records reuse the matrix table: floats 0-3 are diffuse, 4-7 ambient, 8-11
            // specular and 12-15 emissive.
            kind1 = table<::Matrix4, 16>(spec.materials.size());
            for (std::uint32_t i = 0; i < kind1->count; ++i) {
                const TestMaterial& m = spec.materials[i];
                float* out = (*kind1)[i].m;
                std::memcpy(out, m.diffuse, 16);
                std::memcpy(out + 4, m.ambient, 16);
                std::memcpy(out + 8, m.specular, 16);
                std::memcpy(out + 12, m.emissive, 16);
            }
        }
        if (!spec.lighting.empty()) {
            kind2 = table<mgfx::S_MODEL_KIND2_ENTRY>(spec.lighting.size());
            for (std::uint32_t i = 0; i < kind2->count; ++i) {
                const TestLighting& l = spec.lighting[i];
                mgfx::S_MODEL_KIND2_ENTRY& r = (*kind2)[i];
                // The record has room for 16 entries. The stored count is the clamped one, so 20
                // entries give a count of 16 and the last four are dropped.
                const std::size_t n = l.entries.size() < 16 ? l.entries.size() : 16;
                r.itemCount = static_cast<std::uint16_t>(n);
                r.word8 = l.stageCount;
                r.word12 = static_cast<std::uint16_t>(l.special);
                for (std::size_t k = 0; k < n; ++k) {
                    const TestLayoutEntry& e = l.entries[k];
                    const mgfx::S_MODEL_LAYOUT_ENTRY entry{
                        e.index, e.kind, {e.words[0], e.words[1], e.words[2], e.words[3]}};
                    // An entry is six 16-bit values, so entries are 12 bytes apart and entry 15
                    // starts at byte 180.
                    std::memcpy(r.items + 12 * k, &entry, sizeof entry);
                }
            }
        }
        materials = materialTable(spec.params);
        extendedMaterials = materialTable(spec.extendedParams);
        return buildStreams(spec.streams, device);
    }

    std::vector<std::unique_ptr<Chunk[]>> m_blocks;
};

// A model object over a TestModelData, with its bone matrices and draw words; releases what
// it holds when it goes.
class TestModel {
public:
    explicit TestModel(const TestModelSpec& spec, mgfx::CDX9GraphicsDevice* device = nullptr,
                       std::uint32_t bones = 1) {
        TestModelData* data = TestModelData::create(spec, device);
        m_matrices.resize(bones);
        for (::Matrix4& m : m_matrices) {
            m = ::Matrix4{};
            m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
        }
        m_object.setData(data, nullptr, nullptr, nullptr);
        // Drops the reference from create, so that the model object's hold on the data is the one
        // that remains. The data is null here if a stream could not be made.
        if (data) data->release();
        // The object and its draw words point into the vector's storage. Matrices may be changed
        // in place through boneMatrices(), but resizing the vector can move them and leave both
        // pointers dangling.
        m_object.boneMatrices = m_matrices.data();
        m_object.drawWords.paletteSource = m_matrices.empty() ? nullptr : m_matrices[0].m;
        m_object.drawWords.matrixRows = 3;
    }
    // Releasing in the destructor body happens while the matrices still exist; they are destroyed
    // before m_object because they are declared after it.
    ~TestModel() { m_object.releaseData(); }
    // A copy would point at the bone matrices of the source and release the same data a second
    // time.
    TestModel(const TestModel&) = delete;
    TestModel& operator=(const TestModel&) = delete;

    mgfx::CModelObject& object() { return m_object; }
    // The cast holds as long as the data came from the constructor. A test that sets other model
    // data through object() must not use this.
    TestModelData* data() { return static_cast<TestModelData*>(m_object.modelData); }
    std::vector<::Matrix4>& boneMatrices() { return m_matrices; }

    // The secondary data (materials with bit 15, submeshes with bit 0).
    TestModel& withSecondary(const TestModelSpec& spec,
                             mgfx::CDX9GraphicsDevice* device = nullptr) {
        TestModelData* data = TestModelData::create(spec, device);
        m_object.setAuxiliaryData(data);
        if (data) data->release();
        return *this;
    }
    TestModel& withLightContext(mgfx::CSceneContext* context) {
        m_object.lightContext = context;
        return *this;
    }
    TestModel& withTextureSet(mgfx::CDX9TexContext* set) {
        m_object.setTextureSet(set);
        return *this;
    }
    // Stores the pointer, not the values, so the caller keeps them alive for as long as the object
    // may read them.
    TestModel& withOverride(const void* values) {
        m_object.parameterOverride = values;
        return *this;
    }
    TestModel& withMaterialWords(std::uint32_t first, std::uint32_t second) {
        m_object.materialWords[0] = first;
        m_object.materialWords[1] = second;
        return *this;
    }
    TestModel& withBytes(std::uint8_t materialIndex, std::uint8_t skinA, std::uint8_t skinB,
                         std::uint8_t stateA, std::uint8_t stateB, std::uint8_t stateC) {
        m_object.materialIndex = materialIndex;
        m_object.skinning[0] = skinA;
        m_object.skinning[1] = skinB;
        m_object.stateBytes[0] = stateA;
        m_object.stateBytes[1] = stateB;
        m_object.stateBytes[2] = stateC;
        return *this;
    }
    TestModel& withInstancing(mgfx::IModelInstancing* instancing, void* table) {
        m_object.instancing = instancing;
        m_object.instanceTable = table;
        return *this;
    }

private:
    mgfx::CModelObject m_object;
    std::vector<::Matrix4> m_matrices;
};

// Set zero with one group of the given main and second headers (shader offsets), one submesh
// per header (submesh i uses index range i), one one-bone list, one material record and one
// lighting record.
inline TestModelSpec simpleModel(std::initializer_list<std::int16_t> mainOffsets,
                                 std::initializer_list<std::int16_t> secondOffsets,
                                 std::int16_t kind = 0) {
    TestModelSpec spec;
    TestHeaderList list;
    // Counts across both lists, so headers, names and submeshes share one numbering. With two main
    // offsets and one second offset, the second-pass header is mesh2 and uses submesh 2.
    std::uint32_t n = 0;
    for (auto* part : {&mainOffsets, &secondOffsets}) {
        for (std::int16_t offset : *part) {
            TestDrawHeader h;
            char name[24];
            // The longest result, "mesh" and ten digits, needs 15 bytes with its terminator, so it
            // fits the buffer.
            std::snprintf(name, sizeof name, "mesh%u", static_cast<unsigned>(n));
            h.name = name;
            h.shaderOffset = offset;
            h.kind = kind;
            h.submeshes = {n};
            (part == &mainOffsets ? list.main : list.second).push_back(h);
            TestSubmesh s;
            // Each default range is one triangle of three indices, so submesh 2 starts at index 6
            // and no two submeshes share indices. Index 0 exists because a new submesh already
            // holds one range.
            s.ranges[0].startIndex = 3 * n;
            spec.submeshes.push_back(s);
            ++n;
        }
    }
    // The group is added even when both offset lists are empty, so set zero has exactly one group
    // in every case.
    spec.casters[0].push_back(list);
    // One bone on matrix 0, the identity set below. All submeshes keep bone list 0, so the whole
    // group counts a single palette bone.
    spec.boneLists.push_back({TestBone{}});
    spec.modelMatrices.resize(1);
    spec.modelMatrices[0].m[0] = spec.modelMatrices[0].m[5] = 1.0f;
    spec.modelMatrices[0].m[10] = spec.modelMatrices[0].m[15] = 1.0f;
    // One default record each for material and lighting is enough, as every submesh refers to
    // record 0. The parameter lists stay empty, so no parameter table is built unless the test
    // adds one.
    spec.materials.resize(1);
    spec.lighting.resize(1);
    return spec;
}

}  // namespace z64test
