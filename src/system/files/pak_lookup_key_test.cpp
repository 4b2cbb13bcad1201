// Pak look-ups against the reference key: every name of a generated archive and names that are
// absent, differ in case, use either slash, carry an alias or are not plain; the answers after
// the mounts and aliases change; the word-at-a-time text steps against a byte loop.
#include "system/files/pak_lookup_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "system/files/files_test_support.h"
#include "system/files/pak_archive.h"
#include "system/files/pak_lookup_text.h"
#include "testing/pak_writer.h"

namespace vantor::files_test {
namespace pak_lookup_test {

using z64test::PakEntry;

// The entries of the generated archive; entry i holds i + 1 bytes, so a size names the entry.
std::vector<PakEntry> generatedEntries() {
    // Entry sizes follow the order of this list, so it must not be reordered lightly: the two
    // twin.bin entries sit at index 2 and 3 and hold 3 and 4 bytes, and a look-up must answer 4.
    std::vector<std::string> names = {
        "\\Data\\Win32\\model.bin",
        "\\Data\\Win32\\MODEL.bin",  // differs in case only
        "\\twin.bin",
        "\\twin.bin",  // the later wins
        "loose.bin",   // no leading separator
        "",            // the empty name
        "\\a..b\\...\\x.bin",
        "\\dot.\\y",
        "\\sp ace\\z z.bin",
        "\\colon:in\\name.bin",
        "\\trail\\",
        "\\\x95\x5C\\sjis.bin",  // a double-byte character ending in 0x5C
        "\\nest\\deep.bin",
        "\\Data\\Win32\\ui\\menu\\title.layout",
    };
    // A fixed seed makes the same names on each run. The unsigned product wraps by definition, and
    // the upper 16 bits are handed out.
    std::uint32_t state = 64;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    static const char* const folders[] = {"ui", "model", "motion", "sound", "effect", "map"};
    // The bound counts the fixed names too, while i starts at 0 and only drives the choice of
    // length, digit and folder.
    for (std::size_t i = 0; names.size() < 300; ++i) {
        // Lengths around every window size of the key steps, up to the field's 127 bytes.
        std::string leaf(1 + (i * 7 + next() % 5) % 96, 'a');
        for (char& c : leaf) c = static_cast<char>('a' + next() % 26);
        leaf[next() % leaf.size()] = static_cast<char>('0' + i % 10);
        std::string name = "\\Data\\Win32\\" + std::string(folders[i % 6]) + "\\" + leaf;
        // Each fifth name lies directly under the root instead of in a folder, so both short and
        // deep paths are stored.
        if (i % 5 == 0) name = "\\" + leaf + ".bin";
        names.push_back(name.substr(0, 127));
    }
    std::vector<PakEntry> entries;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The fill byte is the index cut to eight bits, which lets a reader check contents from
        // the size alone: the 300-byte entry is filled with 299 & 0xFF = 43.
        entries.push_back({names[i], std::vector<std::uint8_t>(i + 1, static_cast<std::uint8_t>(i)),
                           z64test::pakKey(static_cast<std::uint32_t>(i))});
    }
    return entries;
}

// Ways of asking for a stored name.
std::vector<std::string> askingFor(const std::string& stored, const std::string& root) {
    std::vector<std::string> out;
    // Only one leading separator is dropped. A name stored without one, such as loose.bin, stays
    // whole, so the ROOT: forms ask for \loose.bin, which is a different key.
    const std::string below =
        !stored.empty() && stored[0] == '\\' ? stored.substr(1) : stored;  // under the root
    std::string slashed = below;
    // This works on bytes, so the 0x5C inside the double-byte character turns into a slash as
    // well. The expected answer is taken from keyOf, whatever it makes of that.
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    std::string upper = below;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    out.push_back("ROOT:" + below);
    out.push_back("ROOT:" + slashed);
    out.push_back("ROOT:\\" + below);
    out.push_back("ROOT:/" + slashed);
    out.push_back("root:" + below);
    out.push_back("ROOT:" + upper);
    // With no alias in front, the first ':' of the stored name decides: colon:in\name.bin is read
    // as alias colon: here, but after ROOT: the same text belongs to the part.
    out.push_back(below);  // relative to the current mount
    out.push_back("\\" + slashed);
    out.push_back(root + stored);  // the native form
    out.push_back("ROOT:" + below + "x");
    out.push_back("ROOT:" + below + "/");
    // This name and the next two carry a "." or ".." component, which convertPart refuses, so
    // their keys come from keyOf.
    out.push_back("ROOT:./" + below);
    out.push_back("ROOT:Data/../" + slashed);
    out.push_back("ROOT:" + slashed + "/.");
    if (below.rfind("Data\\Win32\\", 0) == 0) out.push_back("RES:" + below.substr(11));
    const std::size_t cut = below.find('\\');
    if (cut != std::string::npos) {
        // The doubled separator makes an empty component, which is not plain.
        out.push_back("ROOT:" + below.substr(0, cut) + "//" + below.substr(cut + 1));
        // The root directory is planted inside the part. Cutting both occurrences turns ROOT:Data
        // + root + \Win32\model.bin back into \Data\Win32\model.bin.
        out.push_back("ROOT:" + below.substr(0, cut) + root + below.substr(cut));
    }
    return out;
}

// Names at the limits of makePlain: an empty part, an alias of 16 characters or more, bytes on
// either side of the printable range, and the root directory at the start, middle and end. For the
// length limit, a ROOT: folder of root plus one separator and 260 - root.size() letters make 261,
// past the 256-byte buffer. The subtraction needs a root no longer than 260 characters.
std::vector<std::string> otherNames(const std::string& root) {
    return {
        "",
        "ROOT:",
        "ROOT:\\",
        "ROOT:/",
        "ROOT://",
        ":",
        "NOPE:twin.bin",
        "ROOT:twin.bin\x01",
        "ROOT:tw\x7Fin.bin",
        "ROOT:\x95\x5C\\sjis.bin",
        "ROOT:\x95/sjis.bin",
        "ROOT:" + root,
        "ROOT:" + root.substr(2),
        root,
        root + "\\",
        "ROOT:nest" + root + "\\deep.bin",
        "ROOT:nest\\deep.bin" + root,
        "ROOT:" + root + root + "\\twin.bin",
        "ROOT:" + std::string(200, 'q'),
        "ROOT:" + std::string(260 - root.size(), 'q'),
        "ROOT:" + std::string(300, 'q'),
        "ROOTNAMELONGERTHANSIXTEEN:twin.bin",
        "C:twin.bin",
    };
}

// Entry sizes by key as the directory holds them: the later of equal names wins.
std::map<std::string, std::uint32_t> sizesByKey(const std::vector<PakEntry>& entries) {
    std::map<std::string, std::uint32_t> sizes;
    for (const PakEntry& entry : entries) {
        // Assignment replaces an earlier size, where insert would keep it: twin.bin goes from 3 to
        // 4.
        sizes[entry.name] = static_cast<std::uint32_t>(entry.data.size());
    }
    return sizes;
}

// Expected answers come from keyOf and a plain map, never from PakLookupKey, so a wrong plain key
// can't confirm itself.
class PakLookupKeys : public EngineFilesTest {
protected:
    // Compares the look-up of every name with the reference key and the directory's answer;
    // answers the sizes found, in order.
    std::vector<std::uint32_t> checkAll(VNPakArchive& archive,
                                        const std::vector<std::string>& names,
                                        const std::map<std::string, std::uint32_t>& sizes) {
        std::vector<std::uint32_t> found;
        for (const std::string& name : names) {
            const std::string reference = VNPakArchive::keyOf(name.c_str());
            // The key object is new for each name, but the folders kept per thread live on, so
            // later names are answered from what earlier ones resolved.
            PakLookupKey key;
            EXPECT_EQ(key.make(name.c_str()), reference) << name;
            (key.plain() ? plain : referenced) += 1;
            const auto it = sizes.find(reference);
            // Every stored entry has at least one byte, so a size of 0 can only mean absent.
            const std::uint32_t expected = it != sizes.end() ? it->second : 0;
            found.push_back(archive.getSize(name.c_str()));
            EXPECT_EQ(found.back(), expected) << name;
            EXPECT_EQ(archive.contains(name.c_str()), it != sizes.end()) << name;
        }
        return found;
    }

