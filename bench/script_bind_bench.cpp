// C++ objects reached from scripts through the binding layer, beside Lua 5.4 over a hand-written C
// binding (userdata whose metatable's __index table holds C functions), on two workloads:
// - "bound call": a script calling a bound member function of a C++ object 1,000,000 times;
// - "behaviours": one frame of 50 small behaviour scripts, each its own compiled script run with
//   the root table as `this`: it reads its actor's position (a vector copied out by value), move
//   speed (virtual) and state, computes a step from the vector's components, makes a new vector
//   through a bound free function and calls three bound methods (setPosition taking the vector,
//   setState, setEmotionIcon, virtual); one run is 60 frames. It runs again with the game's
//   instruction budget set (each run counted against it, as the game's script core runs).
// The C++ side accumulates a checksum in every mutating call; a run whose checksum differs from
// the one the same steps give in C++ fails. All values stay integral, so 32-bit floats (ours)
// and doubles (Lua) give the same checksum.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <lua.hpp>
#include <memory>
#include <string>
#include <vector>

#include "bench_pairs.h"
#include "field/script/script_core.h"
#include "script/api.h"
#include "script/bind/sqrat.h"
#include "script/host.h"
#include "script/string_table.h"
#include "script/value.h"

namespace {

// ---- The program's side --------------------------------------------------------------------

struct BindBenchVec3 {
    float x = 0;
    float y = 0;
    float z = 0;

    float getX() const { return x; }
    float getY() const { return y; }
    float getZ() const { return z; }
};

BindBenchVec3 bindBenchMakeVec3(float x, float y, float z) { return {x, y, z}; }

// A field actor: plain state, a counter, two virtual operations. Every mutation adds to the
// checksum it was given.
class BindBenchActor {
public:
    explicit BindBenchActor(std::int64_t* checksum) : m_checksum(checksum) {}
    BindBenchActor(const BindBenchActor&) = delete;
    BindBenchActor& operator=(const BindBenchActor&) = delete;
    virtual ~BindBenchActor() = default;

    void reset(const BindBenchVec3& position) {
        m_position = position;
        m_state = 0;
    }

    BindBenchVec3 getPosition() const { return m_position; }
    int getState() const { return m_state; }
    virtual float getMoveSpeed() const { return 1.0f; }

    void setPosition(const BindBenchVec3& p) {
        m_position = p;
        *m_checksum += static_cast<std::int64_t>(p.x) + 3 * static_cast<std::int64_t>(p.y) +
                       5 * static_cast<std::int64_t>(p.z);
    }
    void setState(int state) {
        m_state = state;
        *m_checksum += 7 * static_cast<std::int64_t>(state);
    }
    virtual void setEmotionIcon(int kind) { *m_checksum += 11 * static_cast<std::int64_t>(kind); }
    void bump(int by) { *m_checksum += by; }

protected:
    std::int64_t* m_checksum;

private:
    BindBenchVec3 m_position;
    int m_state = 0;
};

// A kind that moves faster and counts its icons differently, reached through the base type.
class BindBenchGuard : public BindBenchActor {
public:
    using BindBenchActor::BindBenchActor;
    float getMoveSpeed() const override { return 2.0f; }
    void setEmotionIcon(int kind) override { *m_checksum += 13 * static_cast<std::int64_t>(kind); }
};

constexpr int kBindBenchCalls = 1000000;
constexpr int kBindBenchBehaviours = 50;
constexpr int kBindBenchFrames = 60;

// The constants of behaviour i: its target on the ground and its state step.
struct BindBenchBehaviour {
    int targetX;
    int targetZ;
    int step;
};

BindBenchBehaviour bindBenchBehaviour(int i) {
    return {(i * 7) % 41 - 20, (i * 11) % 37 - 18, i % 4 + 1};
}

BindBenchVec3 bindBenchStart(int i) {
    return {static_cast<float>(i % 10 * 3 - 15), 0.0f, static_cast<float>(i / 10 * 4 - 10)};
}

// The actors of one benchmark: odd ones are guards, all published through the base type.
struct BindBenchWorld {
    std::int64_t checksum = 0;
    std::vector<std::unique_ptr<BindBenchActor>> actors;
    BindBenchActor counter{&checksum};

