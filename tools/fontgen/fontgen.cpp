// Generates the glyph tables of the two bitmap fonts (a C++ source) and their textures (".v9t",
// A8R8G8B8) from the fixed-width and the proportional VL Gothic faces.
//
// usage: z64_fontgen <fixed.ttf> <proportional.ttf> <tables.cpp> <texture folder>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/v9t_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFgMainSize = 24;  // pixels per em of the main font
constexpr int kFgBaseline = 27;  // baseline below the line top
constexpr int kFgMainW = 2048, kFgMainH = 2048;
constexpr int kFgSubW = 512, kFgSubH = 1024;
constexpr int kFgIconCount = 30;
constexpr int kFgIconCell = 34;
constexpr std::uint32_t kFgIconFirst = 0x0410;
constexpr std::uint32_t kFgBlackSquare = 0x25A0;
constexpr int kFgOutline = 2;  // number font outline, texels

struct FgGlyph {
    std::uint32_t code = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int offsetX = 0, offsetY = 0, advance = 0;
};

struct FgPageSpec {
    const char* name;
    const char* factor;  // as written into the tables
    int pixels;
};

constexpr FgPageSpec kFgPages[] = {
    {"Z64_NUMBER01_48PX", "1.0f", 48},
    {"Z64_NUMBER01_46PX", "0.933f", 46},
    {"Z64_NUMBER01_42PX", "1.0f", 42},
    {"Z64_NUMBER01_40PX", "0.923f", 40},
    {"Z64_NUMBER01_36PX", "1.0f", 36},
    {"Z64_NUMBER01_34PX", "0.909f", 34},
    {"Z64_MONEY01", "1.0f", 28},
    {"Z64_MONEY02", "0.909f", 28},
    {"Z64_ITEM01", "1.0f", 28},
    {"Z64_NUMBER01_30PX", "1.0f", 30},
    {"Z64_GAGE01", "1.0f", 28},
    {"Z64_BATTLE_ST_HP", "1.0f", 28},
    {"Z64_BATTLE_ST_MP", "1.0f", 28},
    {"Z64_BATTLE_HP", "1.0f", 28},
    {"Z64_BATTLE_MP", "1.0f", 28},
    {"Z64_BURST01", "1.0f", 28},
    {"Z64_CHAIN_MAXDAMAGE", "1.0f", 28},
    {"Z64_LV01", "1.0f", 28},
    {"Z64_BATTLE_MONSTER_LV", "1.0f", 28},
    {"Z64_WEEK_COUNT", "1.0f", 28},
    {"STATUS_RECOVERY", "1.0f", 28},
    {"FIELD_EVENTGAUGE", "1.0f", 28},
    {"REQUEST_TAKE", "1.0f", 28},
    {"REQUEST_OK", "1.0f", 28},
    {"STATUS_GROW", "1.0f", 28},
    {"MIX_COSTLV", "1.0f", 28},
    {"MIX_CHAIN", "1.0f", 28},
};
constexpr char kFgPageChars[] = "0123456789+-/*:%";

[[noreturn]] void fgFail(const std::string& what) { throw std::runtime_error(what); }

// UTF-8 bytes of a code point packed big-endian.
std::uint32_t fgPackUtf8(std::uint32_t cp) {
    if (cp < 0x80) return cp;
    if (cp < 0x800) return ((0xC0 | (cp >> 6)) << 8) | (0x80 | (cp & 0x3F));
    if (cp < 0x10000) {
        return ((0xE0 | (cp >> 12)) << 16) | ((0x80 | ((cp >> 6) & 0x3F)) << 8) |
               (0x80 | (cp & 0x3F));
    }
    return ((0xF0 | (cp >> 18)) << 24) | ((0x80 | ((cp >> 12) & 0x3F)) << 16) |
           ((0x80 | ((cp >> 6) & 0x3F)) << 8) | (0x80 | (cp & 0x3F));
}

// Code page 932 to one code point; 0 when the bytes convert to nothing or to more than one.
class FgCp932 {
public:
    FgCp932() : m_cd(iconv_open("UTF-32LE", "CP932")) {
        if (m_cd == reinterpret_cast<iconv_t>(-1)) fgFail("iconv has no CP932");
    }
    ~FgCp932() { iconv_close(m_cd); }
    FgCp932(const FgCp932&) = delete;
    FgCp932& operator=(const FgCp932&) = delete;

