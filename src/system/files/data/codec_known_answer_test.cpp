// Known answers of the coded formats: checked-in files written once by an independent writer
// decode through the codec to their checked-in payloads, byte for byte; and every decoding entry
// point answers the fuzz corpus (and inputs derived from it) as recorded from an earlier decoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "system/files/data/codec.h"
#include "testing/codec_writer.h"
#include "testing/known_answer.h"

namespace vantor {
namespace {

using KnownBytes = std::vector<std::uint8_t>;

KnownBytes knownAnswerFile(const char* name) {
    const auto bytes =
        z64test::readKnownAnswer(std::filesystem::path("src/system/files/data/testdata/") / name);
    EXPECT_FALSE(bytes.empty()) << name;
    return KnownBytes(bytes.begin(), bytes.end());
}

TEST(CodecKnownAnswer, CodedFileDecodesToItsPayload) {
    z64test::ScopedDefaultHeap heap{1u << 20};
    const KnownBytes coded = knownAnswerFile("table.xml.e");
    const KnownBytes expected = knownAnswerFile("table.xml.expected");
    ASSERT_FALSE(coded.empty());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(readCodedVersion(coded.data(), static_cast<std::uint32_t>(coded.size())),
              expected.size());
    KnownBytes buffer = coded;
    buffer.resize(expected.size() + coded.size() + 16, 0);
    std::uint32_t decoded = 0;
    ASSERT_TRUE(decodeCodedData(buffer.data(), static_cast<std::uint32_t>(coded.size()),
                                static_cast<std::uint32_t>(buffer.size()), &decoded));
    ASSERT_EQ(decoded, expected.size());
    buffer.resize(decoded);
    EXPECT_EQ(buffer, expected);
}

TEST(CodecKnownAnswer, SystemDataImageDecodesToItsPayload) {
    z64test::ScopedDefaultHeap heap{1u << 20};
    KnownBytes image = knownAnswerFile("system_1024.dat");
    const KnownBytes expected = knownAnswerFile("system_1024.expected");
    ASSERT_EQ(image.size(), 1024u);
    ASSERT_EQ(expected.size(), image.size());
    ASSERT_TRUE(codeSystemData(image.data(), static_cast<std::uint32_t>(image.size()), 0));
    EXPECT_EQ(image, expected);
}

// ---- Decoder answers over the fuzz corpus ----
//
// Each line of the answer file: case name, entry point, result, FNV-1a hash of the whole buffer
// after the call (decoded bytes, cleared tails, or the cleared buffer of a failure). Corpus
// cases also carry the hash of their input, so that a changed corpus file reads as such.

constexpr const char* kAnswerFile = "src/system/files/data/testdata/codec_decode_answers.txt";
constexpr const char* kCorpusFolder = "fuzz/corpus/codec";

std::uint64_t fnvHash(const KnownBytes& bytes) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint8_t b : bytes) h = (h ^ b) * 0x100000001b3u;
    return h;
}

std::string hexWord(std::uint64_t v) {
    std::ostringstream s;
    s << std::hex << v;
    return s.str();
}

KnownBytes withRoom(const KnownBytes& input, std::size_t capacity) {
    KnownBytes buffer = input;
    buffer.resize(std::max(input.size(), capacity), 0);
    return buffer;
}

using AnswerMap = std::map<std::string, std::string>;  // "case entry" -> "result hash"

void note(AnswerMap& out, const std::string& name, const char* entry, std::int64_t result,
          const KnownBytes& buffer) {
    out[name + " " + entry] = std::to_string(result) + " " + hexWord(fnvHash(buffer));
}

// The whole-file decoders: raw, and the input sealed as the payload of a body (with and
// without a header) so that it reaches the LZ stage behind the check words.
void answerCodedFile(AnswerMap& out, const std::string& name, const KnownBytes& input) {
    const auto n = static_cast<std::uint32_t>(input.size());
    const std::uint32_t roomy = 8 * n + 1024;
    KnownBytes buffer = withRoom(input, roomy);
    std::uint32_t decoded = 0;
    bool ok = decodeCodedData(buffer.data(), n, roomy, &decoded);
    note(out, name, "coded", ok ? std::int64_t{decoded} : -1, buffer);

    const std::uint32_t body = ((n + 15) & ~15u) + 16;
    for (bool headered : {false, true}) {
        buffer = withRoom(input, body);
        ASSERT_TRUE(sealEnvelope(buffer.data(), n, body, n, headered)) << name;
        if (headered) {
            buffer.resize(body + 16);
            ASSERT_TRUE(writeCodedHeader(buffer.data(), body, body + 16, 0));
        }
        const auto coded = static_cast<std::uint32_t>(buffer.size());
        buffer.resize(coded + roomy);
        decoded = 0;
        ok = decodeCodedData(buffer.data(), coded, static_cast<std::uint32_t>(buffer.size()),
                             &decoded);
        note(out, name, headered ? "sealed-v2" : "sealed", ok ? std::int64_t{decoded} : -1, buffer);
    }
}

