// Writer of 2D effect timelines and the sample and fuzz files made with it.
#include "testing/ez_effect_timeline_writer.h"

#include <charconv>

namespace z64test {

namespace {

// Builds effect timelines as XML text by plain string appends, and from them the sample files and
// fuzz inputs. ezEffectTimelineXml walks the groups and hands each entry to putEntry, where the
// put helpers write an attribute if its optional is set and nothing otherwise. Absent and zero
// thus stay different in the output, which the corpus relies on. The corpus takes one of its
// inputs from the sample files, so a change to the samples also reaches the fuzz target.
void putText(std::string& out, const char* name, const std::string& value) {
    out += ' ';
    out += name;
    out += "=\"";
    // The value goes in unescaped, so a quote, ampersand or less-than sign in a raw attribute
    // would end up in the markup itself.
    out += value;
    out += '"';
}

void putFloat(std::string& out, const char* name, const std::optional<float>& value) {
    if (!value) return;
    char text[32];
    // to_chars ignores the locale, so the decimal sign is always a point, and it writes no
    // terminator, hence the string built up to end.ptr. 640.0f gives "640" and 1e30f gives
    // "1e+30".
    const auto end = std::to_chars(text, text + sizeof text, *value);
    putText(out, name, std::string(text, end.ptr));
}

void putInt(std::string& out, const char* name, const std::optional<std::int32_t>& value) {
    if (value) putText(out, name, std::to_string(*value));
}

void putEntry(std::string& out, const EzTimelineEff& e) {
    out += "    <" + e.element;
    putFloat(out, "timing", e.timing);
    putInt(out, "eff_no", e.effNo);
    putFloat(out, "pos_x", e.posX);
    putFloat(out, "pos_y", e.posY);
    putFloat(out, "move_time", e.moveTime);
    putFloat(out, "pos_end_x", e.posEndX);
    putFloat(out, "pos_end_y", e.posEndY);
    putInt(out, "scale_x", e.scaleX);
    putInt(out, "scale_y", e.scaleY);
    putInt(out, "scale_z", e.scaleZ);
    putFloat(out, "rot_x", e.rotX);
    putFloat(out, "rot_y", e.rotY);
    putFloat(out, "rot_z", e.rotZ);
    putFloat(out, "emit_life", e.emitLife);
    putFloat(out, "p_life", e.pLife);
    putInt(out, "r", e.r);
    putInt(out, "g", e.g);
    putInt(out, "b", e.b);
    putInt(out, "a", e.a);
    putInt(out, "se_no", e.seNo);
    putFloat(out, "vol", e.vol);
    putFloat(out, "pitch", e.pitch);
    // A raw name must not repeat a field that is set: the attribute would stand twice in the
    // element, which XML does not allow.
    for (const auto& [name, value] : e.rawAttributes) putText(out, name.c_str(), value);
    out += "/>\n";
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// All five values are set even when they are 0, so an entry made here always writes timing,
// eff_no, pos_x, pos_y and emit_life and leaves no default to the reader for them.
EzTimelineEff sampleEff(float timing, std::int32_t number, float x, float y, float life) {
    EzTimelineEff e;
    e.timing = timing;
    e.effNo = number;
    e.posX = x;
    e.posY = y;
    e.emitLife = life;
    return e;
}

}  // namespace

std::string ezEffectTimelineXml(const EzTimelineFile& file) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + file.root + ">\n";
    for (const EzTimelineGroup& g : file.groups) {
        out += "  <" + g.element;
        putFloat(out, "pos_x", g.posX);
        putFloat(out, "pos_y", g.posY);
        // A group without entries closes itself, and the continue skips the end tag, which would
        // otherwise have no start tag to match.
        if (g.entries.empty()) {
            out += "/>\n";
            continue;
        }
        out += ">\n";
        for (const EzTimelineEff& e : g.entries) putEntry(out, e);
        out += "  </" + g.element + ">\n";
    }
    out += "</" + file.root + ">\n";
    return out;
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> ezEffectTimelineSampleFiles() {
    // A sparkle burst with a sound (group 0) and a trail flying to the end point (group 1).
    auto burst = [](float x, float y, std::int32_t se) {
        EzTimelineGroup g;
        g.posX = x;
        g.posY = y;
        g.entries.push_back(sampleEff(0.0f, 0, 0.0f, 0.0f, 0.3f));
        // back() is the entry just pushed, so these settings must come before the next push_back.
        g.entries.back().seNo = se;
        g.entries.back().vol = 0.8f;
        g.entries.push_back(sampleEff(0.1f, 1, -40.0f, 20.0f, 0.2f));
        g.entries.back().scaleX = 150;
        g.entries.back().scaleY = 150;
        g.entries.push_back(sampleEff(0.2f, 2, 40.0f, -20.0f, 0.2f));
        g.entries.back().r = 255;
        g.entries.back().g = 220;
        g.entries.back().b = 160;
        return g;
    };
    auto trail = [] {
        // The group position stays unset, so this group is written without pos_x and pos_y, while
        // burst writes both as "0".
        EzTimelineGroup g;
        EzTimelineEff e = sampleEff(0.0f, 1, 0.0f, 0.0f, 0.5f);
        e.moveTime = 0.5f;
        e.posEndX = 640.0f;
        e.posEndY = 360.0f;
        e.rotZ = 45.0f;
        g.entries.push_back(e);
        return g;
    };
    struct Sample {
        const char* name;
        std::int32_t se;
    };
    const Sample samples[] = {
        {"advertise.xml", -1},   {"dollmake.xml", 256},
        {"field.xml", 260},      {"recipe_idea.xml", 261},
        {"quest.xml", 256},      {"shop.xml", 268},
        {"main_menu.xml", 259},  {"throwcontaier_effect.xml", 260},
        {"mix_effect.xml", 267}, {"mix_effect_train.xml", 267},
    };
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    // The files differ in name and in the sound number of the first entry alone; both groups are
    // otherwise the same in all ten.
    for (const Sample& s : samples) {
        EzTimelineFile file;
        file.groups.push_back(burst(0.0f, 0.0f, s.se));
        file.groups.push_back(trail());
        files.push_back(
            {std::string("Saves/ez_eff_player/") + s.name, bytesOf(ezEffectTimelineXml(file))});
    }
    return files;
}

std::vector<EzTimelineCorpusFile> ezEffectTimelineCorpus() {
    std::vector<EzTimelineCorpusFile> out;
    for (const auto& [path, bytes] : ezEffectTimelineSampleFiles()) {
        // Matches the spelling in the sample table. If the name changed there and not here, the
        // "sample" input would drop out without an error.
        if (path.find("throwcontaier") != std::string::npos) out.push_back({"sample", bytes});
    }
    // Every attribute at once, with odd elements between groups and entries.
    EzTimelineFile full;
    EzTimelineGroup g;
    g.posX = 12.5f;
    g.posY = -4.0f;
    EzTimelineEff e;
    e.timing = 0.25f;
    e.effNo = 2;
    e.posX = 100.0f;
    e.posY = 100.0f;
    e.moveTime = 1.0f;
    e.posEndX = 300.0f;
    e.posEndY = 50.0f;
    // An explicit zero, written as scale_x="0", which the reader must tell apart from a missing
    // attribute.
    e.scaleX = 0;
    e.scaleY = 50;
    e.scaleZ = 200;
    e.rotX = 90.0f;
    e.rotY = -30.0f;
    e.rotZ = 720.0f;
    e.emitLife = 0.5f;
    e.pLife = 2.0f;
    e.r = 255;
    e.g = 0;
    e.b = 64;
    e.a = 128;
    e.seNo = 259;
    e.vol = 0.5f;
    e.pitch = -0.25f;
    g.entries.push_back(e);
    EzTimelineEff odd;
    odd.element = "note";
    odd.effNo = 1;
    g.entries.push_back(odd);
    g.entries.push_back(sampleEff(0.0f, 0, 0.0f, 0.0f, 0.0f));
    full.groups.push_back(g);
    EzTimelineGroup oddGroup;
    oddGroup.element = "group";
    // An ordinary entry inside an oddly named group, so a reader that skips the group has to skip
    // its content too.
    oddGroup.entries.push_back(sampleEff(0.0f, 0, 0.0f, 0.0f, 0.0f));
    full.groups.push_back(oddGroup);
    // No entries and no position: this comes out as a bare <grp/>.
    full.groups.push_back(EzTimelineGroup{});
    out.push_back({"every_attribute", bytesOf(ezEffectTimelineXml(full))});
    // Numbers the reader must hold: huge, negative, not numbers at all.
    EzTimelineFile extreme;
    EzTimelineGroup x;
    EzTimelineEff big = sampleEff(-1.0f, 399, 1e30f, -1e30f, 1e9f);
    // The lowest 32-bit value, spelled as a subtraction because 2147483648 does not fit an int
    // literal.
    big.scaleX = -2147483647 - 1;
    big.seNo = 100000;
    // These three names are fields left unset on this entry, so none is doubled. 99999999999 is
    // beyond 32 bits and could not be given through the typed field r.
    big.rawAttributes = {{"p_life", "-5"}, {"r", "99999999999"}, {"pitch", "7"}};
    x.entries.push_back(big);
    EzTimelineEff text;
    // Raw attributes are needed because the typed fields hold numbers only. "1x" starts like a
    // number, and the empty scale_y is present but has no digits.
    text.rawAttributes = {{"timing", "abc"},
                          {"eff_no", "1x"},
                          {"move_time", "nan"},
                          {"emit_life", "inf"},
                          {"scale_y", ""}};
    x.entries.push_back(text);
    extreme.groups.push_back(x);
    out.push_back({"extreme_numbers", bytesOf(ezEffectTimelineXml(extreme))});
    out.push_back({"root_only", bytesOf("<EzEffectPlayer/>")});
    // Given as literal text because the writer always closes its elements and quotes; this one
    // breaks off before an attribute value.
    out.push_back({"not_xml", bytesOf("<grp><eff timing=")});
    return out;
}

}  // namespace z64test
