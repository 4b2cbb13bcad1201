// Model files: edge cases, refusals, failure clean-up, instance copies and block sizing.
#include "gfx/model/model_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/model/model_loader_detail.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/string_hash.h"
#include "testing/failing_allocator.h"
#include "testing/model_file_writer.h"

namespace mgfx {
namespace {

using z64test::ModelChunkPlan;
using z64test::ModelFilePlan;
using z64test::ModelFrameEntry;
using z64test::ModelFrameRecord;
using z64test::ModelSubChunkPlan;

// Three corners as x, y, z triples: (0,0,0), (1,0,0) and (0,1,0). Vertex 1's x is the value 1 that
// several tests look for in a locked stream. In a tightly packed stream it is float 3; with other
// strides the index shifts.
const std::vector<float> kMdtTriangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};

// Sets only the tag and version. The caller fills in the member that belongs to the tag, such as
// raw, matrices, collision or frame, and the rest keeps the plan's defaults.
ModelChunkPlan mdtChunk(const char* tag, const char* version) {
    ModelChunkPlan c;
    c.tag = tag;
    c.version = version;
    return c;
}

// Builds a chunk with a single entry of the given kind; each inner vector becomes the words of one
// record. An empty heads list still gives an entry, but one without records. Further entries are
// pushed onto frame.entries by the caller.
ModelChunkPlan mdtFrame(const char* tag, const char* version, std::uint32_t kind,
                        std::vector<std::vector<std::uint32_t>> heads) {
    ModelChunkPlan c = mdtChunk(tag, version);
    ModelFrameEntry e;
    e.kind = kind;
    for (auto& h : heads) e.records.push_back(ModelFrameRecord{h});
    c.frame.entries.push_back(e);
    return c;
}

// The geometry chunk of a simple plan and its sub-chunk of a kind.
ModelChunkPlan& mdtGeometry(ModelFilePlan& plan) {
    // The result refers to an element of plan.chunks, so adding a chunk to the plan can leave it
    // dangling. Use it at once, or fetch it again after the chunk list has grown.
    for (ModelChunkPlan& c : plan.chunks) {
        if (c.tag == "V9MG") return c;
    }
    // Throwing ends the test when a plan has no such chunk, so a case never goes on with an edit
    // that was not made.
    throw std::runtime_error("no geometry");
}
// Finds the first sub-chunk of the kind and refers into the subChunks vector. A push or insert
// there can move the elements, so a case must finish with this reference before it adds
// sub-chunks, or call again.
ModelSubChunkPlan& mdtSub(ModelFilePlan& plan, std::uint16_t kind) {
    for (ModelSubChunkPlan& s : mdtGeometry(plan).geometry.subChunks) {
        if (s.kind == kind) return s;
    }
    throw std::runtime_error("no sub-chunk");
}

// Fixture whose device comes from DeviceTest. GoogleTest builds a new one for each test, so the
// allocator's counters start afresh, but within one test they carry over from load to load.
class ModelDataTest : public testing::DeviceTest {
protected:
    // The stream is a local, and load(plan) also drops its byte vector on return. The tests read
    // the model after that, so a loaded model must not point back into the file's bytes.
    CModelData* load(const std::vector<std::uint8_t>& bytes,
                     IMemoryAllocator* allocator = nullptr) {
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        return CModelData::CreateModelData(&stream, device, allocator ? allocator : &alloc,
                                           nullptr);
    }
    CModelData* load(const ModelFilePlan& plan) { return load(z64test::writeModelFile(plan)); }

