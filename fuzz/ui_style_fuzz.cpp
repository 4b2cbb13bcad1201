// Fuzz target of the "uis_" style reader: the text is written as a style file and loaded into a
// library; every style found answers every query (image numbers -1, 0, 1, 5 and INT_MAX for
// image styles and lists), a second load changes nothing, and after clear and the library's
// end the engine heap holds nothing the styles took.

#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/mgfx/system.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/ui_style_writer.h"
#include "ui/node/ui_enums.h"
#include "ui/style/ui_style.h"
#include "ui/style/ui_style_library.h"

namespace z64fuzz_ui_style {

namespace {

// 1 << 14 is 16384 bytes. Both entry points test it before touching the setup, so a longer input
// writes no file.
constexpr std::size_t kUIStyleFuzzMaxInput = 1 << 14;
constexpr std::size_t kUIStyleFuzzHeapBytes = 1u << 20;

using z64test::fuzzCheck;

// "ROOT:" at a temporary folder, and engine heaps.
struct UIStyleFuzzSetup {
    // The members are already built when this body runs, so the check sees the finished mount. The
    // folders have to exist before the first write, and the heaps come last.
    UIStyleFuzzSetup() {
        fuzzCheck(mounted.ok());
        std::filesystem::create_directories(mounted.folder() / "Saves" / "ui");
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(kUIStyleFuzzHeapBytes);
    }
    // Ends the heaps while the mount and the sleep hook still stand. Their place as last member
    // gives the same order, so keep them declared after the other two.
    ~UIStyleFuzzSetup() { heaps.reset(); }
    UIStyleFuzzSetup(const UIStyleFuzzSetup&) = delete;
    UIStyleFuzzSetup& operator=(const UIStyleFuzzSetup&) = delete;

    // The same constant names the file here, below the host folder, and later in loadFile, so it
    // has to work as a path in both places.
    void write(const std::uint8_t* data, std::size_t size) const {
        z64test::writeHostFile(mounted.folder(), z64test::kUIStyleFuzzFile, {data, size});
    }

