// Writer of "_M9V" model files (see the header).
#include "testing/model_file_writer.h"

#include <cstring>

#include "testing/byte_writer.h"

namespace z64test {
namespace {

// Information word indices of this writer.
enum ModelWriterInfoWord : int {
    // The values are positions in the file, not just array slots: writeModelFile writes the words
    // in this order, and the shorter info versions keep the first 32, 33 or 37 of them.
    // Renumbering an entry changes every file written.
    kWiMapEntries = 0,
    kWiBones = 1,
    kWiSkeletons = 2,
    kWiKind1 = 3,
    kWiMatrices = 4,
    kWiKind2 = 5,
    kWiMaterials = 6,
    kWiParams = 7,
    kWiNameBytes = 8,
    kWiValueBytes = 9,
    kWiJointItems = 10,
    kWiJointMaps = 11,
    kWiSubmeshes = 12,
    kWiGroups = 13,
    kWiVertexBuffers = 14,
    kWiIndexBuffers = 15,
    kWiAttributeSets = 16,
    kWiSubmeshItems = 17,
    kWiMeshes = 18,
    kWiMeshSubmeshes = 19,
    kWiSetBuffers = 20,
    kWiCollGroups = 21,
    kWiBoxes = 22,
    kWiClothB = 23,
    kWiClothBb = 24,
    kWiClothBa = 25,
    kWiClothA = 26,
    kWiClothAcd = 27,
    kWiClothVa = 28,
    kWiExtra = 29,
    kWiClothAe = 30,
    kWiSegments = 31,
    kWiClothVb = 32,
    kWiClothV = 33,
    kWiClothVc = 34,
    kWiClothAa = 35,
    kWiClothAb = 36,
    kWiClothS = 37,
    kWiClothSb = 38,
    kWiClothSa = 39,
    kWiClothSc = 40,
    kWiClothSd = 41,
    kWiClothSe = 42,
    kWiClothSf = 43,
    kWiHair = 44,
    kWiHairL = 45,
    kWiHairG = 46,
    kWiHairH = 47,
};

// Packs four characters with the first in the top byte, so "_M9V" becomes 0x5F4D3956. Shorter text
// is filled up with spaces and anything past four characters is dropped.
std::uint32_t mfwWord(const std::string& s) {
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const unsigned char c = i < s.size() ? static_cast<unsigned char>(s[i]) : ' ';
        w = w << 8 | c;
    }
    return w;
}

// The pattern starts afresh at each call: 1, 8, 15, 22 and so on, wrapping at a byte.
// modelReplayPayload calls it again with the same size to get the bytes the file holds, so both
// must keep using this one function.
void mfwPattern(std::vector<std::uint8_t>& out, std::uint64_t bytes) {
    for (std::uint64_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(i * 7 + 1));
}
void mfwZeros(std::vector<std::uint8_t>& out, std::uint64_t bytes) {
    for (std::uint64_t i = 0; i < bytes; ++i) out.push_back(0);
}
// The given bytes cut or zero-padded to the size, or the pattern when none are given.
void mfwBytesOrPattern(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& bytes,
                       std::uint64_t size) {
    // Empty means "not given", so a caller who wants zeros has to pass at least one zero byte; the
    // padding below supplies the rest.
    if (bytes.empty()) {
        mfwPattern(out, size);
        return;
    }
    for (std::uint64_t i = 0; i < size; ++i) out.push_back(i < bytes.size() ? bytes[i] : 0);
}
// Explicit records take precedence over kind1Count. The info word and the sub-chunk's own count
// both come from here, which keeps them equal.
std::uint32_t mfwKind1Count(const ModelSubChunkPlan& s) {
    return s.kind1Records.empty() ? s.kind1Count
                                  : static_cast<std::uint32_t>(s.kind1Records.size());
}
// Overwrites four bytes already in the vector, lowest byte first. It serves sizes known only after
// their contents are written, so the caller must have appended a placeholder word at that
// position.
void mfwSet32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Takes a byte offset, so offset 12 reads word 3. A word the plan leaves out reads as 0, just as
// mfwWriteBody writes it, so counts and data sizes agree with the head in the file.
std::uint32_t mfwHeadWord(const ModelFrameRecord& r, std::size_t byteOffset) {
    const std::size_t i = byteOffset / 4;
    return i < r.head.size() ? r.head[i] : 0;
}

// Head bytes of a frame record of the chunk tag, block kind and chunk version.
std::uint32_t mfwFrameHeadBytes(const std::string& tag, std::uint32_t kind,
                                const std::string& version) {
    // Versions are compared as text, which orders them as numbers because they are all four digits
    // long: "0024" > "0023" picks the longer head.
    if (tag == "NUNO") {
        if (kind == 1) return version > "0023" ? 100 : 84;
        return version > "0023" ? 80 : 64;
    }
    if (tag == "NUNS") return 192;
    if (tag == "NUNV") return 100;
    if (tag == "HAIR") return version == "0010" ? 48 : 52;
    return 48;  // "EXTR"
}

// Data bytes behind a frame record's head.
std::uint64_t mfwFrameDataBytes(const std::string& tag, std::uint32_t kind,
                                const ModelFrameRecord& r) {
    // Widened to 64 bits before the multiplications below, so large counts in a head do not wrap.
    const auto w = [&](std::size_t at) { return std::uint64_t{mfwHeadWord(r, at)}; };
    if (tag == "NUNO") {
        // The head's own counts size the data. For head words {0, 2, 1, 1, 1, 1} this is 2 x 16 +
        // 2 x 24 + 1 x 48 + 2 x 4 + 1 x 4 = 140 bytes.
        if (kind == 1) return w(4) * 16 + w(4) * 24 + w(8) * 48 + (w(12) + w(16)) * 4 + w(20) * 4;
        return w(8) * 32 + w(12) * 4;
    }
    if (tag == "NUNS") {
        // For head words {0, 2, 5, 1, 1, 1, 6, 0} the sum is 32 + 64 + 8 + 4 + 48 + 16 + 6 + 0 =
        // 178 bytes. The word at 24 counts single bytes, so the result need not be a multiple of
        // four.
        return w(4) * 16 + w(4) * 32 + w(4) * 4 + w(12) * 4 + w(16) * 48 + w(20) * 16 + w(24) +
               w(28) * 8;
    }
    if (tag == "NUNV") return w(4) * 16 + w(4) * 24 + w(8) * 48 + w(12) * 4;
    if (tag == "HAIR") return w(4) * 28 + w(8) * 4 + w(12) * 12;
    return 0;
}

// Decides whether an entry has a size, a count and records behind its kind word. The low 16 bits
// alone choose. Counting and writing both ask here, so an entry without a block adds nothing to
// the info words.
bool mfwHasBlock(const std::string& tag, std::uint32_t kind) {
    const std::uint32_t k = kind & 0xFFFF;
    return k == 1 || (k == 2 && tag == "NUNO");
}

bool mfwIsFrame(const std::string& tag) {
    return tag == "NUNO" || tag == "NUNS" || tag == "NUNV" || tag == "HAIR" || tag == "EXTR";
}

// Rounds up to a multiple of four: 5 becomes 8, and 8 stays 8.
std::uint32_t mfwRound4(std::uint64_t n) {
    return static_cast<std::uint32_t>((n + 3) & ~std::uint64_t{3});
}

// Adds a frame chunk's records to the info words. The counts are read at the same head offsets
// that mfwFrameDataBytes uses for the data, so a change to one needs the same change in the other.
void mfwCountFrame(const ModelChunkPlan& c, std::array<std::uint32_t, 48>& w) {
    for (const ModelFrameEntry& e : c.frame.entries) {
        if (!mfwHasBlock(c.tag, e.kind)) continue;
        const std::uint32_t k = e.kind & 0xFFFF;
        for (const ModelFrameRecord& r : e.records) {
            const auto h = [&](std::size_t at) { return mfwHeadWord(r, at); };
            if (c.tag == "NUNO" && k == 1) {
                w[kWiClothA] += 1;
                w[kWiClothAa] += h(4);
                w[kWiClothAb] += h(8);
                // The two lists at offsets 12 and 16 share one total, as they share the 4-byte
                // item size in the data.
                w[kWiClothAcd] += h(12) + h(16);
                w[kWiClothAe] += h(20);
            } else if (c.tag == "NUNO") {
                w[kWiClothB] += 1;
                w[kWiClothBa] += h(8);
                w[kWiClothBb] += h(12);
            } else if (c.tag == "NUNS") {
                w[kWiClothS] += 1;
                w[kWiClothSa] += h(4);
                w[kWiClothSb] += h(12);
                w[kWiClothSc] += h(16);
                w[kWiClothSd] += h(20);
                w[kWiClothSe] += h(24);
                w[kWiClothSf] += h(28);
            } else if (c.tag == "NUNV") {
                w[kWiClothV] += 1;
                w[kWiClothVa] += h(4);
                w[kWiClothVb] += h(8);
                w[kWiClothVc] += h(12);
            } else if (c.tag == "HAIR") {
                w[kWiHair] += 1;
                w[kWiHairL] += h(4);
                w[kWiHairG] += h(8);
                w[kWiHairH] += h(12);
            } else {
                w[kWiExtra] += 1;
            }
        }
    }
}

// Adds one geometry chunk to the totals, which run on over all the geometry chunks of a plan. Most
// words are sums; the value bytes are a maximum. A sub-chunk of a kind not listed changes nothing.
void mfwCountGeometry(const ModelGeometryPlan& g, std::array<std::uint32_t, 48>& w) {
    for (const ModelSubChunkPlan& s : g.subChunks) {
        switch (s.kind) {
            case 1:
                w[kWiKind1] += mfwKind1Count(s);
                break;
            case 2:
                w[kWiKind2] += static_cast<std::uint32_t>(s.kind2.size());
                break;
            case 3: {
                std::uint32_t values = 0;
                for (const ModelMaterialPlan& m : s.materials) {
                    w[kWiMaterials] += 1;
                    for (const ModelParamPlan& p : m.params) {
                        w[kWiParams] += 1;
                        // The name's terminator is counted, so "abc" takes 4 bytes, but an empty
                        // name takes none at all. mfwWriteSubChunk works out its name length the
                        // same way.
                        w[kWiNameBytes] +=
                            p.name.empty() ? 0 : static_cast<std::uint32_t>(p.name.size() + 1);
                        // Each value is rounded up by itself: values of 6 and 4 bytes make 8 + 4 =
                        // 12, not the rounded sum of 10.
                        values += mfwRound4(p.value.size());
                    }
                }
                // The largest sub-chunk sets the word, not the sum: after one of 12 bytes, another
                // of 8 leaves it at 12.
                if (values > w[kWiValueBytes]) w[kWiValueBytes] = values;
                break;
            }
            case 4:
                w[kWiVertexBuffers] += static_cast<std::uint32_t>(s.vertexBuffers.size());
                break;
            case 5:
                for (const ModelAttributeSetPlan& a : s.attributeSets) {
                    w[kWiAttributeSets] += 1;
                    w[kWiSetBuffers] += static_cast<std::uint32_t>(a.buffers.size());
                }
                break;
            case 6:
                for (const auto& m : s.jointMaps) {
                    w[kWiJointMaps] += 1;
                    w[kWiJointItems] += static_cast<std::uint32_t>(m.size());
                }
                break;
            case 7:
                w[kWiIndexBuffers] += static_cast<std::uint32_t>(s.indexBuffers.size());
                break;
            case 8:
                for (const ModelSubmeshPlan& m : s.submeshes) {
                    w[kWiSubmeshes] += 1;
                    w[kWiSubmeshItems] += m.itemCount;
                }
                break;
            case 9:
                for (const ModelGroupPlan& gr : s.groups) {
                    w[kWiGroups] += 1;
                    // The loop runs over pointers, so neither list is copied.
                    for (const auto* list : {&gr.listOne, &gr.listTwo}) {
                        for (const ModelMeshPlan& m : *list) {
                            w[kWiMeshes] += 1;
                            w[kWiMeshSubmeshes] += static_cast<std::uint32_t>(m.submeshes.size());
                        }
                    }
                }
                break;
            default:
                break;
        }
    }
}

void mfwWriteMesh(std::vector<std::uint8_t>& out, const ModelMeshPlan& m) {
    // The field's whole 16 bytes: a name of 16 characters has no terminator.
    char name[16] = {};
    // Shorter names keep the zeros set above: "body" is followed by 12 of them. Longer names are
    // cut at 16.
    std::memcpy(name, m.name.data(), m.name.size() < 16 ? m.name.size() : 16);
    out.insert(out.end(), name, name + 16);
    // The fixed part comes to 28 bytes: 16 of name, 2 of kind, two single bytes, two halves and
    // the count. Four bytes for each submesh index follow.
    appendHalf(out, m.kind);
    out.push_back(m.byteA);
    out.push_back(m.byteB);
    appendHalf(out, m.wordC);
    appendHalf(out, 0);
    appendWord(out, static_cast<std::uint32_t>(m.submeshes.size()));
    for (std::uint32_t s : m.submeshes) appendWord(out, s);
}

// Writes one sub-chunk: its kind, a zero word, then a count and the entries of the one list that
// the kind selects. Lists filled in for another kind are not written. `v` is the chunk's version
// and decides on optional fields: above "0040" buffers have a usage word, above "0041" groups have
// ranges. An unknown kind leaves just the two leading words.
void mfwWriteSubChunk(std::vector<std::uint8_t>& out, const ModelSubChunkPlan& s,
                      const std::string& v) {
    appendWord(out, s.kind);
    appendWord(out, 0);
    switch (s.kind) {
        case 1:
            appendWord(out, mfwKind1Count(s));
            appendWord(out, 0);
            if (s.kind1Records.empty()) {
                // Without records the count still stands, and each one is filled with 64 bytes of
                // pattern.
                mfwPattern(out, std::uint64_t{s.kind1Count} * 64);
            } else {
                for (const auto& r : s.kind1Records) {
                    for (float f : r) appendFloat(out, f);
                }
            }
            break;
        case 2:
            appendWord(out, static_cast<std::uint32_t>(s.kind2.size()));
            for (const ModelKind2Plan& e : s.kind2) {
                appendWord(out, 0);
                appendWord(out, e.itemCount);
                appendWord(out, e.word8);
                appendWord(out, e.word12);
                // An item takes 12 bytes. Given bytes are fitted to itemCount, so the count
                // written above always matches the length.
                mfwBytesOrPattern(out, e.items, std::uint64_t{e.itemCount} * 12);
            }
            break;
        case 3:
            appendWord(out, static_cast<std::uint32_t>(s.materials.size()));
            for (const ModelMaterialPlan& m : s.materials) {
                appendWord(out, static_cast<std::uint32_t>(m.params.size()));
                for (const ModelParamPlan& p : m.params) {
                    const std::uint32_t nameBytes =
                        p.name.empty() ? 0 : static_cast<std::uint32_t>(p.name.size() + 1);
                    // The size covers the whole record, its own word included: 16 is two words and
                    // four halves. A name "abc" with a 4-byte value gives 16 + 4 + 4 = 24.
                    appendWord(out, 16 + nameBytes + static_cast<std::uint32_t>(p.value.size()));
                    appendWord(out, nameBytes);
                    appendHalf(out, p.kind);
                    appendHalf(out, p.word1);
                    appendHalf(out, p.valueType);
                    appendHalf(out, p.word2);
                    if (nameBytes > 0) {
                        out.insert(out.end(), p.name.begin(), p.name.end());
                        out.push_back(0);
                    }
                    // The value goes out at its own length, without padding; the rounding to four
                    // applies to the total in the info word.
                    out.insert(out.end(), p.value.begin(), p.value.end());
                }
            }
            break;
        case 4:
            appendWord(out, static_cast<std::uint32_t>(s.vertexBuffers.size()));
            for (const ModelVertexBufferPlan& b : s.vertexBuffers) {
                appendWord(out, 0);
                appendWord(out, b.stride);
                appendWord(out, b.count);
                // The word exists from "0041" on. Writing it for "0040" would shift everything
                // behind it by four bytes.
                if (v > "0040") appendWord(out, b.usage);
                if (b.data.empty()) {
                    mfwPattern(out, std::uint64_t{b.stride} * b.count);
                } else {
                    // Given data is neither cut nor padded, unlike item lists. It has to be stride
                    // x count bytes long for the next buffer to start where this head says.
                    out.insert(out.end(), b.data.begin(), b.data.end());
                }
            }
            break;
        case 5:
            appendWord(out, static_cast<std::uint32_t>(s.attributeSets.size()));
            for (const ModelAttributeSetPlan& a : s.attributeSets) {
                appendWord(out, static_cast<std::uint32_t>(a.buffers.size()));
                for (std::uint32_t b : a.buffers) appendWord(out, b);
                appendWord(out, static_cast<std::uint32_t>(a.elements.size()));
                for (const ModelVertexElement& e : a.elements) {
                    // An element takes 8 bytes: two halves and four single bytes.
                    appendHalf(out, e.stream);
                    appendHalf(out, e.offset);
                    out.push_back(e.type);
                    out.push_back(e.method);
                    out.push_back(e.usage);
                    out.push_back(e.usageIndex);
                }
            }
            break;
        case 6:
            appendWord(out, static_cast<std::uint32_t>(s.jointMaps.size()));
            for (const auto& m : s.jointMaps) {
                appendWord(out, static_cast<std::uint32_t>(m.size()));
                for (const ModelJointItem& i : m) {
                    // A joint item takes three words, 12 bytes.
                    appendWord(out, i.node);
                    appendWord(out, i.words[0]);
                    appendWord(out, i.words[1]);
                }
            }
            break;
        case 7:
            appendWord(out, static_cast<std::uint32_t>(s.indexBuffers.size()));
            for (const ModelIndexBufferPlan& b : s.indexBuffers) {
                appendWord(out, static_cast<std::uint32_t>(b.indices.size()));
                appendWord(out, b.bits);
                if (v > "0040") appendWord(out, b.usage);
                std::size_t bytes = 0;
                for (std::uint32_t i : b.indices) {
                    // Any width but 32 is written as halves, which keep the low 16 bits of an
                    // index: 65536 would go out as 0.
                    if (b.bits == 32) {
                        appendWord(out, i);
                        bytes += 4;
                    } else {
                        appendHalf(out, static_cast<std::uint16_t>(i));
                        bytes += 2;
                    }
                }
                // Pads the indices to a whole word: three 16-bit indices take 6 bytes and get 2
                // zeros. The padding is not part of the count, and modelReplayPayload leaves it
                // out.
                mfwZeros(out, mfwRound4(bytes) - bytes);
            }
            break;
        case 8:
            appendWord(out, static_cast<std::uint32_t>(s.submeshes.size()));
            for (const ModelSubmeshPlan& m : s.submeshes) {
                // The head words come first, then the item count, then 20 bytes for each item.
                for (std::uint32_t h : m.head) appendWord(out, h);
                appendWord(out, m.itemCount);
                mfwBytesOrPattern(out, m.items, std::uint64_t{m.itemCount} * 20);
            }
            break;
        case 9:
            appendWord(out, static_cast<std::uint32_t>(s.groups.size()));
            for (const ModelGroupPlan& g : s.groups) {
                appendWord(out, g.skeleton);
                // The flag shares a word with the set index: set 3 with the flag is 0x80000003.
                // The mask keeps a large set value from turning the flag on.
                appendWord(out, (g.set & 0x7FFFFFFFu) | (g.flag ? 0x80000000u : 0));
                appendWord(out, 0);
                // Both counts stand before either list, so the meshes of listTwo follow those of
                // listOne without a mark between them.
                appendWord(out, static_cast<std::uint32_t>(g.listOne.size()));
                appendWord(out, static_cast<std::uint32_t>(g.listTwo.size()));
                if (v > "0041") {
                    for (std::uint32_t r : g.ranges) appendWord(out, r);
                }
                for (const ModelMeshPlan& m : g.listOne) mfwWriteMesh(out, m);
                for (const ModelMeshPlan& m : g.listTwo) mfwWriteMesh(out, m);
            }
            break;
        default:
            break;
    }
}

// Writes what follows a chunk's 12-byte head, choosing the plan member by tag. The members for
// other tags are ignored. A tag not known here gets the plan's raw bytes, which is how a chunk of
// an unknown type is made.
void mfwWriteBody(std::vector<std::uint8_t>& out, const ModelChunkPlan& c) {
    if (c.tag == "V9MG") {
        const ModelGeometryPlan& g = c.geometry;
        appendWord(out, 0);
        appendWord(out, 0);
        for (float f : g.boundsA) appendFloat(out, f);
        for (float f : g.boundsB) appendFloat(out, f);
        // A count override of zero or more replaces the number written but not the sub-chunks
        // themselves, so a file can claim more or fewer than it holds. Negative means the true
        // count. The other overrides follow the same convention.
        appendWord(out, g.subChunkCountOverride >= 0
                            ? static_cast<std::uint32_t>(g.subChunkCountOverride)
                            : static_cast<std::uint32_t>(g.subChunks.size()));
        for (const ModelSubChunkPlan& s : g.subChunks) mfwWriteSubChunk(out, s, c.version);
    } else if (c.tag == "V9MS") {
        const ModelSkeletonPlan& s = c.skeleton;
        const std::uint32_t tables =
            static_cast<std::uint32_t>(2 * (s.indexMap.size() + s.segments.size()));
        // This is the offset of the bones from the start of the chunk: 12 bytes of chunk head, 16
        // of fields here, the two tables rounded to a word, and the gap. One map entry and one
        // segment without a gap give 12 + 16 + 4 = 32.
        appendWord(out, 12 + 16 + mfwRound4(tables) + s.gapBytes);
        appendWord(out, s.flags);
        appendHalf(out, s.boneCountOverride >= 0 ? static_cast<std::uint16_t>(s.boneCountOverride)
                                                 : static_cast<std::uint16_t>(s.bones.size()));
        appendHalf(out, static_cast<std::uint16_t>(s.indexMap.size()));
        appendHalf(out, static_cast<std::uint16_t>(s.segments.size()));
        appendHalf(out, 0);
        for (std::int16_t i : s.indexMap) appendHalf(out, static_cast<std::uint16_t>(i));
        for (std::int16_t i : s.segments) appendHalf(out, static_cast<std::uint16_t>(i));
        // The padding and the gap together must match the offset written above. With three table
        // entries, 6 bytes, 2 zeros precede the gap.
        mfwZeros(out, mfwRound4(tables) - tables + s.gapBytes);
        for (const ModelBoneRecord& b : s.bones) {
            for (float f : b.scale) appendFloat(out, f);
            appendWord(out, static_cast<std::uint32_t>(b.parent));
            for (float f : b.rotation) appendFloat(out, f);
            for (float f : b.translation) appendFloat(out, f);
            appendFloat(out, b.w);
        }
    } else if (c.tag == "V9MM") {
        appendWord(out, static_cast<std::uint32_t>(c.matrices.size()));
        for (const auto& m : c.matrices) {
            for (float f : m) appendFloat(out, f);
        }
    } else if (c.tag == "COLL") {
        appendWord(out, c.collision.flag);
        // A zero flag ends the body after this one word, even if the plan has groups;
        // modelInfoWords skips the same groups.
        if (c.collision.flag != 0) {
            appendWord(out, 0);
            appendWord(out, 0);
            appendWord(out, static_cast<std::uint32_t>(c.collision.groups.size()));
            for (const ModelCollisionGroup& g : c.collision.groups) {
                appendWord(out, g.word);
                appendWord(out, static_cast<std::uint32_t>(g.boxes.size()));
                for (const ModelCollisionBox& b : g.boxes) {
                    for (float f : b.centre) appendFloat(out, f);
                    for (float f : b.extents) appendFloat(out, f);
                    for (const auto& row : b.axes) {
                        for (float f : row) appendFloat(out, f);
                    }
                    for (float f : b.extra) appendFloat(out, f);
                }
            }
        }
    } else if (mfwIsFrame(c.tag)) {
        const ModelFramePlan& f = c.frame;
        // The override changes the stated number of entries; the loop still writes the ones in the
        // plan.
        appendWord(out, f.entryCountOverride >= 0 ? static_cast<std::uint32_t>(f.entryCountOverride)
                                                  : static_cast<std::uint32_t>(f.entries.size()));
        for (const ModelFrameEntry& e : f.entries) {
            appendWord(out, e.kind);
            // An entry without a block is its kind word alone, so the next entry starts right
            // behind it.
            if (!mfwHasBlock(c.tag, e.kind)) continue;
            // The size is not known until the records and padding are out, so its place is
            // remembered and filled in below.
            const std::size_t sizeAt = out.size();
            appendWord(out, 0);
            appendWord(out, e.recordCountOverride >= 0
                                ? static_cast<std::uint32_t>(e.recordCountOverride)
                                : static_cast<std::uint32_t>(e.records.size()));
            const std::uint32_t headBytes = mfwFrameHeadBytes(c.tag, e.kind & 0xFFFF, c.version);
            for (const ModelFrameRecord& r : e.records) {
                // The version sets the length of the head, not the plan: HAIR "0011" has 52 bytes,
                // so 13 words are written, with zeros for those not given. Words beyond the length
                // are dropped.
                for (std::uint32_t i = 0; i < headBytes / 4; ++i)
                    appendWord(out, i < r.head.size() ? r.head[i] : 0);
                mfwPattern(out, mfwFrameDataBytes(c.tag, e.kind & 0xFFFF, r));
            }
            mfwZeros(out, e.blockPadding);
            // sizeAt lies behind the kind word, and the 4 adds that word back. One EXTR record
            // without padding gives 4 + 4 + 4 + 48 = 60.
            const std::uint32_t size = static_cast<std::uint32_t>(out.size() - sizeAt + 4);
            mfwSet32(
                out, sizeAt,
                e.blockSizeOverride >= 0 ? static_cast<std::uint32_t>(e.blockSizeOverride) : size);
        }
    } else {
        out.insert(out.end(), c.raw.begin(), c.raw.end());
    }
}

// Writes tag, version, a size placeholder and the body, then fills in the size. The placeholder is
// needed because the body's length depends on the plan.
void mfwWriteChunk(std::vector<std::uint8_t>& out, const ModelChunkPlan& c) {
    const std::size_t start = out.size();
    appendWord(out, mfwWord(c.tag));
    appendWord(out, mfwWord(c.version));
    appendWord(out, 0);
    mfwWriteBody(out, c);
    mfwZeros(out, c.trailingBytes);
    // The size counts the 12-byte head and the trailing bytes too: a raw body of 5 bytes gives 17.
    // An override replaces the number without moving any bytes.
    const std::uint32_t size = static_cast<std::uint32_t>(out.size() - start);
    mfwSet32(out, start + 8,
             c.sizeOverride >= 0 ? static_cast<std::uint32_t>(c.sizeOverride) : size);
}

}  // namespace