    // Declared in the fixture so that it outlives the models made from it. Tests must release a
    // model before they compare live() with 0.
    z64test::FailingAllocator alloc;
};

// ---- edge cases

struct ModelEdgeCase {
    const char* name;
    // A function rather than a finished plan, so each plan is built only when its case runs and
    // cases cannot change one another's data.
    std::function<ModelFilePlan()> plan;
    std::function<void(const CModelData&)> check;  // null: the load must fail
};

// The lambdas run after this function has returned, so those made in loops capture the loop
// variable by value. The captured and stored char pointers stay valid because they point to string
// literals.
std::vector<ModelEdgeCase> modelEdgeCases() {
    std::vector<ModelEdgeCase> cases;
    cases.push_back({"info only", [] { return ModelFilePlan{}; },
                     [](const CModelData& d) {
                         // A file that brings no chunk for a table leaves that table's pointer
                         // null, not an empty table with count 0. Code that walks a model has to
                         // test the pointer first.
                         EXPECT_EQ(d.meshGroups, nullptr);
                         EXPECT_EQ(d.vertexBuffers, nullptr);
                         EXPECT_EQ(d.indexBuffers, nullptr);
                         EXPECT_EQ(d.attributeSets, nullptr);
                         EXPECT_EQ(d.matrices, nullptr);
                         EXPECT_EQ(d.materials, nullptr);
                         EXPECT_EQ(d.collisionGroups, nullptr);
                         EXPECT_EQ(d.clothA, nullptr);
                         EXPECT_EQ(d.extras, nullptr);
                         EXPECT_EQ(d.hair, nullptr);
                     }});
    cases.push_back({"unknown chunk skipped",
                     [] {
                         ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                         ModelChunkPlan u = mdtChunk("QQQQ", "0001");
                         u.raw = {9, 9, 9, 9, 9, 9, 9};
                         // Placed behind the first chunk and ahead of the others. Its seven bytes
                         // are not a multiple of four, so the mesh and vertex buffer checked below
                         // are reached only if the loader steps over exactly the size the chunk
                         // states.
                         p.chunks.insert(p.chunks.begin() + 1, u);
                         return p;
                     },
                     [](const CModelData& d) {
                         ASSERT_NE(d.vertexBuffers, nullptr);
                         EXPECT_EQ(d.vertexBuffers->count, 1u);
                         ASSERT_NE(d.meshGroups, nullptr);
                         EXPECT_EQ(d.meshGroups->groups()[0]->meshes()[0]->nameHash,
                                   hashString31("body", 33));
                     }});
    // The name field's 16 bytes hold a name of 16 characters without a terminator (as the
    // shader names of the shader list run); a longer name is cut to the field.
    for (const char* name : {"MODEL_SHADOW_MAP", "MODEL_SHADOW_MAP_LONG"}) {
        cases.push_back({name,
                         [name] {
                             ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                             mdtSub(p, 9).groups[0].listOne[0].name = name;
                             return p;
                         },
                         [](const CModelData& d) {
                             ASSERT_NE(d.meshGroups, nullptr);
                             // Both names give the same hash. MODEL_SHADOW_MAP fills the 16 bytes
                             // exactly, and MODEL_SHADOW_MAP_LONG loses its last five characters.
                             // With no terminator in the field, the hash must stop at the field's
                             // end and not run on into the next bytes.
                             EXPECT_EQ(d.meshGroups->groups()[0]->meshes()[0]->nameHash,
                                       hashString31("MODEL_SHADOW_MAP", 33));
                         }});
    }
    cases.push_back({"COLL flag 0, next chunk read from its own head",
                     [] {
                         ModelFilePlan p;
                         ModelChunkPlan c = mdtChunk("COLL", "0010");
                         c.collision.flag = 0;
                         // With flag 0 no collision table is built, yet 20 more bytes belong to
                         // the chunk. The loader has to go on from the chunk's stated end; if it
                         // went on right after the flag, it would take these bytes for the next
                         // chunk's head and the 7.0 below would not turn up.
                         c.trailingBytes = 20;
                         p.chunks.push_back(c);
                         ModelChunkPlan m = mdtChunk("V9MM", "0010");
                         m.matrices.resize(2);
                         m.matrices[1][5] = 7.0f;
                         p.chunks.push_back(m);
                         return p;
                     },
                     [](const CModelData& d) {
                         EXPECT_EQ(d.collisionGroups, nullptr);
                         ASSERT_NE(d.matrices, nullptr);
                         EXPECT_EQ(d.matrices->count, 2u);
                         EXPECT_EQ((*d.matrices)[1].m[5], 7.0f);
                     }});
    cases.push_back({"COLL boxes scaled to their extents",
                     [] {
                         ModelFilePlan p;
                         ModelChunkPlan c = mdtChunk("COLL", "0010");
                         c.collision.groups.resize(1);
                         c.collision.groups[0].word = 4;
                         c.collision.groups[0].boxes.resize(1);
                         auto& b = c.collision.groups[0].boxes[0];
                         b.extents[0] = 3.0f;
                         b.axes[0][0] = 2.0f;
                         b.axes[0][3] = 1.0f;
                         p.chunks.push_back(c);
                         return p;
                     },
                     [](const CModelData& d) {
                         ASSERT_NE(d.collisionGroups, nullptr);
                         ASSERT_EQ(d.collisionGroups->count, 1u);
                         const S_MODEL_COLLISION_GROUP& g = (*d.collisionGroups)[0];
                         EXPECT_EQ(g.groupWord, 4u);
                         ASSERT_EQ(g.count, 1u);
                         // The axis (2, 0, 0) has length 2 and the extent is 3, so the factor is 3
                         // / 2 = 1.5. That gives 2 * 1.5 = 3. The fourth value is scaled too, 1 *
                         // 1.5 = 1.5, though it does not count towards the length.
                         EXPECT_FLOAT_EQ(g.boxes[0].axes[0][0], 3.0f);
                         EXPECT_FLOAT_EQ(g.boxes[0].axes[0][3], 1.5f);
                     }});
    for (const char* version : {"0023", "0024"}) {
        cases.push_back(
            {version[3] == '3' ? "NUNO 0023 short heads, last block wins"
                               : "NUNO 0024 long heads, last block wins",
             [version] {
                 ModelFilePlan p;
                 std::vector<std::uint32_t> head(25, 0);
                 // Words 6 to 24 each hold 100 plus their own index, so a word that lands in the
                 // wrong place shows at once: word 20 must read 120 and word 24 must read 124.
                 for (std::uint32_t i = 6; i < 25; ++i) head[i] = 100 + i;
                 head[1] = 1;  // a
                 head[3] = 2;  // c
                 ModelChunkPlan c = mdtFrame("NUNO", version, 1, {head});
                 std::vector<std::uint32_t> second = head;
                 second[0] = 77;
                 // A second kind-1 entry in the same chunk, with two records where the first has
                 // one, and 77 in word 0. The check finds two records and the 77, so the later
                 // entry replaces the earlier one and is not added to it.
                 c.frame.entries.push_back(ModelFrameEntry{1, {{second}, {second}}, 4, -1, -1});
                 c.frame.entries.push_back(ModelFrameEntry{2, {{{0, 0, 1, 1}}}, 0, -1, -1});
                 p.chunks.push_back(c);
                 return p;
             },
             [version](const CModelData& d) {
                 ASSERT_NE(d.clothA, nullptr);
                 ASSERT_EQ(d.clothA->count, 2u);
                 const S_MODEL_CLOTH_A& r = (*d.clothA)[1];
                 EXPECT_EQ(r.head[0], 77u);
                 const bool longHead = std::string(version) == "0024";
                 // The 0023 head ends before word 24, so the loader leaves that word 0, while 0024
                 // delivers the 124. Word 20 lies inside both heads and reads 120 either way.
                 EXPECT_EQ(r.head[24], longHead ? 124u : 0u);
                 EXPECT_EQ(r.head[20], 120u);
                 EXPECT_NE(r.data[0], nullptr);
                 EXPECT_EQ(r.data[2], nullptr);
                 ASSERT_NE(d.clothB, nullptr);
                 EXPECT_EQ(d.clothB->count, 1u);
             }});
    }
    cases.push_back(
        {"NUNS default range",
         [] {
             ModelFilePlan p;
             // The record's last word is 0 and still data[7] is set: the loader supplies one range
             // of its own. It runs from 0 to 4, one less than the 5 in word 2, so the end is
             // inclusive.
             p.chunks.push_back(mdtFrame("NUNS", "0010", 1, {{0, 1, 5, 0, 0, 0, 3, 0}}));
             return p;
         },
         [](const CModelData& d) {
             ASSERT_NE(d.clothS, nullptr);
             const auto* range = static_cast<const std::uint32_t*>((*d.clothS)[0].data[7]);
             ASSERT_NE(range, nullptr);
             EXPECT_EQ(range[0], 0u);
             EXPECT_EQ(range[1], 4u);
             EXPECT_NE((*d.clothS)[0].data[6], nullptr);  // e bytes
         }});
    cases.push_back({"HAIR 0010 head, 0012 without kind 1",
                     [] {
                         ModelFilePlan p;
                         p.chunks.push_back(mdtFrame("HAIR", "0010", 1, {{0, 1, 0, 2}}));
                         // This second HAIR chunk has a newer version and an entry of kind 3
                         // without records. It must neither fail the load nor replace the table
                         // that the first chunk made.
                         p.chunks.push_back(mdtFrame("HAIR", "0012", 3, {}));
                         return p;
                     },
                     [](const CModelData& d) {
                         ASSERT_NE(d.hair, nullptr);
                         // The plan's record has only four words, so the 20 in word 12 is the
                         // loader's default for this version. Below it, data 0 and 2 are set and
                         // data 1 is null, matching words 1 to 3 of the record: 1, 0 and 2.
                         EXPECT_EQ((*d.hair)[0].head[12], 20u);
                         EXPECT_NE((*d.hair)[0].data[0], nullptr);
                         EXPECT_EQ((*d.hair)[0].data[1], nullptr);
                         EXPECT_NE((*d.hair)[0].data[2], nullptr);
                     }});
    cases.push_back({"HAIR 0012 with kind 1",
                     [] {
                         ModelFilePlan p;
                         // The same version passes in the case above, where its entry has kind 3.
                         // Kind 1 in an 0012 chunk makes the whole load fail, which the null check
                         // stands for.
                         p.chunks.push_back(mdtFrame("HAIR", "0012", 1, {{0, 1, 0, 0}}));
                         return p;
                     },
                     nullptr});
    cases.push_back(
        {"EXTR negative flag",
         [] {
             ModelFilePlan p;
             p.chunks.push_back(mdtFrame("EXTR", "0010", 1, {{1, 2}, {3, 0xFFFFFFFFu}}));
             return p;
         },
         [](const CModelData& d) {
             ASSERT_NE(d.extras, nullptr);
             EXPECT_EQ(d.extras->count, 2u);
             // Counts the records whose second word is below zero when read as signed. 0xFFFFFFFF
             // is -1 and counts, 2 does not, so one of the two records is negative. Both stay in
             // the table.
             EXPECT_EQ(d.extras->negative, 1u);
             EXPECT_EQ(d.extras->records[1].words[0], 3);
         }});
    for (const char* version : {"0040", "0041", "0042"}) {
        cases.push_back({version,
                         [version] {
                             // Stride 16 with the position 4 bytes in. Vertex 0 starts at float 1,
                             // not float 0, so code that assumes packed 12-byte positions reads
                             // the wrong values.
                             ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle, 16, 4);
                             mdtGeometry(p).version = version;
                             mdtSub(p, 9).groups[0].ranges = {3, 4, 5, 6};
                             return p;
                         },
                         [version](const CModelData& d) {
                             ASSERT_NE(d.vertexBuffers, nullptr);
                             EXPECT_EQ((*d.vertexBuffers)[0].stride, 16u);
                             auto* vs = (*d.vertexBuffers)[0].stream;
                             const auto* v = static_cast<const float*>(vs->lock(0));
                             ASSERT_NE(v, nullptr);
                             EXPECT_EQ(v[1], 0.0f);
                             EXPECT_EQ(v[4 + 1], 1.0f);  // vertex 1's x at byte 16 + 4
                             vs->unlock();
                             ASSERT_NE(d.indexBuffers, nullptr);
                             EXPECT_EQ((*d.indexBuffers)[0].stream->m_count, 3u);
                             const S_MODEL_MESH_GROUP* g = d.meshGroups->groups()[0];
                             // Version 0042 takes the four stored range words as they are. For
                             // 0040 and 0041 the 3, 4, 5, 6 from the plan are ignored, and the
                             // ranges are worked out from the joint map instead.
                             if (std::string(version) == "0042") {
                                 EXPECT_EQ(g->rangeOneFirst, 3u);
                                 EXPECT_EQ(g->rangeTwoCount, 6u);
                             } else {
                                 EXPECT_EQ(g->rangeOneFirst, 0u);  // from the joint map
                                 EXPECT_EQ(g->rangeOneCount, 1u);
                                 // No entry of the map falls into the second range. Its first
                                 // index is then all ones and its count 0, so it must not be used
                                 // as a start index without a look at the count.
                                 EXPECT_EQ(g->rangeTwoFirst, 0xFFFFFFFFu);
                                 EXPECT_EQ(g->rangeTwoCount, 0u);
                             }
                             EXPECT_EQ(g->vertexTotal, 1u);
                         }});
    }
    cases.push_back({"index padding, kind 10, fBW",
                     [] {
                         ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                         z64test::ModelIndexBufferPlan second;
                         second.bits = 32;
                         second.indices = {7, 8};
                         // Joins the first buffer of three indices. If the padding between the two
                         // were taken for data, or not skipped, the 7 and 8 below would come out
                         // shifted.
                         mdtSub(p, 7).indexBuffers.push_back(second);
                         ModelSubChunkPlan ten;
                         ten.kind = 10;
                         auto& subs = mdtGeometry(p).geometry.subChunks;
                         // Put in front, so the tables behind it are found only if the loader gets
                         // past kind 10. The insert moves the other sub-chunks, which is why the
                         // index buffer was added before it.
                         subs.insert(subs.begin(), ten);
                         ModelSubChunkPlan mats;
                         mats.kind = 3;
                         z64test::ModelMaterialPlan m;
                         m.params.push_back({"fBW", 9, 0, 0, 0, {1, 2, 3, 4, 5}});
                         m.params.push_back({"cDiff", 1, 0, 4, 0, {6, 7, 8, 9}});
                         m.params.push_back({"", 1, 0, 0, 0, {}});
                         mats.materials.push_back(m);
                         subs.push_back(mats);
                         return p;
                     },
                     [](const CModelData& d) {
                         ASSERT_NE(d.indexBuffers, nullptr);
                         ASSERT_EQ(d.indexBuffers->count, 2u);
                         void* at = nullptr;
                         lockIndexStream((*d.indexBuffers)[1].stream, &at, 0);
                         ASSERT_NE(at, nullptr);
                         EXPECT_EQ(static_cast<const std::uint32_t*>(at)[0], 7u);
                         EXPECT_EQ(static_cast<const std::uint32_t*>(at)[1], 8u);
                         (*d.indexBuffers)[1].stream->m_buffer->Unlock();
                         ASSERT_NE(d.materials, nullptr);
                         const S_MODEL_MATERIAL* m = (*d.materials)[0];
                         ASSERT_EQ(m->parameterCount, 3u);
                         const S_MODEL_MATERIAL_PARAM* params = m->parameters();
                         // The plan's first number for fBW is 9, yet the loaded kind is 2; for
                         // cDiff it is 1 on both sides. The five value bytes keep their exact size
                         // and are not rounded up to a multiple of four.
                         EXPECT_EQ(params[0].kind, 2u);
                         EXPECT_STREQ(params[0].name, "fBW");
                         EXPECT_EQ(params[0].valueBytes, 5u);
                         EXPECT_EQ(static_cast<const std::uint8_t*>(params[0].value)[4], 5u);
                         EXPECT_EQ(params[1].kind, 1u);
                         EXPECT_EQ(static_cast<const std::uint8_t*>(params[1].value)[0], 6u);
                         // type 4 from the top, the rest from the bottom of one area
                         EXPECT_GT(params[1].value, params[0].value);
                         // An empty name and an empty value both become null pointers, not
                         // pointers to an empty string or to zero bytes. The parameter still takes
                         // its place in the count.
                         EXPECT_EQ(params[2].name, nullptr);
                         EXPECT_EQ(params[2].value, nullptr);
                     }});
    for (bool same : {true, false}) {
        cases.push_back({same ? "one joint map counted once" : "two joint maps both counted",
                         [same] {
                             ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                             mdtSub(p, 6).jointMaps = {{{1}, {2}, {3}}, {{4}, {5}}};
                             auto& subs = mdtSub(p, 8).submeshes;
                             subs.push_back(subs[0]);
                             // Word 2 of a submesh head is the index of its joint map. With 0 both
                             // submeshes share the map of three entries; with 1 the second submesh
                             // uses the map of two.
                             subs[1].head[2] = same ? 0 : 1;
                             auto& meshes = mdtSub(p, 9).groups[0].listOne;
                             meshes[0].submeshes = {0, 1};
                             z64test::ModelMeshPlan second = meshes[0];
                             second.submeshes = {1};
                             meshes.push_back(second);
                             return p;
                         },
                         [same](const CModelData& d) {
                             const S_MODEL_MESH_GROUP* g = d.meshGroups->groups()[0];
                             // The first mesh uses both submeshes. With a shared map its three
                             // entries count once, giving 3; with two maps the total is 3 + 2 = 5.
                             // The second mesh uses only submesh 1, whose map is counted already,
                             // so it adds nothing and takes that map's start: 0 or 3.
                             EXPECT_EQ(g->vertexTotal, same ? 3u : 5u);
                             EXPECT_EQ(g->meshes()[0]->offset, 0u);
                             // The second mesh starts on the map just counted.
                             EXPECT_EQ(g->meshes()[1]->offset, same ? 0u : 3u);
                         }});
    }
    cases.push_back({"older file ranges",
                     [] {
                         ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                         mdtGeometry(p).version = "0041";
                         // The top bit sorts an entry into the second range, and the remaining
                         // bits are its index. 2 and 5 span the first range: start 2, count 5 - 2
                         // + 1 = 4, gaps included. 3 and 1 span the second: start 1, count 3. The
                         // order in the map does not matter.
                         mdtSub(p, 6).jointMaps = {{{2}, {5}, {0x80000003u}, {0x80000001u}}};
                         return p;
                     },
                     [](const CModelData& d) {
                         const S_MODEL_MESH_GROUP* g = d.meshGroups->groups()[0];
                         EXPECT_EQ(g->rangeOneFirst, 2u);
                         EXPECT_EQ(g->rangeOneCount, 4u);
                         EXPECT_EQ(g->rangeTwoFirst, 1u);
                         EXPECT_EQ(g->rangeTwoCount, 3u);
                         // Counts the map's entries, four, and not the 4 + 3 indices that the two
                         // ranges cover.
                         EXPECT_EQ(g->vertexTotal, 4u);
                     }});
    for (const char* version : {"0043", "0044"}) {
        cases.push_back({version[3] == '3' ? "set-1 pairing by position (0043)"
                                           : "set-1 pairing by byte B (0044)",
                         [version] {
                             ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                             mdtGeometry(p).version = version;
                             // Maps of two and three entries, used by one mesh each. The set-0
                             // meshes therefore start at 0 and 2, and the group's total is 5.
                             mdtSub(p, 6).jointMaps = {{{1}, {2}}, {{3}, {4}, {5}}};
                             auto& subs = mdtSub(p, 8).submeshes;
                             subs.push_back(subs[0]);
                             subs[1].head[2] = 1;
                             auto& groups = mdtSub(p, 9).groups;
                             auto& meshes = groups[0].listOne;
                             z64test::ModelMeshPlan second = meshes[0];
                             second.submeshes = {1};
                             meshes.push_back(second);  // offsets 0 and 2
                             z64test::ModelGroupPlan one = groups[0];
                             one.set = 1;
                             one.listOne[0].byteB = 1;
                             one.listOne[1].byteB = 0;
                             // This push can move the groups and leave the meshes reference
                             // dangling, so it comes last. The set-1 group is a copy, changed
                             // before it goes in.
                             groups.push_back(one);
                             return p;
                         },
                         [version](const CModelData& d) {
                             ASSERT_EQ(d.meshGroups->setZeroCount, 1u);
                             ASSERT_EQ(d.meshGroups->setOneCount, 1u);
                             const S_MODEL_MESH_GROUP* one = d.meshGroups->setOne[0];
                             EXPECT_EQ(one->vertexTotal, 5u);
                             const bool byByte = std::string(version) == "0044";
                             // A set-1 mesh takes over the offset of its set-0 partner. Version
                             // 0044 picks the partner by byte B: mesh 0 has B = 1 and gets offset
                             // 2, mesh 1 has B = 0 and gets 0. Version 0043 ignores the byte and
                             // pairs by position, which gives 0 and 2.
                             EXPECT_EQ(one->meshes()[0]->offset, byByte ? 2u : 0u);
                             EXPECT_EQ(one->meshes()[1]->offset, byByte ? 0u : 2u);
                         }});
    }
    for (const char* version : {"0020", "0021", "0022"}) {
        cases.push_back({version,
                         [version] {
                             ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
                             // Changes the info version alone; the geometry stays the same, and
                             // the check asks only that it still loads with each of the three.
                             p.infoVersion = version;
                             return p;
                         },
                         [](const CModelData& d) { EXPECT_NE(d.meshGroups, nullptr); }});
    }
    cases.push_back({"0020 file cannot carry later tables",
                     [] {
                         ModelFilePlan p;
                         p.infoVersion = "0020";
                         // A HAIR 0011 chunk with a kind-1 entry loads in mdtEveryChunkPlan, where
                         // the info version is left at its default. Under 0020 the table fails the
                         // whole file and is not just left out.
                         p.chunks.push_back(mdtFrame("HAIR", "0011", 1, {{0, 40, 0, 0}}));
                         return p;
                     },
                     nullptr});
    return cases;
}

