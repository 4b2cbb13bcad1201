// Layout of one 200-character marked-up text (kana, kanji, Latin, colour and line-break tags,
// wrapped at 400 units) through JText with the generated main-font tables: code page 932 to
// UTF-8, glyph lookup, the mark-up walk, the quads of the 2D primitive (untextured, on the
// stand-in device's vertex pool), the lines and the glyph positions. Each run alternates
// between two texts that differ in one character, so every run lays out again. Beside it:
// HarfBuzz shaping the same visible characters (tags stripped, UTF-8) through FreeType at 24
// pixels per em, followed by the same greedy word wrap at spaces and line feeds and the glyph
// positions from the advances.
//
// Both sides use the same faces: the peer shapes with the proportional VL PGothic face, the
// face the main font's Latin glyphs come from, whose kana and kanji advance one em as the main
// font's (drawn from the fixed-width face) do. After its runs the JText benchmark lays out the
// first text on both sides and fails unless every glyph falls on the same line.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/memory/text.h"
#include "bench_pairs.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "scene/prim2d/prim2d_vertex_pool.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "ui/text/jtext.h"

#ifndef Z64_TEXT_BENCH_FACE
#error "Z64_TEXT_BENCH_FACE (path of VL-PGothic-Regular.ttf) is set by bench/CMakeLists.txt"
#endif

namespace {

constexpr float kTextBenchLimitWidth = 400.0f;
constexpr float kTextBenchPixelsPerEm = 24.0f;

// Two texts of 200 characters (265 bytes in code page 932, 144 visible characters) that differ
// in their second-to-last character.
const char kTextBenchFirst[] =
    "[ff000080]勇者<CLRE>アルス<CLNR>は 王都の門を 通った。<CR>Welcome to the Royal City, "
    "friend! 市場では 武器と防具が 並び、<CLBL>魔法の書<CLNR>も 売られている。<CR>[00ff00ff]HP "
    "120/120 MP 45/60<CLNR> 次の目的地は 北の森だ。 Press START. 宿屋で休むと 体力が 回復する。";
const char kTextBenchSecond[] =
    "[ff000080]勇者<CLRE>アルス<CLNR>は 王都の門を 通った。<CR>Welcome to the Royal City, "
    "friend! 市場では 武器と防具が 並び、<CLBL>魔法の書<CLNR>も 売られている。<CR>[00ff00ff]HP "
    "120/120 MP 45/60<CLNR> 次の目的地は 北の森だ。 Press START. 宿屋で休むと 体力が 回復した。";

bool textBenchIsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The visible characters of the texts above: "[rrggbbaa]" and "<CLxx>" dropped, "<CR>" a line
// feed.
std::string textBenchVisible(const std::string& marked) {
    std::string out;
    for (std::size_t i = 0; i < marked.size();) {
        if (marked.compare(i, 4, "<CR>") == 0) {
            out += '\n';
            i += 4;
            continue;
        }
        if (marked.compare(i, 3, "<CL") == 0 && i + 6 <= marked.size() && marked[i + 5] == '>') {
            i += 6;
            continue;
        }
        if (marked[i] == '[' && i + 10 <= marked.size() && marked[i + 9] == ']') {
            bool hex = true;
            for (std::size_t k = 1; k < 9; ++k) hex = hex && textBenchIsHex(marked[i + k]);
            if (hex) {
                i += 10;
                continue;
            }
        }
        out += marked[i++];
    }
    return out;
}

// Engine heaps, the stand-in device and the 2D vertex pool the text's quads come from.
struct TextLayoutBench {
    TextLayoutBench() {
        d3d9::setCallLogDefault(0);
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(16u << 20);
        factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
        param.direct3D = factory;
        device = mgfx::createGraphicsDevice(&param, nullptr);
        ok = device != nullptr && device->setupDevice(mgfx::S_DX9_GD_DISPLAY_SETTING{}, true);
        if (!ok) return;
        device->getD3DDevice()->enableCallLog(0);
        vantor::createPrim2DVertexPool();
        texts[0] = vantor::utf8ToShiftJis(kTextBenchFirst);
        texts[1] = vantor::utf8ToShiftJis(kTextBenchSecond);
        ok = vantor::getPrim2DVertexPool() != nullptr && !texts[0].empty() && !texts[1].empty();
    }
    ~TextLayoutBench() {
        vantor::destroyPrim2DVertexPool();
        if (device) device->release();
        if (factory) factory->Release();
        heaps.reset();
    }
    TextLayoutBench(const TextLayoutBench&) = delete;
    TextLayoutBench& operator=(const TextLayoutBench&) = delete;

