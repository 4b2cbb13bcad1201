// A large layout's frame: 2,020 nodes (sprites, quads and lines under two levels of transformed
// groups, a tenth of them moved or recoloured each frame) and 200 text nodes of 20 to 40
// characters (ASCII and kana in code page 932, laid out with the generated main-font tables
// and drawn untextured: the font textures are not loaded; a tenth of them change text each
// frame and lay out again) through animate, the world transforms, the dirty pass and the
// tree-order render on the stand-in device with its call log off and 2D shaders that only take
// their parameters; beside the same world-matrix and world-colour pass over a flat array with
// GLM (the text nodes included as plain nodes: it has no text layout); and that pass of the
// layout alone.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/memory/text.h"
#include "bench_pairs.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"
#include "scene/prim2d/prim2d.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/test_shader.h"
#include "ui/database/ui_database.h"
#include "ui/kinds/ui_primitive_nodes.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/text/font_manager.h"
#include "ui/text/ui_text.h"

namespace {

constexpr int kUIBenchGroups = 20;
constexpr int kUIBenchSubGroups = 4;
constexpr int kUIBenchLeaves = 24;
constexpr int kUIBenchTextsPerGroup = 10;
constexpr float kUIBenchDt = 1.0f / 60.0f;

// Text n (0..199) of the layout: 20 to 40 characters, ASCII words and kana, as UTF-8; the
// second form differs in its first word, so that a change lays out again.
std::string uiBenchTextUtf8(int n, bool second) {
    static const char* const kana[] = {"あ", "い", "う", "え", "お", "カ", "キ", "ク", "ケ", "コ",
                                       "さ", "し", "す", "せ", "そ", "タ", "チ", "ツ", "テ", "ト"};
    const int length = 20 + n % 21;
    std::string out = second ? "Gold " : "Item ";
    out += static_cast<char>('0' + n / 100);
    out += static_cast<char>('0' + n / 10 % 10);
    out += static_cast<char>('0' + n % 10);
    out += ' ';
    for (int c = 9; c < length; ++c) {
        if (c % 7 == 0)
            out += ' ';
        else
            out += kana[(n + c) % 20];
    }
    return out;
}

// A 2D shader that only takes its parameters: one pass, nothing logged.
class UILayoutBenchShader : public mgfx::CShader {
public:
    std::uint32_t getTechniqueCount() const override { return 1; }
    bool activate() override { return true; }
    bool setTechnique(std::int32_t t) override {
        m_technique = t;
        return t == 0;
    }
    void clearTechnique() override { m_technique = -1; }
    bool commit() override { return true; }
    void endItem() override {}
};

// A device, engine heaps, the state manager, the 2D pool with three 2D shaders, the database
// manager and the layout.
struct UILayoutBench {
    UILayoutBench() {
        d3d9::setCallLogDefault(0);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(16u << 20);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ok = device != nullptr && device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true);
        if (!ok) return;
        device->getD3DDevice()->enableCallLog(0);
        manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        vantor::createPrim2DVertexPool();
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.allocator = &heaps->main();
        info.ownTable = table.table();
        info.stateManager = manager;
        shader = mgfx::createShader<UILayoutBenchShader>(info);
        vantor::setPrim2DShaders(shader, shader, shader);
        vantor::lookupPrim2DShaderHandles();
        fonts = std::make_unique<vantor::JFontManager>();
        fonts->createFonts();
        databases = std::make_unique<vantor::UIDataBaseMgr>();
        db = std::make_unique<vantor::UIDataBase>();
        ok = manager != nullptr && shader != nullptr && vantor::getPrim2DVertexPool() != nullptr &&
             build();
    }
    ~UILayoutBench() {
        db.reset();
        databases.reset();
        fonts.reset();
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::lookupPrim2DShaderHandles();
        if (shader) shader->release();
        vantor::destroyPrim2DVertexPool();
        if (manager) manager->release();
        if (device) device->release();
        if (factory) factory->Release();
        heaps.reset();
    }
    UILayoutBench(const UILayoutBench&) = delete;
    UILayoutBench& operator=(const UILayoutBench&) = delete;

    vantor::UINode* add(std::int32_t kind, vantor::UINode* parent, float x, float y, float angle) {
        vantor::UINode* node = vantor::createUINodeByKind(db.get(), kind);
        if (node == nullptr) return nullptr;
        node->attachTo(parent, true);
        node->position = Vector4{x, y, 0.0f, 0.0f};
        node->rotation = Vector4{0.0f, 0.0f, angle, 0.0f};
        nodes.push_back(node);
        return node;
    }