TEST_F(ModelDataTest, EdgeCases) {
    for (const ModelEdgeCase& c : modelEdgeCases()) {
        SCOPED_TRACE(c.name);
        // The device may own live objects of its own, so the count is compared with its value
        // before the load, not with zero.
        const std::size_t objectsBefore = d3d9::liveObjectCount();
        CModelData* data = load(c.plan());
        if (!c.check) {
            EXPECT_EQ(data, nullptr);
        } else {
            // A failed ASSERT here ends the test and skips the remaining cases. One inside a check
            // leaves only that lambda, so the model is still released below and the loop goes on.
            ASSERT_NE(data, nullptr);
            c.check(*data);
            // release() returns the references that remain. 0 means the model is gone, so the leak
            // checks after it look at a finished clean-up.
            EXPECT_EQ(data->release(), 0);
        }
        EXPECT_EQ(alloc.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
    }
}

// ---- refusals

struct ModelRefusal {
    const char* name;
    // Edits a plan that loads as it stands, so each entry should break just the rule it is named
    // for. If an edit breaks a second rule, the test can no longer tell which check refused the
    // file.
    std::function<void(ModelFilePlan&)> spoil;
};

std::vector<ModelRefusal> modelRefusals() {
    using z64test::ModelGroupPlan;
    std::vector<ModelRefusal> r;
    r.push_back({"nine skeletons", [](ModelFilePlan& p) {
                     // Eight copies and the original make nine. Inserting at the front keeps a
                     // skeleton at index 0, so the element being copied is a skeleton on each
                     // pass. The standard allows inserting a copy of a vector's own element.
                     for (int i = 0; i < 8; ++i) p.chunks.insert(p.chunks.begin(), p.chunks[0]);
                 }});
    r.push_back({"kind-2 entry of 17 items", [](ModelFilePlan& p) {
                     ModelSubChunkPlan s;
                     s.kind = 2;
                     s.kind2.push_back({17, 0, 0});
                     mdtGeometry(p).geometry.subChunks.push_back(s);
                 }});
    r.push_back({"17 declaration elements", [](ModelFilePlan& p) {
                     auto& e = mdtSub(p, 5).attributeSets[0].elements;
                     e.resize(17, e[0]);
                 }});
    r.push_back({"set index 2", [](ModelFilePlan& p) { mdtSub(p, 9).groups[0].set = 2; }});
    // The simple plan has one skeleton, so 1 is the first index past the end, which also catches a
    // comparison that is off by one. The submesh, joint-map and buffer cases below use 1 in the
    // same way.
    r.push_back({"skeleton index past the skeletons",
                 [](ModelFilePlan& p) { mdtSub(p, 9).groups[0].skeleton = 1; }});
    r.push_back({"submesh index past its table",
                 [](ModelFilePlan& p) { mdtSub(p, 9).groups[0].listOne[0].submeshes = {1}; }});
    r.push_back({"joint-map index past its table",
                 [](ModelFilePlan& p) { mdtSub(p, 8).submeshes[0].head[2] = 1; }});
    r.push_back({"buffer index past its table",
                 [](ModelFilePlan& p) { mdtSub(p, 5).attributeSets[0].buffers = {1}; }});
    // Moves the only group to set 1. No set-0 group is left for it to take offsets from.
    r.push_back({"set-1 group without a set-0 partner",
                 [](ModelFilePlan& p) { mdtSub(p, 9).groups[0].set = 1; }});
    r.push_back({"set-1 mesh without a set-0 partner", [](ModelFilePlan& p) {
                     mdtGeometry(p).version = "0044";
                     ModelGroupPlan one = mdtSub(p, 9).groups[0];
                     one.set = 1;
                     // Under 0044 byte B names the partner mesh. The set-0 group holds only mesh
                     // 0, so 1 points past its end although the groups themselves pair up.
                     one.listOne[0].byteB = 1;
                     mdtSub(p, 9).groups.push_back(one);
                 }});
    r.push_back({"set-0 group after a set-1 group", [](ModelFilePlan& p) {
                     // Both groups are copied out first because the assignment below replaces the
                     // vector they come from. The second set-0 group has valid contents; only its
                     // place behind a set-1 group is refused.
                     ModelGroupPlan zero = mdtSub(p, 9).groups[0];
                     ModelGroupPlan one = zero;
                     one.set = 1;
                     mdtSub(p, 9).groups = {zero, one, zero};
                 }});
    // The file still holds all the bytes, so reading them would succeed. Only a comparison of the
    // sub-chunks with the chunk's stated size can catch this; the next two cases do the same for a
    // frame block and a frame chunk.
    r.push_back({"geometry chunk shorter than its sub-chunks",
                 [](ModelFilePlan& p) { mdtGeometry(p).sizeOverride = 60; }});
    r.push_back({"frame block shorter than its records", [](ModelFilePlan& p) {
                     ModelChunkPlan c = mdtFrame("NUNV", "0010", 1, {{0, 1, 1, 1}});
                     c.frame.entries[0].blockSizeOverride = 40;
                     p.chunks.push_back(c);
                 }});
    r.push_back({"frame chunk shorter than its entries", [](ModelFilePlan& p) {
                     ModelChunkPlan c = mdtFrame("EXTR", "0010", 1, {{1, 2}});
                     c.sizeOverride = 30;
                     p.chunks.push_back(c);
                 }});
    r.push_back({"segments need more bones than there are",
                 [](ModelFilePlan& p) { p.chunks[0].skeleton.segments = {1}; }});
    r.push_back({"parent not an earlier bone", [](ModelFilePlan& p) {
                     auto& s = p.chunks[0].skeleton;
                     // Two bones give the one segment what it lacked in the case above, so only
                     // the parent is wrong: bone 1 names itself. Parents with lower indices keep a
                     // walk up the tree finite.
                     s.segments = {1};
                     s.bones.resize(2);
                     s.bones[1].parent = 1;
                 }});
    r.push_back({"counts too small for the chunks", [](ModelFilePlan& p) {
                     // The model's memory is sized from these counts, so zeros leave its tables
                     // without room. The matrices added below stay unannounced as well, because
                     // the override takes the place of the count the writer would store. The load
                     // must fail before it writes past the block.
                     p.infoOverrides[model_detail::INFO_MESHES] = 0;
                     p.infoOverrides[model_detail::INFO_GROUPS] = 0;
                     p.infoOverrides[model_detail::INFO_BONES] = 0;
                     p.infoOverrides[model_detail::INFO_SKELETONS] = 0;
                     p.infoOverrides[model_detail::INFO_SUBMESHES] = 0;
                     p.infoOverrides[model_detail::INFO_SETS] = 0;
                     p.infoOverrides[model_detail::INFO_JOINT_MAPS] = 0;
                     p.infoOverrides[model_detail::INFO_MATRICES] = 0;
                     ModelChunkPlan m = mdtChunk("V9MM", "0010");
                     m.matrices.resize(40);
                     p.chunks.push_back(m);
                 }});
    // The largest signed 32-bit value. Multiplied by an item size of two bytes or more, it no
    // longer fits a signed 32-bit total.
    r.push_back({"huge counts", [](ModelFilePlan& p) { p.infoOverrides[22] = 0x7FFFFFFF; }});
    r.push_back({"file version 0037", [](ModelFilePlan& p) { p.version = "0037"; }});
    r.push_back({"header size below 24", [](ModelFilePlan& p) { p.headerSize = 20; }});
    r.push_back(
        {"more chunks announced than written", [](ModelFilePlan& p) { p.chunkCountOverride = 9; }});
    r.push_back({"second vertex-buffer table", [](ModelFilePlan& p) {
                     // Repeated frame entries replace earlier ones, but a repeated vertex-buffer
                     // table is an error. If it took the first one's place, the streams made for
                     // the first would no longer be reachable for release.
                     mdtGeometry(p).geometry.subChunks.push_back(mdtSub(p, 4));
                 }});
    r.push_back({"index buffer of 8-bit indices",
                 [](ModelFilePlan& p) { mdtSub(p, 7).indexBuffers[0].bits = 8; }});
    r.push_back({"value larger than the value area", [](ModelFilePlan& p) {
                     ModelSubChunkPlan s;
                     s.kind = 3;
                     s.materials.resize(1);
                     s.materials[0].params.push_back({"abcdefgh", 0, 0, 0, 0, {1, 2, 3, 4}});
                     mdtGeometry(p).geometry.subChunks.push_back(s);
                     // Announces a value area of 0 bytes, so the four value bytes of the parameter
                     // have nowhere to go.
                     p.infoOverrides[model_detail::INFO_VALUE_BYTES] = 0;
                 }});
    return r;
}

TEST_F(ModelDataTest, RefusesWhatCannotBeRead) {
    {
        // Shows that the unspoiled plan loads. Without this, a fault in the plan or the writer
        // would make all the refusals below pass for the wrong reason.
        CModelData* good = load(z64test::simpleModelPlan(kMdtTriangle));
        ASSERT_NE(good, nullptr);
        good->release();
    }
    for (const ModelRefusal& refusal : modelRefusals()) {
        SCOPED_TRACE(refusal.name);
        ModelFilePlan plan = z64test::simpleModelPlan(kMdtTriangle);
        refusal.spoil(plan);
        const std::size_t objectsBefore = d3d9::liveObjectCount();
        EXPECT_EQ(load(plan), nullptr);
        EXPECT_EQ(alloc.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
    }
}

TEST_F(ModelDataTest, RefusesBadTagsWithoutAllocating) {
    const std::vector<std::uint8_t> good =
        z64test::writeModelFile(z64test::simpleModelPlan(kMdtTriangle));
    // Byte 0 belongs to the file's own tag and byte 24 to the tag of the first chunk. Flipping one
    // bit in either must be enough for a refusal.
    for (std::size_t at : {std::size_t{0}, std::size_t{24}}) {
        std::vector<std::uint8_t> bytes = good;
        bytes[at] ^= 0x20;
        EXPECT_EQ(load(bytes), nullptr) << at;
    }
    // Both tags have to be checked before the loader asks for memory. requests() counts attempts,
    // so even a block that was freed again would show here.
    EXPECT_EQ(alloc.requests(), 0);
}

TEST_F(ModelDataTest, HugeCountsAllocateNothing) {
    ModelFilePlan plan;
    // At 16 bytes a box the product is exactly 2^32, whose low 32 bits are 0. A size worked out in
    // 32 bits could wrap to a small number, get its block and then be overrun, so the refusal must
    // come before an allocation.
    plan.infoOverrides[model_detail::INFO_BOXES] = 0x10000000;
    EXPECT_EQ(load(plan), nullptr);
    EXPECT_EQ(alloc.requests(), 0);
    std::uint32_t info[model_detail::INFO_WORDS] = {};
    for (std::uint32_t& w : info) w = 0xFFFFFFFFu;
    // A result of 0 stands for counts that cannot be given a block. It must not be taken for a
    // size to allocate.
    EXPECT_EQ(model_detail::modelBlockBytes(info), 0u);
}

// ---- failures part-way

ModelFilePlan mdtEveryChunkPlan() {
    // Adds matrix, collision, cloth, hair and extra chunks to the simple plan. The counts stay at
    // one to three because the truncation test loads this file once for each of its bytes.
    ModelFilePlan p = z64test::simpleModelPlan(kMdtTriangle);
    ModelChunkPlan mm = mdtChunk("V9MM", "0010");
    mm.matrices.resize(2);
    p.chunks.push_back(mm);
    ModelChunkPlan coll = mdtChunk("COLL", "0010");
    coll.collision.groups.resize(1);
    coll.collision.groups[0].boxes.resize(1);
    p.chunks.push_back(coll);
    p.chunks.push_back(mdtFrame("NUNO", "0024", 1, {{0, 1, 1, 1, 1, 1}}));
    p.chunks.push_back(mdtFrame("NUNS", "0010", 1, {{0, 1, 2, 1, 1, 1, 3, 0}}));
    p.chunks.push_back(mdtFrame("NUNV", "0010", 1, {{0, 1, 1, 1}}));
    p.chunks.push_back(mdtFrame("HAIR", "0011", 1, {{0, 1, 1, 1}}));
    p.chunks.push_back(mdtFrame("EXTR", "0010", 1, {{1, 2}}));
    ModelSubChunkPlan k1;
    k1.kind = 1;
    k1.kind1Count = 2;
    ModelSubChunkPlan k2;
    k2.kind = 2;
    k2.kind2.push_back({3, 1, 2});
    ModelSubChunkPlan k3;
    k3.kind = 3;
    k3.materials.resize(1);
    k3.materials[0].params.push_back({"fBW", 0, 0, 4, 0, {1, 2, 3, 4}});
    // Fetched only after the last chunk has been pushed, since each push can move the geometry
    // chunk and leave an earlier reference dangling.
    auto& subs = mdtGeometry(p).geometry.subChunks;
    subs.insert(subs.begin(), {k1, k2, k3});
    return p;
}

TEST_F(ModelDataTest, TruncatedFilesLeaveNothing) {
    const std::vector<std::uint8_t> bytes = z64test::writeModelFile(mdtEveryChunkPlan());
    const std::size_t objectsBefore = d3d9::liveObjectCount();
    // The whole file must load first, and with its hair and cloth tables, or the nulls for the
    // shortened files would prove nothing.
    CModelData* whole = load(bytes);
    ASSERT_NE(whole, nullptr);
    EXPECT_NE(whole->hair, nullptr);
    EXPECT_NE(whole->clothV, nullptr);
    whole->release();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const std::vector<std::uint8_t> cut(bytes.begin(),
                                            bytes.begin() + static_cast<long>(length));
        // Even a file that lacks only its last byte is refused, so the loader has to read, or
        // check, right to the end.
        EXPECT_EQ(load(cut), nullptr) << length;
        // ASSERT and not EXPECT: a leaked block would stay in the count and make each later length
        // fail as well. Stopping here names the length that caused it.
        ASSERT_EQ(alloc.live(), 0) << length;
        ASSERT_EQ(d3d9::liveObjectCount(), objectsBefore) << length;
    }
}

TEST_F(ModelDataTest, EveryFailingAllocationLeavesNothing) {
    const std::vector<std::uint8_t> bytes = z64test::writeModelFile(mdtEveryChunkPlan());
    // Each round lets one more allocation through before one fails. The loop has no end condition
    // of its own; it stops at the first n with which the load succeeds, so it need not know how
    // many allocations a load makes.
    for (long n = 0;; ++n) {
        z64test::FailingAllocator failing(n);
        CModelData* data = load(bytes, &failing);
        if (data) {
            // With n = 0 the first allocation already fails. A success there would mean that the
            // loader does not use the allocator it was given.
            EXPECT_GT(n, 0);
            // The model's memory comes from this round's allocator, so it must be released before
            // that allocator goes out of scope.
            data->release();
            EXPECT_EQ(failing.live(), 0);
            break;
        }
        EXPECT_EQ(failing.live(), 0) << n;
        // Ends the loop if the load never succeeds. It must be raised should a load of this file
        // come to need 100 allocations or more.
        ASSERT_LT(n, 100);
    }
}

// Device buffer creation that fails from the n-th call on.
struct ModelFailingBuffers {
    // Creations that may still succeed. Each call lowers it, so it goes below zero once the hook
    // has started to fail.
    int left;
};
std::int32_t modelFailingVertexHook(void** out, const S_DX9_GD_CREATE_ARGS* args, void* user) {
    auto* state = static_cast<ModelFailingBuffers*>(user);
    // Tests the value before lowering it. With left = 1 the first call sees 1 and creates a
    // buffer, the second sees 0 and fails, and later calls see negative numbers and fail too. -1
    // is a failure code because a negative HRESULT means failure.
    if (state->left-- <= 0) return -1;
    // Forwards with the plain hook's own user pointer. The user argument received here points to
    // the ModelFailingBuffers counter, which the plain hook does not know.
    return plainCreateHooks().hook[HOOK_VERTEX_BUFFER](out, args,
                                                       plainCreateHooks().user[HOOK_VERTEX_BUFFER]);
}
std::int32_t modelFailingIndexHook(void** out, const S_DX9_GD_CREATE_ARGS* args, void* user) {
    auto* state = static_cast<ModelFailingBuffers*>(user);
    // Follows the same countdown as the vertex hook but forwards to the index-buffer slot, so a
    // test can make one kind of buffer fail while the other kind is still created.
    if (state->left-- <= 0) return -1;
    return plainCreateHooks().hook[HOOK_INDEX_BUFFER](out, args,
                                                      plainCreateHooks().user[HOOK_INDEX_BUFFER]);
}

TEST_F(ModelDataTest, FailingDeviceStreamsReleaseWhatWasMade) {
    ModelFilePlan plan = z64test::simpleModelPlan(kMdtTriangle);
    // Gives the file two vertex and two index buffers. With n = 0 the first creation of the chosen
    // kind fails; with n = 1 the second fails while the first stream already exists and has to be
    // released.
    mdtSub(plan, 4).vertexBuffers.push_back(mdtSub(plan, 4).vertexBuffers[0]);
    mdtSub(plan, 7).indexBuffers.push_back(mdtSub(plan, 7).indexBuffers[0]);
    const std::vector<std::uint8_t> bytes = z64test::writeModelFile(plan);
    const std::size_t objectsBefore = d3d9::liveObjectCount();
    for (int n = 0; n < 2; ++n) {
        for (bool vertex : {true, false}) {
            ModelFailingBuffers state{n};
            if (vertex) {
                device->setCreateVertexBufferHook(&modelFailingVertexHook, &state);
            } else {
                device->setCreateIndexBufferHook(&modelFailingIndexHook, &state);
            }
            EXPECT_EQ(load(bytes), nullptr);
            EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
            EXPECT_EQ(alloc.live(), 0);
            // Both hooks are put back on each pass, before state goes out of scope. Otherwise the
            // device would keep a pointer to a dead local, and the next pass would start with the
            // other kind failing too.
            device->setCreateVertexBufferHook(plainCreateHooks().hook[HOOK_VERTEX_BUFFER],
                                              plainCreateHooks().user[HOOK_VERTEX_BUFFER]);
            device->setCreateIndexBufferHook(plainCreateHooks().hook[HOOK_INDEX_BUFFER],
                                             plainCreateHooks().user[HOOK_INDEX_BUFFER]);
        }
    }
    // The same bytes load once the plain hooks are back, so the failures above came from the hooks
    // and left the device usable.
    CModelData* data = load(bytes);
    ASSERT_NE(data, nullptr);
    data->release();
}

// ---- instance copies

TEST_F(ModelDataTest, InstanceSharesTablesButStreamTablesAndKeepsSourceAlive) {
    ModelFilePlan plan = mdtEveryChunkPlan();
    const std::size_t objectsBefore = d3d9::liveObjectCount();
    // Runs both release orders. Source and copy share tables, so either one may go first without
    // freeing what the other still uses.
    for (bool copyFirst : {true, false}) {
        SCOPED_TRACE(copyFirst);
        CModelData* source = load(plan);
        ASSERT_NE(source, nullptr);
        CModelData* copy = source->createInstance();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->source, source);
        // The copy holds a reference to its source. The shared tables compared below are the
        // source's own memory, so this reference is what keeps them valid for the copy.
        EXPECT_EQ(source->getRefCount(), 2);
        EXPECT_EQ(copy->meshGroups, source->meshGroups);
        EXPECT_EQ(copy->materials, source->materials);
        EXPECT_EQ(copy->clothS, source->clothS);
        EXPECT_EQ(copy->extras, source->extras);
        // The stream tables are the copy's own, holding the same streams.
        ASSERT_NE(copy->vertexBuffers, source->vertexBuffers);
        ASSERT_NE(copy->indexBuffers, source->indexBuffers);
        ASSERT_EQ(copy->vertexBuffers->count, source->vertexBuffers->count);
        EXPECT_EQ((*copy->vertexBuffers)[0].stream, (*source->vertexBuffers)[0].stream);
        EXPECT_EQ((*copy->vertexBuffers)[0].stride, (*source->vertexBuffers)[0].stride);
        EXPECT_EQ((*copy->indexBuffers)[0].stream, (*source->indexBuffers)[0].stream);
        // Hair is the exception among the tables: the copy does not take it over, so code that
        // needs it has to go to the source.
        EXPECT_EQ(copy->hair, nullptr);
        EXPECT_NE(source->hair, nullptr);
        // The copy's boundsB reads 1 here, while a model from createEmpty has 0 in boundsB[0].
        EXPECT_EQ(copy->boundsB[0], 1.0f);
        EXPECT_EQ(copy->boundsB[3], 1.0f);
        // A plain pointer without a reference of its own. It is good only as long as one of the
        // two models lives, so the first branch reads through it before it releases the source.
        CDX9VertexStream* stream = (*source->vertexBuffers)[0].stream;
        EXPECT_EQ(stream->getRefCount(), 2);
        // The copy takes a reference of its own on the vertex declaration as well as on the
        // streams, so its release has to give back both.
        EXPECT_EQ((*source->attributeSets)[0]->declaration->getRefCount(), 2);
        if (copyFirst) {
            EXPECT_EQ(copy->release(), 0);
            EXPECT_EQ(source->getRefCount(), 1);
            const auto* v = static_cast<const float*>(stream->lock(0));
            ASSERT_NE(v, nullptr);
            // Float 3 is vertex 1's x in the tightly packed stream. Reading it shows that
            // releasing the copy dropped only its reference and did not destroy the shared stream.
            EXPECT_EQ(v[3], 1.0f);
            stream->unlock();
            EXPECT_EQ(source->release(), 0);
        } else {
            EXPECT_EQ(source->release(), 1);  // the copy holds it
            EXPECT_EQ(copy->meshGroups->groups()[0]->meshes()[0]->nameHash,
                      hashString31("body", 33));
            // The copy held the last reference to the source, so this one release frees both
            // models. The two checks after the branch confirm it.
            EXPECT_EQ(copy->release(), 0);
        }
        EXPECT_EQ(alloc.live(), 0);
        EXPECT_EQ(d3d9::liveObjectCount(), objectsBefore);
    }
}

