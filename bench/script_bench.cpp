// The script interpreter beside Lua 5.4 on nine workloads, each the same script in both
// languages: recursive fib(27), a numeric loop of 10,000,000 steps, 100,000 string keys put into
// a table and read back, an array of 1,000,000 integers filled and summed, a string built from
// 100,000 pieces by concatenation, 1,000,000 method calls on a class instance, and 200,000
// additions of a 2D vector class through its _add metamethod (metatables on the Lua side),
// 100,000 calls of `format` (Lua: string.format) and a regular-expression search counting every
// "digits-digits" in an 11,500-byte text 20 times (Lua: string.find with "%d+%-%d+").
// Each program is compiled once; a run is one call.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <lua.hpp>

#include "bench_pairs.h"
#include "script/api.h"
#include "script/array.h"
#include "script/lib/std_libs.h"
#include "script/string_table.h"
#include "script/value.h"
#include "script/vm.h"

namespace {

// The array scripts spell out 1000000 themselves, so a change here must be made in both of their
// sources too.
constexpr int kArraySize = 1000000;

// One workload in both languages. Both sides must reduce to the same expected number, which is how
// a run is checked.
struct ScriptWorkload {
    const char* name;
    const char* ours;
    const char* lua;
    bool takesArray;  // the script returns a function called with a new array of kArraySize
    // An integer result is compared directly and a string result by its length, so concat expects
    // 100000.
    long long expected;
    bool libraries = false;  // needs the standard libraries (Lua: its own, always open)
};

// The expected values follow from the scripts. For loop, 10,000,000 steps are 1,428,571 full
// cycles of 0 to 6 (21 each, 29,999,991) plus 0 + 1 + 2, giving 29,999,994. For table, 1,000
// cycles of 0 to 99 give 1,000 * 4,950. For regexp, 500 matches times 20 passes give 10,000.
// Changing a count in one source means changing the other and the expected value.
const ScriptWorkload kWorkloads[] = {
    {"fib",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) }\n"
     "return fib(27)\n",
     "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
     "return fib(27)\n",
     false, 196418},
    {"loop",
     "local s = 0\n"
     "for (local i = 0; i < 10000000; i++) s += i % 7\n"
     "return s\n",
     "local s = 0\n"
     "for i = 0, 9999999 do s = s + i % 7 end\n"
     "return s\n",
     false, 29999994},
    {"table",
     "local t = {}\n"
     "for (local i = 0; i < 100000; i++) t[\"k\" + i] <- i % 100\n"
     "local s = 0\n"
     "for (local i = 0; i < 100000; i++) s += t[\"k\" + i]\n"
     "return s\n",
     "local t = {}\n"
     "for i = 0, 99999 do t[\"k\" .. i] = i % 100 end\n"
     "local s = 0\n"
     "for i = 0, 99999 do s = s + t[\"k\" .. i] end\n"
     "return s\n",
     false, 4950000},
    {"array",
     "return function(a) {\n"
     "  for (local i = 0; i < 1000000; i++) a[i] = i % 1000\n"
     "  local s = 0\n"
     "  for (local i = 0; i < 1000000; i++) s += a[i]\n"
     "  return s\n"
     "}\n",
     "return function(a)\n"
     "  for i = 1, 1000000 do a[i] = (i - 1) % 1000 end\n"
     "  local s = 0\n"
     "  for i = 1, 1000000 do s = s + a[i] end\n"
     "  return s\n"
     "end\n",
     true, 499500000},
    {"concat",
     "local s = \"\"\n"
     "for (local i = 0; i < 100000; i++) s += \"x\"\n"
     "return s\n",
     "local s = \"\"\n"
     "for i = 1, 100000 do s = s .. \"x\" end\n"
     "return s\n",
     false, 100000},
    {"method",
     "class Counter { n = 0; function step(d) { n += d } }\n"
     "local c = Counter()\n"
     "for (local i = 0; i < 1000000; i++) c.step(1)\n"
     "return c.n\n",
     "local Counter = {}\n"
     "Counter.__index = Counter\n"
     "function Counter:step(d) self.n = self.n + d end\n"
     "local c = setmetatable({n = 0}, Counter)\n"
     "for i = 1, 1000000 do c:step(1) end\n"
     "return c.n\n",
     false, 1000000},
    {"vector",
     "class Vec {\n"
     "  x = 0; y = 0\n"
     "  constructor(a, b) { x = a; y = b }\n"
     "  function _add(o) { return Vec(x + o.x, y + o.y) }\n"
     "}\n"
     "local s = Vec(0, 0)\n"
     "local d = Vec(1, 2)\n"
     "for (local i = 0; i < 200000; i++) s = s + d\n"
     "return s.x + s.y\n",
     "local Vec = {}\n"
     "Vec.__index = Vec\n"
     "local function new(x, y) return setmetatable({x = x, y = y}, Vec) end\n"
     "Vec.__add = function(a, b) return new(a.x + b.x, a.y + b.y) end\n"
     "local s = new(0, 0)\n"
     "local d = new(1, 2)\n"
     "for i = 1, 200000 do s = s + d end\n"
     "return s.x + s.y\n",
     false, 600000},
    {"format",
     "local s = 0\n"
     "for (local i = 0; i < 100000; i++) s += format(\"%d:%s:%.2f\", i, \"ab\", i * 0.5).len()\n"
     "return s\n",
     "local s = 0\n"
     "for i = 0, 99999 do s = s + #string.format(\"%d:%s:%.2f\", i, \"ab\", i * 0.5) end\n"
     "return s\n",
     false, 1666670, true},
    {"regexp",
     "local text = \"\"\n"
     "for (local i = 0; i < 500; i++) text += \"alpha beta 12-34 gamma \"\n"
     "local re = regexp(\"\\\\d+-\\\\d+\")\n"
     "local n = 0\n"
     "for (local k = 0; k < 20; k++) {\n"
     "  local at = 0\n"
     "  while (true) { local m = re.search(text, at); if (m == null) break; n++; at = m.end }\n"
     "}\n"
     "return n\n",
     "local text = \"\"\n"
     "for i = 1, 500 do text = text .. \"alpha beta 12-34 gamma \" end\n"
     "local n = 0\n"
     "for k = 1, 20 do\n"
     "  local at = 1\n"
     "  while true do\n"
     "    local b, e = string.find(text, \"%d+%-%d+\", at)\n"
     "    if not b then break end\n"
     "    n = n + 1\n"
     "    at = e + 1\n"
     "  end\n"
     "end\n"
     "return n\n",
     false, 10000, true},
};

