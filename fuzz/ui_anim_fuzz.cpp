// Fuzz target of the "uia_" animation reader: the text is written as an animation file and
// loaded into an animation library; every animation the file names is looked up and evaluated,
// whole and curve by curve, at times before, inside and after its keys and at odd times (NaN,
// infinities, huge). Then the library is cleared and goes; its animations must give back every
// byte of the engine heap they took.
#include <tinyxml2.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "system/files/data/xml_document.h"
#include "system/mgfx/system.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"
#include "testing/ui_anim_writer.h"
#include "ui/anim/ui_anim_library.h"

namespace z64fuzz_ui_anim {

namespace {

constexpr std::size_t kUIAnimFuzzMaxInput = 1 << 14;
constexpr std::size_t kUIAnimFuzzHeapBytes = 1u << 20;

using z64test::fuzzCheck;

// "ROOT:" at a temporary folder, and engine heaps.
struct UIAnimFuzzSetup {
    UIAnimFuzzSetup() {
        fuzzCheck(mounted.ok());
        std::filesystem::create_directories(mounted.folder() / "Saves" / "ui");
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(kUIAnimFuzzHeapBytes);
    }
    ~UIAnimFuzzSetup() { heaps.reset(); }
    UIAnimFuzzSetup(const UIAnimFuzzSetup&) = delete;
    UIAnimFuzzSetup& operator=(const UIAnimFuzzSetup&) = delete;

    void write(const std::uint8_t* data, std::size_t size) const {
        z64test::writeHostFile(mounted.folder(), z64test::kUIAnimFuzzFile, {data, size});
    }

    // File waits yield instead of sleeping.
    z64test::InstantSleep instantSleep;
    z64test::MountedFolder mounted{"ROOT:", 4};
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
};

UIAnimFuzzSetup& uiAnimFuzzSetup() {
    static UIAnimFuzzSetup setup;
    return setup;
}

// The names of the root's "anim" elements as the library reads them.
std::set<std::string> uiAnimFuzzNames(const std::uint8_t* data, std::size_t size) {
    std::set<std::string> names;
    vantor::VNXMLDocument doc;
    if (doc.parse(reinterpret_cast<const char*>(data), size) != 0) return names;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (root == nullptr) return names;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement("anim"); e != nullptr;
         e = e->NextSiblingElement("anim")) {
        const char* name = e->Attribute("name");
        names.insert(name != nullptr ? name : "none");
    }
    return names;
}

bool uiAnimFuzzSame(const Vector4& a, const Vector4& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void uiAnimFuzzDescribe(const std::string& name, const vantor::UIAnim& anim, std::string& out) {
    char line[512];
    std::snprintf(line, sizeof line, "%s curves=%zu length=%g mask=%x\n", name.c_str(),
                  anim.curves.size(), static_cast<double>(anim.length), anim.mask);
    out += line;
    for (const vantor::UIAnimCurve& c : anim.curves) {
        std::snprintf(line, sizeof line, "  attr=%x interp=%d keys=%zu", c.attribute,
                      c.interpolation, c.keys.size());
        out += line;
        const float times[3] = {0.0f, anim.length / 2, anim.length};
        const char* const labels[3] = {"a", "m", "e"};
        for (int i = 0; i < 3; ++i) {
            const Vector4 v = c.evaluate(times[i]);
            std::snprintf(line, sizeof line, " %s=%g,%g,%g,%g", labels[i], static_cast<double>(v.x),
                          static_cast<double>(v.y), static_cast<double>(v.z),
                          static_cast<double>(v.w));
            out += line;
        }
        out += '\n';
    }
}

void uiAnimFuzzEvaluate(const vantor::UIAnim& anim) {
    const float len = anim.length;
    fuzzCheck(len >= 0.0f);
    const float inf = std::numeric_limits<float>::infinity();
    const float times[] = {
        -1.0f, 0.0f, len / 2, len, len + 1.0f, std::numeric_limits<float>::quiet_NaN(),
        inf,   -inf, 1e30f,   0.3f};
    std::uint32_t mask = 0;
    float longest = 0.0f;
    for (const vantor::UIAnimCurve& c : anim.curves) {
        mask |= c.attribute;
        for (std::size_t i = 1; i < c.keys.size(); ++i)
            fuzzCheck(c.keys[i].time >= c.keys[i - 1].time);
        if (!c.keys.empty()) {
            fuzzCheck(c.keys[0].time >= 0.0f);
            if (c.keys.back().time > longest) longest = c.keys.back().time;
        }
        for (float t : times) (void)c.evaluate(t);
        // Before the keys is time 0; after them is the last key.
        fuzzCheck(uiAnimFuzzSame(c.evaluate(-1.0f), c.evaluate(0.0f)));
        if (!c.keys.empty() && len + 1.0f > c.keys.back().time)
            fuzzCheck(uiAnimFuzzSame(c.evaluate(len + 1.0f), c.keys.back().value));
    }
    fuzzCheck(mask == anim.mask);
    fuzzCheck(longest == len);
    for (float t : times) {
        vantor::UIAnimValues values;
        anim.evaluate(t, values);
        fuzzCheck(values.mask == anim.mask);
    }
}

bool uiAnimFuzzRun(const std::uint8_t* data, std::size_t size, std::string* out) {
    UIAnimFuzzSetup& setup = uiAnimFuzzSetup();
    setup.write(data, size);
    vantor::VNMemoryAllocator& heap = setup.heaps->defaultHeap();
    const std::size_t usedBefore = heap.getExactUsedSize();
    bool loaded = false;
    {
        vantor::UIAnimLibrary library;
        loaded = library.loadFile(z64test::kUIAnimFuzzFile);
        if (loaded) {
            fuzzCheck(library.loadFile(z64test::kUIAnimFuzzFile));
            for (const std::string& name : uiAnimFuzzNames(data, size)) {
                const vantor::UIAnim* anim = library.find(name.c_str());
                fuzzCheck(anim != nullptr);
                fuzzCheck(anim->name == name);
                uiAnimFuzzEvaluate(*anim);
                if (out) uiAnimFuzzDescribe(name, *anim, *out);
            }
        }
        library.clear();
        fuzzCheck(heap.getExactUsedSize() == usedBefore);
        fuzzCheck(library.find("none") == nullptr);
    }
    // The library gave back everything it took from the engine heap.
    fuzzCheck(heap.getExactUsedSize() == usedBefore);
    return loaded;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(ui_anim)(const std::uint8_t* data, std::size_t size) {
    if (size > kUIAnimFuzzMaxInput) return 0;
    uiAnimFuzzRun(data, size, nullptr);
    return 0;
}

// A file that loads: its animations in name order (testing/ui_anim_writer.h).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kUIAnimFuzzMaxInput) return false;
    std::string text;
    if (!uiAnimFuzzRun(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_ui_anim
