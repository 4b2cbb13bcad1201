// Test helpers of the accessory tests: a recording accessory and its creator, which log every
// slot call as "<name>:<call>" into a test-owned log and can be told to refuse or to act.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "gfx/shader/shader.h"
#include "gfx/shader/shader_accessory.h"

namespace mgfx::testing {

using AccessoryLog = std::vector<std::string>;

// What a recording accessory answers and does.
struct AccessoryBehaviour {
    bool ready = true;
    bool activate = true;
    CShaderParameterBlock* block = nullptr;    // answered by createParameterBlock
    const SShaderParamTable* table = nullptr;  // null: linkParameterNames keeps the head
    std::int32_t variationOnCommit = -1;       // selected once from onCommit when not negative
};

class RecordingAccessory : public CShaderAccessory {
public:
    RecordingAccessory(std::string name, AccessoryLog* log, const AccessoryBehaviour& behaviour)
        : name(std::move(name)), log(log), behaviour(behaviour) {}
    ~RecordingAccessory() override { note("destroy"); }
    const SShaderParamTable* linkParameterNames(const SShaderParamTable* head) override {
        note("link");
        return behaviour.table ? behaviour.table : head;
    }
    CShaderParameterBlock* createParameterBlock(IMemoryAllocator* /*allocator*/) override {
        note("block");
        return behaviour.block;
    }
    bool isReady(CShader* /*shader*/) override {
        note("ready");
        return behaviour.ready;
    }
    bool onActivate(CShader* /*shader*/) override {
        note("activate");
        return behaviour.activate;
    }
    void onDetach(CShader* /*shader*/) override { note("detach"); }
    void onCommit(CShader* shader) override {
        // The status as the accessory sees it: inside the commit, row resolved.
        note(std::string("commit") +
             ((shader->status() & CShader::IN_DECORATED_COMMIT) ? "+" : "-") +
             ((shader->status() & CShader::TECHNIQUES_STALE) ? "stale" : ""));
        if (behaviour.variationOnCommit >= 0) {
            const auto n = static_cast<std::uint32_t>(behaviour.variationOnCommit);
            behaviour.variationOnCommit = -1;
            shader->selectVariation(n);
        }
    }
    void onSetupTechnique(CShader* /*shader*/) override { note("setup"); }
    void onSetParameter(std::uint32_t id, const void* /*value*/, void* /*resource*/,
                        CShader* /*shader*/) override {
        note("param" + std::to_string(id));
    }

    void note(const std::string& call) {
        if (log) log->push_back(name + ":" + call);
    }

    std::string name;
    AccessoryLog* log;
    AccessoryBehaviour behaviour;
};

// Registers under 'name' while it lives.
class RecordingAccessoryCreator : public CShaderAccessoryCreator {
public:
    RecordingAccessoryCreator(const char* name, AccessoryLog* log)
        : CShaderAccessoryCreator(name), log(log) {}
    std::uint32_t getParameterCount(const std::uint8_t* /*record*/) const override {
        return parameterCount;
    }
    std::size_t getAccessorySize(const std::uint8_t* /*record*/) const override {
        return sizeof(RecordingAccessory) + extraBytes;
    }
    CShaderAccessory* createAccessory(void* memory, const std::uint8_t* /*record*/) override {
        ++created;
        if (refuse) return nullptr;
        return new (memory) RecordingAccessory(name(), log, behaviour);
    }

    AccessoryLog* log;
    AccessoryBehaviour behaviour;
    bool refuse = false;
    std::size_t extraBytes = 0;
    std::uint32_t parameterCount = 0;
    int created = 0;
};

// An accessory record as a shader file holds it.
inline std::vector<std::uint8_t> accessoryRecord(
    const std::string& name, std::uint32_t flags,
    const std::vector<std::pair<std::string, std::uint32_t>>& settings = {}) {
    std::vector<std::uint8_t> out;
    auto word = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    word(hashAccessoryName(name.c_str()));
    word(flags);
    word(static_cast<std::uint32_t>(settings.size()));
    for (const auto& s : settings) {
        word(hashAccessoryName(s.first.c_str()));
        word(s.second);
    }
    for (char c : name) out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
    return out;
}

}  // namespace mgfx::testing