constexpr std::size_t kWorkloadCount = sizeof kWorkloads / sizeof kWorkloads[0];

// A script result as a number: an integer, or a string's length.
long long scriptBenchResult(const sq::Value& v) {
    if (v.type() == sq::Type::Integer) return v.asInteger();
    if (v.type() == sq::Type::String) return v.as<sq::String>()->length();
    // No workload expects -1, so a result of another type ends up reported as wrong.
    return -1;
}

void BM_ScriptOurs(benchmark::State& state, const ScriptWorkload* w) {
    sq::VM* vm = sq::VM::create(nullptr, 1024);
    // The base functions are registered for every workload, the standard libraries just for those
    // that ask for them.
    if (vm == nullptr || !sq::registerBaseFunctions(*vm) ||
        (w->libraries && !sq::registerStandardLibraries(*vm, vm->rootTable(), nullptr))) {
        if (vm != nullptr) vm->release();
        state.SkipWithError("no VM");
        return;
    }
    {
        const sq::Value root(vm->rootTable());
        sq::Value program;
        sq::CompileError error;
        if (!sq::compileString(*vm, w->ours, std::strlen(w->ours), w->name, program, &error)) {
            state.SkipWithError(error.message);
            vm->release();
            return;
        }
        // Without an array, the compiled program itself is what gets timed. With one, the program
        // is called once here, untimed, and the function it returns replaces it.
        sq::Value function = program;
        if (w->takesArray && !sq::call(*vm, program, root, nullptr, 0, &function)) {
            state.SkipWithError("the program failed");
            vm->release();
            return;
        }
        long long result = 0;
        for (auto _ : state) {
            sq::Value out;
            bool ok;
            if (w->takesArray) {
                // The array is created anew inside the timed loop, so its cost counts; the Lua
                // side does the same with its table. A failed creation leaves ok false without
                // making the call.
                sq::Array* array = sq::Array::create(*vm, kArraySize);
                const sq::Value arg = array != nullptr ? sq::Value(array) : sq::Value();
                ok = array != nullptr && sq::call(*vm, function, root, &arg, 1, &out);
            } else {
                ok = sq::call(*vm, function, root, nullptr, 0, &out);
            }
            if (!ok) {
                state.SkipWithError("the script failed");
                // SkipWithError does not leave the loop by itself, so the break is needed.
                break;
            }
            result = scriptBenchResult(out);
        }
        // Only the last run's result is compared, and only if no error has been reported already.
        if (result != w->expected && !state.error_occurred()) {
            state.SkipWithError("wrong result");
        }
    }
    vm->release();
}

