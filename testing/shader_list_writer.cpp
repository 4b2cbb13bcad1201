// The shader list writer and its fuzz corpus.
#include "testing/shader_list_writer.h"

#include <cstdio>
#include <map>
#include <utility>

namespace z64test {
namespace {

// Builds the test inputs for a shader list reader: each is XML text, and the valid ones also carry
// the answer expected for them. One vector of entries goes two ways, through shaderListXml into
// the document and through shaderListPayload into the expected lines, so the two can't drift
// apart. The payload works from an entry's position in the vector, which shaderListClassOf turns
// into a class, and not from the id written in the XML. shaderListCorpus ties these together and
// adds raw texts that carry no expected answer. The functions share no mutable state.
void shaderListAttribute(std::string& out, const char* key, const std::string& value) {
    out += ' ';
    out += key;
    out += "=\"";
    // The value is copied as it stands, with no XML escaping, so it has to be text that can sit
    // between double quotes.
    out += value;
    out += '"';
}

std::vector<std::uint8_t> shaderListBytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The payload the target answers for a list it loads, written from the plan alone.
std::string shaderListPayload(const std::vector<ShaderListWriterEntry>& entries) {
    // A file listed again shares its first entry's shader: its class, and a draw operation
    // that any later entry switches on.
    std::map<std::string, std::string> firstClass;
    // Keyed by file, like firstClass, so a word set by one entry shows on the lines of all entries
    // that list the same file.
    std::map<std::string, std::string> drawOp;
    std::vector<std::string> fileOf(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ShaderListWriterEntry& e = entries[i];
        const auto n = static_cast<std::int32_t>(i);
        bool known = false;
        // A number of class "none" must not register its file. Entry 103 of the "every_range" list
        // names f10.zsb, yet fileOf stays empty and its line reads "103 none s103".
        if (e.file && std::string(shaderListClassOf(n)) != "none")
            for (const char* f : kShaderListFuzzFiles) known = known || *e.file == f;
        if (!known) continue;
        fileOf[i] = *e.file;
        // emplace leaves an existing key alone and returns the stored value, so cls is the class
        // of the file's first usable entry, not necessarily that of entry i.
        const std::string& cls = firstClass.emplace(*e.file, shaderListClassOf(n)).first->second;
        // Both the number and the first class count: a file first listed at 8 is toon, so listing
        // it again at 50 with the operation enabled adds no word.
        if (n >= 42 && n <= 102 && cls == "base" && e.enableDrawOp.value_or(0) != 0) {
            const std::int32_t bits = e.drawOpBit.value_or(0);
            std::string& word = drawOp[*e.file];
            // Bit 8 is tested before bit 16, so a value of 24 gives "+114400". These two replace
            // an earlier word of the same file, while the fallback "+554400" only fills an empty
            // one.
            if (bits & 8)
                word = "+114400";
            else if (bits & 16)
                word = "+114422";
            else if (word.empty())
                word = "+554400";
        }
    }
    std::string out;
    const char* const names2D[3] = {"VERTEX_COLOR_MOD_TEX_2D", "VERTEX_COLOR_ONLY_2D",
                                    "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D"};
    int found2D[3] = {-1, -1, -1};
    // Needs the finished maps, hence a second pass: entry 0 may show a draw operation that entry
    // 50 switched on.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string name = entries[i].name.value_or("");
        std::string cls = "none";
        if (!fileOf[i].empty()) cls = firstClass[fileOf[i]] + drawOp[fileOf[i]];
        // The first entry with the name decides, and the result is then fixed at 0 or 1. A first
        // match without a shader therefore hides a later one that has it.
        for (int r = 0; r < 3; ++r)
            if (found2D[r] < 0 && name == names2D[r]) found2D[r] = cls != "none" ? 1 : 0;
        out += std::to_string(i) + ' ' + cls + ' ' + name + '\n';
    }
    char last[32];
    // Both -1 (name not seen) and 0 (seen without a shader) print as 0. The "two_d" list ends in
    // "2d 1 0 1".
    std::snprintf(last, sizeof last, "2d %d %d %d\n", found2D[0] > 0 ? 1 : 0,
                  found2D[1] > 0 ? 1 : 0, found2D[2] > 0 ? 1 : 0);
    return out + last;
}

}  // namespace

const char* const kShaderListFuzzFiles[kShaderListFuzzFileCount] = {
    "f0.zsb", "f1.zsb", "f2.zsb", "f3.zsb", "f4.zsb",  "f5.zsb",
    "f6.zsb", "f7.zsb", "f8.zsb", "f9.zsb", "f10.zsb", "f11.zsb"};

std::string shaderListXml(const std::vector<ShaderListWriterEntry>& entries) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ShaderList>\n  <Shaders>\n";
    for (const ShaderListWriterEntry& e : entries) {
        out += "    <Shader";
        // The test is for presence, not value, so an id of 0 is still written as Id="0".
        if (e.id) shaderListAttribute(out, "Id", std::to_string(*e.id));
        if (e.name) shaderListAttribute(out, "String", *e.name);
        if (e.autoload) shaderListAttribute(out, "Autoload", std::to_string(*e.autoload));
        if (e.enableDrawOp)
            shaderListAttribute(out, "EnableDrawOp", std::to_string(*e.enableDrawOp));
        if (e.drawOpBit) shaderListAttribute(out, "DrawOpBit", std::to_string(*e.drawOpBit));
        if (e.file) shaderListAttribute(out, "File", *e.file);
        out += "/>\n";
    }
    out += "  </Shaders>\n</ShaderList>\n";
    return out;
}