    // Both counters add up over all checkAll calls of one test; gtest builds a new fixture for
    // each test, so they start at zero.
    int plain = 0;
    int referenced = 0;
};

TEST_F(PakLookupKeys, EveryNameAnswersAsTheReferenceKeyInBothModes) {
    const auto entries = generatedEntries();
    const auto sizes = sizesByKey(entries);
    std::vector<std::string> names = otherNames(root);
    for (const PakEntry& entry : entries) {
        for (std::string& name : askingFor(entry.name, root)) names.push_back(std::move(name));
    }
    writeHost("lookup.pak", z64test::pakFile(entries, true));
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        VNPakArchive archive;
        ASSERT_TRUE(archive.open(mode, "ROOT:lookup.pak", &heaps->defaultHeap()));
        ASSERT_EQ(archive.mode(), mode);
        checkAll(archive, names, sizes);
        // The entry's own bytes come back, not another's of the same hash slot.
        for (const PakEntry& entry : entries) {
            // The name below is built by dropping the leading separator. Without this check
            // loose.bin would lose a letter and substr(1) on the empty name would throw.
            if (entry.name.empty() || entry.name[0] != '\\') continue;
            const std::string name = "ROOT:" + entry.name.substr(1);
            std::uint32_t size = 0;
            void* data = archive.read(name.c_str(), &size);
            ASSERT_NE(data, nullptr) << name;
            const auto* bytes = static_cast<const std::uint8_t*>(data);
            // The size is looked up by name, not taken from the entry, because both twin.bin
            // entries must read back as the later one.
            EXPECT_EQ(size, sizes.at(entry.name)) << name;
            EXPECT_EQ(bytes[0], static_cast<std::uint8_t>(size - 1)) << name;
            // In mode 1 the caller owns the buffer and gives it back to the main heap; in mode 0
            // nothing is freed here.
            if (mode == 1) heaps->main().free(data);
        }
    }
    // Both paths are taken: most names are plain, the rest go to the reference.
    EXPECT_GT(plain, static_cast<int>(names.size()));
    // Each name is counted once per mode, so the counters sum to twice names.size(), and plain
    // above names.size() means more than half were plain.
    EXPECT_GT(referenced, 100);
}