TEST_F(ModelDataTest, EmptyBoundsAndDeclarations) {
    CModelData* data = CModelData::createEmpty(&alloc);
    ASSERT_NE(data, nullptr);
    const float a[4] = {1, 2, 3, 4};
    // A null second array is allowed. The first bounds are set and boundsB stays at the 0 it has
    // in an empty model.
    data->setBounds(a, nullptr);
    EXPECT_EQ(data->boundsA[2], 3.0f);
    EXPECT_EQ(data->boundsB[0], 0.0f);
    CModelData* source = load(z64test::simpleModelPlan(kMdtTriangle));
    ASSERT_NE(source, nullptr);
    CDX9VertexDeclaration* declaration = (*source->attributeSets)[0]->declaration;
    const std::int32_t refs = declaration->getRefCount();
    data->setVertexDeclarations(source->attributeSets);
    // The empty model adds one reference to the declaration that the source already holds. Passing
    // null gives it back, which returns the count to refs while the source is still alive.
    EXPECT_EQ(declaration->getRefCount(), refs + 1);
    data->setVertexDeclarations(nullptr);
    EXPECT_EQ(declaration->getRefCount(), refs);
    EXPECT_EQ(data->release(), 0);
    EXPECT_EQ(source->release(), 0);
    EXPECT_EQ(alloc.live(), 0);
}

