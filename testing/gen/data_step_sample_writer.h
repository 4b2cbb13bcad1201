// Writer of the start-up data files of the sample data whose tables keep no rows yet: the
// character shader parameters "Saves/shader/chara_shader_param.xml" (coded, a few rows naming
// shader parameters and the sample data's white texture), and, as coded tables with a root
// element and no rows, the four shop tables, the
// twelve quest tables, the footstep table and the two field sound tables; and the field people
// cache "Saves/FieldMap/npc/fm_data_npc.dat" (version 256, no maps). Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// The character shader parameter rows: (Name, TexFile), textures under "RES:".
std::vector<std::pair<std::string, std::string>> charaShaderParamSampleRows();

// (path under the data folder, bytes) of every file.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> dataStepSampleFiles();

}  // namespace z64test