// Totals what the plan's chunks hold, in the order of the info words. It works from the plan
// rather than from written bytes, so writeModelFile can put the info chunk before the chunks it
// describes. Chunks with unknown tags add nothing, and infoOverrides are applied by the caller.
std::array<std::uint32_t, 48> modelInfoWords(const ModelFilePlan& plan) {
    // The braces zero the array, which matters because everything below adds to it.
    std::array<std::uint32_t, 48> w{};
    for (const ModelChunkPlan& c : plan.chunks) {
        if (c.tag == "V9MG") {
            mfwCountGeometry(c.geometry, w);
        } else if (c.tag == "V9MS") {
            w[kWiSkeletons] += 1;
            w[kWiMapEntries] += static_cast<std::uint32_t>(c.skeleton.indexMap.size());
            w[kWiSegments] += static_cast<std::uint32_t>(c.skeleton.segments.size());
            // Unlike the count overrides of sub-chunks, entries and records, the bone override
            // reaches the info words too, so the skeleton and the info chunk state the same
            // number.
            w[kWiBones] += c.skeleton.boneCountOverride >= 0
                               ? static_cast<std::uint32_t>(c.skeleton.boneCountOverride)
                               : static_cast<std::uint32_t>(c.skeleton.bones.size());
        } else if (c.tag == "V9MM") {
            w[kWiMatrices] += static_cast<std::uint32_t>(c.matrices.size());
        } else if (c.tag == "COLL") {
            if (c.collision.flag == 0) continue;
            for (const ModelCollisionGroup& g : c.collision.groups) {
                w[kWiCollGroups] += 1;
                w[kWiBoxes] += static_cast<std::uint32_t>(g.boxes.size());
            }
        } else if (mfwIsFrame(c.tag)) {
            mfwCountFrame(c, w);
        }
    }
    return w;
}

