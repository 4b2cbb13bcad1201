// The height-field known-answer file (src/gfx/collision/testdata/one_cell.mhz) and the corpus
// of the height_field fuzz target: valid grids with the text each decodes to, and damaged files.
#include <bit>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "testing/gen/collision_known_answers.h"
#include "testing/height_field_writer.h"
#include "testing/known_answer.h"

namespace z64test {

namespace height_field_known_answers_io {

using Bytes = std::vector<std::uint8_t>;

// The factor of one height quantum per unit of height range: the float with bits 0x33800001.
const float kQuantumFactor = std::bit_cast<float>(0x33800001u);

// Creates the parent folders first, since opening an ofstream does not. The overload of
// create_directories without an error code throws when a folder cannot be made, while a failed
// open or write comes back as false.
bool saveFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu bytes\n", path.string().c_str(), bytes.size());
    return static_cast<bool>(out);
}

// A format with one conversion leaves b unread, which printf permits, so one helper serves one or
// two values. The text must stay under 96 characters, because n is the full length even when
// snprintf cuts the text short.
void line(Bytes& out, const char* format, double a, double b = 0.0) {
    char text[96];
    const int n = std::snprintf(text, sizeof text, format, a, b);
    out.insert(out.end(), text, text + n);
    out.push_back('\n');
}

// What the fuzz target's decode answers for a valid file: the grid, then every sample's word and
// grid-space height.
Bytes payload(const HeightFieldSource& source, const Bytes& file) {
    // Header values are read back from the finished bytes, not from the source, so the answer
    // describes what the file holds. The counts are stored low byte first.
    const std::uint16_t cellsX = static_cast<std::uint16_t>(file[16] | file[17] << 8);
    const std::uint16_t cellsZ = static_cast<std::uint16_t>(file[18] | file[19] << 8);
    float header[3];
    std::memcpy(header, file.data() + 20, sizeof header);
    const float minHeight = header[1];
    // Kept in float throughout, and in this order, because %a prints every bit and a different
    // rounding would change the expected text.
    const float scale = (header[2] - header[1]) * kQuantumFactor;
    Bytes out;
    char text[96];
    int n = std::snprintf(text, sizeof text, "cells %u %u", unsigned{cellsX}, unsigned{cellsZ});
    out.insert(out.end(), text, text + n);
    out.push_back('\n');
    line(out, "cellSize %a", static_cast<double>(header[0]));
    line(out, "heights %a %a", static_cast<double>(minHeight), static_cast<double>(header[2]));
    std::size_t k = 0;
    // A grid has one more sample than cells in each direction, hence <=: 3 by 2 cells give 4 by 3
    // = 12 samples. k runs on across rows and is the sample's number in the source.
    for (unsigned j = 0; j <= cellsZ; ++j) {
        for (unsigned i = 0; i <= cellsX; ++i, ++k) {
            const std::uint32_t word = heightFieldSampleWord(source, k);
            // The upper 24 bits hold the height in quanta, which a float takes exactly; the low 8
            // bits show only in the printed word. With heights from 1 to 9, a quantum count of
            // 0x800000 gives about 4 + 1 = 5.
            const float height = static_cast<float>(word >> 8) * scale + minHeight;
            n = std::snprintf(text, sizeof text, "sample %u %u %08x %a", i, j, word,
                              static_cast<double>(height));
            out.insert(out.end(), text, text + n);
            out.push_back('\n');
        }
    }
    return out;
}

// One cell of size 2: heights 1, 3 (row 0), 5, 9 (row 1), cut by flag 1.
HeightFieldSource oneCell() {
    HeightFieldSource source;
    source.cellSize = 2.0f;
    source.heights = {1, 3, 5, 9};
    source.cellDiagonals = {1};
    return source;
}

struct Named {
    const char* name;
    HeightFieldSource source;
};

std::vector<Named> validGrids() {
    std::vector<Named> grids;
    grids.push_back({"one_cell.mhz", oneCell()});
    grids.push_back({"flat_3x2.mhz", heightFieldFlat(3, 2, 4.0f, 2.5f)});
    grids.push_back({"ridge_4x3.mhz", heightFieldRidgeAlongX(4, 3, 1.0f, 6.0f, 1.5f)});
    grids.push_back({"slope_3x3.mhz", heightFieldSlope(3, 3, 2.0f, -1.0f, 0.25f, 0.5f)});
    grids.push_back({"random_5x4.mhz", heightFieldRandomDiagonals(5, 4, 1.5f, 7)});
    return grids;
}

std::vector<Named> damagedGrids() {
    std::vector<Named> grids;
    // Every entry starts from the same 2 by 2 grid and receives one kind of damage, so a rejection
    // can be traced to its name. The lambdas capture nothing, which lets them convert to the plain
    // function pointer.
    const auto damaged = [&grids](const char* name, void (*damage)(HeightFieldSource&)) {
        HeightFieldSource source = heightFieldRandomDiagonals(2, 2, 1.0f, 3);
        damage(source);
        grids.push_back({name, source});
    };
    damaged("bad_tag", [](HeightFieldSource& s) { s.tag = 0x5A484D5Eu; });
    damaged("bad_version", [](HeightFieldSource& s) { s.version = 0x31303130u; });
    // The entries below count 32 bytes plus 4 a sample. For 9 samples that is 68, and this field
    // says 72.
    damaged("bad_size_field", [](HeightFieldSource& s) { s.sizeField = 9 * 4 + 36; });
    damaged("short_body", [](HeightFieldSource& s) { s.length = 9 * 4 + 30; });
    damaged("no_cells", [](HeightFieldSource& s) {
        s.cellsX = 0;
        // No cells in x still leave 1 * 3 samples, so the size agrees with the counts and only the
        // zero is wrong.
        s.sizeField = 3 * 4 + 32;
    });
    damaged("nan_cell_size",
            [](HeightFieldSource& s) { s.cellSize = std::numeric_limits<float>::quiet_NaN(); });
    damaged("infinite_height",
            [](HeightFieldSource& s) { s.maxHeight = std::numeric_limits<float>::infinity(); });
    damaged("wrapping_size", [](HeightFieldSource& s) {
        s.cellsX = 65535;
        s.cellsZ = 65535;
        // 65536 * 65536 samples of 4 bytes come to 2^34, which is 0 in 32 bits, so a size computed
        // in 32 bits would match this field.
        s.sizeField = 32;
        s.length = 64;
    });
    return grids;
}

}  // namespace height_field_known_answers_io

bool writeHeightFieldKnownAnswers(const std::filesystem::path* corpus) {
    namespace io = height_field_known_answers_io;
    bool ok = io::saveFile(sourceRoot() / "src/gfx/collision/testdata/one_cell.mhz",
                           heightFieldFile(io::oneCell()));
    if (corpus == nullptr) return ok;
    const std::filesystem::path folder = *corpus / "height_field";
    for (const io::Named& grid : io::validGrids()) {
        const io::Bytes file = heightFieldFile(grid.source);
        const std::string name = grid.name;
        // &= does not short-circuit, so one failure leaves the remaining grids to be written; the
        // && skips the expected text of a grid whose own file failed.
        ok &= io::saveFile(folder / "valid" / name, file) &&
              io::saveFile(folder / "valid" / (name + ".expected"), io::payload(grid.source, file));
    }
    for (const io::Named& grid : io::damagedGrids()) {
        ok &= io::saveFile(folder / grid.name, heightFieldFile(grid.source));
    }
    return ok;
}

}  // namespace z64test
