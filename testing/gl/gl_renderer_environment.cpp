// With Z64_RENDERER=gl a test program linking this draws through the OpenGL back end: before its
// tests a global environment installs the back end for every device made, and golden pictures
// are compared within the tolerance (the expected images come from the software rasteriser),
// each one compared recorded in the file Z64_GL_GOLDEN_RECORD names. Without a context the
// program's tests are skipped, saying why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3d9/draw_backend.h"
#include "platform/gl/device_backend.h"
#include "testing/golden_image.h"

namespace z64test_gl {
namespace {

// Kept to the process end from here: surfaces may go after the tests, and the environment.
gl::DeviceBackend* g_backend = nullptr;

class GlRendererEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const char* renderer = std::getenv("Z64_RENDERER");
        if (renderer == nullptr || std::strcmp(renderer, "gl") != 0) return;
        std::filesystem::path record;
        if (const char* path = std::getenv("Z64_GL_GOLDEN_RECORD"); path != nullptr && *path) {
            record = path;
            std::error_code error;
            std::filesystem::create_directories(record.parent_path(), error);
            std::ofstream(record, std::ios::trunc);
        }
        std::string why;
        g_backend = gl::DeviceBackend::create(&why).release();
        backend_ = g_backend;
        if (backend_ == nullptr) {
            // The coverage check reads this line and is skipped too.
            if (!record.empty()) std::ofstream(record) << "no OpenGL context: " << why << '\n';
            GTEST_SKIP() << "no OpenGL context: " << why;
        }
        static const z64test::GoldenTolerance tolerance;
        z64test::setGoldenTolerance(&tolerance, record);
        d3d9::setDrawBackend(backend_);
        std::fprintf(stderr, "drawing through OpenGL (%s)\n", backend_->renderer().c_str());
    }

    void TearDown() override {
        if (backend_ == nullptr) return;
        d3d9::setDrawBackend(nullptr);
        z64test::setGoldenTolerance(nullptr);
        EXPECT_FALSE(backend_->failed()) << "the OpenGL back end stopped drawing";
        EXPECT_GT(backend_->draws(), 0u) << "nothing was drawn through OpenGL";
    }

private:
    gl::DeviceBackend* backend_ = nullptr;
};

[[maybe_unused]] const ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new GlRendererEnvironment);

}  // namespace
}  // namespace z64test_gl