// ---- block sizing

TEST_F(ModelDataTest, WriterFilesFitTheirBlocks) {
    int valid = 0;
    for (const z64test::ModelCorpusFile& file : z64test::modelFileCorpus()) {
        SCOPED_TRACE(file.name);
        CModelData* data = load(file.bytes);
        // The corpus also holds files that must be refused. EXPECT lets the loop go on, so the
        // null test below is needed before the model is used.
        EXPECT_EQ(data != nullptr, file.valid);
        if (!data) continue;
        ++valid;
        // Read while the model is loaded, as releasing it gives the memory back and the figure
        // would no longer describe its block.
        const std::uint64_t block = alloc.getUsedSize();
        // The room left over cannot exceed the block. If more had been used than was there, an
        // unsigned remainder would wrap round to a huge number and break this limit.
        EXPECT_LE(model_detail::lastModelRoomLeft(), block);
        data->release();
    }
    // Keeps the loop from passing on a corpus that is empty or nearly all refused, where the size
    // check would hardly run.
    EXPECT_GT(valid, 5);
    // Exactly the counts the writer computes, from a file with every kind of table.
    CModelData* data = load(mdtEveryChunkPlan());
    ASSERT_NE(data, nullptr);
    // Strictly less, unlike the check in the loop: a file with this many tables must have used up
    // part of its block.
    EXPECT_LT(model_detail::lastModelRoomLeft(), alloc.getUsedSize());
    data->release();
}

}  // namespace
}  // namespace mgfx