    BindBenchWorld() {
        for (int i = 0; i < kBindBenchBehaviours; ++i) {
            if (i % 2 != 0) {
                actors.push_back(std::make_unique<BindBenchGuard>(&checksum));
            } else {
                actors.push_back(std::make_unique<BindBenchActor>(&checksum));
            }
        }
    }

    void reset() {
        checksum = 0;
        for (int i = 0; i < kBindBenchBehaviours; ++i) actors[i]->reset(bindBenchStart(i));
    }
};

// One behaviour step in C++, as both scripts write it.
void bindBenchBehaviourStep(BindBenchActor& a, const BindBenchBehaviour& b) {
    const BindBenchVec3 p = a.getPosition();
    const float s = a.getMoveSpeed();
    const int st = a.getState();
    const float dx = static_cast<float>(b.targetX) - p.getX();
    const float dz = static_cast<float>(b.targetZ) - p.getZ();
    const BindBenchVec3 n =
        bindBenchMakeVec3(p.getX() + (dx > 0 ? s : -s), p.getY() + static_cast<float>(b.step),
                          p.getZ() + (dz > 0 ? s : -s));
    a.setPosition(n);
    a.setState((st + b.step) % 5);
    a.setEmotionIcon(st + b.step);
}

// The checksum one run of the behaviours must give.
std::int64_t bindBenchExpectedBehaviours() {
    BindBenchWorld world;
    world.reset();
    for (int frame = 0; frame < kBindBenchFrames; ++frame) {
        for (int i = 0; i < kBindBenchBehaviours; ++i) {
            bindBenchBehaviourStep(*world.actors[i], bindBenchBehaviour(i));
        }
    }
    return world.checksum;
}

// The source of behaviour i in either language.
std::string bindBenchBehaviourSource(int i, bool lua) {
    const BindBenchBehaviour b = bindBenchBehaviour(i);
    char text[1024];
    if (lua) {
        std::snprintf(text, sizeof text,
                      "local a = actor%d\n"
                      "local p = a:getPosition()\n"
                      "local s = a:getMoveSpeed()\n"
                      "local st = a:getState()\n"
                      "local dx = %d - p:getX()\n"
                      "local dz = %d - p:getZ()\n"
                      "local n = vec3(p:getX() + (dx > 0 and s or -s), p:getY() + %d,\n"
                      "               p:getZ() + (dz > 0 and s or -s))\n"
                      "a:setPosition(n)\n"
                      "a:setState((st + %d) %% 5)\n"
                      "a:setEmotionIcon(st + %d)\n",
                      i, b.targetX, b.targetZ, b.step, b.step, b.step);
    } else {
        std::snprintf(text, sizeof text,
                      "local a = actor%d\n"
                      "local p = a.getPosition()\n"
                      "local s = a.getMoveSpeed()\n"
                      "local st = a.getState()\n"
                      "local dx = %d - p.getX()\n"
                      "local dz = %d - p.getZ()\n"
                      "local n = vec3(p.getX() + (dx > 0 ? s : -s), p.getY() + %d,\n"
                      "               p.getZ() + (dz > 0 ? s : -s))\n"
                      "a.setPosition(n)\n"
                      "a.setState((st + %d) %% 5)\n"
                      "a.setEmotionIcon(st + %d)\n",
                      i, b.targetX, b.targetZ, b.step, b.step, b.step);
    }
    return text;
}

const char kBindBenchCallOurs[] =
    "local a = counter\n"
    "for (local i = 0; i < 1000000; i++) a.bump(1)\n";

const char kBindBenchCallLua[] =
    "local a = counter\n"
    "for i = 1, 1000000 do a:bump(1) end\n";

// ---- Lua: the hand-written C binding -------------------------------------------------------

constexpr const char* kBindBenchLuaActor = "bench.Actor";
constexpr const char* kBindBenchLuaVec3 = "bench.Vec3";

BindBenchActor* bindBenchLuaActor(lua_State* L) {
    return *static_cast<BindBenchActor**>(luaL_checkudata(L, 1, kBindBenchLuaActor));
}

const BindBenchVec3& bindBenchLuaVec3(lua_State* L, int index) {
    return *static_cast<BindBenchVec3*>(luaL_checkudata(L, index, kBindBenchLuaVec3));
}

void bindBenchLuaPushVec3(lua_State* L, const BindBenchVec3& v) {
    *static_cast<BindBenchVec3*>(lua_newuserdatauv(L, sizeof(BindBenchVec3), 0)) = v;
    luaL_setmetatable(L, kBindBenchLuaVec3);
}

void bindBenchLuaPushActor(lua_State* L, BindBenchActor* actor) {
    *static_cast<BindBenchActor**>(lua_newuserdatauv(L, sizeof(BindBenchActor*), 0)) = actor;
    luaL_setmetatable(L, kBindBenchLuaActor);
}

int bindBenchLuaVecGetX(lua_State* L) {
    lua_pushnumber(L, bindBenchLuaVec3(L, 1).getX());
    return 1;
}
int bindBenchLuaVecGetY(lua_State* L) {
    lua_pushnumber(L, bindBenchLuaVec3(L, 1).getY());
    return 1;
}
int bindBenchLuaVecGetZ(lua_State* L) {
    lua_pushnumber(L, bindBenchLuaVec3(L, 1).getZ());
    return 1;
}
int bindBenchLuaMakeVec3(lua_State* L) {
    bindBenchLuaPushVec3(L, bindBenchMakeVec3(static_cast<float>(luaL_checknumber(L, 1)),
                                              static_cast<float>(luaL_checknumber(L, 2)),
                                              static_cast<float>(luaL_checknumber(L, 3))));
    return 1;
}
int bindBenchLuaGetPosition(lua_State* L) {
    bindBenchLuaPushVec3(L, bindBenchLuaActor(L)->getPosition());
    return 1;
}
int bindBenchLuaGetMoveSpeed(lua_State* L) {
    lua_pushnumber(L, bindBenchLuaActor(L)->getMoveSpeed());
    return 1;
}
int bindBenchLuaGetState(lua_State* L) {
    lua_pushinteger(L, bindBenchLuaActor(L)->getState());
    return 1;
}
int bindBenchLuaSetPosition(lua_State* L) {
    BindBenchActor* actor = bindBenchLuaActor(L);
    actor->setPosition(bindBenchLuaVec3(L, 2));
    return 0;
}
int bindBenchLuaSetState(lua_State* L) {
    BindBenchActor* actor = bindBenchLuaActor(L);
    actor->setState(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}
int bindBenchLuaSetEmotionIcon(lua_State* L) {
    BindBenchActor* actor = bindBenchLuaActor(L);
    actor->setEmotionIcon(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}
int bindBenchLuaBump(lua_State* L) {
    BindBenchActor* actor = bindBenchLuaActor(L);
    actor->bump(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

// A metatable under name whose __index is a table of the methods.
void bindBenchLuaClass(lua_State* L, const char* name, const luaL_Reg* methods) {
    luaL_newmetatable(L, name);
    lua_newtable(L);
    luaL_setfuncs(L, methods, 0);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

// A Lua state with both types, vec3, counter and actor0..actor49 bound.
lua_State* bindBenchLuaOpen(BindBenchWorld& world) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    static const luaL_Reg vecMethods[] = {{"getX", bindBenchLuaVecGetX},
                                          {"getY", bindBenchLuaVecGetY},
                                          {"getZ", bindBenchLuaVecGetZ},
                                          {nullptr, nullptr}};
    static const luaL_Reg actorMethods[] = {{"getPosition", bindBenchLuaGetPosition},
                                            {"getMoveSpeed", bindBenchLuaGetMoveSpeed},
                                            {"getState", bindBenchLuaGetState},
                                            {"setPosition", bindBenchLuaSetPosition},
                                            {"setState", bindBenchLuaSetState},
                                            {"setEmotionIcon", bindBenchLuaSetEmotionIcon},
                                            {"bump", bindBenchLuaBump},
                                            {nullptr, nullptr}};
    bindBenchLuaClass(L, kBindBenchLuaVec3, vecMethods);
    bindBenchLuaClass(L, kBindBenchLuaActor, actorMethods);
    lua_register(L, "vec3", bindBenchLuaMakeVec3);
    bindBenchLuaPushActor(L, &world.counter);
    lua_setglobal(L, "counter");
    for (int i = 0; i < kBindBenchBehaviours; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "actor%d", i);
        bindBenchLuaPushActor(L, world.actors[i].get());
        lua_setglobal(L, name);
    }
    return L;
}

void BM_BindCallLua(benchmark::State& state) {
    BindBenchWorld world;
    lua_State* L = bindBenchLuaOpen(world);
    if (luaL_loadstring(L, kBindBenchCallLua) != LUA_OK) {
        state.SkipWithError(lua_tostring(L, -1));
        lua_close(L);
        return;
    }
    // The chunk stays at index 1.
    for (auto _ : state) {
        world.checksum = 0;
        lua_pushvalue(L, 1);
        if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        if (world.checksum != kBindBenchCalls) {
            state.SkipWithError("wrong result");
            break;
        }
    }
    lua_close(L);
}

void BM_BindBehavioursLua(benchmark::State& state) {
    BindBenchWorld world;
    lua_State* L = bindBenchLuaOpen(world);
    // The compiled chunks at indices 1..50.
    for (int i = 0; i < kBindBenchBehaviours; ++i) {
        const std::string source = bindBenchBehaviourSource(i, true);
        if (luaL_loadstring(L, source.c_str()) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_close(L);
            return;
        }
    }
    const std::int64_t expected = bindBenchExpectedBehaviours();
    for (auto _ : state) {
        world.reset();
        bool ok = true;
        for (int frame = 0; frame < kBindBenchFrames && ok; ++frame) {
            for (int i = 1; i <= kBindBenchBehaviours; ++i) {
                lua_pushvalue(L, i);
                if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
                    state.SkipWithError(lua_tostring(L, -1));
                    ok = false;
                    break;
                }
            }
        }
        if (!ok) break;
        if (world.checksum != expected) {
            state.SkipWithError("wrong result");
            break;
        }
    }
    lua_close(L);
}

// ---- Ours: the same types through the binding layer ----------------------------------------

// A VM with both classes, vec3, counter and actor0..actor49 bound, and compiled scripts; the
// layer's registry is released before the VM closes.
class BindBenchVm {
public:
    explicit BindBenchVm(BindBenchWorld& world) : m_vm(sq::openVM(1024, nullptr)) {
        if (m_vm == nullptr || !sq::registerBaseFunctions(*m_vm)) return;
        Sqrat::RootTable root(m_vm);
        {
            Sqrat::Class<BindBenchVec3> vec(m_vm, "Vec3");
            vec.Func("getX", &BindBenchVec3::getX)
                .Func("getY", &BindBenchVec3::getY)
                .Func("getZ", &BindBenchVec3::getZ);
            root.Bind("Vec3", vec);
            Sqrat::Class<BindBenchActor> actor(m_vm, "Actor");
            actor.Func("getPosition", &BindBenchActor::getPosition)
                .Func("getMoveSpeed", &BindBenchActor::getMoveSpeed)
                .Func("getState", &BindBenchActor::getState)
                .Func("setPosition", &BindBenchActor::setPosition)
                .Func("setState", &BindBenchActor::setState)
                .Func("setEmotionIcon", &BindBenchActor::setEmotionIcon)
                .Func("bump", &BindBenchActor::bump);
            root.Bind("Actor", actor);
        }
        root.Func("vec3", &bindBenchMakeVec3);
        root.SetValue("counter", &world.counter);
        for (int i = 0; i < kBindBenchBehaviours; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "actor%d", i);
            root.SetValue(name, world.actors[i].get());
        }
        m_ready = true;
    }
    BindBenchVm(const BindBenchVm&) = delete;
    BindBenchVm& operator=(const BindBenchVm&) = delete;
    ~BindBenchVm() {
        m_scripts.clear();
        if (m_vm == nullptr) return;
        Sqrat::ReleaseClassRegistry(m_vm);
        sq::closeVM(m_vm);
    }

    bool ready() const { return m_ready; }
    sq::VM* vm() const { return m_vm; }
    // The message of the last failure.
    std::string lastError() const {
        const sq::Value& e = sq::lastError(*m_vm);
        if (!e.is(sq::Type::String)) return "the script failed";
        return std::string(e.as<sq::String>()->bytes(), e.as<sq::String>()->length());
    }
    // Compiles a script to keep; null (the error in error) when it fails.
    Sqrat::Script* compile(const std::string& source, const char* name, std::string& error) {
        auto script = std::make_unique<Sqrat::Script>(m_vm);
        if (!script->CompileString(source, name)) {
            error = lastError();
            return nullptr;
        }
        m_scripts.push_back(std::move(script));
        return m_scripts.back().get();
    }

private:
    sq::VM* m_vm;
    bool m_ready = false;
    std::vector<std::unique_ptr<Sqrat::Script>> m_scripts;
};

void BM_BindCallOurs(benchmark::State& state) {
    BindBenchWorld world;
    BindBenchVm vm(world);
    std::string error;
    Sqrat::Script* script = vm.ready() ? vm.compile(kBindBenchCallOurs, "call", error) : nullptr;
    if (script == nullptr) {
        state.SkipWithError(vm.ready() ? error.c_str() : "no VM");
        return;
    }
    for (auto _ : state) {
        world.checksum = 0;
        if (!script->Run()) {
            state.SkipWithError(vm.lastError().c_str());
            break;
        }
        if (world.checksum != kBindBenchCalls) {
            state.SkipWithError("wrong result");
            break;
        }
    }
}

// The behaviours workload; with budget set, every run counts its instructions against the
// game's limit, as the game's script core runs them.
void bindBenchRunBehaviours(benchmark::State& state, bool budget) {
    BindBenchWorld world;
    BindBenchVm vm(world);
    if (!vm.ready()) {
        state.SkipWithError("no VM");
        return;
    }
    if (budget) sq::setInstructionBudget(*vm.vm(), nspSQ::kScriptInstructionBudget);
    std::vector<Sqrat::Script*> scripts;
    std::string error;
    for (int i = 0; i < kBindBenchBehaviours; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "behaviour%d", i);
        Sqrat::Script* script = vm.compile(bindBenchBehaviourSource(i, false), name, error);
        if (script == nullptr) {
            state.SkipWithError(error.c_str());
            return;
        }
        scripts.push_back(script);
    }
    const std::int64_t expected = bindBenchExpectedBehaviours();
    for (auto _ : state) {
        world.reset();
        bool ok = true;
        for (int frame = 0; frame < kBindBenchFrames && ok; ++frame) {
            for (Sqrat::Script* script : scripts) {
                if (!script->Run()) {
                    state.SkipWithError(vm.lastError().c_str());
                    ok = false;
                    break;
                }
            }
        }
        if (!ok) break;
        if (world.checksum != expected) {
            state.SkipWithError("wrong result");
            break;
        }
    }
}

void BM_BindBehavioursOurs(benchmark::State& state) { bindBenchRunBehaviours(state, false); }
void BM_BindBehavioursOursBudget(benchmark::State& state) { bindBenchRunBehaviours(state, true); }

BENCHMARK(BM_BindCallOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindCallLua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindBehavioursOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindBehavioursOursBudget)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BindBehavioursLua)->Unit(benchmark::kMillisecond);

Z64_BENCH_PAIR("bound call vs Lua 5.4", "BM_BindCallOurs", "BM_BindCallLua");
Z64_BENCH_PAIR("behaviours vs Lua 5.4", "BM_BindBehavioursOurs", "BM_BindBehavioursLua");
Z64_BENCH_PAIR("behaviours under the game's instruction budget vs Lua 5.4",
               "BM_BindBehavioursOursBudget", "BM_BindBehavioursLua");

}  // namespace
