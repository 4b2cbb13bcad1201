// Test fixture for post-effect functors that draw pictures: a rasterising device, the scene
// fixture's system, texture creator and effect, source textures with bright spots, the call log and
// golden checks against testdata/<name>.png (Z64_UPDATE_GOLDEN=1 rewrites them).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/posteffect/posteffect_core_test_support.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"

namespace mgfx::testing {

class PostEffectPictureTest : public PostEffectSceneTest {
protected:
    void configure(S_DX9_GD_CREATE_PARAM&, d3d9::Script& script) override {
        script.rasterize = true;
    }
    void TearDown() override {
        for (CDX9Texture* t : textures) t->release();
        textures.clear();
        PostEffectSceneTest::TearDown();
    }

    // A width x height A8R8G8B8 texture (released by the fixture), every texel opaque black.
    CDX9Texture* blackTexture(std::uint32_t width, std::uint32_t height) {
        CDX9Texture* t = device->createTexture(width, height, 1, FORMAT_A8R8G8B8, 0, 0);
        if (!t) return nullptr;
        textures.push_back(t);
        d3d9::IDirect3DSurface9* s = t->surface(0)->m_surface;
        for (std::uint32_t y = 0; y < height; ++y)
            for (std::uint32_t x = 0; x < width; ++x) setTexel(s, x, y, 0xFF000000u);
        return t;
    }
    // One texel of level 0 as an ARGB word.
    static void setTexel(d3d9::IDirect3DSurface9* s, std::uint32_t x, std::uint32_t y,
                         std::uint32_t argb) {
        std::memcpy(s->bytes() + y * s->pitch() + x * 4, &argb, 4);
    }
    static void setTexel(CDX9Texture* t, std::uint32_t x, std::uint32_t y, std::uint32_t argb) {
        setTexel(t->surface(0)->m_surface, x, y, argb);
    }
    // A black texture with a square of side `size` of colour argb whose top left is (x, y).
    CDX9Texture* spotTexture(std::uint32_t width, std::uint32_t height, std::uint32_t x,
                             std::uint32_t y, std::uint32_t size, std::uint32_t argb) {
        CDX9Texture* t = blackTexture(width, height);
        if (!t) return nullptr;
        for (std::uint32_t j = y; j < y + size && j < height; ++j)
            for (std::uint32_t i = x; i < x + size && i < width; ++i) setTexel(t, i, j, argb);
        return t;
    }

    // Level 0 of a texture (or a render target's surface) as a golden frame.
    static z64test::GoldenFrame frameOf(const std::string& name, d3d9::IDirect3DSurface9* s) {
        z64test::GoldenFrame frame;
        frame.name = name;
        frame.width = s->width();
        frame.height = s->height();
        frame.bgra.resize(std::size_t{frame.width} * frame.height * 4);
        for (unsigned y = 0; y < frame.height; ++y)
            std::memcpy(frame.bgra.data() + std::size_t{y} * frame.width * 4,
                        s->bytes() + std::size_t{y} * s->pitch(), std::size_t{frame.width} * 4);
        return frame;
    }
    // Empty when the texture's level 0 matches testdata/<name>.png beside the tests.
    static std::string checkGolden(const std::string& name, CDX9Texture* texture) {
        return z64test::goldenCheck(
            frameOf(name, texture->surface(0)->m_surface),
            z64test::sourceRoot() / "src/gfx/posteffect/testdata" / (name + ".png"),
            std::filesystem::current_path() / "golden_output");
    }

    std::size_t count(const std::string& text) const {
        const std::vector<std::string> lines = log();
        return static_cast<std::size_t>(
            std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }

    std::vector<CDX9Texture*> textures;  // released by the fixture
};

}  // namespace mgfx::testing
