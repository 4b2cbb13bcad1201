// Writer of effect packs (resource archives of effect data, a texture set and a mesh container)
// and of effect pack indexes, for tests, the fuzz corpus and sample data.
//
// A pack holds one effect data file per effect (by default one container that plays until its
// effects end, with one particle effect of empty lists), then the texture set and the mesh
// container; an empty texture set or mesh container is an absent
// entry. An index is <EffectPackList> with one <Pack path="..."> per pack and one
// <Effect number="..."/> per effect. Functions keep no state.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace z64test {

// A 2 x 2 texture file.
std::vector<std::uint8_t> effectPackTextures();
// An effect mesh file of a cube and a tetrahedron, one sub-mesh each.
std::vector<std::uint8_t> effectPackMesh();

struct EffectPackPlan {
    std::vector<std::string> effects;  // entry names, in pack order
    // Entry i's bytes (effectData of effect_data_writer.h); missing or empty: the default file.
    std::vector<std::vector<std::uint8_t>> data;
    // The last two entries are named stem + ".v9t" and stem + "_mesh.bin".
    std::string stem = "effect_pack";
    std::vector<std::uint8_t> textures = effectPackTextures();
    std::vector<std::uint8_t> mesh = effectPackMesh();
};

// The pack's archive bytes (plain; compress with resourceChunkStream for ".gz" names).
std::vector<std::uint8_t> effectPack(const EffectPackPlan& plan);

struct EffectIndexPack {
    std::optional<std::string> path;  // absent: no attribute
    std::vector<std::optional<std::int32_t>> numbers;
};
std::string effectPackIndex(const std::vector<EffectIndexPack>& packs);

// Inputs of the effect pack index's fuzz target: the index's text. The target's data folder
// holds the packs of effectPackFuzzPacks under "RES:". A valid input is an index that reads;
// its payload, taken right after the table is made, has a line "pack <number> <path>
// <references>" per pack in number order, then "effect <number> <pack> <index> <name>" per
// effect in number order, the name being the entry's when its pack is one of the first two
// and is loaded, "-" otherwise.
struct EffectPackFuzzPack {
    std::string path;  // relative to "RES:"
    EffectPackPlan plan;
};
std::vector<EffectPackFuzzPack> effectPackFuzzPacks();
struct EffectPackIndexCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<EffectPackIndexCorpusFile> effectPackIndexCorpus();

}  // namespace z64test
