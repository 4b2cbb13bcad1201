// The renderers as call logs: device states of the stencil and alpha masks interleaved with the
// nodes' draws and the blend words they are handed; the plain visit's skips; depth sorting.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scene/prim2d/prim2d_test_support.h"
#include "ui/database/ui_database.h"
#include "ui/node/ui_enums.h"
#include "ui/node/ui_node.h"
#include "ui/pointer/ui_screen_pointer.h"
#include "ui/render/ui_traversers.h"

namespace vantor {
namespace rnd_test {

// The device render states the mask passes touch, by name.
const std::map<unsigned, const char*> kRndStateNames = {
    {15, "alphaTest"},   {24, "alphaRef"},     {25, "alphaFunc"},        {52, "stencil"},
    {53, "stencilFail"}, {54, "stencilZFail"}, {55, "stencilPass"},      {56, "stencilFunc"},
    {57, "stencilRef"},  {58, "stencilMask"},  {59, "stencilWriteMask"}, {168, "colorWrite"},
};

// One log of the device's mask states, clears and draws and of the nodes' draws, in order.
class RndCallLog {
public:
    explicit RndCallLog(mgfx::testing::DeviceTest* test) : m_test(test) {}
    // Moves the device calls logged since the last pull into the log.
    void pull();
    void note(const std::string& line) {
        pull();
        lines.push_back(line);
    }
    std::vector<std::string> take() {
        pull();
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;

private:
    mgfx::testing::DeviceTest* m_test;
};

// A node that logs its draw with the blend word it would use: the renderer's override, or
// "own".
class RndLogNode : public UINode {
public:
    RndLogNode(UIDataBase* database, RndCallLog* log, std::int32_t kind)
        : UINode(database), m_log(log), m_kind(kind) {}
    void draw(UIRendererBase* renderer) override {
        char word[32];
        if (renderer->blendOverride != 0)
            std::snprintf(word, sizeof word, "0x%x", renderer->blendOverride);
        else
            std::snprintf(word, sizeof word, "own");
        m_log->note("draw " + name() + " " + word);
    }
    std::int32_t getKind() const override { return m_kind; }
    std::int32_t getAlphaBlend() const override { return blend; }
    std::int32_t blend = UI_ALPHA_BLEND_AVE;

private:
    RndCallLog* m_log;
    std::int32_t m_kind;
};

// A device with the 2D pool and shaders (the alpha fill draws its full-screen sprite), a
// database, and hand-built trees of logging nodes.
class RndTest : public prim2d_test::Prim2DTest {
protected:
    void SetUp() override {
        Prim2DTest::SetUp();
        if (HasFatalFailure()) return;
        makeRoleShaders();
        db = std::make_unique<UIDataBase>();
        db->clear(false);
        scrambleStates();
    }
    void TearDown() override {
        nodes.clear();
        db.reset();
        Prim2DTest::TearDown();
    }

    // Every mask state away from what the passes set, so each setter shows in the log.
    void scrambleStates() {
        device->setStencilEnable(false);
        device->setStencilWriteMask(0x0F);
        device->setStencilFunc(0, 0, 0xFF);
        device->setStencilOps(1, 1, 1);
        device->setAlphaTestEnable(true);
        device->setAlphaTest(1, 0);
        device->setColorWriteEnable(0, true, false);
        clearLog();
    }

    RndLogNode* add(const std::string& name, UINode* parent, std::int32_t kind = UI_KIND_SPRITE) {
        nodes.push_back(std::make_unique<RndLogNode>(db.get(), &calls, kind));
        RndLogNode* node = nodes.back().get();
        node->setName(name);
        if (parent) node->attachTo(parent, true);
        return node;
    }
    // World transforms and colours of the tree, then a walk with the renderer.
    void render(UINode* root, UIRendererBase* renderer) {
        root->updateWorldTransform(true);
        root->updateWorldColor();
        UIRendererTraverser walk(renderer, db.get());
        root->traverse(&walk);
    }

    std::unique_ptr<UIDataBase> db;
    std::vector<std::unique_ptr<RndLogNode>> nodes;
    RndCallLog calls{this};

