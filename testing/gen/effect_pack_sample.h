// Writer of the effect packs of the sample data: the index "Saves/effect/eff_pack_list.xml" and
// the two packs it names, "Data/Win32/Effect/000_common.vantor.gz" (effects 0 to 7) and
// "Data/Win32/Effect/001_field.vantor.gz" (effects 100 to 102, 100 being the torch fire the
// title's town stage places, then the field's marker glows 628, 645, 661, 662, 667, 759 and
// 761, the aura's 663 and 664, the rain 684 and the thunder storm 685 at the camera, and the
// rain splash 686 placed on a map). Both packs carry the same texture set: slot 0 a 64 x 64 soft
// round sprite, slot 1 a 128 x 64 sheet of eight frames in four columns and two rows.
// Deterministic.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace z64test {

// (path under the data folder, bytes) of the index, then of each pack.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> effectPackSampleFiles();

}  // namespace z64test
