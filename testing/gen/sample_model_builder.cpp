// Sample models from plain meshes.
//
// Each part becomes its own vertex buffer, attribute set, index buffer, joint map, material
// record, lighting record, parameter list and submesh, and one set-0 mesh named by its shader;
// a shadow-casting part also gets a set-1 mesh "MODEL_SHADOW_MAP" paired with it. Skinned vertices
// name their bones as positions in the part's joint map, whose items carry the bind pose's inverse
// (the "V9MM" matrix of the bone), so that vertices stay in model space.
#include "testing/gen/sample_model_builder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "testing/byte_writer.h"
#include "testing/model_file_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace sample_model_detail {

// Turns a SampleModelSpec into a plan of three chunks, the skeleton, the inverse bind matrices and
// the geometry, and has writeModelFile make the bytes. In the geometry, part number p adds one
// record to each of the sub-chunks 1 to 8 and one mesh to the main group, so the same number p
// links them all; skipping a record for one part would shift the links of those after it. The bone
// list from partBones feeds both the joint map and the vertex bytes, which must agree. Texture
// sets are built separately, and the bounds function also serves the geometry header.
constexpr std::uint32_t kTriangleList = 3;  // primitive type of the engine's index ranges
constexpr std::uint32_t kNoMatrix = 0xFFFFFFFFu;

// D3D declaration codes.
constexpr std::uint8_t kFloat2 = 1, kFloat3 = 2, kFloat4 = 3, kUbyte4 = 5;
constexpr std::uint8_t kUsagePosition = 0, kUsageBlendWeight = 1, kUsageBlendIndices = 2,
                       kUsageNormal = 3, kUsageTexcoord = 5;

// 12 + 12 + 8 bytes. Both strides must match what vertexBytes writes and the element offsets in
// sampleModelFile.
constexpr std::uint32_t kRigidStride = 32;    // position, normal, uv
// 32 + 4 + 16 bytes: the indices are single bytes, the weights floats.
constexpr std::uint32_t kSkinnedStride = 52;  // + 4 indices, 4 weights

// The bind pose's model-space place of every bone.
std::vector<std::array<float, 3>> bindPlaces(const SampleModelSpec& spec) {
    std::vector<std::array<float, 3>> at(spec.bones.size(), {0, 0, 0});
    for (std::size_t b = 0; b < spec.bones.size(); ++b) {
        const SampleBone& bone = spec.bones[b];
        std::array<float, 3> p = {bone.translation[0], bone.translation[1], bone.translation[2]};
        // One pass is enough only if the parent's place is already known, so parents must precede
        // their children. A bone whose parent is negative or not earlier in the list counts as a
        // root and keeps its own translation.
        if (bone.parent >= 0 && static_cast<std::size_t>(bone.parent) < b) {
            for (int i = 0; i < 3; ++i) p[i] += at[static_cast<std::size_t>(bone.parent)][i];
        }
        at[b] = p;
    }
    return at;
}

void appendVertexElement(ModelAttributeSetPlan& set, std::uint16_t offset, std::uint8_t type,
                         std::uint8_t usage) {
    ModelVertexElement e;
    e.offset = offset;
    e.type = type;
    e.usage = usage;
    set.elements.push_back(e);
}

// The bones a part's vertices use (with some weight), in bone order; rigid parts use bone 0.
std::vector<std::uint8_t> partBones(const SamplePart& part) {
    std::vector<std::uint8_t> bones;
    if (!part.skinned) return {0};
    for (const SampleVertex& v : part.vertices) {
        for (int k = 0; k < 4; ++k) {
            if (v.weights[k] != 0.0f) bones.push_back(v.bones[k]);
        }
    }
    std::sort(bones.begin(), bones.end());
    // unique() removes only neighbouring duplicates, which is why the list is sorted first.
    bones.erase(std::unique(bones.begin(), bones.end()), bones.end());
    // A skinned part without any weight still gets bone 0, so a joint map is never empty.
    if (bones.empty()) bones.push_back(0);
    return bones;
}

