// One laid-out piece of text: a code page 932 string with its font, size, spacing, alignment,
// wrapping width and colours, turned into glyphs with colour, icon and line-break mark-up and
// placed as the quads of one 2D primitive.
//
// Layout is lazy: setters that change the layout mark the text dirty and the next update, draw
// or size query lays it out again, into the same primitive while it has the quads a new one
// would have. A text belongs to the game thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/text/font_tables.h"

namespace mgfx {
class CDX9GraphicsDevice;
}  // namespace mgfx

namespace vantor {

class VNPrimQuads2D;

// One drawn glyph.
struct JGlyphPlacement {
    std::uint32_t code;
    std::uint32_t glyphIndex;  // into the glyph list
    std::uint32_t color;
    float left, top, right, bottom;
    float right2;
    float advance;
    float x, y;
    std::uint16_t line;
    std::uint8_t visible;
};

class JText {
public:
    // Kinds of a tag body.
    enum TagKind : std::int32_t {
        TAG_NONE = -1,
        TAG_CR = 0,
        TAG_CL,
        TAG_HEX,
        TAG_CS,
        TAG_IM,
        TAG_RG,
    };
    static constexpr std::uint32_t kMaxTagBody = 9;
    static constexpr float kEmptySize = -3.4028235e38f;

    explicit JText(std::int32_t fontNumber);
    virtual ~JText();
    JText(const JText&) = delete;
    JText& operator=(const JText&) = delete;

    // Replaces the text when it differs (null counts as empty) and marks dirty.
    void setText(const char* text);
    void setNumber(std::int32_t value);
    // Base colour; the next draw writes it to every quad.
    void setColor(std::uint32_t color) { m_baseColor = color; }
    void setFontSize(float size);
    float getFontSize() const { return m_fontScale * 24.0f; }
    // 0 left, 1 centre, 2 right; other values are ignored.
    void setAlign(std::int32_t align);
    void setWidthScale(float scale);
    void setLineSpace(float space);
    void setLimitWidth(float width);
    void setLineCharLength(std::int32_t count);
    void setMarkupEnabled(bool on);
    void setDepth(float depth);
    void setWordSpace(float space);
    // A page other than -1 selects the number font on that page.
    void setNumberFont(std::int32_t page);
    void setMatrix(const float matrix[16]);

    // What the owner gives each draw.
    void setMaterialColor(std::uint32_t color) { m_materialColor = color; }
    void setBlendWord(std::uint32_t word) { m_blendWord = word; }
    void setCullMode(std::int32_t mode) { m_cullMode = mode; }
    void setDropShadow(bool on) { m_dropShadow = on; }
    void setBoldSize(float size) { m_boldSize = size; }
    void setBoldColor(std::uint32_t color) { m_boldColor = color; }
    void setScreenClip(bool on) { m_screenClip = on; }

    float getWidth();
    float getHeight();
    float getLineSpace() const { return m_lineSpace; }
    std::int32_t getPage() const { return m_page; }
    // (x, y, z, 0) of the primitive's vertex 0; zeros without primitive.
    void getPosition(float out[4]) const;

    // Lays out when dirty and stores the primitive's bounds.
    void update();
    void layoutIfDirty();
    // Lines and positions again over the current placements.
    void reposition();
    // Marks dirty and deletes the primitive.
    void releasePrimitive();
    void draw(mgfx::CDX9GraphicsDevice* device);

    // Mark-up helpers over glyph codes.
    // True when a tag starts at glyph 'at' of the list.
    static bool isTag(const std::vector<const JGlyph*>& glyphs, std::size_t at);
    static TagKind tagKind(std::span<const std::uint32_t> body);
    // Red, green and blue of the <CLxx> code after "CL" (alpha 0); base's for NR and unknown.
    static std::uint32_t colorByName(std::span<const std::uint32_t> body, std::uint32_t base);
    // Red, green and blue of "#rrggbb" (alpha 0).
    static std::uint32_t parseHexColor(std::span<const std::uint32_t> body);
    // The whole colour of "rrggbb" or "rrggbbaa".
    static std::uint32_t parseBracketColor(std::span<const std::uint32_t> body);
    // The layout's text edits: "<RG>", the half-width pair and the icon tags.
    static void applySubstitutions(std::string& utf8);