// Writes the file header, the info chunk and then the plan's chunks in their order. The overrides
// can make the header and info words disagree with the contents, while the chunks themselves are
// still written from the plan.
std::vector<std::uint8_t> writeModelFile(const ModelFilePlan& plan) {
    std::vector<std::uint8_t> out;
    appendWord(out, mfwWord("_M9V"));
    appendWord(out, mfwWord(plan.version));
    appendWord(out, 0);
    appendWord(out, plan.headerSize);
    appendWord(out, 0);
    // The info chunk is counted as well, so a plan without chunks states 1. An override gives the
    // whole number, with nothing added.
    appendWord(out, plan.chunkCountOverride >= 0
                        ? static_cast<std::uint32_t>(plan.chunkCountOverride)
                        : static_cast<std::uint32_t>(plan.chunks.size() + 1));
    // The fields above take 24 bytes, and a larger header is filled up with zeros. A smaller
    // headerSize is stated in the file but does not shorten these fields.
    if (plan.headerSize > 24) mfwZeros(out, plan.headerSize - 24);

    std::array<std::uint32_t, 48> info = modelInfoWords(plan);
    for (const auto& [index, value] : plan.infoOverrides) {
        // Indices outside 0 to 47 are ignored, so an override cannot write past the array.
        if (index >= 0 && index < 48) info[static_cast<std::size_t>(index)] = value;
    }
    // The number of words depends on the info version, and a version not named below gets all 48.
    // Counts past the end are dropped, so a short version says nothing about those items.
    std::uint32_t words = 48;
    if (plan.infoVersion == "0020") words = 32;
    if (plan.infoVersion == "0021") words = 33;
    if (plan.infoVersion == "0022") words = 37;
    appendWord(out, mfwWord("V9MF"));
    appendWord(out, mfwWord(plan.infoVersion));
    // Chunk head plus words: 48 words give 12 + 192 = 204 bytes, 32 give 140.
    appendWord(out, 12 + 4 * words);
    for (std::uint32_t i = 0; i < words; ++i) appendWord(out, info[i]);

    for (const ModelChunkPlan& c : plan.chunks) mfwWriteChunk(out, c);
    return out;
}