// Every decoding entry point on one input.
void answerAll(AnswerMap& out, const std::string& name, const KnownBytes& input) {
    const auto n = static_cast<std::uint32_t>(input.size());
    const std::uint32_t roomy = 8 * n + 1024;
    KnownBytes buffer = withRoom(input, roomy);
    note(out, name, "lz", lzDecode(buffer.data(), n, roomy), buffer);
    buffer = withRoom(input, n);
    note(out, name, "lz-tight", lzDecode(buffer.data(), n, n), buffer);
    for (std::uint8_t base : {0, 1}) {
        buffer = withRoom(input, roomy);
        note(out, name, base ? "gamma1" : "gamma0", gammaDecode(buffer.data(), n, roomy, base),
             buffer);
    }
    buffer = input;
    note(out, name, "rank", rankDecode(buffer.data(), n), buffer);
    buffer = input;
    note(out, name, "system", codeSystemData(buffer.data(), n, 0) ? 1 : 0, buffer);
    answerCodedFile(out, name, input);
}

// LZ containers from the writer over seeded text of a few kinds (long and short matches,
// literal runs, repeats closer than eight bytes), each also with a few damaged bytes.
std::vector<std::pair<std::string, KnownBytes>> derivedContainers() {
    std::vector<std::pair<std::string, KnownBytes>> cases;
    std::mt19937 rng(16);
    static const char* const words[] = {"slime", "bat", "knight", "golem", "wisp", "\"/>\n"};
    for (int kind = 0; kind < 6; ++kind) {
        for (std::uint32_t size : {40u, 700u, 3000u, 9000u}) {
            KnownBytes data;
            while (data.size() < size) {
                const std::uint32_t r = rng();
                if (kind == 0) {
                    data.push_back(static_cast<std::uint8_t>(r));
                } else if (kind == 1) {
                    data.push_back(static_cast<std::uint8_t>('a' + r % 3));
                } else if (kind == 2) {
                    const std::string w = words[r % 6];
                    data.insert(data.end(), w.begin(), w.end());
                } else if (kind == 3) {
                    data.insert(data.end(), 1 + r % 300, static_cast<std::uint8_t>(r >> 16));
                } else if (kind == 4) {
                    const std::size_t back = 1 + r % std::max<std::size_t>(1, data.size());
                    const std::size_t from = data.size() - std::min(back, data.size());
                    for (std::size_t k = 0; k < 3 + (r >> 12) % 70 && from + k < data.size(); ++k)
                        data.push_back(data[from + k]);
                    data.push_back(static_cast<std::uint8_t>(r >> 24));
                } else {
                    const std::string w = std::to_string(r % 100000) + words[(r >> 20) % 6];
                    data.insert(data.end(), w.begin(), w.end());
                }
            }
            data.resize(size);
            const KnownBytes container = z64test::lzCompress(data);
            const std::string name = "lz" + std::to_string(kind) + "_" + std::to_string(size);
            cases.emplace_back(name, container);
            for (int damage = 0; damage < 4; ++damage) {
                KnownBytes bad = container;
                const std::size_t at = 16 + rng() % (bad.size() - 16);
                bad[at] = static_cast<std::uint8_t>(bad[at] ^ (1u << (rng() % 8)));
                if (damage == 3) bad.resize(bad.size() - 1 - rng() % 8);
                cases.emplace_back(name + "_d" + std::to_string(damage), bad);
            }
        }
    }
    // Hand-made token streams: every token with random operands and near distances, so that
    // copies overlap their source (field 0) and reach before the output's start.
    for (int round = 0; round < 24; ++round) {
        z64test::LzStreams streams;
        std::uint32_t decoded = 0;
        for (int run = 0; run < 9; ++run) {  // history for the far copies
            streams.ops.push_back(7);
            streams.extras.push_back(255);
            for (int k = 0; k < 269; ++k)
                streams.literals.push_back(static_cast<std::uint8_t>(rng()));
            decoded += 269;
        }
        for (int t = 0; t < 400; ++t) {
            const std::uint32_t r = rng();
            const auto token = static_cast<std::uint8_t>(1 + r % 7);
            const auto a = static_cast<std::uint8_t>(r >> 8);
            const auto small = static_cast<std::uint8_t>((r >> 16) % 12);
            streams.ops.push_back(token);
            switch (token) {
                case 1:
                    streams.literals.push_back(a);
                    decoded += 1;
                    break;
                case 2:
                    streams.ops.push_back(round % 4 == 3 ? small : 1 + small % 7);
                    decoded += 1;
                    break;
                case 3:
                    streams.ops.push_back(small);
                    streams.ops.push_back(a % 64);
                    decoded += a % 64 + 1u;
                    break;
                case 4:
                    streams.ops.push_back(a % 64);
                    streams.literals.push_back(static_cast<std::uint8_t>(r >> 24));
                    decoded += a % 64 + 1u;
                    break;
                case 5:
                    streams.ops.push_back(small % 8);
                    streams.ops.push_back(a % 64);
                    streams.literals.push_back(static_cast<std::uint8_t>(r >> 24));
                    decoded += a % 64 + 1u;
                    break;
                case 6:
                    streams.ops.push_back(a);
                    for (std::uint32_t k = 0; k < a + 8u; ++k)
                        streams.literals.push_back(static_cast<std::uint8_t>(rng()));
                    decoded += a + 8u;
                    break;
                default:
                    streams.extras.push_back(a);
                    for (std::uint32_t k = 0; k < a + 14u; ++k)
                        streams.literals.push_back(static_cast<std::uint8_t>(rng()));
                    decoded += a + 14u;
                    break;
            }
        }
        // Some rounds name a size the tokens overrun or do not reach.
        const std::uint32_t named = decoded + (round % 3 == 1 ? 5 : 0) - (round % 3 == 2 ? 5 : 0);
        cases.emplace_back("tokens" + std::to_string(round), z64test::lzContainer(streams, named));
    }
    return cases;
}

