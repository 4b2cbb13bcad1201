// The script bindings: the table "SQ" and the constants.
#include "field/script/script_bindings.h"

#include "field/script/script_constants.h"
#include "script/bind/sqrat.h"

namespace nspSQ {

bool registerScriptBindings(sq::VM& vm) {
    Sqrat::ConstTable constants(&vm);
    for (const ScriptConstant& constant : scriptConstants()) {
        constants.Const(constant.name, constant.value);
    }
    return true;
}

}  // namespace nspSQ