    // Groups spread over the screen, sub-groups rotated and scaled inside them, leaves cycling
    // through the three primitive kinds.
    bool build() {
        db->clear(true);
        vantor::UINode* root = db->getRoot();
        if (root == nullptr) return false;
        for (int g = 0; g < kUIBenchGroups; ++g) {
            vantor::UINode* group = add(vantor::UI_KIND_NODE, root, 60.0f * (g % 5) + 40.0f,
                                        160.0f * static_cast<float>(g / 5) + 20.0f, 0.0f);
            if (group == nullptr) return false;
            for (int s = 0; s < kUIBenchSubGroups; ++s) {
                vantor::UINode* sub =
                    add(vantor::UI_KIND_NODE, group, 10.0f * s, 30.0f * s, 0.05f * s);
                if (sub == nullptr) return false;
                sub->scale = Vector4{0.9f, 0.9f, 1.0f, 0.0f};
                for (int l = 0; l < kUIBenchLeaves; ++l) {
                    static const std::int32_t kinds[3] = {
                        vantor::UI_KIND_SPRITE, vantor::UI_KIND_QUADS, vantor::UI_KIND_LINES};
                    vantor::UINode* leaf = add(kinds[l % 3], sub, 8.0f * l, 4.0f * (l % 5), 0.0f);
                    if (leaf == nullptr || !fill(leaf)) return false;
                }
            }
            for (int t = 0; t < kUIBenchTextsPerGroup; ++t) {
                if (!addText(group, static_cast<int>(texts.size()), 24.0f * t)) return false;
            }
        }
        return true;
    }

    // A text node under the group with both forms of its text; it starts with the first.
    bool addText(vantor::UINode* group, int n, float y) {
        vantor::UINode* node = vantor::createUINodeByKind(db.get(), vantor::UI_KIND_TEXT);
        vantor::UIText* text = node != nullptr ? node->asText() : nullptr;
        if (text == nullptr) return false;
        text->attachTo(group, true);
        text->position = Vector4{0.0f, y, 0.0f, 0.0f};
        UIBenchText entry{text,
                          {vantor::utf8ToShiftJis(uiBenchTextUtf8(n, false).c_str()),
                           vantor::utf8ToShiftJis(uiBenchTextUtf8(n, true).c_str())}};
        if (entry.forms[0].empty() || entry.forms[1].empty()) return false;
        text->setText(entry.forms[0].c_str());
        texts.push_back(std::move(entry));
        return true;
    }

    static bool fill(vantor::UINode* leaf) {
        if (vantor::UISprite* sprite = leaf->asSprite()) {
            if (sprite->getPrimitive() == nullptr) return false;
            sprite->getPrimitive()->setRect(0.0f, 0.0f, 0.0f, 16.0f, 16.0f);
        } else if (vantor::UIQuads* quads = leaf->asQuads()) {
            if (quads->getPrimitive() == nullptr) return false;
            quads->getPrimitive()->setQuadCount(2, nullptr);
            quads->getPrimitive()->setQuadPosSize(0, 0.0f, 0.0f, 0.0f, 8.0f, 8.0f);
            quads->getPrimitive()->setQuadPosSize(1, 8.0f, 8.0f, 0.0f, 8.0f, 8.0f);
        } else if (vantor::UILines* lines = leaf->asLines()) {
            if (lines->getPrimitive() == nullptr) return false;
            lines->getPrimitive()->setLineCount(2);
            const float a[3] = {0.0f, 0.0f, 0.0f};
            const float b[3] = {12.0f, 6.0f, 0.0f};
            const float c[3] = {0.0f, 12.0f, 0.0f};
            lines->getPrimitive()->setLine(0, a, b);
            lines->getPrimitive()->setLine(1, b, c);
        }
        return true;
    }

    // Every tenth node moves or changes colour, alternately.
    void change(std::uint32_t frame) {
        for (std::size_t i = frame % 10; i < nodes.size(); i += 10) {
            vantor::UINode* node = nodes[i];
            if ((i / 10) % 2 == 0) {
                node->position.x += (frame & 1) != 0 ? 1.0f : -1.0f;
            } else {
                node->color.g = static_cast<std::uint8_t>(128 + (frame & 63));
            }
        }
        // Every tenth text takes its other form.
        for (std::size_t i = frame % 10; i < texts.size(); i += 10)
            texts[i].node->setText(texts[i].forms[(frame / 10 + 1) & 1].c_str());
    }

    struct UIBenchText {
        vantor::UIText* node;
        std::string forms[2];
    };

    std::unique_ptr<z64test::BareSystem> system = std::make_unique<z64test::BareSystem>(16u << 20);
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    z64test::TestShaderTable table{{{"materialColor", mgfx::SHADER_PARAM_FLOAT4},
                                    {"maskFlag", mgfx::SHADER_PARAM_BOOL},
                                    {"ignoreVtxColorFlag", mgfx::SHADER_PARAM_BOOL}}};
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CShaderStateManager* manager = nullptr;
    UILayoutBenchShader* shader = nullptr;
    std::unique_ptr<vantor::JFontManager> fonts;
    std::unique_ptr<vantor::UIDataBaseMgr> databases;
    std::unique_ptr<vantor::UIDataBase> db;
    std::vector<vantor::UINode*> nodes;
    std::vector<UIBenchText> texts;
    bool ok = false;
};