TEST_F(PakLookupKeys, AnEmptyNameIsFoundByTheNamesWhoseKeyIsEmpty) {
    writeHost("empty.pak", z64test::pakFile({{"", {1, 2, 3}, z64test::pakKey(1)}}, false));
    VNPakArchive archive;
    ASSERT_TRUE(archive.open(0, "ROOT:empty.pak", &heaps->defaultHeap()));
    // The native path of the root is cut away entirely, which leaves the empty key.
    EXPECT_EQ(archive.getSize(root.c_str()), 3u);
    // A null name never reaches makePlain; make passes it to keyOf.
    EXPECT_EQ(archive.getSize(nullptr), 3u);
    EXPECT_EQ(archive.getSize("ROOT:x"), 0u);
}

// Each step changes the mounts or the aliases after the names were looked up: a look-up made
// from what an earlier step resolved would answer the old key.
TEST_F(PakLookupKeys, LookupsFollowTheMountsAndAliasesAsTheyChange) {
    // The sizes 3, 5, 7 and 9 differ, so an answer tells which entry was found.
    const std::vector<PakEntry> entries = {
        {"\\Data\\Win32\\model.bin", std::vector<std::uint8_t>(3, 1), z64test::pakKey(1)},
        {"\\Win32\\model.bin", std::vector<std::uint8_t>(5, 2), z64test::pakKey(2)},
        {"\\model.bin", std::vector<std::uint8_t>(7, 3), z64test::pakKey(3)},
        {"\\Data\\Win32\\Data\\x.bin", std::vector<std::uint8_t>(9, 4), z64test::pakKey(4)},
    };
    const auto sizes = sizesByKey(entries);
    writeHost("steps.pak", z64test::pakFile(entries, false));
    VNPakArchive archive;
    ASSERT_TRUE(archive.open(0, "ROOT:steps.pak", &heaps->defaultHeap()));
    const std::vector<std::string> names = {
        "ROOT:Data\\Win32\\model.bin",
        "ROOT:Win32\\model.bin",
        "ROOT:model.bin",
        "ROOT:\\Data\\Win32\\model.bin",
        "RES:model.bin",
        "Win32/model.bin",
        "model.bin",
        "ROOT:Win32\\Data\\x.bin",
        "ROOT:Data\\x.bin",
    };
    const std::string data = root + "\\Data";
    // The steps build on each other and must keep their order: ROOT:Win32 resolves only after the
    // current directory has moved to Data. By then ROOT:model.bin has gone from \model.bin (7)
    // through \Data\model.bin (0) to \Data\Win32\model.bin (3).
    const struct {
        const char* what;
        std::function<void()> change;
    } steps[] = {
        {"as set up", [] {}},
        {"current directory of ROOT: moved",
         [&] { ASSERT_EQ(fs->changeDirectory("ROOT:Data"), 0); }},
        {"current directory moved again", [&] { ASSERT_EQ(fs->changeDirectory("ROOT:Win32"), 0); }},
        {"ROOT: remounted on the data folder", [&] { remountPathAlias(data.c_str(), "ROOT:"); }},
        {"ROOT: unmounted, still recorded", [&] { ASSERT_EQ(fs->unmount("ROOT:"), 0); }},
        {"ROOT: mounted again on the root", [&] { mountPathAlias(root.c_str(), "ROOT:"); }},
        {"RES: unmounted", [&] { ASSERT_EQ(fs->unmount("RES:"), 0); }},
    };
    std::vector<std::vector<std::uint32_t>> answers;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // The first pass must notice the change and probe again; the second may use the kept
        // folders and must agree.
        answers.push_back(checkAll(archive, names, sizes));
        answers.push_back(checkAll(archive, names, sizes));  // from what this step resolved
        EXPECT_EQ(answers[answers.size() - 1], answers[answers.size() - 2]);
    }
    // Every step but the last changed some answer.
    for (std::size_t i = 2; i + 2 < answers.size(); i += 2) {
        // Each step leaves two equal answers, so i / 2 is the step and i - 2 the one before. Seven
        // steps give 14 answers, and i stops at 10, the step that mounts ROOT: on the root again.
        EXPECT_NE(answers[i], answers[i - 2]) << steps[i / 2].what;
    }
    // Without plain names the kept folders would not have been tested at all.
    EXPECT_GT(plain, 0);
}

