// The effect pack and pack index writer, and the corpus of the index's fuzz target.
#include "testing/effect_pack_writer.h"

#include <cctype>
#include <cstring>
#include <map>
#include <utility>

#include "testing/chunk_stream_writer.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_mesh_writer.h"
#include "testing/resource_archive_writer.h"
#include "testing/v9t_writer.h"

namespace z64test {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes textOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The value of up to the first three characters, read as a decimal number the way the C
// library's atoi reads a text.
int effectWriterLeadingNumber(const std::string& text) {
    const std::string head = text.substr(0, 3);
    std::size_t i = 0;
    while (i < head.size() && std::isspace(static_cast<unsigned char>(head[i]))) ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == '+' || head[i] == '-')) negative = head[i++] == '-';
    int value = 0;
    for (; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i)
        value = value * 10 + (head[i] - '0');
    return negative ? -value : value;
}

int effectWriterPackNumber(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return effectWriterLeadingNumber(slash == std::string::npos ? path : path.substr(slash + 1));
}

// The payload the fuzz target reports for an index that reads, from the writer's own plan.
Bytes effectIndexPayload(const std::vector<EffectIndexPack>& index) {
    std::map<int, std::string> packs;
    std::map<int, std::pair<int, int>> effects;
    for (const EffectIndexPack& pack : index) {
        const std::string path = pack.path.value_or("");
        const int number = effectWriterPackNumber(path);
        packs[number] = path;
        for (std::size_t k = 0; k < pack.numbers.size(); ++k)
            effects[pack.numbers[k].value_or(0)] = {number, static_cast<int>(k)};
    }
    const std::vector<EffectPackFuzzPack> files = effectPackFuzzPacks();
    std::map<int, const EffectPackPlan*> resident;  // the first two, when their file exists
    int position = 0;
    std::string out;
    for (const auto& [number, path] : packs) {
        out += "pack " + std::to_string(number) + " " + path + " " +
               std::to_string(position < 2 ? 1 : 0) + "\n";
        for (const EffectPackFuzzPack& file : files) {
            if (position < 2 && file.path == path) resident[number] = &file.plan;
        }
        ++position;
    }
    for (const auto& [number, place] : effects) {
        std::string name = "-";
        const auto found = resident.find(place.first);
        if (found != resident.end() && place.second >= 0 &&
            static_cast<std::size_t>(place.second) < found->second->effects.size()) {
            name = found->second->effects[static_cast<std::size_t>(place.second)];
        }
        out += "effect " + std::to_string(number) + " " + std::to_string(place.first) + " " +
               std::to_string(place.second) + " " + name + "\n";
    }
    return textOf(out);
}

}  // namespace

Bytes effectPackTextures() { return v9tSingleTexture(1, 1); }

namespace {

// Position (x, y, z) and texture coordinate (u, v) as the default mesh elements lay them out.
struct PackMeshVertex {
    float x, y, z, u, v;
};

EffectMeshPlan packMeshOf(const std::vector<PackMeshVertex>& vertices,
                          std::vector<std::uint32_t> indices) {
    EffectMeshPlan mesh;
    mesh.vertexCount = static_cast<std::uint32_t>(vertices.size());
    mesh.indices = std::move(indices);
    mesh.vertexData.resize(vertices.size() * sizeof(PackMeshVertex));
    std::memcpy(mesh.vertexData.data(), vertices.data(), mesh.vertexData.size());
    return mesh;
}

}  // namespace

// A unit cube (eight corners, twelve triangles) and a tetrahedron (four corners, four
// triangles), one triangle-list sub-mesh each.
Bytes effectPackMesh() {
    EffectMeshFilePlan plan;
    const float h = 0.5f;
    plan.meshes = {
        packMeshOf({{-h, -h, -h, 0, 1}, {h, -h, -h, 1, 1}, {h, h, -h, 1, 0}, {-h, h, -h, 0, 0},
                    {-h, -h, h, 1, 1}, {h, -h, h, 0, 1}, {h, h, h, 0, 0}, {-h, h, h, 1, 0}},
                   {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                    3, 6, 2, 3, 7, 6, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5}),
        packMeshOf({{0, h, 0, 0.5f, 0}, {-h, -h, -h, 0, 1}, {h, -h, -h, 1, 1}, {0, -h, h, 0.5f, 1}},
                   {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3}),
    };
    constexpr std::uint32_t kTriangleList = 3;  // the device's primitive numbering
    plan.parts = {{0, kTriangleList, 0, 8, 0, 36}, {1, kTriangleList, 0, 4, 0, 12}};
    return effectMeshFile(plan);
}