// Builds a small complete model: one bone, one vertex buffer, one attribute set, one index buffer,
// one joint map, one submesh and one group with a mesh "body". Each reference is index 0 because
// there is one of everything. The skeleton is chunk 0 and the geometry chunk 1, an order
// modelFileCorpus relies on when it changes the geometry's version.
ModelFilePlan simpleModelPlan(const std::vector<float>& positions, std::uint32_t stride,
                              std::uint32_t positionOffset) {
    ModelFilePlan plan;
    // Raises a stride too small for the position: offset 8 with stride 12 becomes 20, while 24
    // stays. Without this the copies below would run past the end of the last vertex.
    if (stride < positionOffset + 12) stride = positionOffset + 12;
    // Three floats make a vertex, and one or two left over are ignored: 9 floats give 3 vertices,
    // and so do 10.
    const std::uint32_t vertices = static_cast<std::uint32_t>(positions.size() / 3);

    ModelChunkPlan skeleton;
    skeleton.tag = "V9MS";
    skeleton.version = "0010";
    skeleton.skeleton.indexMap = {0};
    skeleton.skeleton.segments = {0};
    skeleton.skeleton.bones.resize(1);
    plan.chunks.push_back(skeleton);

    ModelChunkPlan geometry;
    geometry.tag = "V9MG";
    geometry.version = "0044";

    ModelSubChunkPlan vb;
    vb.kind = 4;
    ModelVertexBufferPlan buffer;
    buffer.stride = stride;
    buffer.count = vertices;
    // Bytes of a vertex outside its position stay zero.
    buffer.data.assign(std::size_t{stride} * vertices, 0);
    for (std::uint32_t v = 0; v < vertices; ++v) {
        // Copies the three floats, 12 bytes, as they lie in memory: with stride 24 and offset 8,
        // vertex 1 lands at byte 32.
        std::memcpy(buffer.data.data() + std::size_t{v} * stride + positionOffset,
                    &positions[3 * v], 12);
    }
    vb.vertexBuffers.push_back(buffer);
    geometry.geometry.subChunks.push_back(vb);

    ModelSubChunkPlan sets;
    sets.kind = 5;
    ModelAttributeSetPlan set;
    set.buffers = {0};
    ModelVertexElement element;
    // The element has to name the offset used when the buffer was filled, or a reader would take
    // the position from other bytes.
    element.offset = static_cast<std::uint16_t>(positionOffset);
    set.elements.push_back(element);
    sets.attributeSets.push_back(set);
    geometry.geometry.subChunks.push_back(sets);

    ModelSubChunkPlan ib;
    ib.kind = 7;
    ModelIndexBufferPlan indices;
    // The indices run 0, 1, 2 and so on, so the vertices are used in the order given, without
    // sharing.
    for (std::uint32_t v = 0; v < vertices; ++v) indices.indices.push_back(v);
    ib.indexBuffers.push_back(indices);
    geometry.geometry.subChunks.push_back(ib);

    ModelSubChunkPlan joints;
    joints.kind = 6;
    joints.jointMaps.push_back({ModelJointItem{}});
    geometry.geometry.subChunks.push_back(joints);

    ModelSubChunkPlan submeshes;
    submeshes.kind = 8;
    ModelSubmeshPlan submesh;
    submesh.head[2] = 0;
    submeshes.submeshes.push_back(submesh);
    geometry.geometry.subChunks.push_back(submeshes);

    ModelSubChunkPlan groups;
    groups.kind = 9;
    ModelGroupPlan group;
    ModelMeshPlan mesh;
    mesh.name = "body";
    mesh.submeshes = {0};
    group.listOne.push_back(mesh);
    groups.groups.push_back(group);
    geometry.geometry.subChunks.push_back(groups);

    plan.chunks.push_back(geometry);
    return plan;
}