AnswerMap currentAnswers() {
    AnswerMap out;
    z64test::ScopedDefaultHeap heap{32u << 20};
    std::vector<std::filesystem::path> files;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(z64test::sourceRoot() / kCorpusFolder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        const std::string rel =
            std::filesystem::relative(path, z64test::sourceRoot() / kCorpusFolder).generic_string();
        const KnownBytes input =
            z64test::readKnownAnswer(std::filesystem::path(kCorpusFolder) / rel);
        out["corpus/" + rel + " input"] = hexWord(fnvHash(input));
        answerAll(out, "corpus/" + rel, input);
    }
    for (const auto& [name, input] : derivedContainers()) {
        KnownBytes buffer = withRoom(input, 8 * input.size() + 1024);
        note(out, name, "lz",
             lzDecode(buffer.data(), static_cast<std::uint32_t>(input.size()),
                      static_cast<std::uint32_t>(buffer.size())),
             buffer);
        answerCodedFile(out, name, input);
    }
    return out;
}

AnswerMap readAnswers() {
    AnswerMap out;
    std::ifstream in(z64test::sourceRoot() / kAnswerFile);
    std::string line;
    while (std::getline(in, line)) {
        const auto second = line.find(' ', line.find(' ') + 1);
        if (second != std::string::npos) out[line.substr(0, second)] = line.substr(second + 1);
    }
    return out;
}

// Answers of the current decoders; run on purpose (with --gtest_also_run_disabled_tests) only
// when the recorded decoder is the one to trust.
TEST(CodecKnownAnswer, DISABLED_RecordDecoderAnswers) {
    std::ofstream file(z64test::sourceRoot() / kAnswerFile, std::ios::trunc);
    for (const auto& [key, value] : currentAnswers()) file << key << ' ' << value << '\n';
    ASSERT_TRUE(file.good());
}

TEST(CodecKnownAnswer, DecodersAnswerAsRecorded) {
    const AnswerMap recorded = readAnswers();
    ASSERT_GT(recorded.size(), 500u);
    const AnswerMap now = currentAnswers();
    std::size_t compared = 0;
    for (const auto& [key, value] : recorded) {
        const auto it = now.find(key);
        // Corpus files added after the recording have no answer; a recorded one must exist.
        ASSERT_NE(it, now.end()) << key << " is missing";
        EXPECT_EQ(it->second, value) << key;
        ++compared;
    }
    EXPECT_EQ(compared, recorded.size());
}

}  // namespace
}  // namespace vantor