    std::unique_ptr<z64test::BareSystem> system = std::make_unique<z64test::BareSystem>(16u << 20);
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
    d3d9::IDirect3D9* factory = nullptr;
    mgfx::S_DX9_GD_CREATE_PARAM param;
    mgfx::CDX9GraphicsDevice* device = nullptr;
    std::string texts[2];
    bool ok = false;
};

// The peer: a FreeType face, a HarfBuzz font over it and one reused buffer.
struct TextShapeBench {
    TextShapeBench() {
        if (FT_Init_FreeType(&library) != 0) return;
        if (FT_New_Face(library, Z64_TEXT_BENCH_FACE, 0, &face) != 0) return;
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(kTextBenchPixelsPerEm)) != 0) return;
        font = hb_ft_font_create_referenced(face);
        buffer = hb_buffer_create();
        texts[0] = textBenchVisible(kTextBenchFirst);
        texts[1] = textBenchVisible(kTextBenchSecond);
        ok = font != nullptr && hb_buffer_allocation_successful(buffer);
    }
    ~TextShapeBench() {
        if (buffer) hb_buffer_destroy(buffer);
        if (font) hb_font_destroy(font);
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
    TextShapeBench(const TextShapeBench&) = delete;
    TextShapeBench& operator=(const TextShapeBench&) = delete;

    // Shapes, wraps and positions one text; answers the line count.
    std::uint32_t layout(const std::string& utf8) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, utf8.data(), static_cast<int>(utf8.size()), 0,
                           static_cast<int>(utf8.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
        lineOf.resize(count);
        xs.resize(count);
        ys.resize(count);
        lineWidths.clear();
        const auto charOf = [&](unsigned i) { return utf8[info[i].cluster]; };
        const auto advanceOf = [&](unsigned i) {
            return static_cast<float>(pos[i].x_advance) / 64.0f;
        };
        // Greedy wrap: a word after a space that would pass the limit starts a new line.
        std::uint32_t line = 0;
        float pen = 0.0f;
        bool afterSpace = false;
        for (unsigned i = 0; i < count; ++i) {
            const char c = charOf(i);
            if (c == '\n') {
                lineWidths.push_back(pen);
                ++line;
                pen = 0.0f;
                afterSpace = false;
                lineOf[i] = -1;
                continue;
            }
            if (afterSpace && c != ' ') {
                float word = 0.0f;
                for (unsigned k = i; k < count && charOf(k) != ' ' && charOf(k) != '\n'; ++k)
                    word += advanceOf(k);
                if (pen + word > kTextBenchLimitWidth) {
                    lineWidths.push_back(pen);
                    ++line;
                    pen = 0.0f;
                }
                afterSpace = false;
            } else {
                afterSpace = c == ' ';
            }
            lineOf[i] = static_cast<std::int32_t>(line);
            pen += advanceOf(i);
        }
        lineWidths.push_back(pen);
        // Positions from the advances and offsets, left-aligned.
        pen = 0.0f;
        std::int32_t current = 0;
        for (unsigned i = 0; i < count; ++i) {
            if (lineOf[i] < 0) continue;
            if (lineOf[i] != current) {
                current = lineOf[i];
                pen = 0.0f;
            }
            xs[i] = pen + static_cast<float>(pos[i].x_offset) / 64.0f;
            ys[i] = static_cast<float>(current) * kTextBenchPixelsPerEm -
                    static_cast<float>(pos[i].y_offset) / 64.0f;
            pen += advanceOf(i);
        }
        return line + 1;
    }

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    hb_buffer_t* buffer = nullptr;
    std::string texts[2];
    std::vector<std::int32_t> lineOf;
    std::vector<float> xs, ys, lineWidths;
    bool ok = false;
};

// Whether JText and the peer put every visible glyph of the first text on the same line.
bool textBenchWrapsAlike(vantor::JText& text, const std::string& shiftJis) {
    TextShapeBench peer;
    if (!peer.ok) return false;
    text.setText(shiftJis.c_str());
    text.update();
    peer.layout(peer.texts[0]);
    std::size_t k = 0;
    for (std::int32_t line : peer.lineOf) {
        if (line < 0) continue;  // a line feed
        if (k >= text.placements().size() ||
            text.placements()[k].line != static_cast<std::uint32_t>(line)) {
            return false;
        }
        ++k;
    }
    return k == text.placements().size();
}

void BM_JTextLayout(benchmark::State& state) {
    TextLayoutBench bench;
    if (!bench.ok) return state.SkipWithError("set-up failed");
    vantor::JText text(0);
    text.setLimitWidth(kTextBenchLimitWidth);
    std::uint32_t run = 0;
    for (auto _ : state) {
        text.setText(bench.texts[run++ & 1].c_str());
        text.update();
        benchmark::DoNotOptimize(text.placements().data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["glyphs"] = static_cast<double>(text.placementCount());
    state.counters["lines"] = static_cast<double>(text.lastLineIndex()) + 1.0;
    if (!textBenchWrapsAlike(text, bench.texts[0])) {
        state.SkipWithError("the two sides wrap the text differently");
    }
}
BENCHMARK(BM_JTextLayout)->Unit(benchmark::kMicrosecond);

void BM_HarfBuzzShapeWrap(benchmark::State& state) {
    TextShapeBench bench;
    if (!bench.ok) return state.SkipWithError("font face did not load");
    std::uint32_t run = 0;
    std::uint32_t lines = 0;
    for (auto _ : state) {
        lines = bench.layout(bench.texts[run++ & 1]);
        benchmark::DoNotOptimize(bench.xs.data());
        benchmark::DoNotOptimize(bench.ys.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["glyphs"] = static_cast<double>(bench.xs.size());
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_HarfBuzzShapeWrap)->Unit(benchmark::kMicrosecond);

Z64_BENCH_PAIR("200-character marked-up text layout vs HarfBuzz shaping", "BM_JTextLayout",
               "BM_HarfBuzzShapeWrap");

}  // namespace