// Must receive the same list from which the part's joint map is built. The order of the fields is
// fixed by the vertex elements: position, normal, uv, then for skinned parts bone indices and
// weights.
std::vector<std::uint8_t> vertexBytes(const SamplePart& part,
                                      const std::vector<std::uint8_t>& bones) {
    std::vector<std::uint8_t> out;
    for (const SampleVertex& v : part.vertices) {
        for (float f : v.position) appendFloat(out, f);
        for (float f : v.normal) appendFloat(out, f);
        for (float f : v.uv) appendFloat(out, f);
        // Rigid vertices end after the uv, at 32 bytes; their bone numbers are not written.
        if (!part.skinned) continue;
        for (int k = 0; k < 4; ++k) {
            const auto at = std::find(bones.begin(), bones.end(), v.bones[k]);
            // The weight test is the same as in partBones, so a weighted bone is found in the
            // list. Slots without weight get index 0, whatever bone they name.
            const bool used = v.weights[k] != 0.0f && at != bones.end();
            // With the list {2, 7}, bone 7 is stored as 1. The list holds distinct byte values, so
            // a position fits in a byte.
            out.push_back(used ? static_cast<std::uint8_t>(at - bones.begin()) : 0);
        }
        for (int k = 0; k < 4; ++k) appendFloat(out, v.weights[k]);
    }
    return out;
}

// A single range over the whole index buffer of the part. It counts triangles, not indices: 36
// indices make 12.
std::vector<std::uint8_t> indexRangeBytes(std::uint32_t triangles) {
    std::vector<std::uint8_t> out;
    appendWord(out, kTriangleList);
    appendWord(out, 0);  // base vertex
    appendWord(out, 0);  // lowest index
    appendWord(out, 0);  // first index
    appendWord(out, triangles);
    return out;
}

// The model shaders' colour texture: a record past the (no) texture stages, routed by its code.
constexpr std::uint16_t kColorTextureCode = 1;
// Set-1 meshes draw with the shadow casters' shader.
constexpr const char* kShadowCasterShader = "MODEL_SHADOW_MAP";

// One record: the part's texture, coordinate set 0, the colour texture's code.
std::vector<std::uint8_t> lightingItems(std::uint32_t texture) {
    std::vector<std::uint8_t> out;
    // The texture number is cut to 16 bits, so it must be below 65536.
    appendHalf(out, static_cast<std::uint16_t>(texture));
    appendHalf(out, 0);
    appendHalf(out, kColorTextureCode);
    // Zeros fill the record up to six half words.
    for (int i = 0; i < 3; ++i) appendHalf(out, 0);
    return out;
}

}  // namespace sample_model_detail