void BM_ScriptLua(benchmark::State& state, const ScriptWorkload* w) {
    lua_State* lua = luaL_newstate();
    luaL_openlibs(lua);
    if (luaL_loadstring(lua, w->lua) != LUA_OK) {
        // The message belongs to the Lua state, so it has to be handed over before lua_close.
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    // The call consumes the chunk and leaves its one result, the function, in the same place at
    // index 1.
    if (w->takesArray && lua_pcall(lua, 0, 1, 0) != LUA_OK) {
        state.SkipWithError(lua_tostring(lua, -1));
        lua_close(lua);
        return;
    }
    // The function to run stays at index 1.
    long long result = 0;
    for (auto _ : state) {
        // lua_pcall pops the function and its arguments, so a copy is pushed and the original
        // survives for the next run.
        lua_pushvalue(lua, 1);
        int args = 0;
        if (w->takesArray) {
            // The array part is sized up front, so filling it does not have to grow the table step
            // by step.
            lua_createtable(lua, kArraySize, 0);
            args = 1;
        }
        if (lua_pcall(lua, args, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(lua, -1));
            break;
        }
        // lua_type is used because lua_isstring also accepts numbers, which would then be measured
        // by their digits: 196418 would become 6.
        if (lua_type(lua, -1) == LUA_TSTRING) {
            std::size_t length = 0;
            lua_tolstring(lua, -1, &length);
            result = static_cast<long long>(length);
        } else {
            result = static_cast<long long>(lua_tointeger(lua, -1));
        }
        // Brings the stack back to just the function; otherwise it would grow by one result per
        // run.
        lua_pop(lua, 1);
    }
    if (result != w->expected && !state.error_occurred()) state.SkipWithError("wrong result");
    lua_close(lua);
}

// Registers both sides of every workload and pairs them by run name.
struct ScriptBenchRegistrar {
    // Runs during static initialisation, so the benchmarks are registered before the program's
    // main code starts them.
    ScriptBenchRegistrar() {
        // Static storage keeps the names valid after the constructor returns. The longest, "script
        // regexp vs Lua 5.4", has 24 characters, well within 64; snprintf would cut a longer one
        // short.
        static char names[kWorkloadCount][3][64];
        int i = 0;
        // The loop variable must stay a reference: &w is passed on to the benchmarks and has to
        // point into kWorkloads, not at a copy that dies with the iteration.
        for (const ScriptWorkload& w : kWorkloads) {
            std::snprintf(names[i][0], sizeof names[i][0], "BM_ScriptOurs/%s", w.name);
            std::snprintf(names[i][1], sizeof names[i][1], "BM_ScriptLua/%s", w.name);
            std::snprintf(names[i][2], sizeof names[i][2], "script %s vs Lua 5.4", w.name);
            benchmark::RegisterBenchmark(names[i][0], &BM_ScriptOurs, &w)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(names[i][1], &BM_ScriptLua, &w)
                ->Unit(benchmark::kMillisecond);
            // The pair is found by these names, so they must be the very strings registered above.
            z64bench::comparePair(names[i][2], names[i][0], names[i][1]);
            ++i;
        }
    }
};

// Exists only so that its constructor runs.
const ScriptBenchRegistrar scriptBenchRegistrar;

}  // namespace
