// Test fixtures for the stages of sample-data/: their packages and the loaders that read them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/collision/heightfield/height_field.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/model_resources.h"
#include "gfx/shader/terrain/terrain.h"
#include "gfx/shader/terrain/terrain_loader.h"
#include "gfx/shader/terrain_shader.h"
#include "scene/collision/collision_engine_world.h"
#include "scene/stage/field_stage_test_support.h"
#include "system/files/resource_objects.h"
#include "testing/failing_allocator.h"
#include "testing/known_answer.h"

namespace vantor::stage_test {

// The field stage's fixture with a stage's packages of sample-data/ and the graphics library's
// loaders for them.
class SampleDataStageTest : public FieldStageTest {
protected:
    // Writes the stage's object package of sample-data/ to the resource files, and its map
    // package first unless withMapPackage is false.
    void writeSamplePackages(const std::string& stageName, bool withMapPackage = true) {
        for (const char* suffix : {".vantor.gz", "_Obj.vantor.gz"}) {
            if (!withMapPackage && std::string(suffix) == ".vantor.gz") continue;
            const std::string path = "Field/" + stageName + "/" + stageName + suffix;
            const std::vector<std::uint8_t> bytes =
                z64test::readKnownAnswer("sample-data/Data/Win32/" + path);
            ASSERT_FALSE(bytes.empty()) << path;
            writeResource(path, bytes);
        }
    }
    // The texture, model, terrain shader and terrain loaders, and the terrain's height-field
    // reader.
    static void registerStageLoaders() {
        mgfx::registerTextureLoader();
        mgfx::registerModelLoader();
        registerTerrainShaderLoader();
        mgfx::registerTerrainLoader();
        mgfx::CTerrain::setHeightFieldReader(&mgfx::CCollisionHeightFieldData::load);
    }
    static void releaseStageLoaders() {
        mgfx::CTerrain::setHeightFieldReader(nullptr);
        setTerrainLoader(nullptr);
        setTerrainShaderLoader(nullptr);
        setModelLoader(nullptr);
        setTextureLoader(nullptr);
    }
};

// A stage of sample-data/ with the engine's collision world, whose heap must be empty again
// when the test ends.
class SampleGroundStageTest : public SampleDataStageTest {
protected:
    explicit SampleGroundStageTest(const char* stageName) : m_stageName(stageName) {}

    void SetUp() override {
        SampleDataStageTest::SetUp();
        if (HasFatalFailure()) return;
        world = acquireEngineCollisionWorld(&heap);
        ASSERT_NE(world, nullptr);
        writeSamplePackages(m_stageName);
        if (HasFatalFailure()) return;
        registerStageLoaders();
    }
    void TearDown() override {
        stage.reset();
        manager.reset();
        releaseEngineCollisionWorld();
        EXPECT_EQ(heap.live(), 0);
        releaseStageLoaders();
        SampleDataStageTest::TearDown();
    }

    z64test::FailingAllocator heap;
    mgfx::CCollisionWorld* world = nullptr;

private:
    const char* m_stageName;
};

}  // namespace vantor::stage_test
