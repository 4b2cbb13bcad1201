// The script constant table.
#include "field/script/script_constants.h"

namespace nspSQ {
namespace {

constexpr ScriptConstant kConstants[] = {
    {"MOTION_WAIT", 0},
};

}  // namespace

std::span<const ScriptConstant> scriptConstants() { return kConstants; }

}  // namespace nspSQ
