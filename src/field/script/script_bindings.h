// What scripts see of the program: the table "SQ" in the root table with the six classes and
// the twenty-two functions, and the constants in the const table (bare names to scripts compiled
// afterwards).
//
// Brains reach scripts as borrowed `FMChara` instances checked for liveness on every call; the
// value classes and script-built `FMEnemy`/`FMNpc` as owned instances. Game thread only.
#pragma once

namespace sq {
class VM;
}

namespace nspSQ {

// The classes and functions into a new table stored as "SQ", then the constants; false when
// memory fails on the way.
bool registerScriptBindings(sq::VM& vm);

}  // namespace nspSQ