// Vertex bones must be numbers of bones in the spec, because the joint maps refer to them
// directly. The bytes returned hold the complete model.
std::vector<std::uint8_t> sampleModelFile(const SampleModelSpec& spec) {
    ModelFilePlan plan;
    const std::vector<std::array<float, 3>> places = sample_model_detail::bindPlaces(spec);

    ModelChunkPlan skeleton;
    skeleton.tag = "V9MS";
    skeleton.version = "0010";
    // A model without bones still gets one default bone, so that the bone 0 used by rigid parts
    // exists.
    const std::size_t boneCount = spec.bones.empty() ? 1 : spec.bones.size();
    for (std::size_t b = 0; b < boneCount; ++b) {
        // The index map is the identity: bone b is stored at position b.
        skeleton.skeleton.indexMap.push_back(static_cast<std::int16_t>(b));
        ModelBoneRecord record;
        if (b < spec.bones.size()) {
            record.parent = spec.bones[b].parent;
            std::memcpy(record.translation, spec.bones[b].translation, sizeof record.translation);
        }
        skeleton.skeleton.bones.push_back(record);
    }
    // One segment, holding the index of the last bone: 4 for a skeleton of five.
    skeleton.skeleton.segments = {static_cast<std::int16_t>(boneCount - 1)};
    plan.chunks.push_back(skeleton);

    ModelChunkPlan inverses;
    inverses.tag = "V9MM";
    inverses.version = "0010";
    // One matrix for each skeleton bone, in the same order, so a bone number also finds its
    // matrix.
    for (std::size_t b = 0; b < boneCount; ++b) {
        std::array<float, 16> m{};
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        if (b < places.size()) {
            // The bind pose only translates, so its inverse is the negated place. For a bone at
            // (0, 3, 0), m[13] is -3, which takes a model-space vertex at height 3 to height 0
            // relative to the bone. The default bone of an empty spec has no place and keeps the
            // identity.
            m[12] = -places[b][0];
            m[13] = -places[b][1];
            m[14] = -places[b][2];
        }
        inverses.matrices.push_back(m);
    }
    plan.chunks.push_back(inverses);

    ModelChunkPlan geometry;
    geometry.tag = "V9MG";
    geometry.version = "0044";
    float bounds[6];
    sampleModelBounds(spec, bounds);
    // The first three floats are the lowest corner and the next three the highest; 12 bytes are
    // three floats.
    std::memcpy(geometry.geometry.boundsA, bounds, 12);
    std::memcpy(geometry.geometry.boundsB, bounds + 3, 12);

    ModelSubChunkPlan records, lighting, materials, buffers, sets, joints, indices, submeshes,
        groups;
    records.kind = 1;
    lighting.kind = 2;
    materials.kind = 3;
    buffers.kind = 4;
    sets.kind = 5;
    joints.kind = 6;
    indices.kind = 7;
    submeshes.kind = 8;
    groups.kind = 9;
    ModelGroupPlan main;
    ModelGroupPlan casters;
    casters.set = 1;

    for (std::size_t p = 0; p < spec.parts.size(); ++p) {
        const SamplePart& part = spec.parts[p];
        const auto index = static_cast<std::uint32_t>(p);
        const std::vector<std::uint8_t> bones = sample_model_detail::partBones(part);

        // Only the first eight floats are filled; the other eight stay zero.
        std::array<float, 16> record{};
        for (int i = 0; i < 4; ++i) {
            record[static_cast<std::size_t>(i)] = part.diffuse[i];      // diffuse
            record[static_cast<std::size_t>(4 + i)] = part.diffuse[i];  // ambient
        }
        records.kind1Records.push_back(record);

        ModelKind2Plan layout;
        layout.itemCount = 1;
        layout.word8 = 0;        // no texture stages
        layout.word12 = 0xFFFF;  // no sphere map
        layout.items = sample_model_detail::lightingItems(part.texture);
        lighting.kind2.push_back(layout);

        // A default record, needed so that number p exists in this list too.
        materials.materials.push_back(ModelMaterialPlan{});

        ModelVertexBufferPlan vb;
        vb.stride =
            part.skinned ? sample_model_detail::kSkinnedStride : sample_model_detail::kRigidStride;
        vb.count = static_cast<std::uint32_t>(part.vertices.size());
        vb.data = sample_model_detail::vertexBytes(part, bones);
        buffers.vertexBuffers.push_back(vb);

        ModelAttributeSetPlan set;
        // Each attribute set reads one vertex buffer, the one of its own part.
        set.buffers = {index};
        sample_model_detail::appendVertexElement(set, 0, sample_model_detail::kFloat3,
                                                 sample_model_detail::kUsagePosition);
        sample_model_detail::appendVertexElement(set, 12, sample_model_detail::kFloat3,
                                                 sample_model_detail::kUsageNormal);
        sample_model_detail::appendVertexElement(set, 24, sample_model_detail::kFloat2,
                                                 sample_model_detail::kUsageTexcoord);
        if (part.skinned) {
            sample_model_detail::appendVertexElement(set, 32, sample_model_detail::kUbyte4,
                                                     sample_model_detail::kUsageBlendIndices);
            sample_model_detail::appendVertexElement(set, 36, sample_model_detail::kFloat4,
                                                     sample_model_detail::kUsageBlendWeight);
        }
        sets.attributeSets.push_back(set);

        std::vector<ModelJointItem> map;
        // The bone number serves twice: as the skeleton node and as the place of its inverse in
        // the matrix chunk. The order of the items must stay that of bones, since the vertices
        // store positions in it.
        for (std::uint8_t b : bones) {
            ModelJointItem item;
            item.node = b;
            item.words[0] = b;
            item.words[1] = sample_model_detail::kNoMatrix;
            map.push_back(item);
        }
        joints.jointMaps.push_back(map);

        ModelIndexBufferPlan ib;
        ib.indices.assign(part.indices.begin(), part.indices.end());
        indices.indexBuffers.push_back(ib);

        ModelSubmeshPlan submesh;
        const std::uint32_t weights = part.skinned ? 4u : 0u;
        // The six equal numbers refer to this part's records in the other lists. The weight count
        // sits in the second byte: 4 << 8 is 1024 for a skinned part, 0 for a rigid one.
        submesh.head = {weights << 8, index, index, index, index, index, index, 0};
        submesh.itemCount = 1;
        submesh.items = sample_model_detail::indexRangeBytes(
            static_cast<std::uint32_t>(part.indices.size() / 3));
        submeshes.submeshes.push_back(submesh);

        ModelMeshPlan mesh;
        mesh.name = part.shader;
        mesh.submeshes = {index};
        main.listOne.push_back(mesh);
        if (part.castsShadow) {
            // The copy keeps the submesh number, so the shadow mesh draws the same geometry
            // without storing it again.
            ModelMeshPlan caster = mesh;
            caster.name = sample_model_detail::kShadowCasterShader;
            // Every part adds exactly one mesh to the main group, so p is also the place of the
            // paired mesh there. The field is one byte, so shadow casters must be among the first
            // 256 parts.
            caster.byteB = static_cast<std::uint8_t>(p);
            casters.listOne.push_back(caster);
        }
    }
    groups.groups.push_back(main);
    // The set-1 group is written only if some part casts a shadow; the main group is written even
    // for a spec without parts.
    if (!casters.listOne.empty()) groups.groups.push_back(casters);

    // Sub-chunks go in by ascending kind, 1 to 9. They are copied, so all of them must be filled
    // by now.
    for (ModelSubChunkPlan* s :
         {&records, &lighting, &materials, &buffers, &sets, &joints, &indices, &submeshes, &groups})
        geometry.geometry.subChunks.push_back(*s);
    plan.chunks.push_back(geometry);
    return writeModelFile(plan);
}