// The tests run in ascending order and each relies on the ones before it: 35 gets past the single
// numbers 28 to 31 and stops at the 40 bound as "shadow". Moving a bound up would swallow the
// ranges below it.
const char* shaderListClassOf(std::int32_t number) {
    if (number < 0) return "none";
    if (number <= 7) return "base";
    if (number <= 27) return "toon";
    if (number == 28) return "effect";
    if (number == 29) return "stream";
    if (number == 30) return "calm";
    if (number == 31) return "calm2";
    if (number <= 40) return "shadow";
    if (number == 41) return "depth";
    if (number <= 102) return "base";
    return "none";
}

std::vector<ShaderListCorpusFile> shaderListCorpus() {
    std::vector<ShaderListCorpusFile> out;
    // Leaves valid false and payload empty, so no answer is recorded for these texts.
    auto add = [&out](std::string name, const std::string& text) {
        ShaderListCorpusFile f;
        f.name = std::move(name);
        f.bytes = shaderListBytes(text);
        out.push_back(std::move(f));
    };
    auto addValid = [&out](std::string name, const std::vector<ShaderListWriterEntry>& entries) {
        ShaderListCorpusFile f;
        f.name = std::move(name);
        f.bytes = shaderListBytes(shaderListXml(entries));
        f.valid = true;
        f.payload = shaderListBytes(shaderListPayload(entries));
        out.push_back(std::move(f));
    };
    // A null name or file leaves that attribute out. DrawOpBit is written as 0, while Autoload and
    // EnableDrawOp stay absent until the caller sets them.
    auto entry = [](std::int32_t id, const char* name, const char* file) {
        ShaderListWriterEntry e;
        e.id = id;
        if (name) e.name = name;
        if (file) e.file = file;
        e.drawOpBit = 0;
        return e;
    };

    // Every class range, each first reached with a file of its own; 104 entries.
    {
        std::vector<ShaderListWriterEntry> entries;
        const std::pair<std::int32_t, const char*> withFiles[] = {
            {0, "f0.zsb"},  {1, "f0.zsb"},  {8, "f1.zsb"},   {28, "f2.zsb"},
            {29, "f3.zsb"}, {30, "f4.zsb"}, {31, "f5.zsb"},  {32, "f6.zsb"},
            {41, "f7.zsb"}, {42, "f8.zsb"}, {102, "f9.zsb"}, {103, "f10.zsb"}};
        // Starting at 0 and pushing once per number keeps position and id equal, which the indexed
        // changes below depend on.
        for (std::int32_t n = 0; n <= 103; ++n) {
            const char* file = nullptr;
            for (const auto& [number, name] : withFiles)
                if (number == n) file = name;
            const std::string name = "s" + std::to_string(n);
            entries.push_back(entry(n, name.c_str(), file));
        }
        entries[0].name = "VERTEX_COLOR_MOD_TEX_2D";
        // Numbers 42 and 102 are the two ends of the draw operation range, one with each bit.
        // Their lines become "42 base+114400 s42" and "102 base+114422 s102".
        entries[42].enableDrawOp = 1;
        entries[42].drawOpBit = 8;
        entries[102].enableDrawOp = 1;
        entries[102].drawOpBit = 16;
        addValid("every_range", entries);
    }
    // The three 2D shaders, one of them without a file.
    addValid("two_d", {entry(0, "VERTEX_COLOR_MOD_TEX_2D", "f0.zsb"),
                       entry(1, "VERTEX_COLOR_ONLY_2D", nullptr),
                       entry(2, "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", "f2.zsb")});
    // A file missing from the folder, a file listed again, equal names, absent attributes.
    {
        std::vector<ShaderListWriterEntry> entries = {
            entry(0, "x", "missing.zsb"), entry(1, "x", "f1.zsb"), entry(2, "y", "f1.zsb"), {}};
        entries[3].autoload = 1;
        // The id differs from the position on purpose: the payload line still starts with 3 and,
        // with neither file nor name, reads "3 none " with a trailing space.
        entries[3].id = 300;
        addValid("faults", entries);
    }
    // With no entries the payload is just the line "2d 0 0 0".
    addValid("empty_list", {});

    // Refused documents.
    add("cut_in_element",
        "<ShaderList><Shaders><Shader Id=\"0\" String=\"VERTEX_COLOR_ONLY_2D\" Fi");
    add("empty", "");
    add("not_xml", "Id=0 File=f0.zsb");
    // Accepted, with odd values.
    std::string longFile = "<L><S><Shader Id=\"0\" File=\"";
    longFile.append(300, 'a');
    longFile += "\"/></S></L>";
    add("long_file", longFile);
    add("odd_numbers",
        "<L><S><Shader Id=\"-7\" Autoload=\"x\" EnableDrawOp=\"9\" DrawOpBit=\"-1\" "
        "File=\"f0.zsb\"/><!-- c --><Shader/>text<Shader File=\"\"/></S><T/></L>");
    return out;
}

}  // namespace z64test