void BM_UILayoutFrame(benchmark::State& state) {
    UILayoutBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    std::uint32_t frame = 0;
    for (auto _ : state) {
        bench.change(frame++);
        bench.db->animate(kUIBenchDt);
        bench.db->updateTransforms();
        bench.databases->updateDirtyPrimitives();
        bench.db->render(false);
    }
    benchmark::DoNotOptimize(bench.db->getRoot()->getWorldColor());
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = static_cast<double>(bench.db->nodeCount());
    std::uint32_t glyphs = 0;
    for (const UILayoutBench::UIBenchText& text : bench.texts)
        glyphs += text.node->getJText()->placementCount();
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_UILayoutFrame)->Unit(benchmark::kMicrosecond);

// The world-matrix and world-colour pass of the same frame alone.
void BM_UILayoutWorldPass(benchmark::State& state) {
    UILayoutBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    std::uint32_t frame = 0;
    for (auto _ : state) {
        bench.change(frame++);
        bench.db->updateTransforms();
    }
    benchmark::DoNotOptimize(bench.db->getRoot()->getWorldColor());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UILayoutWorldPass)->Unit(benchmark::kMicrosecond);

// The peer: the same tree as a flat array in parent-first order.
struct UIFlatNode {
    int parent;
    glm::vec3 position;
    float angle;
    glm::vec3 scale;
    std::uint8_t color[4];
    glm::mat4 world;
    std::uint8_t worldColor[4];
};

std::vector<UIFlatNode> uiFlatLayout() {
    std::vector<UIFlatNode> out;
    auto add = [&out](int parent, float x, float y, float angle, float scale) {
        UIFlatNode n{};
        n.parent = parent;
        n.position = glm::vec3(x, y, 0.0f);
        n.angle = angle;
        n.scale = glm::vec3(scale, scale, 1.0f);
        for (std::uint8_t& c : n.color) c = 255;
        out.push_back(n);
        return static_cast<int>(out.size()) - 1;
    };
    const int root = add(-1, 0.0f, 0.0f, 0.0f, 1.0f);
    for (int g = 0; g < kUIBenchGroups; ++g) {
        const int group = add(root, 60.0f * (g % 5) + 40.0f,
                              160.0f * static_cast<float>(g / 5) + 20.0f, 0.0f, 1.0f);
        for (int s = 0; s < kUIBenchSubGroups; ++s) {
            const int sub = add(group, 10.0f * s, 30.0f * s, 0.05f * s, 0.9f);
            for (int l = 0; l < kUIBenchLeaves; ++l) add(sub, 8.0f * l, 4.0f * (l % 5), 0.0f, 1.0f);
        }
        for (int t = 0; t < kUIBenchTextsPerGroup; ++t) add(group, 0.0f, 24.0f * t, 0.0f, 1.0f);
    }
    return out;
}

std::uint8_t uiFlatModulate(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>(std::uint32_t{a} * b / 255u);
}

void BM_UIFlatGlmFrame(benchmark::State& state) {
    std::vector<UIFlatNode> nodes = uiFlatLayout();
    const glm::mat4 identity(1.0f);
    std::uint32_t frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 1 + frame % 10; i < nodes.size(); i += 10) {
            if (((i - 1) / 10) % 2 == 0)
                nodes[i].position.x += (frame & 1) != 0 ? 1.0f : -1.0f;
            else
                nodes[i].color[1] = static_cast<std::uint8_t>(128 + (frame & 63));
        }
        ++frame;
        for (UIFlatNode& n : nodes) {
            glm::mat4 local = glm::translate(identity, n.position);
            local = glm::rotate(local, n.angle, glm::vec3(0.0f, 0.0f, 1.0f));
            local = glm::scale(local, n.scale);
            if (n.parent < 0) {
                n.world = local;
                for (int c = 0; c < 4; ++c) n.worldColor[c] = n.color[c];
            } else {
                const UIFlatNode& p = nodes[static_cast<std::size_t>(n.parent)];
                n.world = p.world * local;
                for (int c = 0; c < 4; ++c)
                    n.worldColor[c] = uiFlatModulate(p.worldColor[c], n.color[c]);
            }
        }
        benchmark::DoNotOptimize(nodes.back().world);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["nodes"] = static_cast<double>(nodes.size());
}
BENCHMARK(BM_UIFlatGlmFrame)->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("2,000-node layout frame vs flat GLM world pass", "BM_UILayoutFrame",
               "BM_UIFlatGlmFrame");
Z64_BENCH_PAIR("2,000-node layout world pass vs flat GLM world pass", "BM_UILayoutWorldPass",
               "BM_UIFlatGlmFrame");

}  // namespace
