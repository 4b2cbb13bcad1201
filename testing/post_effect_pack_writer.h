// Writer of the post-effect pack of sample-data/: the writer's base post effects as a
// compressed resource archive, entries sorted by name (byte order). Functions keep no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace z64test {

inline constexpr const char kPostEffectSamplePackPath[] = "PostEffect/pe_pack.vantor.gz";

// The pack's bytes, as the loading step finds them under the path above.
std::vector<std::uint8_t> postEffectSamplePack();

}  // namespace z64test