// A byte loop that states what convertPart does.
bool referenceConvert(const std::string& part, char watch, std::string* out, bool* seen) {
    out->clear();
    *seen = false;
    // One component exists from the start, so a part without separators is still checked as a
    // whole.
    std::vector<std::string> components(1);
    for (char c : part) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80) return false;
        const bool separator = c == '/' || c == '\\';
        // The converted byte is stored first and then compared with watch, so a watched '\' is
        // also seen where the part has '/'.
        out->push_back(separator ? '\\' : c);
        *seen = *seen || out->back() == watch;
        if (separator) {
            components.emplace_back();
        } else {
            components.back().push_back(c);
        }
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        // Only a last, empty component after a separator passes: "a/" splits into "a" and "" and
        // is accepted, while "/" fails on its first component and "a//" on its middle one.
        const bool trailing = i + 1 == components.size() && i > 0 && c.empty();
        if (!trailing && (c.empty() || c == "." || c == "..")) return false;
    }
    return true;
}

// Every position of the short parts; around the window and word edges of the long ones.
std::vector<std::pair<std::size_t, std::size_t>> markedPositions() {
    std::vector<std::pair<std::size_t, std::size_t>> out;
    // Lengths below 8 go byte by byte, those from 8 in words and those from 16 in SSE2 windows
    // where available, so each way and its overlapping first window is met.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) out.emplace_back(length, at);
    }
    // Lengths 64 and 65 lie on either side of the switch from one word of bits to four, and 255 is
    // the longest part convertPart takes; the byte loop has no such limit.
    for (std::size_t length : {63, 64, 65, 80, 81, 127, 128, 129, 200, 255}) {
        for (std::size_t at : {0, 1, 15, 16, 17, 47, 48, 62, 63, 64, 65, 127, 128, 191, 192}) {
            if (at < length) out.emplace_back(length, at);
        }
        // The last bytes matter for components that end with the part. A position already listed
        // above merely repeats a case.
        for (std::size_t back = 1; back <= 3; ++back) out.emplace_back(length, length - back);
    }
    return out;
}