    std::uint32_t convert(const std::string& bytes) {
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        std::string in = bytes;
        char out[16] = {};
        char* inp = in.data();
        std::size_t inLeft = in.size();
        char* outp = out;
        std::size_t outLeft = sizeof(out);
        if (iconv(m_cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1)) return 0;
        if (inLeft != 0 || sizeof(out) - outLeft != 4) return 0;
        return static_cast<std::uint8_t>(out[0]) | static_cast<std::uint8_t>(out[1]) << 8 |
               static_cast<std::uint8_t>(out[2]) << 16 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(out[3])) << 24;
    }

private:
    iconv_t m_cd;
};

// A face at a pixel size.
class FgFace {
public:
    FgFace(FT_Library lib, const std::string& path) {
        if (FT_New_Face(lib, path.c_str(), 0, &m_face) != 0) fgFail("cannot open face " + path);
    }
    ~FgFace() { FT_Done_Face(m_face); }
    FgFace(const FgFace&) = delete;
    FgFace& operator=(const FgFace&) = delete;

    void size(int pixels) {
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) != 0) fgFail("bad size");
    }
    bool has(std::uint32_t cp) const { return FT_Get_Char_Index(m_face, cp) != 0; }
    FT_Face get() const { return m_face; }

private:
    FT_Face m_face = nullptr;
};

// An 8-bit coverage image.
struct FgBitmap {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
};

FgBitmap fgCopyBitmap(const FT_Bitmap& b, int left, int top) {
    if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.rows != 0) fgFail("unexpected pixel mode");
    FgBitmap out;
    out.left = left;
    out.top = top;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = b.buffer + static_cast<std::ptrdiff_t>(y) * b.pitch;
        std::copy(row, row + out.width,
                  out.pixels.begin() + static_cast<std::ptrdiff_t>(y) * out.width);
    }
    return out;
}

// The coverage of a character and its rounded advance.
FgBitmap fgRender(const FgFace& face, std::uint32_t cp, int* advance) {
    if (FT_Load_Char(face.get(), cp, FT_LOAD_RENDER) != 0) fgFail("cannot render a glyph");
    const FT_GlyphSlot slot = face.get()->glyph;
    *advance = static_cast<int>((slot->advance.x + 32) >> 6);
    return fgCopyBitmap(slot->bitmap, slot->bitmap_left, slot->bitmap_top);
}

// Fill and outline coverage of a character (the outline stroked outwards).
void fgRenderOutlined(const FgFace& face, FT_Stroker stroker, std::uint32_t cp, FgBitmap* fill,
                      FgBitmap* outline, int* advance) {
    if (FT_Load_Char(face.get(), cp, FT_LOAD_NO_BITMAP) != 0) fgFail("cannot load a glyph");
    *advance = static_cast<int>((face.get()->glyph->advance.x + 32) >> 6);
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face.get()->glyph, &glyph) != 0) fgFail("cannot copy a glyph");
    FT_Glyph stroked = nullptr;
    if (FT_Glyph_Copy(glyph, &stroked) != 0) fgFail("cannot copy a glyph");
    if (FT_Glyph_StrokeBorder(&stroked, stroker, 0, 1) != 0) fgFail("cannot stroke a glyph");
    FT_Glyph* layers[2] = {&glyph, &stroked};
    FgBitmap* targets[2] = {fill, outline};
    for (int i = 0; i < 2; ++i) {
        if (FT_Glyph_To_Bitmap(layers[i], FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
            fgFail("cannot render a glyph");
        }
        const auto* bg = reinterpret_cast<FT_BitmapGlyph>(*layers[i]);
        *targets[i] = fgCopyBitmap(bg->bitmap, bg->left, bg->top);
    }
    FT_Done_Glyph(glyph);
    FT_Done_Glyph(stroked);
}

// An A8R8G8B8 image (bytes blue, green, red, alpha).
struct FgImage {
    int width, height;
    std::vector<std::uint8_t> bytes;
    FgImage(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
    void put(int x, int y, std::uint8_t grey, std::uint8_t alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height) fgFail("a texel outside the texture");
        std::uint8_t* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = p[1] = p[2] = grey;
        p[3] = alpha;
    }
    // White with the coverage in alpha; empty texels stay white at alpha 0.
    void fillWhite() {
        for (std::size_t i = 0; i < bytes.size(); i += 4)
            bytes[i] = bytes[i + 1] = bytes[i + 2] = 255;
    }
    void blit(const FgBitmap& b, int x, int y) {
        for (int j = 0; j < b.height; ++j) {
            for (int i = 0; i < b.width; ++i) {
                const std::uint8_t a = b.at(i, j);
                const std::size_t at = (static_cast<std::size_t>(y + j) * width + x + i) * 4 + 3;
                if (a != 0) put(x + i, y + j, 255, std::max(a, bytes.at(at)));
            }
        }
    }
};