// Collects what a reader should get out of a valid file: all vertex bytes, then all index bytes,
// then one hash word for each mesh name. Chunks other than geometry are skipped. It reads the
// plan, not the written file, and takes the lists of a sub-chunk whatever its kind, so a plan
// should fill just those its kind writes.
std::vector<std::uint8_t> modelReplayPayload(const ModelFilePlan& plan) {
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> indices;
    std::vector<std::uint8_t> names;
    for (const ModelChunkPlan& c : plan.chunks) {
        if (c.tag != "V9MG") continue;
        for (const ModelSubChunkPlan& s : c.geometry.subChunks) {
            for (const ModelVertexBufferPlan& b : s.vertexBuffers) {
                if (b.data.empty()) {
                    // Repeats the writer's fill for a buffer without data, so the payload equals
                    // the bytes in the file.
                    mfwPattern(vertices, std::uint64_t{b.stride} * b.count);
                } else {
                    vertices.insert(vertices.end(), b.data.begin(), b.data.end());
                }
            }
            for (const ModelIndexBufferPlan& b : s.indexBuffers) {
                for (std::uint32_t i : b.indices) {
                    // Emits bits / 8 bytes for each index, lowest first: index 258 at 16 bits
                    // gives 2 and 1.
                    for (std::uint32_t k = 0; k < b.bits / 8; ++k)
                        indices.push_back(static_cast<std::uint8_t>(i >> (8 * k)));
                }
            }
            for (const ModelGroupPlan& g : s.groups) {
                for (const auto* list : {&g.listOne, &g.listTwo}) {
                    for (const ModelMeshPlan& m : *list) {
                        // h = c0 + sum of c_i x 31^(i+1) over signed bytes, up to the zero.
                        const std::string name = m.name.substr(0, 16);
                        std::uint32_t h =
                            name.empty()
                                ? 0
                                : static_cast<std::uint32_t>(static_cast<signed char>(name[0]));
                        std::uint32_t weight = 31;
                        // The first character counts twice, once plain and once times 31. For "ab"
                        // that is 97 + 97 x 31 + 98 x 961 = 97282. The sum wraps at 32 bits, and a
                        // byte of 0x80 or more counts as negative.
                        for (char ch : name) {
                            h += static_cast<std::uint32_t>(static_cast<signed char>(ch)) * weight;
                            weight *= 31;
                        }
                        appendWord(names, h);
                    }
                }
            }
        }
    }
    // The three parts are kept apart until here because sub-chunks can come in any order, while
    // the payload always has vertices, indices, names.
    vertices.insert(vertices.end(), indices.begin(), indices.end());
    vertices.insert(vertices.end(), names.begin(), names.end());
    return vertices;
}