    const std::string& text() const { return m_text; }
    std::uint32_t getColor() const { return m_baseColor; }
    std::uint32_t appliedColor() const { return m_appliedColor; }
    std::uint32_t materialColor() const { return m_materialColor; }
    std::int32_t fontNumber() const { return m_fontNumber; }
    std::int32_t align() const { return m_align; }
    float fontScale() const { return m_fontScale; }
    float widthScale() const { return m_widthScale; }
    float wordSpace() const { return m_wordSpace; }
    std::int32_t lineCharLength() const { return m_lineCharLength; }
    float depth() const { return m_depth; }
    float limitWidth() const { return m_limitWidth; }
    bool markupEnabled() const { return m_markup; }
    bool isDirty() const { return m_dirty; }
    bool dropShadow() const { return m_dropShadow; }
    float boldSize() const { return m_boldSize; }
    std::uint32_t boldColor() const { return m_boldColor; }
    std::uint32_t blendWord() const { return m_blendWord; }
    std::int32_t cullMode() const { return m_cullMode; }
    bool screenClip() const { return m_screenClip; }
    std::uint16_t lastLineIndex() const { return m_lastLine; }
    std::uint32_t placementCount() const { return m_placementCount; }
    const std::vector<JGlyphPlacement>& placements() const { return m_placements; }
    const std::vector<const JGlyph*>& glyphs() const { return m_glyphs; }
    const VNPrimQuads2D* primitive() const { return m_primitive; }
    const float* matrix() const { return m_matrix; }
    const float* boundsPosition() const { return m_boundsPos; }
    const float* boundsSize() const { return m_boundsSize; }

private:
    // The least and greatest corner coordinates of the placed quads, taken in vertex order
    // from the first corner on, as the primitive's bounds take them.
    struct Extent {
        bool any = false;
        float min[2] = {0, 0}, max[2] = {0, 0};
        void add(float x, float y) {
            if (!any) {
                min[0] = max[0] = x;
                min[1] = max[1] = y;
                any = true;
                return;
            }
            if (x < min[0]) min[0] = x;
            if (x > max[0]) max[0] = x;
            if (y < min[1]) min[1] = y;
            if (y > max[1]) max[1] = y;
        }
    };

    void layout();
    void markupWalk();
    // The primitive of count quads, the old one renewed when it is large enough.
    void fillQuads(std::uint32_t count);
    void computeLines();
    // Places the glyphs and their quads; withCells also gives each quad its texture
    // coordinates and colour.
    void positionGlyphs(bool withCells);
    // Width, height and bounds of the placed quads.
    void measure();
    void deletePrimitive();
    bool offScreen() const;
    float pageFactor() const;

    std::string m_text;
    std::string m_utf8;  // the text converted at the last layout; its storage is kept
    std::uint32_t m_baseColor = 0xFFFFFFFFu;
    std::uint32_t m_appliedColor = 0;
    std::uint32_t m_materialColor = 0xFFFFFFFFu;
    float m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::int32_t m_fontNumber;
    std::int32_t m_page = -1;
    std::vector<JGlyphPlacement> m_placements;
    VNPrimQuads2D* m_primitive = nullptr;
    bool m_dirty = true;
    float m_fontScale = 1.0f;
    float m_widthScale = 1.0f;
    float m_wordSpace = 0.0f;
    float m_lineSpace = 0.0f;
    std::int32_t m_lineCharLength = -1;
    float m_depth = 0.0f;
    std::uint16_t m_lastLine = 0;
    float m_width = 0.0f;
    float m_height = 0.0f;
    std::int32_t m_align = 0;
    std::uint32_t m_placementCount = 0;
    bool m_markup = true;
    float m_limitWidth = 0.0f;
    bool m_dropShadow = false;
    float m_boldSize = 0.0f;
    std::uint32_t m_boldColor = 0xFF000000u;
    std::uint32_t m_blendWord = 0x00554400u;
    std::int32_t m_cullMode = 1;
    bool m_screenClip = false;
    std::vector<const JGlyph*> m_glyphs;
    float m_boundsPos[4] = {0, 0, 0, 0};
    float m_boundsSize[2] = {0, 0};
    // The bounds the last layout measured; update takes them.
    float m_layoutBoundsPos[4] = {0, 0, 0, 0};
    float m_layoutBoundsSize[2] = {0, 0};
    Extent m_extent;
    // Width of each line after the line computation; negative where a line has none.
    std::vector<float> m_lineWidths;
};

}  // namespace vantor
