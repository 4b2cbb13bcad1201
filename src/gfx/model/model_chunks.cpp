// Model loader: the skeleton, matrix, collision and frame chunks ("NUNO", "NUNS", "NUNV",
// "HAIR", "EXTR").
#include <cmath>
#include <cstring>

#include "gfx/model/model_data.h"
#include "gfx/model/model_loader_detail.h"

namespace mgfx::model_detail {

namespace {

// Reads chunk bodies from the loader's stream into blocks taken from the front or back of its
// memory, and hangs the results on the loader or its model data. The chunk readers start 12 bytes
// into the chunk, which is why their size checks subtract 12 or count offsets from there. Frame
// chunks go through three levels: the chunk walks its entries, an entry may open a block, and the
// block reads its records one by one. Sizes are worked out in 64 bits, and a false return from any
// step ends the read. Takes and reads must stay in stream order, because each array is read
// straight into the block just taken for it.
std::uint64_t modelChunkRound4(std::uint64_t n) { return (n + 3) & ~std::uint64_t{3}; }

// Bones the root segments take, and whether every other bone names an earlier parent.
bool modelCheckSkeletonBones(const S_MODEL_SKELETON& skeleton, const S_MODEL_BONE* bones) {
    const std::uint32_t roots = skeleton.rootSegments();
    const auto segmentCount = static_cast<std::uint32_t>(skeleton.segmentCount);
    if (roots > segmentCount) return false;
    const std::int16_t* segments = skeleton.segments();
    std::uint64_t needed = 0;
    for (std::uint32_t s = 0; s < roots; ++s) {
        if (segments[s] < 0) return false;
        // A root segment takes its root bone plus its stored length, so lengths 2 and 0 need 3 + 1
        // = 4 bones.
        needed += 1 + static_cast<std::uint64_t>(segments[s]);
    }
    // Keeps the walk below inside the bone array, as it steps over exactly this many bones.
    if (needed > skeleton.boneCount) return false;
    std::uint32_t bone = 0;
    for (std::uint32_t s = 0; s < roots; ++s) {
        ++bone;  // the segment root hangs on whatever its parent field names
        for (std::int32_t k = 0; k < segments[s]; ++k, ++bone) {
            const std::int32_t parent = bones[bone].parent;
            // A parent must come before its child, so one forward pass over the bones meets the
            // parent first.
            if (parent < 0 || static_cast<std::uint32_t>(parent) >= bone) return false;
        }
    }
    // Bones behind the root segments may have a negative parent; one that is not negative must
    // still point backwards.
    for (; bone < skeleton.boneCount; ++bone) {
        if (bones[bone].parent >= 0 && static_cast<std::uint32_t>(bones[bone].parent) >= bone) {
            return false;
        }
    }
    return true;
}

// Makes the length of each axis row equal to the box extent on that axis. A row (0, 3, 4) has
// length 5, so with extent 10 it becomes (0, 6, 8). The fourth float does not count towards the
// length but is scaled with the others.
void modelScaleBoxAxes(S_MODEL_COLLISION_BOX& box) {
    for (int axis = 0; axis < 3; ++axis) {
        float* row = box.axes[axis];
        const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
        // Written as a negated comparison so that NaN is caught along with zero, which could not
        // be divided by.
        if (!(length > 0.0f) || !std::isfinite(length)) continue;  // left as read
        const float factor = box.extents[axis] / length;
        for (int i = 0; i < 4; ++i) row[i] *= factor;
    }
}

// Reads 'bytes' of record data into a take from one end.
bool modelTakeAndRead(ModelLoader& loader, bool fromFront, std::uint64_t bytes, void*& out) {
    const bool ok = fromFront ? loader.takeFront(bytes, out) : loader.takeBack(bytes, out);
    return ok && loader.read(out, bytes);
}

// Gives the bytes that one record's head takes in the stream, which depends on the chunk version
// for some tags. No branch returns zero, so the block reader can divide by the result.
std::uint32_t modelFrameHeadBytes(std::uint32_t tag, std::uint32_t kind, std::uint32_t version) {
    switch (tag) {
        case modelWord("NUNO"):
            if (kind == 1) return version > modelWord("0023") ? 100 : 84;
            return version > modelWord("0023") ? 80 : 64;
        case modelWord("NUNS"):
            return 192;
        case modelWord("NUNV"):
            return 100;
        case modelWord("HAIR"):
            return version == modelWord("0010") ? 48 : 52;
        default:
            return 48;  // "EXTR"
    }
}

// The head words are element counts for the arrays that follow. Word 1 sizes two of them: a count
// of 10 reads 160 bytes and then 240. Widening the counts to 64 bits first keeps the products from
// wrapping.
bool modelReadClothA(ModelLoader& loader, S_MODEL_CLOTH_A& r, std::uint32_t headBytes) {
    if (!loader.read(r.head, headBytes)) return false;
    const std::uint64_t a = r.head[1], b = r.head[2], c = r.head[3], d = r.head[4], e = r.head[5];
    return modelTakeAndRead(loader, false, a * 16, r.data[0]) &&
           modelTakeAndRead(loader, true, a * 24, r.data[1]) &&
           modelTakeAndRead(loader, false, b * 48, r.data[2]) &&
           modelTakeAndRead(loader, true, (c + d) * 4, r.data[3]) &&
           modelTakeAndRead(loader, true, e * 4, r.data[4]);
}

// The array counts start at head word 2 here, not at word 1 as in the other cloth readers.
bool modelReadClothB(ModelLoader& loader, S_MODEL_CLOTH_B& r, std::uint32_t headBytes) {
    if (!loader.read(r.head, headBytes)) return false;
    const std::uint64_t a = r.head[2], b = r.head[3];
    return modelTakeAndRead(loader, false, a * 32, r.data[0]) &&
           modelTakeAndRead(loader, true, b * 4, r.data[1]);
}

// Word 1 sizes three arrays with strides 16, 32 and 4, while word 6 is used directly as a byte
// count.
bool modelReadClothS(ModelLoader& loader, S_MODEL_CLOTH_S& r) {
    if (!loader.read(r.head, 192)) return false;
    const std::uint64_t a = r.head[1], m = r.head[2], b = r.head[3], c = r.head[4], d = r.head[5],
                        e = r.head[6], f = r.head[7];
    if (!(modelTakeAndRead(loader, false, a * 16, r.data[0]) &&
          modelTakeAndRead(loader, true, a * 32, r.data[1]) &&
          modelTakeAndRead(loader, true, a * 4, r.data[2]) &&
          modelTakeAndRead(loader, true, b * 4, r.data[3]) &&
          modelTakeAndRead(loader, true, c * 48, r.data[4]) &&
          modelTakeAndRead(loader, true, d * 16, r.data[5]) &&
          modelTakeAndRead(loader, false, e, r.data[6]))) {
        return false;
    }
    if (f > 0) return modelTakeAndRead(loader, true, f * 8, r.data[7]);
    // Without ranges, one default range over everything.
    std::uint32_t* range = nullptr;
    // This range is made up rather than read, so it takes memory but does not move the stream.
    // Both ends are inclusive: a head word 2 of 20 gives 0 to 19.
    if (!loader.front_(8, range)) return false;
    range[0] = 0;
    range[1] = static_cast<std::uint32_t>(m - 1);
    r.data[7] = range;
    return true;
}

// Uses the same first three strides as modelReadClothA, but has one array of words behind them and
// a head of fixed size.
bool modelReadClothV(ModelLoader& loader, S_MODEL_CLOTH_V& r) {
    if (!loader.read(r.head, 100)) return false;
    const std::uint64_t a = r.head[1], b = r.head[2], c = r.head[3];
    return modelTakeAndRead(loader, false, a * 16, r.data[0]) &&
           modelTakeAndRead(loader, true, a * 24, r.data[1]) &&
           modelTakeAndRead(loader, false, b * 48, r.data[2]) &&
           modelTakeAndRead(loader, true, c * 4, r.data[3]);
}

bool modelReadHair(ModelLoader& loader, S_MODEL_HAIR& r, std::uint32_t headBytes) {
    if (!loader.read(r.head, headBytes)) return false;
    // A 48-byte head ends at word 11, so word 12 gets its value here instead of from the stream.
    if (headBytes == 48) r.head[12] = 20;
    const std::uint64_t l = r.head[1], g = r.head[2], h = r.head[3];
    void* all = nullptr;
    // The three arrays lie back to back in the stream and are read in one go, then split by
    // offset. Counts 2, 3 and 1 take 56 + 12 + 12 = 80 bytes, with the second array at 56 and the
    // third at 68. An empty array gets a null pointer, not the address of its neighbour.
    if (!modelTakeAndRead(loader, true, l * 28 + g * 4 + h * 12, all)) return false;
    auto* bytes = static_cast<std::uint8_t*>(all);
    r.data[0] = l > 0 ? bytes : nullptr;
    r.data[1] = g > 0 ? bytes + l * 28 : nullptr;
    r.data[2] = h > 0 ? bytes + l * 28 + g * 4 : nullptr;
    return true;
}

// Takes an 8-byte table head and n records as one block. Clearing it matters because a short
// record head fills just part of the record; the words behind it then read as zero.
template <class R>
bool modelFrameTable(ModelLoader& loader, std::uint32_t n, S_MODEL_TABLE<R>*& table) {
    if (!loader.front_(8 + std::uint64_t{n} * sizeof(R), table)) return false;
    std::memset(static_cast<void*>(table), 0, 8 + std::uint64_t{n} * sizeof(R));
    table->count = n;
    return true;
}

// One block behind its kind word; 'room' is what the chunk has left behind the kind word.
bool modelReadFrameBlock(ModelLoader& loader, std::uint32_t tag, std::uint32_t kind,
                         std::uint32_t version, std::uint64_t room) {
    const std::uint64_t start = loader.position - 4;  // the kind word counts in the block
    std::uint32_t blockHead[2];
    if (!loader.read(blockHead, sizeof blockHead)) return false;
    const std::uint32_t blockSize = blockHead[0];
    const std::uint32_t n = blockHead[1];
    // The block size includes the kind word, its own word and the record count, hence the minimum
    // of 12. The kind word is already behind the stream position, so 4 comes off before comparing
    // with the room.
    if (blockSize < 12 || blockSize - 4 > room) return false;
    const std::uint32_t headBytes = modelFrameHeadBytes(tag, kind, version);
    // Each record needs at least its head, which bounds n before any table is taken: a block of
    // 212 bytes with 100-byte heads can hold at most 2 records.
    if (n > (blockSize - 12) / headBytes) return false;
    CModelData* data = loader.data;
    bool ok = true;
    if (tag == modelWord("HAIR") && version != modelWord("0010") && version != modelWord("0011")) {
        return false;
    }
    switch (tag) {
        case modelWord("NUNO"):
            if (kind == 1) {
                S_MODEL_TABLE<S_MODEL_CLOTH_A>* table = nullptr;
                // A block without records takes no memory and stores a null table, replacing one
                // stored by an earlier block of this kind.
                ok = n == 0 || modelFrameTable(loader, n, table);
                for (std::uint32_t i = 0; ok && i < n; ++i)
                    ok = modelReadClothA(loader, (*table)[i], headBytes);
                data->clothA = table;
            } else {
                S_MODEL_TABLE<S_MODEL_CLOTH_B>* table = nullptr;
                ok = n == 0 || modelFrameTable(loader, n, table);
                for (std::uint32_t i = 0; ok && i < n; ++i)
                    ok = modelReadClothB(loader, (*table)[i], headBytes);
                data->clothB = table;
            }
            break;
        case modelWord("NUNS"): {
            S_MODEL_TABLE<S_MODEL_CLOTH_S>* table = nullptr;
            ok = n == 0 || modelFrameTable(loader, n, table);
            for (std::uint32_t i = 0; ok && i < n; ++i) ok = modelReadClothS(loader, (*table)[i]);
            data->clothS = table;
            break;
        }
        case modelWord("NUNV"): {
            S_MODEL_TABLE<S_MODEL_CLOTH_V>* table = nullptr;
            ok = n == 0 || modelFrameTable(loader, n, table);
            for (std::uint32_t i = 0; ok && i < n; ++i) ok = modelReadClothV(loader, (*table)[i]);
            data->clothV = table;
            break;
        }
        case modelWord("HAIR"): {
            S_MODEL_TABLE<S_MODEL_HAIR>* table = nullptr;
            ok = n == 0 || modelFrameTable(loader, n, table);
            for (std::uint32_t i = 0; ok && i < n; ++i)
                ok = modelReadHair(loader, (*table)[i], headBytes);
            data->hair = table;
            break;
        }
        default: {  // "EXTR"
            S_MODEL_EXTRA_TABLE* table = nullptr;
            if (n > 0) {
                void* records = nullptr;
                // These records have no arrays of their own, so they are read as a single run and
                // the table just points to them.
                ok = loader.front_(sizeof(S_MODEL_EXTRA_TABLE), table) &&
                     modelTakeAndRead(loader, false,
                                      std::uint64_t{n} * sizeof(S_MODEL_EXTRA_RECORD), records);
                if (ok) {
                    table->count = n;
                    table->negative = 0;
                    table->records = static_cast<S_MODEL_EXTRA_RECORD*>(records);
                    for (std::uint32_t i = 0; i < n; ++i) {
                        // One record with a negative first or second word is enough to set the
                        // flag for the whole table.
                        if (table->records[i].words[0] < 0 || table->records[i].words[1] < 0) {
                            table->negative = 1;
                        }
                    }
                }
            }
            data->extras = ok ? table : nullptr;
            break;
        }
    }
    if (!ok) return false;
    // The stored block size decides where the next entry starts. Bytes the records did not use are
    // skipped, and records that ran past the block make it fail.
    const std::uint64_t consumed = loader.position - start;
    if (consumed > blockSize) return false;
    return loader.skip(blockSize - consumed);
}

}  // namespace

bool readSkeletonChunk(ModelLoader& loader, std::uint32_t size) {
    if (loader.skeletonCount >= kMaxSkeletons) return false;
    std::uint32_t head[4];
    if (!loader.read(head, sizeof head)) return false;
    const std::uint32_t boneOffset = head[0];
    S_MODEL_SKELETON fields;
    // The fields behind the bone offset are copied as they lie in the stream; nodeCount is
    // replaced further down.
    std::memcpy(&fields, &head[1], sizeof fields);
    if (fields.mapLength < 0 || fields.segmentCount < 0) return false;
    const std::uint64_t tableBytes =
        2 * (std::uint64_t(fields.mapLength) + std::uint64_t(fields.segmentCount));
    // The 28 is the 12 bytes before this reader plus the 16-byte head. A map of 5 and 2 segments
    // take 14 bytes, rounded to 16, so the bones may start at 44 at the earliest.
    const std::uint64_t tablesEnd = 28 + modelChunkRound4(tableBytes);
    const std::uint64_t bonesBytes = std::uint64_t{fields.boneCount} * sizeof(S_MODEL_BONE);
    // The bone offset counts from the chunk start. It is compared with the size before the
    // subtraction, which would wrap otherwise.
    if (boneOffset < tablesEnd || boneOffset > size || bonesBytes > size - boneOffset) return false;

    S_MODEL_SKELETON* skeleton = nullptr;
    S_MODEL_BONE* bones = nullptr;
    if (!loader.back_((tableBytes + sizeof(S_MODEL_SKELETON) + 15) & ~std::uint64_t{15},
                      skeleton) ||
        !loader.back_(bonesBytes, bones)) {
        return false;
    }
    *skeleton = fields;
    // The index map and the segment lengths are read as one run, as they are adjacent. With 14
    // table bytes and bones at 44, the skip passes over 2 bytes of padding.
    if (!loader.read(skeleton->indexMap(), tableBytes) ||
        !loader.skip(boneOffset - 28 - tableBytes) || !loader.read(bones, bonesBytes)) {
        return false;
    }
    if (!modelCheckSkeletonBones(*skeleton, bones)) return false;
    std::uint16_t nodes = skeleton->boneCount;
    const std::int16_t* segments = skeleton->segments();
    for (std::uint32_t i = skeleton->rootSegments(); i < std::uint32_t(skeleton->segmentCount);
         ++i) {
        // For a segment behind the roots the complement of the stored value is added: -3 adds 2
        // nodes and -1 adds none. With 10 bones those two segments give 12 nodes. The sum is kept
        // to 16 bits.
        nodes = static_cast<std::uint16_t>(nodes + static_cast<std::uint16_t>(~segments[i]));
    }
    skeleton->nodeCount = nodes;
    // Skeleton and bones share one slot number. The count goes up last, after all checks, so a
    // rejected chunk adds no entry.
    loader.skeletons[loader.skeletonCount] = skeleton;
    loader.bones[loader.skeletonCount] = bones;
    ++loader.skeletonCount;
    return true;
}

bool readMatrixChunk(ModelLoader& loader, std::uint32_t size) {
    std::uint32_t count;
    if (!loader.readWord(count)) return false;
    // A size below 16 would wrap the subtraction, but the second test rejects it whatever the
    // first one gives. A size of 144 leaves 128 bytes, room for 2 matrices.
    if (std::uint64_t{count} * 64 > size - 12 - 4 || size < 16) return false;
    S_MODEL_TABLE<Matrix4, 16>* table = nullptr;
    if (!loader.back_(16 + std::uint64_t{count} * sizeof(Matrix4), table)) return false;
    // Clears the whole 16-byte table head, so what lies beside the count is zero too.
    std::memset(static_cast<void*>(table), 0, 16);
    table->count = count;
    if (!loader.read(table->entries(), std::uint64_t{count} * sizeof(Matrix4))) return false;
    loader.data->matrices = table;
    return true;
}

bool readCollisionChunk(ModelLoader& loader, std::uint32_t size) {
    const std::uint64_t body = size - 12;
    std::uint32_t flag;
    if (body < 4 || !loader.readWord(flag)) return false;
    // A zero flag means no collision data follows that is used; the rest of the body is passed
    // over to keep the stream in step.
    if (flag == 0) {
        loader.data->collisionGroups = nullptr;
        return loader.skip(body - 4);
    }
    std::uint32_t groupCount;
    if (body < 16 || !loader.skip(8) || !loader.readWord(groupCount)) return false;
    // Each group has at least its two words, so this bounds the table before memory is taken for
    // it.
    if (groupCount > (body - 16) / 8) return false;
    S_MODEL_TABLE<S_MODEL_COLLISION_GROUP>* table = nullptr;
    if (!loader.front_(8 + std::uint64_t{groupCount} * sizeof(S_MODEL_COLLISION_GROUP), table)) {
        return false;
    }
    table->count = groupCount;
    // Flag, 8 skipped bytes and group count make 16 bytes, so this steps back to where the body
    // began.
    const std::uint64_t bodyStart = loader.position - 16;
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        S_MODEL_COLLISION_GROUP& group = (*table)[g];
        std::uint32_t words[2];
        if (!loader.read(words, sizeof words)) return false;
        group.groupWord = words[0];
        group.count = words[1];
        group.boxes = nullptr;
        const std::uint64_t used = loader.position - bodyStart;
        // Measured anew for each group, since the boxes of earlier groups have used up part of the
        // body. In a body of 216 bytes the first group has 216 - 24 = 192 left, enough for 2
        // boxes.
        if (used > body || std::uint64_t{words[1]} * 96 > body - used) return false;
        void* boxes = nullptr;
        if (!modelTakeAndRead(loader, false,
                              std::uint64_t{words[1]} * sizeof(S_MODEL_COLLISION_BOX), boxes)) {
            return false;
        }
        group.boxes = static_cast<S_MODEL_COLLISION_BOX*>(boxes);
        // The rows are scaled once, right after reading; later users of the boxes find extents
        // already in the axes.
        for (std::uint32_t b = 0; b < group.count; ++b) modelScaleBoxAxes(group.boxes[b]);
    }
    loader.data->collisionGroups = table;
    return true;
}

