// Start-up data step 0: the engine's shader list and the character shader parameters. Each row of
// the parameter table names a shader parameter and a texture file; the textures of the first 16
// rows are loaded as resident resources, held in a table of 16 slots, and bound under the row's
// parameter name to the engine shaders 0 to 27.
//
// The step runs once (a done flag); its end, with or without success, is published for the boot
// sequence's wait for the 2D shaders. It runs on a loading worker; the flags are atomics with one
// writer each. The held textures stay until resetCharaShaderParams (the game data's release
// leaves them), which also runs when the engine heaps go at shut-down.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor {

class VNResourceHandle;

// One row of the parameter table: two bounded text fields (at most 23 characters and the
// terminator; a longer attribute is cut).
struct CharaShaderParam {
    char name[24];     // "Name": the shader parameter the texture is bound under
    char texFile[24];  // "TexFile": the texture file under "RES:"
};

inline constexpr const char kCharaShaderParamFile[] = "Saves/shader/chara_shader_param.xml";
inline constexpr const char kEngineShaderListFile[] = "Saves/shader/shader.xml";
inline constexpr std::size_t kCharaShaderTextureSlots = 16;
// The texture of each row goes to the engine shaders 0 to this one.
inline constexpr std::int32_t kCharaShaderLastShader = 27;

// Appends every row of the coded table; false when it cannot be read or parsed.
bool readCharaShaderParams(std::vector<CharaShaderParam>& rows);

// Step 0. Makes the shader list when there is none, reads the parameter table, then, unless the
// framework asks to exit, loads the shader list and the rows' textures, each waited for and bound
// before the next. False when the table or the list cannot be read, a texture request fails, or
// the exit comes during a texture's wait. A second call answers true at once.
bool loadCharaShaderParams();

// True once step 0 has ended, whatever its result (until resetCharaShaderParams). Any thread.
bool charaShaderParamsEnded();

// The texture held in slot n, null when the slot is empty or n is past the table.
VNResourceHandle* charaShaderParamTexture(std::size_t n);

// Lets the held textures go (only while the resource service runs; after its shut-down they
// are already gone) and clears the done and ended flags, so that step 0 runs again.
void resetCharaShaderParams();

}  // namespace vantor