    friend class RndCallLog;
    std::vector<std::string> deviceLines() {
        std::vector<std::string> out = log();
        clearLog();
        return out;
    }
};

void RndCallLog::pull() {
    for (const std::string& line : static_cast<RndTest*>(m_test)->deviceLines()) {
        unsigned state = 0, value = 0;
        if (std::sscanf(line.c_str(), "SetRenderState(%u,%u)", &state, &value) == 2) {
            auto it = kRndStateNames.find(state);
            if (it == kRndStateNames.end()) continue;
            char text[64];
            std::snprintf(text, sizeof text, value > 0xFFFF ? "%s=0x%x" : "%s=%u", it->second,
                          value);
            lines.push_back(text);
        } else if (line.rfind("Clear(", 0) == 0) {
            lines.push_back(line);
        } else if (line.rfind("Draw", 0) == 0) {
            lines.push_back("device draw");
        }
    }
}

// The states of the stencil passes (device values: comparison ALWAYS 8, EQUAL 3, GREATEREQUAL
// 7; operation KEEP 1, REPLACE 3) and of the database's restore after each root.
TEST_F(RndTest, StencilCreateAndMaskedSequences) {
    RndLogNode* root = add("root", nullptr);
    RndLogNode* create = add("create", root);
    create->stencilMaskMode = UI_MASK_CREATE;
    add("create1", create);
    RndLogNode* masked = add("masked", root);
    masked->stencilMaskMode = UI_MASK_MASKED;
    add("masked1", masked);
    add("after", root);

    UINormalRenderer renderer(device);
    render(root, &renderer);
    const std::vector<std::string> expected = {
        "draw root own",
        // create: stencil on, stencil-only clear to 0, ALWAYS 1 with REPLACE, alpha >= 16,
        // no colour.
        "stencil=1",
        "Clear(0,0x4,0x00000000,1,0)",
        "stencilWriteMask=0xffffffff",
        "stencilFunc=8",
        "stencilRef=1",
        "stencilMask=0xffffffff",
        "stencilFail=1",
        "stencilZFail=1",
        "stencilPass=3",
        "alphaFunc=7",
        "alphaRef=16",
        "colorWrite=0",
        "draw create own",
        "draw create1 own",
        // The database's mask states after the create root.
        "stencil=0",
        "stencilRef=0",
        "stencilPass=1",
        "colorWrite=7",
        "alphaRef=1",
        // masked: EQUAL 1, KEEP everywhere.
        "stencil=1",
        "stencilFunc=3",
        "stencilRef=1",
        "draw masked own",
        "draw masked1 own",
        "stencil=0",
        "stencilFunc=8",
        "stencilRef=0",
        "draw after own",
    };
    EXPECT_EQ(calls.take(), expected);
    EXPECT_EQ(renderer.stencilCreateRoot, nullptr);
    EXPECT_EQ(renderer.stencilMaskedRoot, nullptr);

    // A masked root on its own, from states away from every value it sets.
    nodes.clear();
    scrambleStates();
    RndLogNode* alone = add("alone", nullptr);
    alone->stencilMaskMode = UI_MASK_MASKED;
    UINormalRenderer second(device);
    render(alone, &second);
    const std::vector<std::string> maskedAlone = {
        "stencil=1",
        "stencilWriteMask=0xffffffff",
        "stencilFunc=3",
        "stencilRef=1",
        "stencilMask=0xffffffff",
        "stencilFail=1",
        "stencilZFail=1",
        "stencilPass=1",
        "draw alone own",
        "stencil=0",
        "stencilFunc=8",
        "stencilRef=0",
        "alphaFunc=7",
        "alphaRef=1",
    };
    EXPECT_EQ(calls.take(), maskedAlone);
}

TEST_F(RndTest, AlphaMaskSourceFillsAndWritesAlphaOnly) {
    RndLogNode* root = add("root", nullptr);
    RndLogNode* source = add("source", root);
    source->alphaMaskMode = UI_MASK_CREATE;
    add("source1", source);
    add("after", root);

    UINormalRenderer renderer(device);
    render(root, &renderer);
    const std::vector<std::string> expected = {
        "draw root own",
        // The fill: alpha-only writes of the full-screen sprite, then all channels.
        "colorWrite=8",
        "device draw",
        "colorWrite=15",
        // The source and its subtree: alpha only, MAX ONE ONE; then RGB only again.
        "colorWrite=8",
        "draw source 0x111144",
        "colorWrite=7",
        "colorWrite=8",
        "draw source1 0x111144",
        "colorWrite=7",
        "draw after own",
    };
    EXPECT_EQ(calls.take(), expected);
    EXPECT_EQ(renderer.alphaMaskSource, source);
    EXPECT_FALSE(renderer.alphaMaskActive);
}

TEST_F(RndTest, MaskedNodesDrawAnAlphaPassThenAColourPassByBlendName) {
    struct Case {
        std::int32_t blend;
        const char* colourWord;
    };
    const Case cases[] = {
        {UI_ALPHA_BLEND_NON, "0x998800"},
        {UI_ALPHA_BLEND_AVE, "0x998800"},
        {UI_ALPHA_BLEND_ADD, "0x118800"},
        {UI_ALPHA_BLEND_SUB, "0x118822"},
        {7, "0x998800"},
    };
    for (const Case& c : cases) {
        nodes.clear();
        scrambleStates();
        calls.take();
        RndLogNode* root = add("root", nullptr);
        RndLogNode* masked = add("masked", root);
        masked->alphaMaskMode = UI_MASK_MASKED;
        masked->blend = c.blend;
        add("child", masked)->blend = c.blend;
        add("after", root);

        UINormalRenderer renderer(device);
        render(root, &renderer);
        const std::string colour = c.colourWord;
        const std::vector<std::string> expected = {
            "draw root own",
            "colorWrite=8",
            "draw masked 0x440000",
            "colorWrite=15",
            "draw masked " + colour,
            // The subtree of a masked node is masked too.
            "colorWrite=8",
            "draw child 0x440000",
            "colorWrite=15",
            "draw child " + colour,
            "draw after own",
        };
        EXPECT_EQ(calls.take(), expected) << "blend " << c.blend;
        EXPECT_EQ(renderer.alphaMaskedRoot, nullptr);
    }
}

// early (masked properly, before any source)
// source (mask source) -> tiny (scale 0.001, 0, 0), small (scale 0.002, 0, 0),
//                         faded (world alpha 0 through its animation colour)
// masked (masked properly)
// plain (masked, not properly)
TEST_F(RndTest, MaskedProperlyRedrawsTheRecordedSourceOnly) {
    RndLogNode* root = add("root", nullptr);
    RndLogNode* early = add("early", root);
    early->alphaMaskMode = UI_MASK_MASKED;
    early->setFlagBits(UI_FLAG_ALPHA_MASKED_PROPERLY, true);
    RndLogNode* source = add("source", root);
    source->alphaMaskMode = UI_MASK_CREATE;
    add("tiny", source)->scale = Vector4{0.001f, 0, 0, 0};
    add("small", source)->scale = Vector4{0.002f, 0, 0, 0};
    add("faded", source)->animColor.a = 0;
    RndLogNode* masked = add("masked", root);
    masked->alphaMaskMode = UI_MASK_MASKED;
    masked->setFlagBits(UI_FLAG_ALPHA_MASKED_PROPERLY, true);
    RndLogNode* plain = add("plain", root);
    plain->alphaMaskMode = UI_MASK_MASKED;

    UINormalRenderer renderer(device);
    render(root, &renderer);
    const std::vector<std::string> expected = {
        "draw root own",
        // No source recorded yet: the plain masked passes only.
        "colorWrite=8",
        "draw early 0x440000",
        "colorWrite=15",
        "draw early 0x998800",
        // The source pass draws its whole subtree, whatever the scale or world alpha.
        "colorWrite=8",
        "device draw",
        "colorWrite=15",
        "colorWrite=8",
        "draw source 0x111144",
        "colorWrite=7",
        "colorWrite=8",
        "draw tiny 0x111144",
        "colorWrite=7",
        "colorWrite=8",
        "draw small 0x111144",
        "colorWrite=7",
        "colorWrite=8",
        "draw faded 0x111144",
        "colorWrite=7",
        // A fresh fill and the source again (alpha = mask alpha), skipping what is collapsed
        // or of world alpha 0; then the masked passes.
        "colorWrite=8",
        "device draw",
        "colorWrite=15",
        "colorWrite=8",
        "draw source 0x1100",
        "draw small 0x1100",
        "draw masked 0x440000",
        "colorWrite=15",
        "draw masked 0x998800",
        // Without the flag the mask is not redrawn.
        "colorWrite=8",
        "draw plain 0x440000",
        "colorWrite=15",
        "draw plain 0x998800",
    };
    EXPECT_EQ(calls.take(), expected);
}

TEST_F(RndTest, PlainVisitSkipsWorldAlphaZeroAndCollapsedScales) {
    struct Case {
        const char* what;
        Vector4 scale;
        std::uint8_t animAlpha;
        bool plainDraws;
    };
    const Case cases[] = {
        {"unit scale", {1, 1, 1, 0}, 255, true},
        {"all within the window", {0.001f, -0.001f, 0, 0}, 255, false},
        {"one component outside", {0.002f, 0, 0, 0}, 255, true},
        {"negative outside", {0, -0.0012f, 0, 0}, 255, true},
        {"at the window's edge", {0.0011920929f, 0, 0, 0}, 255, true},
        {"world alpha 0", {1, 1, 1, 0}, 0, false},
        {"world alpha 1", {1, 1, 1, 0}, 1, true},
    };
    for (const Case& c : cases) {
        for (bool normal : {false, true}) {
            nodes.clear();
            calls.take();
            RndLogNode* node = add("n", nullptr);
            node->scale = c.scale;
            node->animColor.a = c.animAlpha;
            UIRendererBase plain(device);
            UINormalRenderer tree(device);
            render(node, normal ? static_cast<UIRendererBase*>(&tree) : &plain);
            // The normal renderer's own visit tests neither.
            const bool drawn = normal || c.plainDraws;
            EXPECT_EQ(calls.take(),
                      drawn ? std::vector<std::string>{"draw n own"} : std::vector<std::string>{})
                << c.what << (normal ? " (normal)" : " (plain)");
        }
    }
}

TEST_F(RndTest, HiddenParentsPruneTheirSubtreeFromDrawing) {
    RndLogNode* root = add("root", nullptr);
    RndLogNode* clear = add("clear", root);
    clear->color.a = 0;
    add("under", clear);
    RndLogNode* hidden = add("hidden", root);
    hidden->setVisible(false);
    add("under2", hidden);
    UINormalRenderer renderer(device);
    render(root, &renderer);
    EXPECT_EQ(calls.take(), std::vector<std::string>{"draw root own"});
}

// root (plain) -> far (z 5), near (z 0), far2 (z 5), group (plain, z 10) -> deep (z 10 more)
//                 nan (z NaN), hidden (z 50)
TEST_F(RndTest, DepthSortedDrawsFarFirstAndEqualDepthsInTreeOrder) {
    UIScreenPointer pointer;
    RndLogNode* root = add("root", nullptr, UI_KIND_NODE);
    add("far", root)->position = Vector4{0, 0, 5, 0};
    add("near", root)->position = Vector4{0, 0, 0, 0};
    add("far2", root)->position = Vector4{0, 0, 5, 0};
    RndLogNode* group = add("group", root, UI_KIND_NODE);
    group->position = Vector4{0, 0, 10, 0};
    add("deep", group)->position = Vector4{0, 0, 10, 0};
    add("nan", root)->position = Vector4{0, 0, std::numeric_limits<float>::quiet_NaN(), 0};
    RndLogNode* hidden = add("hidden", root);
    hidden->position = Vector4{0, 0, 50, 0};
    hidden->setVisible(false);
    UINode* feed = createUINodeByKind(db.get(), UI_KIND_FEED);
    ASSERT_NE(feed, nullptr);
    feed->attachTo(root, true);

    UIDepthSortRenderer renderer(device);
    EXPECT_EQ(renderer.entries.capacity(), 64u);
    render(root, &renderer);
    EXPECT_TRUE(calls.take().empty());  // nothing is drawn before the flush
    EXPECT_EQ(renderer.count, 6);       // plain nodes are not collected
    renderer.flush();
    const std::vector<std::string> expected = {"draw deep own", "draw far own", "draw far2 own",
                                               "draw near own", "draw nan own"};
    EXPECT_EQ(calls.take(), expected);
    feed->detach();
}

TEST_F(RndTest, DepthSortGrowsBy32AndKeepsTreeOrderOfEqualDepths) {
    RndLogNode* root = add("root", nullptr, UI_KIND_NODE);
    std::vector<std::string> expected;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "n" + std::to_string(i);
        add(name, root)->position = Vector4{float(i), 0, i < 50 ? 1.0f : 2.0f, 0};
    }
    for (int i = 50; i < 100; ++i) expected.push_back("draw n" + std::to_string(i) + " own");
    for (int i = 0; i < 50; ++i) expected.push_back("draw n" + std::to_string(i) + " own");
    UIDepthSortRenderer renderer(device);
    render(root, &renderer);
    EXPECT_EQ(renderer.entries.capacity(), 128u);  // 64, 96, 128
    renderer.flush();
    EXPECT_EQ(calls.take(), expected);
}

}  // namespace rnd_test
}  // namespace vantor