// Places cells left to right in rows, a new row when one does not fit.
class FgShelf {
public:
    FgShelf(int width, int height, int y) : m_w(width), m_h(height), m_y(y) {}
    void place(FgGlyph* g) {
        if (m_x + g->w > m_w) {
            m_x = 0;
            m_y += m_row;
            m_row = 0;
        }
        if (m_y + g->h > m_h) fgFail("the glyphs do not fit the texture");
        g->x = m_x;
        g->y = m_y;
        m_x += g->w;
        m_row = std::max(m_row, g->h);
    }

private:
    int m_w, m_h, m_x = 0, m_y, m_row = 0;
};

struct FgCandidate {
    std::uint32_t cp;
    bool fixed;  // double-byte codes come from the fixed-width face
};

// The characters of the main font in code page order, duplicates merged.
std::vector<FgCandidate> fgMainCharacters() {
    FgCp932 cp932;
    std::vector<FgCandidate> out;
    std::set<std::uint32_t> seen;
    auto add = [&](std::uint32_t cp, bool fixed) {
        if (cp >= kFgIconFirst && cp < kFgIconFirst + kFgIconCount) return;
        if (seen.insert(cp).second) out.push_back({cp, fixed});
    };
    for (int b = 0x00; b <= 0x7E; ++b) {
        const std::uint32_t cp = b == 0 ? 0 : cp932.convert(std::string(1, static_cast<char>(b)));
        if (b == 0 || cp != 0) add(cp, false);
    }
    for (int b = 0xA1; b <= 0xDF; ++b) {
        const std::uint32_t cp = cp932.convert(std::string(1, static_cast<char>(b)));
        if (cp != 0) add(cp, false);
    }
    const int rows[] = {1, 2, 3, 4, 5, 6, 8, 13};
    std::vector<int> all(std::begin(rows), std::end(rows));
    for (int r = 16; r <= 47; ++r) all.push_back(r);
    for (int r : all) {
        for (int c = 1; c <= 94; ++c) {
            const int lead = ((r - 1) >> 1) + (r <= 62 ? 0x81 : 0xC1);
            const int trail = (r & 1) != 0 ? c + 0x3F + (c >= 64 ? 1 : 0) : c + 0x9E;
            std::string bytes;
            bytes += static_cast<char>(lead);
            bytes += static_cast<char>(trail);
            const std::uint32_t cp = cp932.convert(bytes);
            if (cp != 0) add(cp, true);
        }
    }
    return out;
}

// A white ring with the icon's number inside.
void fgDrawIcon(FgImage* image, FgFace* face, int index, int x0, int y0) {
    const double centre = kFgIconCell / 2.0, outer = 15.5, inner = 13.0;
    for (int y = 1; y < kFgIconCell - 1; ++y) {
        for (int x = 1; x < kFgIconCell - 1; ++x) {
            int hits = 0;
            for (int sy = 0; sy < 4; ++sy) {
                for (int sx = 0; sx < 4; ++sx) {
                    const double dx = x + (sx + 0.5) / 4 - centre, dy = y + (sy + 0.5) / 4 - centre;
                    const double d = std::sqrt(dx * dx + dy * dy);
                    if (d <= outer && d >= inner) ++hits;
                }
            }
            if (hits != 0)
                image->put(x0 + x, y0 + y, 255, static_cast<std::uint8_t>(hits * 255 / 16));
        }
    }
    face->size(15);
    std::vector<FgBitmap> digits;
    std::vector<int> advances;
    int width = 0, top = 0;
    for (char ch : std::to_string(index)) {
        int advance = 0;
        digits.push_back(fgRender(*face, static_cast<unsigned char>(ch), &advance));
        advances.push_back(advance);
        width += advance;
        top = std::max(top, digits.back().top);
    }
    int pen = x0 + static_cast<int>(centre) - width / 2;
    const int baseline = y0 + static_cast<int>(centre) + top / 2;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        image->blit(digits[i], pen + digits[i].left, baseline - digits[i].top);
        pen += advances[i];
    }
}