    // File waits yield instead of sleeping.
    z64test::InstantSleep instantSleep;
    z64test::MountedFolder mounted{"ROOT:", 4};
    // Held by pointer so that the constructor can create the heaps after its mount check and
    // folder creation.
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
};

// Built on the first call and shared by every later input. Because the heaps carry over from run
// to run, each run has to return heap use to where it found it.
UIStyleFuzzSetup& uiStyleFuzzSetup() {
    static UIStyleFuzzSetup setup;
    return setup;
}

double uiStyleFuzzD(float v) { return static_cast<double>(v); }

std::string uiStyleFuzzColor(const vantor::UIStyleColor& c) {
    // With eight-bit channels the longest text is "255,255,255,255", 16 bytes with its terminator.
    // The braces in the call reject a channel type that would narrow to unsigned.
    char text[32];
    std::snprintf(text, sizeof text, "%u,%u,%u,%u", unsigned{c.r}, unsigned{c.g}, unsigned{c.b},
                  unsigned{c.a});
    return text;
}

// The image fields of one image number (testing/ui_style_writer.h).
std::string uiStyleFuzzImageFields(const vantor::UIStyleImageInterface& s, std::int32_t n) {
    const vantor::UIStyleRect r = s.getUvwh(n);
    const vantor::UIStyleRect m = s.getEdgeMargin(n);
    // snprintf stops at 511 characters and a terminator, so a long texture name shortens the line
    // instead of overrunning it. Temporary strings passed through c_str() live until the call
    // returns.
    char line[512];
    std::snprintf(line, sizeof line,
                  "tex=%s#%d uvwh=%g,%g,%g,%g margin=%g,%g,%g,%g color=%s blend=%d prim=%d "
                  "linear=%d,%d clamp=%d,%d low=%d",
                  s.getTextureName(n).c_str(), s.getTextureIndex(n), uiStyleFuzzD(r.x),
                  uiStyleFuzzD(r.y), uiStyleFuzzD(r.z), uiStyleFuzzD(r.w), uiStyleFuzzD(m.x),
                  uiStyleFuzzD(m.y), uiStyleFuzzD(m.z), uiStyleFuzzD(m.w),
                  uiStyleFuzzColor(s.getColor(n)).c_str(), s.getAlphaBlend(n), s.getPrimType(n),
                  s.isTexMinLinear(n), s.isTexMagLinear(n), s.isUClamp(n), s.isVClamp(n),
                  s.isLowResolution(n) ? 1 : 0);
    return line;
}

// Every query of an image style or list, for image numbers in and out of range.
void uiStyleFuzzQueryImages(const vantor::UIStyleImageInterface& s) {
    // -1 is the answer of an empty list, whose highest image number lies one below 0.
    const std::int32_t max = s.getMaxImageNo();
    fuzzCheck(max >= -1);
    // With two images max is 1, so -1, 5 and INT_MAX must repeat the text of image 0, while 0 and
    // 1 answer for themselves. With an empty list even 1 must match 0.
    for (std::int32_t n : {-1, 0, 1, 5, INT_MAX}) {
        const std::string fields = uiStyleFuzzImageFields(s, n);
        fuzzCheck(!fields.empty());
        const std::int32_t blend = s.getAlphaBlend(n);
        fuzzCheck(blend >= 0 && blend <= 3);
        const std::int32_t prim = s.getPrimType(n);
        fuzzCheck(prim >= -1 && prim <= 2);
        // Numbers outside the list answer as image 0.
        if (n < 0 || n > max) fuzzCheck(fields == uiStyleFuzzImageFields(s, 0));
    }
}

// Appends one description to out, choosing the branch by the first as...() call that returns a
// pointer. The queries run before the text is added.
void uiStyleFuzzDescribe(vantor::UIStyle* style, std::string& out) {
    const std::string head =
        std::string(vantor::uiStyleKindName(style->getKind())) + " " + style->getName();
    if (vantor::UIStyleImage* image = style->asImage()) {
        // A single image counts as a list of one, so every probed number except 0 has to fall back
        // to image 0.
        fuzzCheck(image->getMaxImageNo() == 0);
        uiStyleFuzzQueryImages(*image);
        out += head + " " + uiStyleFuzzImageFields(*image, 0) + "\n";
    } else if (vantor::UIStyleImageList* list = style->asImageList()) {
        uiStyleFuzzQueryImages(*list);
        // Ties the highest number to the entries: three entries give 2, none gives -1 and no entry
        // lines below.
        fuzzCheck(list->getMaxImageNo() == static_cast<std::int32_t>(list->entries().size()) - 1);
        out += head + " max=" + std::to_string(list->getMaxImageNo()) + "\n";
        for (vantor::UIStyleImage* entry : list->entries())
            out += "  entry " + uiStyleFuzzImageFields(*entry, 0) + "\n";
    } else if (vantor::UIStyleMenu* menu = style->asMenu()) {
        // This order is the order of the output: four font colors, then four bold ones. Changing
        // it changes the replay text.
        const vantor::UIStyleColor colors[] = {menu->normalFontColor,  menu->selectedFontColor,
                                               menu->decidedFontColor, menu->inactiveFontColor,
                                               menu->normalBoldColor,  menu->selectedBoldColor,
                                               menu->decidedBoldColor, menu->inactiveBoldColor};
        std::string joined;
        // Colors contain commas themselves, so the eight join into one run of 32 numbers.
        for (const vantor::UIStyleColor& c : colors)
            joined += (joined.empty() ? "" : ",") + uiStyleFuzzColor(c);
        // The template name is joined as a string outside the fixed buffers, so its length cannot
        // cut off the numbers.
        char line[256];
        std::snprintf(line, sizeof line,
                      " lines=%d/%d w=%g min=%g item=%g colors=", menu->dispLines,
                      menu->templateDispLines, uiStyleFuzzD(menu->sizeW),
                      uiStyleFuzzD(menu->minSizeW), uiStyleFuzzD(menu->itemHeight));
        char bold[128];
        std::snprintf(bold, sizeof bold, " bold=%g,%g,%g,%g", uiStyleFuzzD(menu->normalBoldSize),
                      uiStyleFuzzD(menu->selectedBoldSize), uiStyleFuzzD(menu->decidedBoldSize),
                      uiStyleFuzzD(menu->inactiveBoldSize));
        out += head + " template=" + menu->templateXml + line + joined + bold + "\n";
    } else if (vantor::UIStyleScrollBar* bar = style->asScrollBar()) {
        out += head + " template=" + bar->templateXml + " knob=" + (bar->stretchKnob ? "1" : "0") +
               "\n";
    } else {
        // A style that is none of the four types fails the run, so a new type needs a branch here.
        fuzzCheck(false);
    }
}

// Writes and loads the text; the library's description when out is given.
bool uiStyleFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    UIStyleFuzzSetup& setup = uiStyleFuzzSetup();
    setup.write(data, size);
    vantor::VNMemoryAllocator& heap = setup.heaps->defaultHeap();
    // Taken after the setup exists, so the blocks it holds itself belong to the baseline.
    const std::size_t usedBefore = heap.getExactUsedSize();
    bool loaded = false;
    {
        // The inner scope ends the library before the last heap check, which therefore covers its
        // destructor too.
        vantor::UIStyleLibrary library;
        loaded = library.loadFile(z64test::kUIStyleFuzzFile);
        const std::vector<vantor::UIStyle*> all = library.collectAll();
        // A refused file must leave no partly loaded styles behind.
        fuzzCheck(loaded || all.empty());
        std::string text;
        std::size_t counted = 0;
        // Walking the kinds in ascending order must reproduce collectAll() exactly, with counted
        // as the running index into it.
        for (std::int32_t kind = 0; kind < vantor::kUIStyleKinds; ++kind) {
            for (vantor::UIStyle* style : library.collectKind(kind)) {
                fuzzCheck(style->getKind() == kind);
                // Lookup by kind and name must return this very object, so two collected styles of
                // one kind cannot share a name.
                fuzzCheck(library.find(kind, style->getName().c_str()) == style);
                fuzzCheck(all[counted] == style);
                ++counted;
                uiStyleFuzzDescribe(style, text);
            }
        }
        fuzzCheck(counted == all.size());
        text += "styles " + std::to_string(all.size()) + "\n";
        if (loaded) {
            // A second load of the path changes nothing.
            fuzzCheck(library.loadFile(z64test::kUIStyleFuzzFile));
            // Compares pointers, so the second load must keep the same objects in the same order,
            // not build equal ones.
            fuzzCheck(library.collectAll() == all);
        }
        // The styles end here, so nothing may read through the pointers in all afterwards. The
        // heap check that follows shows clear() gives memory back without waiting for the
        // destructor.
        library.clear();
        fuzzCheck(library.collectAll().empty());
        fuzzCheck(heap.getExactUsedSize() == usedBefore);
        // Filled even when the load failed, with "styles 0" as its text, so callers have to look
        // at the return value first.
        if (out) *out = text;
    }
    fuzzCheck(heap.getExactUsedSize() == usedBefore);
    return loaded;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(ui_style)(const std::uint8_t* data, std::size_t size) {
    if (size > kUIStyleFuzzMaxInput) return 0;
    // The result is dropped because a refused file is a normal outcome; failures are reported
    // through fuzzCheck.
    uiStyleFuzzRun(data, size, nullptr);
    return 0;
}

// A style file that loads: its library's description (testing/ui_style_writer.h).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kUIStyleFuzzMaxInput) return false;
    std::string text;
    // On refusal out keeps whatever the caller had in it.
    if (!uiStyleFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_ui_style
