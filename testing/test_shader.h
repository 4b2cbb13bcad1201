// A scripted shader for tests of code that draws with shaders: a pass count, an own parameter
// table given by names (index i is the i-th name), and a call log of activation, passes,
// commits (each with the parameter values the own block then holds) and the end of an item.
//
// Header only: it builds on the shader library, which the test programs that use it link.
// Made through mgfx::createShader, released like every shader. One thread, as CShader.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gfx/shader/shader.h"

namespace z64test {

// A parameter table whose names live with it. Keep it alive as long as a shader made with it.
class TestShaderTable {
public:
    struct Param {
        std::string name;
        std::uint8_t type = mgfx::SHADER_PARAM_FLOAT4;
    };
    explicit TestShaderTable(std::vector<Param> params) : m_params(std::move(params)) {
        for (const Param& p : m_params)
            m_descs.push_back(
                {p.name.c_str(), mgfx::SHADER_PARAM_VERTEX | mgfx::SHADER_PARAM_PIXEL, p.type, 0});
        m_table = {nullptr, 0, static_cast<std::uint32_t>(m_descs.size()), m_descs.data()};
    }
    TestShaderTable(const TestShaderTable&) = delete;
    TestShaderTable& operator=(const TestShaderTable&) = delete;

    // Null for a table without names (the shader then has no own block).
    const mgfx::SShaderParamTable* table() const { return m_params.empty() ? nullptr : &m_table; }
    const std::vector<Param>& params() const { return m_params; }

private:
    std::vector<Param> m_params;
    std::vector<mgfx::SShaderParamDesc> m_descs;
    mgfx::SShaderParamTable m_table{nullptr, 0, 0, nullptr};
};

class TestShader : public mgfx::CShader {
public:
    static const mgfx::SShaderParamTable* ownParameterTable() { return nullptr; }

    // A shader without a file on the device and state manager (null: the shared one), with the
    // table's own block (table may be null). One reference, or null.
    static TestShader* create(mgfx::CDX9GraphicsDevice* device, mgfx::CShaderStateManager* manager,
                              mgfx::IMemoryAllocator* allocator, const TestShaderTable* table,
                              std::uint32_t passes = 1, std::vector<std::string>* log = nullptr) {
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.allocator = allocator;
        info.ownTable = table ? table->table() : nullptr;
        info.stateManager = manager;
        TestShader* shader = mgfx::createShader<TestShader>(info);
        if (shader) {
            shader->passes = passes;
            shader->log = log;
        }
        return shader;
    }

    bool activate() override {
        record("begin");
        return activateResult;
    }
    std::uint32_t getTechniqueCount() const override { return passes; }
    bool setTechnique(std::int32_t t) override {
        record("pass " + std::to_string(t));
        if (t < 0 || static_cast<std::uint32_t>(t) >= passes) return false;
        m_technique = t;
        return true;
    }
    void clearTechnique() override {
        record("end pass");
        m_technique = -1;
    }
    bool commit() override {
        record("commit" + ownValues());
        return commitResult;
    }
    void endItem() override { record("end"); }
    void detachTextureSet() override {
        record("detach");
        CShader::detachTextureSet();
    }

    // " name=(v...)" for every parameter of the own block, in index order.
    std::string ownValues() const {
        std::string out;
        const mgfx::CShaderParameterBlock* block = ownBlock();
        if (!block || !block->m_table) return out;
        const mgfx::SShaderParamTable* t = block->m_table;
        for (std::uint32_t i = 0; i < t->count; ++i) {
            const mgfx::SShaderParamSlot* slot = block->slot(t->base + i);
            if (!slot) break;
            out += ' ';
            out += t->params[i].name;
            out += '=';
            out += valueText(t->params[i].type, slot->value);
        }
        return out;
    }

    std::uint32_t passes = 1;
    bool activateResult = true;
    bool commitResult = true;
    std::vector<std::string>* log = nullptr;

private:
    void record(const std::string& line) {
        if (log) log->push_back(line);
    }
    static std::string valueText(std::uint8_t type, const mgfx::SShaderParamValue& v) {
        char text[96];
        switch (type) {
            case mgfx::SHADER_PARAM_FLOAT:
                std::snprintf(text, sizeof text, "(%g)", static_cast<double>(v.f[0]));
                break;
            case mgfx::SHADER_PARAM_FLOAT2:
            case mgfx::SHADER_PARAM_FLOAT3:
            case mgfx::SHADER_PARAM_FLOAT4:
                std::snprintf(text, sizeof text, "(%g,%g,%g,%g)", static_cast<double>(v.f[0]),
                              static_cast<double>(v.f[1]), static_cast<double>(v.f[2]),
                              static_cast<double>(v.f[3]));
                break;
            case mgfx::SHADER_PARAM_INT:
            case mgfx::SHADER_PARAM_BOOL:
                std::snprintf(text, sizeof text, "(%d)", static_cast<int>(v.i[0]));
                break;
            default:
                std::snprintf(text, sizeof text, "(by reference)");
                break;
        }
        return text;
    }
};

}  // namespace z64test