std::string fgGlyphLine(const FgGlyph& g) {
    char line[160];
    std::snprintf(line, sizeof(line), "    {0x%X, %d, %d, %d, %d, %d, %d, %d, 0},\n", g.code, g.x,
                  g.y, g.w, g.h, g.offsetX, g.offsetY, g.advance);
    return line;
}

void fgWriteIfChanged(const fs::path& path, const std::string& data) {
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string old((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
            if (old == data) {
                fs::last_write_time(path, fs::file_time_type::clock::now());  // up to date
                return;
            }
        }
    }
    fs::create_directories(path.parent_path());
    // Written beside and renamed, so a reader never sees half a file.
    const fs::path temp = path.string() + ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        if (!out) fgFail("cannot write " + temp.string());
    }
    fs::rename(temp, path);
}

void fgWriteTexture(const fs::path& path, const FgImage& image) {
    const std::vector<std::uint8_t> bytes =
        z64test::v9tSingleTexture(static_cast<std::uint32_t>(std::log2(image.width)),
                                  static_cast<std::uint32_t>(std::log2(image.height)), image.bytes);
    fgWriteIfChanged(path, std::string(bytes.begin(), bytes.end()));
}

int fgRun(const std::string& fixedPath, const std::string& propPath, const fs::path& tablesPath,
          const fs::path& textureDir) {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) fgFail("FreeType does not start");
    struct FgLibrary {
        FT_Library lib;
        ~FgLibrary() { FT_Done_FreeType(lib); }
    } libGuard{lib};
    FgFace fixed(lib, fixedPath), prop(lib, propPath);

    // Main font: the icons in a row, then every character in code order.
    FgImage main(kFgMainW, kFgMainH);
    main.fillWhite();
    std::vector<FgGlyph> glyphs;
    for (int i = 0; i < kFgIconCount; ++i) {
        FgGlyph g;
        g.code = fgPackUtf8(kFgIconFirst + static_cast<std::uint32_t>(i));
        g.x = i * kFgIconCell;
        g.w = g.h = kFgIconCell;
        g.offsetX = -1;
        g.offsetY = 3;
        g.advance = 32;
        fgDrawIcon(&main, &prop, i, g.x, 0);
        glyphs.push_back(g);
    }
    std::vector<FgCandidate> chars = fgMainCharacters();
    std::sort(chars.begin(), chars.end(),
              [](const FgCandidate& a, const FgCandidate& b) { return a.cp < b.cp; });
    fixed.size(kFgMainSize);
    prop.size(kFgMainSize);
    FgShelf shelf(kFgMainW, kFgMainH, kFgIconCell);
    bool square = false;
    for (const FgCandidate& c : chars) {
        FgGlyph g;
        g.code = fgPackUtf8(c.cp);
        if (c.cp < 0x20) {  // control codes: an empty cell
            glyphs.push_back(g);
            continue;
        }
        FgFace& face = c.fixed ? fixed : prop;
        if (!face.has(c.cp)) continue;
        int advance = 0;
        const FgBitmap b = fgRender(face, c.cp, &advance);
        g.w = b.width + 2;
        g.h = b.height + 2;
        g.offsetX = b.left - 1;
        g.offsetY = kFgBaseline - b.top - 1;
        g.advance = c.fixed ? kFgMainSize : advance;
        shelf.place(&g);
        main.blit(b, g.x + 1, g.y + 1);
        square = square || c.cp == kFgBlackSquare;
        glyphs.push_back(g);
    }
    if (!square) fgFail("the face lacks U+25A0");
    std::sort(glyphs.begin(), glyphs.end(),
              [](const FgGlyph& a, const FgGlyph& b) { return a.code < b.code; });

    // Number font: one page per row, white with a black outline.
    FgImage sub(kFgSubW, kFgSubH);
    FT_Stroker stroker = nullptr;
    if (FT_Stroker_New(lib, &stroker) != 0) fgFail("no stroker");
    struct FgStroker {
        FT_Stroker s;
        ~FgStroker() { FT_Stroker_Done(s); }
    } strokerGuard{stroker};
    FT_Stroker_Set(stroker, kFgOutline * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   0);
    std::vector<std::vector<FgGlyph>> pages;
    int rowY = 0;
    for (const FgPageSpec& spec : kFgPages) {
        prop.size(spec.pixels);
        struct Char {
            FgBitmap fill, outline;
            int advance;
        };
        std::vector<Char> cs;
        int ascent = 0, descent = 0;
        for (const char* p = kFgPageChars; *p != 0; ++p) {
            Char ch;
            fgRenderOutlined(prop, stroker, static_cast<unsigned char>(*p), &ch.fill, &ch.outline,
                             &ch.advance);
            ascent = std::max(ascent, ch.outline.top);
            descent = std::max(descent, ch.outline.height - ch.outline.top);
            cs.push_back(std::move(ch));
        }
        const int height = ascent + descent + 2;
        const int baseline = 1 + ascent;
        if (rowY + height > kFgSubH) fgFail("the number pages do not fit the texture");
        std::vector<FgGlyph> page;
        int x = 0;
        for (std::size_t i = 0; i < cs.size(); ++i) {
            const Char& ch = cs[i];
            // The pen at the cell's left edge unless the outline reaches further left.
            const int pen = std::max(0, -ch.outline.left);
            FgGlyph g;
            g.code = static_cast<unsigned char>(kFgPageChars[i]);
            g.w = std::max(pen + ch.outline.left + ch.outline.width, pen + ch.advance);
            g.h = height;
            g.advance = g.w;
            g.x = x;
            g.y = rowY;
            if (x + g.w > kFgSubW) fgFail(std::string("page ") + spec.name + " is too wide");
            for (int j = 0; j < height; ++j) {
                for (int k = 0; k < g.w; ++k) {
                    const int gx = k - pen, gy = baseline - j;  // y up from the baseline
                    const double f = ch.fill.at(gx - ch.fill.left, ch.fill.top - gy) / 255.0;
                    const double o =
                        ch.outline.at(gx - ch.outline.left, ch.outline.top - gy) / 255.0;
                    const double a = f + o * (1.0 - f);
                    if (a <= 0.0) continue;
                    sub.put(g.x + k, g.y + j, static_cast<std::uint8_t>(std::lround(255.0 * f / a)),
                            static_cast<std::uint8_t>(std::lround(255.0 * a)));
                }
            }
            x += g.w + 1;  // one empty texel between cells
            page.push_back(g);
        }
        pages.push_back(std::move(page));
        rowY += height + 1;
    }

    std::ostringstream src;
    src << "// Generated by z64_fontgen; do not edit.\n"
           "#include \"ui/text/font_tables.h\"\n\n"
           "namespace vantor {\nnamespace {\n\n"
           "static_assert(sizeof(JGlyph) == 28);\n\n"
           "constexpr JGlyph fontgenMainGlyphs[] = {\n";
    for (const FgGlyph& g : glyphs) src << fgGlyphLine(g);
    src << "};\n\n";
    std::size_t pageRecords = 0;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        src << "constexpr JGlyph fontgenPage" << p << "[] = {\n";
        for (const FgGlyph& g : pages[p]) src << fgGlyphLine(g);
        src << "};\n";
        pageRecords += pages[p].size();
    }
    src << "\nconstexpr JNumberPage fontgenPages[] = {\n";
    for (std::size_t p = 0; p < pages.size(); ++p) {
        src << "    {\"" << kFgPages[p].name << "\", " << kFgPages[p].factor << ", fontgenPage" << p
            << ", " << pages[p].size() << "},\n";
    }
    src << "};\n\n"
           "constexpr JFontTables fontgenTables = {\n"
           "    {{\"MainFontHD720_0.v9t\", "
        << kFgMainW << ", " << kFgMainH << ", " << glyphs.size()
        << "},\n     {\"SubFont_hd720.v9t\", " << kFgSubW << ", " << kFgSubH << ", " << pageRecords
        << "}},\n    fontgenMainGlyphs,\n    fontgenPages,\n    " << pages.size()
        << "};\n\n}  // namespace\n\n"
           "const JFontTables& generatedFontTables() { return fontgenTables; }\n\n"
           "}  // namespace vantor\n";
    fgWriteIfChanged(tablesPath, src.str());
    fgWriteTexture(textureDir / "MainFontHD720_0.v9t", main);
    fgWriteTexture(textureDir / "SubFont_hd720.v9t", sub);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: %s <fixed.ttf> <proportional.ttf> <tables.cpp> <texture folder>\n",
                     argv[0]);
        return 2;
    }
    try {
        return fgRun(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "z64_fontgen: %s\n", e.what());
        return 1;
    }
}
