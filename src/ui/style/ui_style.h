// Styles: named looks read from "uis_" files. Image styles describe a texture rectangle with
// nine-slice margins, colour, filtering, blending and primitive kind; image lists hold several
// image styles addressed by image number; menu and scroll-bar styles name templates, font
// colours and sizes. After loading, styles are only read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/memory/memory_allocator.h"

namespace tinyxml2 {
class XMLElement;
}

namespace vantor {

class UIStyleImage;
class UIStyleImageList;
class UIStyleMenu;
class UIStyleScrollBar;
class UIStyleLibrary;

// Style kinds, as the style files name them.
enum UIStyleKind : std::int32_t {
    UI_STYLE_NONE = -1,
    UI_STYLE_IMAGE = 0,       // "image"
    UI_STYLE_IMAGE_LIST = 1,  // "image_list"
    UI_STYLE_MENU = 2,        // "menu"
    UI_STYLE_SCROLL_BAR = 3,  // "scroll_bar"
};
inline constexpr std::int32_t kUIStyleKinds = 4;

// Vertical resolution a style file is authored for when it names none.
inline constexpr std::int32_t kUIStyleBaseResolution = 720;

// Four colour bytes, red first.
struct UIStyleColor {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
};

// A rectangle or margin set: u, v, w, h or left, top, right, bottom.
struct UIStyleRect {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 0.0f;
};

class UIStyle {
public:
    UIStyle() = default;
    UIStyle(const UIStyle&) = delete;
    UIStyle& operator=(const UIStyle&) = delete;
    virtual ~UIStyle() = default;

    // The base reads "name"; each kind then reads its own attributes. resolution is the file's
    // "resolution_hd".
    virtual void readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                         std::int32_t resolution);
    virtual UIStyleImage* asImage() { return nullptr; }
    virtual UIStyleImageList* asImageList() { return nullptr; }
    virtual UIStyleMenu* asMenu() { return nullptr; }
    virtual UIStyleScrollBar* asScrollBar() { return nullptr; }
    virtual std::int32_t getKind() const { return UI_STYLE_NONE; }

    const std::string& getName() const { return m_name; }

    // A new empty style of a kind class from the engine's default heap (the C runtime when no
    // heap is registered); null when memory fails. destroy gives it back where it came from.
    template <class T>
    static T* make() {
        mgfx::IMemoryAllocator* heap = nullptr;
        T* style = defaultHeapNew<T>(heap);
        if (style != nullptr) style->m_heap = heap;
        return style;
    }
    // Destroys a style made by make; null does nothing.
    static void destroy(UIStyle* style);

protected:
    std::string m_name = "none";

private:
    mgfx::IMemoryAllocator* m_heap = nullptr;  // where make took the memory (null: C runtime)
};

// The per-image queries of image and image-list styles.
class UIStyleImageInterface : public UIStyle {
public:
    // 0 sprite, 1 nine-slice wrap, 2 nine-slice stretch, -1 none of these.
    virtual std::int32_t getPrimType(std::int32_t imageNo) const = 0;
    virtual const std::string& getTextureName(std::int32_t imageNo) const = 0;
    virtual std::int32_t getTextureIndex(std::int32_t imageNo) const = 0;
    // u, v, w, h in texels; a negative w or h stands for the whole texture.
    virtual UIStyleRect getUvwh(std::int32_t imageNo) const = 0;
    // Nine-slice margins left, top, right, bottom.
    virtual UIStyleRect getEdgeMargin(std::int32_t imageNo) const = 0;
    virtual UIStyleColor getColor(std::int32_t imageNo) const = 0;
    // 0 "non", 1 "ave", 2 "add", 3 "sub".
    virtual std::int32_t getAlphaBlend(std::int32_t imageNo) const = 0;
    // The highest valid image number.
    virtual std::int32_t getMaxImageNo() const = 0;
    virtual std::int32_t isTexMinLinear(std::int32_t imageNo) const = 0;
    virtual std::int32_t isTexMagLinear(std::int32_t imageNo) const = 0;
    // 1 clamp, 0 wrap.
    virtual std::int32_t isUClamp(std::int32_t imageNo) const = 0;
    virtual std::int32_t isVClamp(std::int32_t imageNo) const = 0;
    // True when the style came from a file of resolution 720 or less.
    virtual bool isLowResolution(std::int32_t imageNo) const = 0;
};

