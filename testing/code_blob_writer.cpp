// Writer of shader code blobs.
#include "testing/code_blob_writer.h"

#include <cstdio>

namespace z64test {

namespace {
// Writes shader code blobs byte by byte, together with the text summary expected for them and a
// set of valid and broken samples. codeBlob makes up a program and hands over to
// codeBlobWithProgram, which lays out header, constant records, program and end token, then fills
// in the length once the size is known. The broken samples are copies of one valid blob with a
// single change each, made partly through putBlobWord and the header's offset constants.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putHalf(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
}  // namespace

std::uint32_t blobWord(const std::vector<std::uint8_t>& blob, std::size_t word) {
    std::uint32_t v = 0;
    // The byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // shift into an int's sign bit. at() throws when the word lies past the end.
    for (int i = 0; i < 4; ++i) v |= std::uint32_t{blob.at(word * 4 + i)} << (8 * i);
    return v;
}

// Overwrites in place and never grows the blob; an index past the end throws from at().
void putBlobWord(std::vector<std::uint8_t>& blob, std::size_t word, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) blob.at(word * 4 + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

std::vector<std::uint8_t> codeBlob(bool pixel, unsigned major, unsigned minor,
                                   const std::vector<BlobConstant>& constants,
                                   std::uint32_t programWords) {
    std::vector<std::uint32_t> program;
    for (std::uint32_t i = 1; i <= programWords; ++i) program.push_back(i);
    return codeBlobWithProgram(pixel, major, minor, constants, program);
}

std::vector<std::uint8_t> codeBlobWithProgram(bool pixel, unsigned major, unsigned minor,
                                              const std::vector<BlobConstant>& constants,
                                              const std::vector<std::uint32_t>& program) {
    std::vector<std::uint8_t> out;
    // Pixel 2.0 gives 0xFFFF0200 and vertex 3.0 gives 0xFFFE0300. codeBlobSummary repeats this
    // expression, so the two must change together.
    putWord(out, (pixel ? 0xFFFF0000u : 0xFFFE0000u) | (major & 0xFF) << 8 | (minor & 0xFF));
    for (char c : std::string("ZCB1")) out.push_back(static_cast<std::uint8_t>(c));
    putWord(out, 0);  // length, set below
    putWord(out, static_cast<std::uint32_t>(constants.size()));
    putWord(out, static_cast<std::uint32_t>(program.size()));
    for (const BlobConstant& c : constants) {
        out.push_back(c.registerSet);
        out.push_back(c.cls);
        out.push_back(c.type);
        // One byte holds the length, so a name of up to 255 bytes is recorded exactly.
        out.push_back(static_cast<std::uint8_t>(c.name.size()));
        putHalf(out, c.registerIndex);
        putHalf(out, c.registerCount);
        out.push_back(c.rows);
        out.push_back(c.columns);
        putHalf(out, c.elements);
        out.insert(out.end(), c.name.begin(), c.name.end());
        // The loop runs at least once, so the name always ends in a zero. Records start on a
        // multiple of 4: g_color as first record ends at 20 + 12 + 7 = 39 and gets one zero, while
        // a name of 8 characters gets four.
        do {
            out.push_back(0);
        } while (out.size() % 4 != 0);
    }
    for (std::uint32_t word : program) putWord(out, word);
    putWord(out, 0x0000FFFFu);
    // The length counts the whole blob, header and end token included. The pixel_2_0 sample has 20
    // header bytes, 40 of records, 20 of program and 4 of end token: 84 bytes, so 21 words.
    putBlobWord(out, kBlobLengthWord, static_cast<std::uint32_t>(out.size() / 4));
    return out;
}

std::vector<std::uint8_t> codeBlobSummary(bool pixel, unsigned major, unsigned minor,
                                          const std::vector<BlobConstant>& constants,
                                          std::uint32_t programWords) {
    std::string text;
    char line[160];
    std::snprintf(line, sizeof line, "%08x %zu %u\n",
                  (pixel ? 0xFFFF0000u : 0xFFFE0000u) | (major & 0xFF) << 8 | (minor & 0xFF),
                  constants.size(), programWords);
    text += line;
    for (const BlobConstant& c : constants) {
        // Each component counts as 4 bytes. g_bones with 3 rows, 4 columns and 4 elements gives
        // 192; 4ull makes the product 64 bits wide.
        const unsigned long long bytes = 4ull * c.rows * c.columns * c.elements;
        std::snprintf(line, sizeof line, " %u %u %u %u %u %u %u %u %llu\n", c.registerSet, c.cls,
                      c.type, c.registerIndex, c.registerCount, c.rows, c.columns, c.elements,
                      bytes);
        // The name is joined outside the fixed line buffer, so its length cannot cut off the
        // numbers.
        text += c.name + line;
    }
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<CodeBlobSample> codeBlobSamples() {
    struct Valid {
        const char* name;
        bool pixel;
        unsigned major, minor;
        std::vector<BlobConstant> constants;
        std::uint32_t programWords;
    };
    const std::vector<Valid> valid = {
        {"vertex_empty", false, 3, 0, {}, 0},
        {"pixel_2_0",
         true,
         2,
         0,
         {{"g_color", 2, 1, 3, 0, 1, 1, 4}, {"s_base", 3, 4, 10, 0, 1, 1, 1}},
         5},
        {"vertex_every_set",
         false,
         3,
         0,
         {{"g_world", 2, 3, 3, 4, 4, 4, 4},
          {"g_bones", 2, 2, 3, 8, 12, 3, 4, 4},
          {"b_skin", 0, 0, 1, 31, 1, 1, 1},
          {"i_loop", 1, 1, 2, 0, 1, 1, 4},
          {std::string(63, 'n'), 2, 0, 3, 1023, 1, 1, 1}},
         17},
    };
    std::vector<CodeBlobSample> out;
    for (const Valid& v : valid)
        out.push_back({std::string("valid/") + v.name,
                       codeBlob(v.pixel, v.major, v.minor, v.constants, v.programWords),
                       codeBlobSummary(v.pixel, v.major, v.minor, v.constants, v.programWords)});
    // This is pixel_2_0, the second valid sample; the byte offsets below fit its first record, so
    // reordering the list would break them. It is a copy because out grows while the broken
    // samples are added.
    const std::vector<std::uint8_t> base = out[1].blob;
    auto broken = [&](const char* name, auto change) {
        std::vector<std::uint8_t> b = base;
        change(b);
        out.push_back({name, b, {}});
    };
    broken("bad_tag", [](std::vector<std::uint8_t>& b) { b[4] = 'X'; });
    broken("bad_length",
           [](std::vector<std::uint8_t>& b) { putBlobWord(b, kBlobLengthWord, 0xFFFFFFFFu); });
    // The blob holds two records, so a third would have to be read out of the program words.
    broken("bad_count", [](std::vector<std::uint8_t>& b) { putBlobWord(b, kBlobCountWord, 3); });
    // Byte 19 of the record follows 12 fixed bytes and the 7 letters of g_color: its one padding
    // zero.
    broken("bad_name_padding",
           [](std::vector<std::uint8_t>& b) { b[kBlobFirstRecordByte + 19] = 'x'; });
    // Byte 5 is the high half of the register index, so index 0 becomes 0x0400 = 1024, one above
    // the highest index among the valid samples.
    broken("bad_register_range",
           [](std::vector<std::uint8_t>& b) { b[kBlobFirstRecordByte + 5] = 4; });
    // Cuts off the end token while the length word still says 21.
    broken("bad_truncated", [](std::vector<std::uint8_t>& b) { b.resize(b.size() - 4); });
    // The last byte is the token's top byte, so 0x0000FFFF becomes 0x7F00FFFF.
    broken("bad_end_token", [](std::vector<std::uint8_t>& b) { b.back() = 0x7F; });
    return out;
}

}  // namespace z64test