Bytes effectPack(const EffectPackPlan& plan) {
    std::vector<ResourceItem> items;
    for (std::size_t i = 0; i < plan.effects.size(); ++i) {
        const bool given = i < plan.data.size() && !plan.data[i].empty();
        items.push_back({plan.effects[i], given ? plan.data[i] : effectData(EffectDataPlan{})});
    }
    items.push_back({plan.stem + ".v9t", plan.textures});
    items.push_back({plan.stem + "_mesh.bin", plan.mesh});
    return resourceArchive(items);
}

std::string effectPackIndex(const std::vector<EffectIndexPack>& packs) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EffectPackList>\n";
    for (const EffectIndexPack& pack : packs) {
        out += "  <Pack";
        if (pack.path) out += " path=\"" + *pack.path + "\"";
        out += ">\n";
        for (const std::optional<std::int32_t>& number : pack.numbers) {
            out += "    <Effect";
            if (number) out += " number=\"" + std::to_string(*number) + "\"";
            out += "/>\n";
        }
        out += "  </Pack>\n";
    }
    out += "</EffectPackList>\n";
    return out;
}

std::vector<EffectPackFuzzPack> effectPackFuzzPacks() {
    EffectPackPlan base;
    base.effects = {"000_spark", "001_smoke_small"};
    base.stem = "fuzz_base";
    EffectPackPlan field;
    field.effects = {"070_fire", "071_fire_big"};
    field.stem = "fuzz_field";
    field.mesh.clear();  // no mesh container
    return {{"Effect/000_base.vantor", base}, {"Effect/007_field.vantor", field}};
}

std::vector<EffectPackIndexCorpusFile> effectPackIndexCorpus() {
    struct Valid {
        const char* name;
        std::vector<EffectIndexPack> index;
    };
    const std::vector<Valid> valid = {
        {"two_packs", {{"Effect/000_base.vantor", {0, 1}}, {"Effect/007_field.vantor", {70, 71}}}},
        // Number order puts the missing pack 50 third; effect 72 is past the field pack's
        // effects.
        {"missing_third_pack",
         {{"Effect/050_missing.vantor", {500}},
          {"Effect/007_field.vantor", {70, 71, 72}},
          {"Effect/000_base.vantor", {0, 1}}}},
        // Pack 0 listed again under a missing path; effect numbers listed twice keep their last
        // position; an absent number is 0.
        {"repeated_numbers",
         {{"Effect/007_field.vantor", {5, std::nullopt, 71}},
          {"Effect/000_base.vantor", {5, 1}},
          {"Other/000_again.vantor", {9}}}},
    };
    std::vector<EffectPackIndexCorpusFile> out;
    for (const Valid& v : valid) {
        out.push_back(
            {v.name, textOf(effectPackIndex(v.index)), true, effectIndexPayload(v.index)});
    }
    const std::pair<const char*, std::string> seeds[] = {
        {"not_xml", "pack 0 Effect/000_base.vantor"},
        {"unclosed", "<EffectPackList><Pack path=\"Effect/000_base.vantor\"><Effect number=\"1\">"},
        {"empty_root", "<EffectPackList/>"},
        {"odd_numbers",
         "<L><P path=\"Effect/-12x.vantor\"><E number=\"99999999999\"/><E number=\"-7\"/>"
         "<E number=\"abc\"/></P><P path=\"no_slash\"/><P path=\"Effect/\"><E/></P>"
         "<P path=\"Effect/000_base.vantor\"><X number=\"0\"><Y/></X></P>"
         "<P><E number=\"4\"/></P></L>"},
        {"long_path",
         "<L><P path=\"Effect/001_" + std::string(200, 'a') + "\"><E number=\"3\"/></P></L>"},
    };
    for (const auto& [name, text] : seeds) out.push_back({name, textOf(text), false, {}});
    // More packs than a loading channel queues at once.
    std::vector<EffectIndexPack> many;
    for (int i = 0; i < 80; ++i) {
        const std::string digits = std::to_string(100 + i);
        many.push_back({"Effect/" + digits + "_none.vantor", {i}});
    }
    out.push_back({"many_packs", textOf(effectPackIndex(many)), false, {}});
    return out;
}

}  // namespace z64test
