// Inputs of the terrain shader's fuzz corpus: one option byte, then a shader file.
//
// Option byte: bits 0-2 the number of extra parameter blocks given (the target's blocks, in
// order), bit 3 prepare (every constant map made), bit 4 an alternative allocator for the code,
// bits 5-7 (n > 0) the allocator fails its n-th request from the creation on. The files name
// accessories kTerrainShaderFuzzAccessory, whose creator the target registers; each such
// accessory gives the target's accessory block. A valid input is one the creation accepts; its
// payload is the lines "class plain" or "class decorated", "accessories <n>", "blocks <n>" (the
// external blocks the shader took) and "techniques <n>". Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

inline constexpr const char* kTerrainShaderFuzzAccessory = "TerrainFuzz";

// The option byte of the corpus.
std::uint8_t terrainShaderFuzzOptions(std::uint32_t extraBlocks, bool prepare, bool alternative,
                                      std::uint32_t failingRequest = 0);
// The payload of an accepted input.
std::vector<std::uint8_t> terrainShaderFuzzPayload(bool decorated, std::uint32_t accessories,
                                                   std::uint32_t blocks, std::uint32_t techniques);

struct TerrainShaderCorpusFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
    bool valid = false;
    std::vector<std::uint8_t> payload;
};
std::vector<TerrainShaderCorpusFile> terrainShaderCorpus();

}  // namespace z64test
