// Tests of the 2D primitives: a device with engine heaps and the engine's vertex pool, small
// 2D shaders made from written shader files that log their pass protocol and the values they
// are given, and readers of the device buffer and call log.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/device_test_support.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_file.h"
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/engine_heaps.h"
#include "testing/failing_allocator.h"
#include "testing/platform_hooks.h"
#include "testing/shader_file_writer.h"

namespace vantor::prim2d_test {

// The parameters of the 2D shaders, in the shader's own block.
inline const mgfx::SShaderParamDesc kPrim2DTestParams[] = {
    {"materialColor", mgfx::SHADER_PARAM_VERTEX | mgfx::SHADER_PARAM_PIXEL,
     mgfx::SHADER_PARAM_FLOAT4, 0},
    {"maskFlag", mgfx::SHADER_PARAM_PIXEL, mgfx::SHADER_PARAM_BOOL, 0},
    {"ignoreVtxColorFlag", mgfx::SHADER_PARAM_PIXEL, mgfx::SHADER_PARAM_BOOL, 0},
};
// The count 3 has to match the entries of kPrim2DTestParams. An entry's position is also its slot
// number, since slotValue finds the index by name and reads the slot of that index.
inline const mgfx::SShaderParamTable kPrim2DTestTable{nullptr, 0, 3, kPrim2DTestParams};
// A shader that has only the colour (no mask or vertex-colour switch), placed second.
inline const mgfx::SShaderParamDesc kPrim2DTestColorOnlyParams[] = {
    {"other", mgfx::SHADER_PARAM_VERTEX, mgfx::SHADER_PARAM_FLOAT4, 0},
    {"materialColor", mgfx::SHADER_PARAM_VERTEX, mgfx::SHADER_PARAM_FLOAT4, 0},
};
// With materialColor at index 1, code that took the colour to be parameter 0 would write into
// "other" instead. A commit with this table logs m=-1 and i=-1, because neither flag is found.
inline const mgfx::SShaderParamTable kPrim2DTestColorOnlyTable{nullptr, 0, 2,
                                                               kPrim2DTestColorOnlyParams};

// Logs its pass protocol as "<tag>:<step>"; a commit logs what the draw would use:
// "<tag>:commit c=r,g,b,a m=mask i=ignore t=tx,ty" (material colour, the two flags and the
// translation of palette entry 0). Begin answers 'beginResult'.
class Prim2DLogShader : public mgfx::CShader {
public:
    // The step is logged before the answer is given, so a refused begin still shows in the log.
    bool activate() override {
        note("begin");
        return beginResult;
    }
    // The technique index becomes part of the step: index 0 of a shader tagged T gives "T:pass0".
    bool setTechnique(std::int32_t t) override {
        note("pass" + std::to_string(t));
        m_technique = t;
        return true;
    }
    void clearTechnique() override {
        note("endpass");
        // -1 stands for no technique, as 0 is a valid index.
        m_technique = -1;
    }
    void endItem() override { note("endpasses"); }
    void detachTextureSet() override { note("end"); }
    // Values are read from the block at the moment of the commit, so the line shows what had been
    // set by then. A parameter that the table lacks prints as -1, and without a state manager the
    // translation prints as 0,0.
    bool commit() override {
        const float* color = slotValue("materialColor");
        const float* mask = slotValue("maskFlag");
        const float* ignore = slotValue("ignoreVtxColorFlag");
        const float* palette = m_stateManager ? m_stateManager->paletteStorage() : nullptr;
        char text[160];
        // With %g a colour of 1, 0.5, 0, 1 prints as "c=1,0.5,0,1", the form expected strings must
        // use. Palette elements 3 and 7 are the last ones of the first two rows of four floats,
        // where x and y translation are kept.
        std::snprintf(text, sizeof text, "commit c=%g,%g,%g,%g m=%d i=%d t=%g,%g",
                      color ? color[0] : -1.0, color ? color[1] : -1.0, color ? color[2] : -1.0,
                      color ? color[3] : -1.0, mask ? bits(mask) : -1, ignore ? bits(ignore) : -1,
                      palette ? palette[3] : 0.0, palette ? palette[7] : 0.0);
        note(text);
        return true;
    }

    // Null when the shader has no own block or the table has no such name. Otherwise the pointer
    // leads into the slot itself, so later changes show through it.
    const float* slotValue(const char* name) const {
        if (!m_ownBlock) return nullptr;
        const std::int32_t i = mgfx::findShaderParameterIndex(m_ownBlock->m_table, name);
        if (i < 0) return nullptr;
        return m_ownBlock->slot(static_cast<std::uint32_t>(i))->value.f;
    }