class UIStyleImage : public UIStyleImageInterface {
public:
    void readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                 std::int32_t resolution) override;
    UIStyleImage* asImage() override { return this; }
    std::int32_t getKind() const override { return UI_STYLE_IMAGE; }

    std::int32_t getPrimType(std::int32_t imageNo) const override;
    const std::string& getTextureName(std::int32_t imageNo) const override;
    std::int32_t getTextureIndex(std::int32_t imageNo) const override;
    UIStyleRect getUvwh(std::int32_t imageNo) const override;
    UIStyleRect getEdgeMargin(std::int32_t imageNo) const override;
    UIStyleColor getColor(std::int32_t imageNo) const override;
    std::int32_t getAlphaBlend(std::int32_t imageNo) const override;
    std::int32_t getMaxImageNo() const override;
    std::int32_t isTexMinLinear(std::int32_t imageNo) const override;
    std::int32_t isTexMagLinear(std::int32_t imageNo) const override;
    std::int32_t isUClamp(std::int32_t imageNo) const override;
    std::int32_t isVClamp(std::int32_t imageNo) const override;
    bool isLowResolution(std::int32_t imageNo) const override;

    std::string textureName = "none";
    std::int32_t textureIndex = 0;
    UIStyleRect uvwh{0.0f, 0.0f, -1.0f, -1.0f};
    UIStyleRect edgeMargin{};
    UIStyleColor color{};
    std::int32_t alphaBlend = 1;
    std::int32_t texMinLinear = 1;
    std::int32_t texMagLinear = 1;
    std::int32_t primType = 0;
    std::int32_t uClamp = 1;
    std::int32_t vClamp = 1;
    bool lowResolution = false;
};

// Image styles addressed by image number; a number outside the list (taken as unsigned) means
// entry 0. A list without entries answers as an image style with the defaults, and its highest
// image number is -1.
class UIStyleImageList : public UIStyleImageInterface {
public:
    ~UIStyleImageList() override;

    void readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                 std::int32_t resolution) override;
    UIStyleImageList* asImageList() override { return this; }
    std::int32_t getKind() const override { return UI_STYLE_IMAGE_LIST; }

    std::int32_t getPrimType(std::int32_t imageNo) const override;
    const std::string& getTextureName(std::int32_t imageNo) const override;
    std::int32_t getTextureIndex(std::int32_t imageNo) const override;
    UIStyleRect getUvwh(std::int32_t imageNo) const override;
    UIStyleRect getEdgeMargin(std::int32_t imageNo) const override;
    UIStyleColor getColor(std::int32_t imageNo) const override;
    std::int32_t getAlphaBlend(std::int32_t imageNo) const override;
    std::int32_t getMaxImageNo() const override;
    std::int32_t isTexMinLinear(std::int32_t imageNo) const override;
    std::int32_t isTexMagLinear(std::int32_t imageNo) const override;
    std::int32_t isUClamp(std::int32_t imageNo) const override;
    std::int32_t isVClamp(std::int32_t imageNo) const override;
    bool isLowResolution(std::int32_t imageNo) const override;

    const std::vector<UIStyleImage*>& entries() const { return m_entries; }

private:
    const UIStyleImage& entry(std::int32_t imageNo) const;

    std::vector<UIStyleImage*> m_entries;  // owned (UIStyle::make)
};

class UIStyleMenu : public UIStyle {
public:
    void readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                 std::int32_t resolution) override;
    UIStyleMenu* asMenu() override { return this; }
    std::int32_t getKind() const override { return UI_STYLE_MENU; }

    std::string templateXml;
    UIStyleColor normalFontColor{255, 255, 255, 255};
    UIStyleColor normalBoldColor{255, 255, 255, 255};
    float normalBoldSize = 0.0f;
    UIStyleColor selectedFontColor{255, 255, 255, 255};
    UIStyleColor selectedBoldColor{255, 255, 255, 255};
    float selectedBoldSize = 0.0f;
    UIStyleColor decidedFontColor{192, 192, 192, 255};
    UIStyleColor decidedBoldColor{192, 192, 192, 255};
    float decidedBoldSize = 0.0f;
    UIStyleColor inactiveFontColor{128, 128, 128, 255};
    UIStyleColor inactiveBoldColor{128, 128, 128, 255};
    float inactiveBoldSize = 0.0f;
    float itemHeight = 0.0f;
    float sizeW = 400.0f;
    float minSizeW = 400.0f;
    std::int32_t dispLines = 10;
    std::int32_t templateDispLines = 10;
};

class UIStyleScrollBar : public UIStyle {
public:
    void readXml(UIStyleLibrary* library, const tinyxml2::XMLElement* element,
                 std::int32_t resolution) override;
    UIStyleScrollBar* asScrollBar() override { return this; }
    std::int32_t getKind() const override { return UI_STYLE_SCROLL_BAR; }

    std::string templateXml;
    bool stretchKnob = true;
};

}  // namespace vantor