std::vector<std::uint8_t> sampleTextureSet(const std::vector<SampleTexture>& textures) {
    V9tFile file;
    for (const SampleTexture& t : textures) {
        V9tTexture texture;
        texture.format = 1;  // 32-bit colour with alpha
        texture.log2Width = t.log2Width;
        texture.log2Height = t.log2Height;
        texture.sampler = 0x11 | 2u << 12 | 2u << 16;  // wrapped, linear, no mip levels
        texture.data = t.bgra;
        // Brings the data to exactly four bytes per pixel: log2 sizes 3 and 2 mean 8 x 4 pixels,
        // and 4 << 5 is 128 bytes. Short input is filled with zeros, longer input is cut.
        texture.data.resize(std::size_t{4} << (t.log2Width + t.log2Height), 0);
        file.textures.push_back(texture);
    }
    return v9tFile(file);
}

// Writes the lowest x, y, z to out[0..2] and the highest to out[3..5]. Heights from -1 to 3 give
// out[1] = -1 and out[4] = 3.
void sampleModelBounds(const SampleModelSpec& spec, float out[6]) {
    constexpr float kBig = std::numeric_limits<float>::max();
    // The limits start reversed, so the first vertex replaces both.
    float lo[3] = {kBig, kBig, kBig}, hi[3] = {-kBig, -kBig, -kBig};
    bool any = false;
    for (const SamplePart& part : spec.parts) {
        for (const SampleVertex& v : part.vertices) {
            any = true;
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], v.position[i]);
                hi[i] = std::max(hi[i], v.position[i]);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        // Without any vertex the reversed limits would remain, so the box becomes all zeros
        // instead.
        out[i] = any ? lo[i] : 0.0f;
        out[3 + i] = any ? hi[i] : 0.0f;
    }
}

}  // namespace z64test
