// Fuzz target of the curve file: the bytes are the file, loaded through "ROOT:" with easing
// base 72. A loaded table has 72 entries, an unread one none; every curve id 0..110 starts a
// curve that takes at most 16 keys and advances a few frames; a loaded table saved and read back
// gives the same table (floats as the writer prints them). Going through the engine's files is
// slow (the save prints piece by piece through the file thread): most inputs are parsed in memory
// and read by the same reader; one input in 32 (chosen by a hash of the bytes, so a saved input
// repeats it) and every replayed one is written, loaded from the file, saved and read back.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "scene/curve/curve_file.h"
#include "scene/curve/envelope.h"
#include "system/files/data/xml_document.h"
#include "testing/curve_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"
#include "testing/mounted_folder.h"
#include "testing/platform_hooks.h"

namespace z64fuzz_curve_file {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr std::int32_t kCurveFuzzBase = 72;

using z64test::fuzzCheck;

struct CurveFuzzSetup {
    CurveFuzzSetup() {
        fuzzCheck(mounted.ok());
        std::filesystem::create_directories(mounted.folder() / "Saves" / "curve");
        heaps = std::make_unique<z64test::ScopedEngineHeaps>(4u << 20);
    }
    ~CurveFuzzSetup() {
        vantor::releaseCurveFile();
        heaps.reset();
    }
    z64test::InstantSleep instantSleep;
    z64test::MountedFolder mounted{"ROOT:", 4};
    std::unique_ptr<z64test::ScopedEngineHeaps> heaps;
};

CurveFuzzSetup& curveFuzzSetup() {
    static CurveFuzzSetup setup;
    return setup;
}

std::string curveFuzzFloat(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

// Every curve id starts and runs without reading past an entry's 16 keys.
void curveFuzzRunCurves() {
    for (std::int32_t id = 0; id <= 110; ++id) {
        const vantor::CurveFileEntry* entry = vantor::getCurveFileEntry(id);
        vantor::VNCurve<float> curve;
        curve.start(id, 0.0f, 1.0f, 1.0f);
        if (entry != nullptr && entry->num > 0) {
            fuzzCheck(curve.keyCount() ==
                      static_cast<std::size_t>(std::min(entry->num, vantor::kCurveFileKeys)));
            fuzzCheck(curve.easing() == -1 && curve.isRunning());
        } else if (entry == nullptr) {
            fuzzCheck(curve.easing() == id - kCurveFuzzBase && curve.keyCount() == 0);
        }
        for (int frame = 0; frame < 4; ++frame) {
            curve.advance(1.0f / 60.0f);
            const float value = curve.evaluate();
            if (entry == nullptr && id >= kCurveFuzzBase && id <= kCurveFuzzBase + 30)
                fuzzCheck(std::isfinite(value));
        }
        if (entry != nullptr) {
            vantor::VNEnvelope envelope;
            envelope.loadFromCurveEntry(*entry);
            fuzzCheck(envelope.keyCount() <= static_cast<std::size_t>(vantor::kCurveFileKeys));
            for (float f : {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f}) (void)envelope.evaluateAt(f);
            envelope.advance(0.1f);
        }
    }
}

std::uint32_t curveFuzzHash(const std::uint8_t* data, std::size_t size) {
    std::uint32_t hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

// Loads the bytes; the payload of a loaded table when out is given.
bool curveFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    CurveFuzzSetup& setup = curveFuzzSetup();
    const bool throughFiles = out != nullptr || curveFuzzHash(data, size) % 32u == 0u;
    bool loaded = false;
    if (throughFiles) {
        std::ofstream file(setup.mounted.folder() / "Saves" / "curve" / "curve_data.xml",
                           std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        file.close();
        loaded = vantor::loadCurveFile("Saves/curve/curve_data.xml", kCurveFuzzBase);
    } else {
        vantor::VNXMLDocument document;
        const bool parsed =
            document.parse(reinterpret_cast<const char*>(data), size) == vantor::XML_ID_SUCCESS;
        loaded = vantor::loadCurveDocument(parsed ? &document : nullptr, kCurveFuzzBase);
    }
    const std::size_t count = vantor::getCurveFileEntryCount();
    fuzzCheck(count == (loaded ? 72u : 0u));
    fuzzCheck(vantor::getCurveFileEntry(-1) == nullptr &&
              vantor::getCurveFileEntry(static_cast<std::int32_t>(count)) == nullptr);
    curveFuzzRunCurves();
    if (!loaded) return false;

    if (!throughFiles) return true;
    const std::vector<vantor::CurveFileEntry> first(vantor::getCurveFileEntry(0),
                                                    vantor::getCurveFileEntry(0) + count);
    if (out != nullptr) {
        for (std::size_t n = 0; n < count; ++n) {
            const vantor::CurveFileEntry& e = first[n];
            static const vantor::CurveFileEntry zero{};
            if (std::memcmp(&e, &zero, sizeof e) == 0) continue;
            z64test::CurveWriterKey slots[16];
            for (int k = 0; k < 16; ++k)
                slots[k] = {e.keys[k].point, e.keys[k].frame, e.keys[k].liner};
            *out += z64test::curveFilePayloadLine(static_cast<std::int32_t>(n), e.initData, e.num,
                                                  e.bLoop, e.offset, slots);
        }
    }

    fuzzCheck(vantor::saveCurveFile("Saves/curve/saved.xml"));
    fuzzCheck(vantor::loadCurveFile("Saves/curve/saved.xml", kCurveFuzzBase));
    fuzzCheck(vantor::getCurveFileEntryCount() == count);
    for (std::size_t n = 0; n < count; ++n) {
        const vantor::CurveFileEntry& a = first[n];
        const vantor::CurveFileEntry& b = *vantor::getCurveFileEntry(static_cast<std::int32_t>(n));
        fuzzCheck(a.num == b.num && a.bLoop == b.bLoop && a.offset == b.offset);
        fuzzCheck(curveFuzzFloat(a.initData) == curveFuzzFloat(b.initData));
        for (int k = 0; k < vantor::kCurveFileKeys; ++k) {
            fuzzCheck(a.keys[k].frame == b.keys[k].frame && a.keys[k].liner == b.keys[k].liner);
            fuzzCheck(curveFuzzFloat(a.keys[k].point) == curveFuzzFloat(b.keys[k].point));
        }
    }
    return true;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(curve_file)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    curveFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string text;
    if (!curveFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_curve_file