    std::string tag;
    std::vector<std::string>* log = nullptr;
    bool beginResult = true;

private:
    // A flag is stored as a 32-bit integer in the slot's float storage. Copying the bytes gives
    // the integer back, where reading it as a float would turn 1 into a tiny fraction.
    static int bits(const float* value) {
        std::int32_t i;
        std::memcpy(&i, value, 4);
        return i;
    }
    void note(const std::string& step) {
        if (log) log->push_back(tag + ":" + step);
    }
};

// Fixture that owns one reference to the state manager and to each shader and file it makes.
// TearDown gives them back in dependency order and then checks that nothing is left.
class Prim2DTest : public mgfx::testing::DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the device is used.
        if (HasFatalFailure()) return;
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(manager, nullptr);
        createPrim2DVertexPool();
        ASSERT_NE(getPrim2DVertexPool(), nullptr);
        ASSERT_NE(getPrim2DVertexPool()->buffer(), nullptr);
        clearLog();
    }
    void TearDown() override {
        // The roles are emptied and the handles looked up again first, so the 2D code does not go
        // on naming shaders that are released below.
        setPrim2DShaders(nullptr, nullptr, nullptr);
        lookupPrim2DShaderHandles();
        for (mgfx::CShader* s : shaders) s->release();
        shaders.clear();
        for (mgfx::CShaderFile* f : files) f->release();
        files.clear();
        // The pool releases its declaration and buffer here, while the base class still has the
        // device.
        destroyPrim2DVertexPool();
        if (manager) {
            // An answer of 0 means this was the last reference; one still held elsewhere fails the
            // test.
            EXPECT_EQ(manager->release(), 0);
        }
        EXPECT_EQ(allocator.live(), 0);
        DeviceTest::TearDown();
    }

    // A logging 2D shader of 'passes' passes with the given own table.
    Prim2DLogShader* makeShader(const std::string& tag, std::uint32_t passes = 1,
                                const mgfx::SShaderParamTable* table = &kPrim2DTestTable) {
        z64test::ShaderFilePlan plan;
        plan.name = tag;
        plan.vertexProfile = 32;
        plan.pixelProfile = 65568;
        // A pass is a technique of the file, which is why setTechnique logs the pass steps.
        plan.techniqueCount = passes;
        plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
        plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
        z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        mgfx::CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        mgfx::CShaderFile* file = mgfx::loadShaderFile(&stream, &allocator, &allocator);
        // ADD_FAILURE with a return is used because the ASSERT macros do not compile in a function
        // that returns a value.
        if (!file) {
            ADD_FAILURE() << "shader file of " << tag << " not loaded";
            return nullptr;
        }
        // Listed before the shader is created, so TearDown releases the file even when creation
        // fails.
        files.push_back(file);
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.ownTable = table;
        info.stateManager = manager;
        auto* shader = mgfx::createShader<Prim2DLogShader>(info);
        if (!shader) {
            ADD_FAILURE() << "shader " << tag << " not created";
            return nullptr;
        }
        // Tag and log are set after creation, so steps taken during creation are not logged.
        shader->tag = tag;
        shader->log = &shaderLog;
        shaders.push_back(shader);
        return shader;
    }

    // The three roles as "T" (textured), "C" (colour only) and "H" (HDR off), indices looked up.
    void makeRoleShaders(std::uint32_t passes = 1) {
        textured = makeShader("T", passes);
        colorOnly = makeShader("C", passes);
        hdrOff = makeShader("H", passes);
        // Roles are set before the lookup, which works on the shaders set at that time.
        setPrim2DShaders(textured, colorOnly, hdrOff);
        lookupPrim2DShaderHandles();
    }

    // Device buffer vertices first .. first + count.
    std::vector<VNPrim2DVertex> deviceVertices(std::uint32_t first, std::uint32_t count) {
        std::vector<VNPrim2DVertex> out(count);
        mgfx::CDX9VertexStream* buffer = getPrim2DVertexPool()->buffer();
        void* data = buffer->lock(0);
        if (!data) {
            ADD_FAILURE() << "the device buffer could not be read";
            return out;
        }
        // The lock gives the start of the buffer, so the offset is added here: vertex 10 starts at
        // byte 280.
        std::memcpy(out.data(), static_cast<const std::uint8_t*>(data) + first * 28u,
                    count * sizeof(VNPrim2DVertex));
        buffer->unlock();
        return out;
    }
    std::vector<VNPrim2DVertex> deviceVerticesOf(const VNPrimBase2D& prim) {
        if (!prim.region()) return {};
        // Covers the whole capacity, including vertices that the primitive has reserved but not
        // filled.
        return deviceVertices(prim.region()->firstVertex(), prim.getCapacity());
    }

    // Log lines that begin with any of the prefixes, in order.
    std::vector<std::string> callsOf(const std::vector<std::string>& prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : log())
            for (const std::string& p : prefixes)
                if (line.compare(0, p.size(), p) == 0) {
                    out.push_back(line);
                    // A line that matches several prefixes is listed once.
                    break;
                }
        return out;
    }
    // The parenthesis keeps longer names such as DrawPrimitiveUP out of the count.
    std::size_t drawCount() const { return calls("DrawPrimitive(").size(); }
    // Shader log lines that contain 'part'.
    std::vector<std::string> shaderSteps(const std::string& part) const {
        std::vector<std::string> out;
        // The match is anywhere in the line, so "pass" also finds "endpass" and "endpasses".
        for (const std::string& line : shaderLog)
            if (line.find(part) != std::string::npos) out.push_back(line);
        return out;
    }
    void clearAll() {
        clearLog();
        shaderLog.clear();
    }

    d3d9::Script& script() { return factory->script(); }

    z64test::ScopedEngineHeaps heaps{8u << 20};
    mgfx::CShaderStateManager* manager = nullptr;
    // Serves the shader files and shaders, so its live count in TearDown speaks of them alone.
    z64test::FailingAllocator allocator;
    std::vector<mgfx::CShaderFile*> files;
    std::vector<mgfx::CShader*> shaders;
    std::vector<std::string> shaderLog;
    // The role pointers hold no reference of their own; the list of shaders does. They are null
    // until makeRoleShaders runs.
    Prim2DLogShader* textured = nullptr;
    Prim2DLogShader* colorOnly = nullptr;
    Prim2DLogShader* hdrOff = nullptr;
};

}  // namespace vantor::prim2d_test
