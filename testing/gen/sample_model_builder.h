// Builds the sample models from plain meshes: a bone tree, parts of triangles with normals,
// texture coordinates and up to four bone influences, each part drawn by a named scene shader.
// The model file comes out through the model file writer, the textures through the texture
// writer. Deterministic; functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

struct SampleVertex {
    float position[3] = {0, 0, 0};
    float normal[3] = {0, 1, 0};
    float uv[2] = {0, 0};
    std::uint8_t bones[4] = {0, 0, 0, 0};
    float weights[4] = {1, 0, 0, 0};
};

// A bone of the bind pose: its parent (-1 for the root) and its place relative to the parent.
struct SampleBone {
    std::string name;
    std::int32_t parent = -1;
    float translation[3] = {0, 0, 0};
};

struct SamplePart {
    std::string shader;  // the scene shader's name the part's mesh resolves to
    std::vector<SampleVertex> vertices;
    std::vector<std::uint16_t> indices;  // a triangle list, counter-clockwise seen from outside
    std::uint32_t texture = 0;           // entry of the model's texture set
    float diffuse[4] = {1, 1, 1, 1};
    bool skinned = false;     // false: rigid, bone 0 at weight 1
    bool castsShadow = true;  // also drawn into the shadow map (a set-1 mesh "MODEL_SHADOW_MAP")
};

struct SampleModelSpec {
    std::string name;
    std::vector<SampleBone> bones;  // at least the root
    std::vector<SamplePart> parts;
};

// One texture of a texture set: 2^log2Width x 2^log2Height texels, B, G, R, A bytes each.
struct SampleTexture {
    std::uint32_t log2Width = 0;
    std::uint32_t log2Height = 0;
    std::vector<std::uint8_t> bgra;
};

std::vector<std::uint8_t> sampleModelFile(const SampleModelSpec& spec);
std::vector<std::uint8_t> sampleTextureSet(const std::vector<SampleTexture>& textures);

// The smallest box holding every vertex of every part (bind pose): min x, y, z, max x, y, z.
void sampleModelBounds(const SampleModelSpec& spec, float out[6]);

}  // namespace z64test