bool readFrameChunk(ModelLoader& loader, std::uint32_t tag, std::uint32_t version,
                    std::uint32_t size) {
    const std::uint64_t body = size - 12;
    const std::uint64_t start = loader.position;
    std::uint32_t entries;
    if (body < 4 || !loader.readWord(entries)) return false;
    // Every entry takes at least its 4-byte kind word, so a larger count cannot fit.
    if (entries > (body - 4) / 4) return false;
    for (std::uint32_t e = 0; e < entries; ++e) {
        std::uint32_t kindWord;
        if (!loader.readWord(kindWord)) return false;
        // The low half of the word alone selects the kind: 0x00050001 counts as kind 1.
        const std::uint32_t kind = kindWord & 0xFFFF;
        // Kind 2 opens a block under "NUNO" alone. Any other entry is just its kind word, and the
        // loop goes on to the next word.
        const bool block = kind == 1 || (kind == 2 && tag == modelWord("NUNO"));
        const std::uint64_t used = loader.position - start;
        if (used > body) return false;
        if (block && !modelReadFrameBlock(loader, tag, kind, version, body - used)) return false;
    }
    const std::uint64_t consumed = loader.position - start;
    if (consumed > body) return false;
    // Moves to the end of the body even when the entries stop short of it, so the stream is at the
    // chunk's end on success.
    return loader.skip(body - consumed);
}

}  // namespace mgfx::model_detail
