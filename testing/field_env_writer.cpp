// Writer of the field environment's documents.
#include "testing/field_env_writer.h"

#include <cstdio>
#include <cstdlib>

namespace z64test {
namespace {

std::string twoDecimals(const float (&v)[3]) {
    char text[192];
    std::snprintf(text, sizeof text, "%0.2f,%0.2f,%0.2f", static_cast<double>(v[0]),
                  static_cast<double>(v[1]), static_cast<double>(v[2]));
    return text;
}

// The values the two-decimal text of v reads back to.
std::string readBack(const float (&v)[3], bool bare) {
    float r[3] = {0.0f, 0.0f, 0.0f};
    if (!bare) {
        for (int i = 0; i < 3; ++i) {
            char text[96];
            std::snprintf(text, sizeof text, "%0.2f", static_cast<double>(v[i]));
            r[i] = std::strtof(text, nullptr);
        }
    }
    char text[192];
    std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g", static_cast<double>(r[0]),
                  static_cast<double>(r[1]), static_cast<double>(r[2]));
    return text;
}

}  // namespace

std::string effectPlacementDocument(const std::vector<EffectPlacementEntry>& entries,
                                    const std::string& root) {
    if (entries.empty()) return "<" + root + "/>\n";
    std::string text = "<" + root + ">\n";
    for (const EffectPlacementEntry& e : entries) {
        text += "    <" + e.element;
        if (!e.bare) {
            text += " eff_no=\"" + std::to_string(e.number) + "\"";
            text += " pos=\"" + twoDecimals(e.position) + "\"";
            text += " rot=\"" + twoDecimals(e.rotation) + "\"";
            text += " scale=\"" + twoDecimals(e.scale) + "\"";
        }
        text += "/>\n";
    }
    return text + "</" + root + ">\n";
}

std::vector<EffectPlacementEntry> effectPlacementSampleEntries() {
    std::vector<EffectPlacementEntry> entries(3);
    const auto set = [](float(&v)[3], float x, float y, float z) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    };
    entries[0].number = 684;
    set(entries[0].position, 12.345f, -0.004f, 1000.5f);
    set(entries[0].rotation, 0.0f, 90.0f, -45.125f);
    set(entries[0].scale, 1.0f, 1.0f, 1.0f);
    entries[1].number = 0;
    entries[2].number = -1;
    set(entries[2].position, -7.999f, 3.14159f, 250.0f);
    set(entries[2].rotation, 359.996f, -0.5f, 12.0f);
    set(entries[2].scale, 0.25f, 2.5f, 0.1f);
    return entries;
}

std::string effectPlacementReadBack(const std::vector<EffectPlacementEntry>& entries) {
    std::string lines;
    std::size_t count = 0;
    for (const EffectPlacementEntry& e : entries) {
        if (e.element != "effect") continue;
        ++count;
        lines += "effect " + std::to_string(e.bare ? 0 : e.number) + " " +
                 readBack(e.position, e.bare) + " " + readBack(e.rotation, e.bare) + " " +
                 readBack(e.scale, e.bare) + "\n";
    }
    return "placements " + std::to_string(count) + "\n" + lines;
}

}  // namespace z64test