TEST(PakLookupText, ConvertingAPartAgreesWithAByteLoopAcrossEveryWindowEdge) {
    const std::vector<std::string> marks = {"/",    "\\",   ".",    "..", "./",  "//",   "\x1F",
                                            "\x80", "\x7F", "\xFF", "Z",  "/./", "/../", "a/"};
    int cases = 0;
    int accepted = 0;
    for (const auto& [length, at] : markedPositions()) {
        for (const std::string& mark : marks) {
            std::string part(length, 'a');
            for (std::size_t i = 0; i < length; ++i) part[i] = static_cast<char>('a' + i % 26);
            // The mark is cut at the part's end so that the length stays: "/../" at position 3 of
            // 5 letters gives "abc/.".
            part.replace(at, std::min(mark.size(), length - at), mark.substr(0, length - at));
            std::string expected;
            bool expectedSeen = false;
            // The filler is lower case, so only the "Z" mark can set the watched flag.
            const bool ok = referenceConvert(part, 'Z', &expected, &expectedSeen);
            // The extra '#' is a guard byte that shows a store past the end.
            std::vector<char> out(part.size() + 1, '#');
            bool seen = false;
            ASSERT_EQ(pak_text::convertPart(part.data(), part.size(), out.data(), 'Z', &seen), ok)
                << "part '" << part << "'";
            ++cases;
            // After a refusal the output may be partly written and seen is left as it was, so
            // neither is compared.
            if (!ok) continue;
            ++accepted;
            EXPECT_EQ(std::string(out.data(), part.size()), expected) << part;
            EXPECT_EQ(out[part.size()], '#') << part;  // nothing written past the part
            EXPECT_EQ(seen, expectedSeen) << part;
        }
    }
    // Both bounds keep the test from passing on a function that refuses or accepts everything.
    EXPECT_GT(accepted, cases / 4);
    EXPECT_LT(accepted, cases);
}

TEST(PakLookupText, EveryByteOfAKeyCountsInItsHash) {
    // Up to 72 the lengths cover keys shorter than a word, whole words, and words with a masked
    // rest at the start.
    for (std::size_t length = 1; length <= 72; ++length) {
        std::string text(length, 'k');
        const std::uint64_t hash = pak_text::hashKey(text.data(), text.size());
        // The length enters the starting value, and at length 1 this compares with the hash of the
        // empty key.
        EXPECT_NE(pak_text::hashKey(text.data(), length - 1), hash) << length;
        for (std::size_t i = 0; i < length; ++i) {
            std::string changed = text;
            changed[i] = 'K';
            // This holds for certain, not just probably: each byte enters exactly one step, and
            // xor, multiplying by an odd number and the shifted xor can all be undone, so a
            // difference in one word can't vanish later.
            EXPECT_NE(pak_text::hashKey(changed.data(), length), hash) << length << " at " << i;
        }
    }
}

}  // namespace pak_lookup_test
}  // namespace vantor::files_test