// Builds a set of named files, each marked valid or not. It covers the geometry and info versions,
// a file with every type of chunk the writer knows, and files meant to be refused.
std::vector<ModelCorpusFile> modelFileCorpus() {
    std::vector<ModelCorpusFile> files;
    const auto add = [&](const char* name, bool valid, const ModelFilePlan& plan) {
        // A valid file carries its expected payload; one marked invalid gets an empty payload,
        // since nothing should be read from it.
        files.push_back({name, valid, writeModelFile(plan),
                         valid ? modelReplayPayload(plan) : std::vector<std::uint8_t>{}});
    };
    const std::vector<float> triangle = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    ModelFilePlan info;
    // A plan without chunks still gives a file: the header and an info chunk whose words are all
    // 0.
    add("info_only.m9v", true, info);
    add("simple.m9v", true, simpleModelPlan(triangle));
    // Stride 24 and offset 8 put unused bytes on both sides of the position, so a reader that
    // assumes packed vertices gets other values.
    add("simple_stride.m9v", true, simpleModelPlan(triangle, 24, 8));
    for (const char* version : {"0040", "0041", "0042", "0043"}) {
        ModelFilePlan plan = simpleModelPlan(triangle);
        // Chunk 1 is the geometry. An older version changes the layout and not just the label:
        // "0040" has neither usage words nor ranges, "0041" has no ranges.
        plan.chunks[1].version = version;
        add((std::string("geometry_") + version + ".m9v").c_str(), true, plan);
    }
    for (const char* version : {"0020", "0021", "0022"}) {
        ModelFilePlan plan;
        // These versions shorten the info chunk to 32, 33 and 37 words.
        plan.infoVersion = version;
        add((std::string("info_") + version + ".m9v").c_str(), true, plan);
    }
    {
        ModelFilePlan plan = simpleModelPlan(triangle);
        ModelChunkPlan mm;
        mm.tag = "V9MM";
        mm.version = "0010";
        mm.matrices.resize(2);
        plan.chunks.push_back(mm);
        ModelChunkPlan coll;
        coll.tag = "COLL";
        coll.version = "0010";
        coll.collision.groups.resize(1);
        coll.collision.groups[0].boxes.resize(2);
        plan.chunks.push_back(coll);
        ModelChunkPlan unknown;
        // No branch of mfwWriteBody knows this tag, so the 5 raw bytes follow the head and the
        // chunk is 17 bytes long. That size is odd, so the next chunk starts off a word boundary.
        unknown.tag = "ABCD";
        unknown.version = "0001";
        unknown.raw = {1, 2, 3, 4, 5};
        plan.chunks.push_back(unknown);
        // Adds a frame chunk with two entries: one with a single record, and one of kind 5, which
        // has no block. The second checks that a reader steps over a bare kind word.
        const auto frame = [&](const char* tag, const char* version, std::uint32_t kind,
                               std::vector<std::uint32_t> head) {
            ModelChunkPlan c;
            c.tag = tag;
            c.version = version;
            ModelFrameEntry e;
            e.kind = kind;
            e.records.push_back({std::move(head)});
            c.frame.entries.push_back(e);
            c.frame.entries.push_back(ModelFrameEntry{5, {}, 0, -1, -1});
            plan.chunks.push_back(c);
        };
        // The head words double as counts, so each of these records brings data sized by
        // mfwFrameDataBytes. The two NUNO chunks cover both block kinds and both head lengths: 100
        // bytes for "0024" kind 1, 64 for "0023" kind 2.
        frame("NUNO", "0024", 1, {0, 2, 1, 1, 1, 1});
        frame("NUNO", "0023", 2, {0, 0, 2, 3});
        frame("NUNS", "0010", 1, {0, 2, 5, 1, 1, 1, 6, 0});
        frame("NUNV", "0010", 1, {0, 2, 1, 3});
        frame("HAIR", "0011", 1, {0, 2, 1, 3});
        frame("EXTR", "0010", 1, {0xFFFFFFFFu, 2});
        add("every_chunk.m9v", true, plan);
        ModelFilePlan cut = plan;
        // Sets all 48 info words to 0 while the chunks stay the same, so the contents exceed every
        // count the file states.
        for (int i = 0; i < 48; ++i) cut.infoOverrides[i] = 0;
        add("counts_too_small.m9v", false, cut);
        std::vector<std::uint8_t> bytes = writeModelFile(plan);
        // Half the bytes are dropped after writing, so the header still states the full number of
        // chunks.
        bytes.resize(bytes.size() / 2);
        files.push_back({"truncated.m9v", false, bytes});
    }
    {
        ModelFilePlan plan = simpleModelPlan(triangle);
        ModelChunkPlan hair;
        hair.tag = "HAIR";
        hair.version = "0012";
        // The record is laid out as for "0011", with 52 bytes of head and 28 + 4 + 12 = 44 of
        // data, so the version is what sets this chunk apart.
        hair.frame.entries.push_back(ModelFrameEntry{1, {{{0, 1, 1, 1}}}, 0, -1, -1});
        plan.chunks.push_back(hair);
        add("hair_0012.m9v", false, plan);
    }
    return files;
}

}  // namespace z64test
