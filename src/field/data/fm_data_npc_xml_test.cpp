// The people cache file: the game's writer against the independent test writer, read back,
// tag names, code page 932 text, versions, unknown names, large stores, damaged files, and the
// dump against its checked-in text.
#include "field/data/fm_data_npc_xml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "data/tables/tag_converters.h"
#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/known_answer.h"
#include "testing/npc_cache_writer.h"

namespace fm_data_npc_xml_test {

using Bytes = std::vector<std::uint8_t>;
using z64test::NpcCacheFile;

// The bytes are escaped so that the encoding of this source file does not matter. Each kana takes
// two bytes here and three in UTF-8, so the two texts also differ in length.
const char kSjisA[] = "\x82\xa0\x82\xa2";          // two kana in code page 932
const char kUtf8A[] = "\xe3\x81\x82\xe3\x81\x84";  // the same in UTF-8

// The cache file names its tags in full, while the store holds them as numbers. The test writer
// therefore takes names, and the checks on the store use the numbers.
std::string messageName(std::int32_t tag) { return vantor::npcMessageTagName(tag); }

// Records of a small store as the test writer takes them: map 0 over weekdays 0 and 2, map 3
// over weekday 1.
NpcCacheFile smallFile() {
    // The test writer takes its text as UTF-8. The store must hold it in code page 932, so this
    // message is expected back as kSjisA.
    z64test::NpcCacheMessage first;
    first.mesTag = messageName(5);
    first.charaTag = 12;
    first.nameTag = 3;
    first.firstVoiceNo = 101;
    first.firstMessage = kUtf8A;
    first.questGroup = vantor::questGroupTagName(1);
    first.secondVoiceNo = 102;
    first.secondMessage = "second";
    first.nextMesTag = messageName(6);
    // The fields left unset here check the defaults: the next tag and the quest group must both
    // read back as -1.
    z64test::NpcCacheMessage next;
    next.mesTag = messageName(6);
    next.firstMessage = "bye";

    z64test::NpcCacheBlock block;
    block.weekday = 0;
    // Each record is written with its key and again with its own name. The third number is read
    // back as posZ and the fourth as the rotation.
    block.markers = {{"M01", "M01", {1.5f, 2.0f, -3.25f, 90.0f}},
                     {"M02", "M02", {0.0f, 0.0f, 4.0f, -45.0f}}};
    block.people = {{"P_BAKER", "P_BAKER", {12, 2, 1, 3, 40, 41}, {1, 0, 1, 1}, "npc_wait"}};
    block.messages = {{messageName(5), first}, {messageName(6), next}};
    z64test::NpcCachePlacement p;
    p.markerName = "M02";
    // The order of these values is the order in the file. Counting from 0, place 3 (30) is read as
    // endEv, place 4 (31) as firstExceptEvSt, place 8 (4) as exceptWeather and place 17 (300) as
    // noiseRange. Neighbours differ in these places, so a reader that is off by one fails.
    p.values = {1, 12, -1, 30, 31, 32, -1, -1, 4, 2, 1, 3, 40, 41, 0, -1, 500, 300};
    p.position = {0.0f, 0.0f, 4.0f, -45.0f};
    p.flags = {1, 0, 1, 1};
    p.scriptName = "npc_wait";
    // A placement carries the whole message and not just its tag, so it can be written without the
    // block's message list.
    p.message = first;
    // The copy changes the marker's name but keeps the position of M02: the file stores the
    // position with the placement, and the reader takes it from there.
    z64test::NpcCachePlacement q = p;
    q.markerName = "M01";
    q.values[0] = 3;
    q.message = next;
    block.placements = {q, p};  // list order, not key order

    // A second weekday with other placements than the first shows that each block is read on its
    // own.
    z64test::NpcCacheBlock later = block;
    later.weekday = 2;
    later.placements = {p};
    z64test::NpcCacheBlock other;
    other.weekday = 1;
    other.markers = {{"X", "X", {9.0f, 9.0f, 9.0f, 9.0f}}};
    NpcCacheFile file;
    file.maps = {{0, {block, later}}, {3, {other}}};
    return file;
}

class NpcCacheTest : public z64test::RootFolderTest {
protected:
    void SetUp() override {
        z64test::RootFolderTest::SetUp();
        store = FMDataNpcXml::instance();
        ASSERT_NE(store, nullptr);
    }
    // The store is destroyed before the base class tears down, so that the next test's instance()
    // does not find the records of this one.
    void TearDown() override {
        FMDataNpcXml::destroy();
        z64test::RootFolderTest::TearDown();
    }
    Bytes cacheBytes() { return readHost(folder / FMDataNpcXml::kCacheFile); }
    // A file that cannot be opened gives an empty result, the same as an empty file. Callers that
    // compare against expected bytes must make sure those are not empty too.
    static Bytes readHost(const std::filesystem::path& path) {
        Bytes bytes;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            // An int is needed here: in a char the byte 0xFF could not be told from EOF, and the
            // read would end early or not at all.
            int c;
            while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<std::uint8_t>(c));
            std::fclose(f);
        }
        return bytes;
    }
    // This hands the bytes straight to the reader, so the tests of damaged files need no file on
    // disk.
    bool readBytes(const Bytes& bytes) { return store->readCacheBytes(bytes.data(), bytes.size()); }

    FMDataNpcXml* store = nullptr;
};

TEST_F(NpcCacheTest, ReadingThenWritingGivesTheTestWritersBytesAndTheRecordsBack) {
    const Bytes written = z64test::writeNpcCache(smallFile());
    z64test::writeHostFile(folder, FMDataNpcXml::kCacheFile, written);
    ASSERT_TRUE(store->loadCache());
    ASSERT_TRUE(store->isRead());

    // Maps 0 and 3 are the only keys: the store holds what the file names and does not fill the
    // gap between them.
    ASSERT_EQ(store->maps.size(), 2u);
    ASSERT_EQ(store->maps.at(0).size(), 2u);
    const FIELDMAP_NPC_XML_DATA& block = store->maps.at(0).at(0);
    EXPECT_EQ(block.mapMarkerData.at("M01").posZ, -3.25f);
    EXPECT_EQ(block.mapPeopleData.at("P_BAKER").noLookFlag, 1);
    const FieldNpcMessage& first = block.mapMessageData.at(5);
    EXPECT_EQ(first.firstMessage, kSjisA);
    EXPECT_EQ(first.questGroupTag, 1);
    EXPECT_EQ(first.NextMesTag, 6);
    // Message 6 was written without a next tag and without a quest group.
    EXPECT_EQ(block.mapMessageData.at(6).NextMesTag, -1);
    EXPECT_EQ(block.mapMessageData.at(6).questGroupTag, -1);
    ASSERT_EQ(block.vecNpcData.size(), 2u);
    // The placements keep the order of the file, so M01, which was listed first, stays first.
    EXPECT_EQ(block.vecNpcData[0].markerName, "M01");
    EXPECT_EQ(block.vecNpcData[0].message.mesTag, 6);
    const FieldNpcData& p = block.vecNpcData[1];
    EXPECT_EQ(p.noiseRange, 300);
    EXPECT_EQ(p.endEv, 30);
    EXPECT_EQ(p.firstExceptEvSt, 31);
    EXPECT_EQ(p.exceptWeather, 4);
    EXPECT_EQ(p.rotationY, -45.0f);
    // The text inside a placement is converted as well, not just the one in the message list.
    EXPECT_EQ(p.message.firstMessage, kSjisA);
    EXPECT_EQ(store->maps.at(3).at(1).mapMarkerData.size(), 1u);

    // The placement's message goes out whole even without its entry in the messages.
    store->messagesOf(0, 0).clear();
    // The same lists are emptied in the expected file below, so the bytes can only match if the
    // placements still carry their own messages.
    store->messagesOf(0, 2).clear();
    NpcCacheFile expected = smallFile();
    expected.maps[0].weekdays[0].messages.clear();
    // The test file's weekdays are a list: index 1 is the second block, whose weekday is 2. The
    // store above is addressed by the weekday itself.
    expected.maps[0].weekdays[1].messages.clear();
    ASSERT_TRUE(store->writeCache());
    EXPECT_EQ(cacheBytes(), z64test::writeNpcCache(expected));
    // A second round, from the game's own output to another file name, shows that reading and
    // writing again changes nothing.
    ASSERT_TRUE(store->readCache());
    ASSERT_TRUE(store->writeCacheTo("again.dat"));
    EXPECT_EQ(readHost(folder / "again.dat"), z64test::writeNpcCache(expected));
}

TEST_F(NpcCacheTest, VersionsEmptyStoresAndUnknownNames) {
    NpcCacheFile file = smallFile();
    // The version the writer puts out is 256, as the bytes 0, 1, 0, 0 of the empty store below
    // show. One less must be refused.
    file.version = 255;
    EXPECT_FALSE(readBytes(z64test::writeNpcCache(file)));
    EXPECT_TRUE(store->maps.empty());

    // Nothing has been written to this test's folder yet, so the cache's directory has to be made
    // before writeCache.
    std::filesystem::create_directories((folder / FMDataNpcXml::kCacheFile).parent_path());
    ASSERT_TRUE(store->writeCache());
    // An empty store is eight bytes: the version 256 with its low byte first, then a map count of
    // 0.
    EXPECT_EQ(cacheBytes(), (Bytes{0, 1, 0, 0, 0, 0, 0, 0}));
    ASSERT_TRUE(store->readCache());
    EXPECT_TRUE(store->maps.empty());
    std::filesystem::remove(folder / FMDataNpcXml::kCacheFile);
    EXPECT_FALSE(store->readCache());
    // loadCache answers true even though there is no file, so its result does not tell whether
    // records are there. isRead does.
    EXPECT_TRUE(store->loadCache());  // the step's own answer
    EXPECT_FALSE(store->isRead());

    // Unknown keys and the NONE names all land on -1, the last record winning.
    NpcCacheFile unknown;
    z64test::NpcCacheBlock block;
    z64test::NpcCacheMessage a;
    a.mesTag = "FIELDMAP_NPC_MESSAGE_NOT_THERE";
    a.questGroup = "QUEST_GROUP_NOT_THERE";
    a.firstVoiceNo = 1;
    z64test::NpcCacheMessage b = a;
    b.firstVoiceNo = 2;
    // Two records with different keys go in. Both keys turn into -1, so one entry comes out, and
    // the voice number 2 shows which record it is.
    block.messages = {{"FIELDMAP_NPC_MESSAGE_NOT_THERE", a}, {"FIELDMAP_NPC_MESSAGE_NONE", b}};
    unknown.maps = {{20, {block}}};
    ASSERT_TRUE(readBytes(z64test::writeNpcCache(unknown)));
    const auto& messages = store->maps.at(20).at(0).mapMessageData;
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.at(-1).firstVoiceNo, 2);
    EXPECT_EQ(messages.at(-1).mesTag, -1);
    EXPECT_EQ(messages.at(-1).questGroupTag, -1);
}

TEST_F(NpcCacheTest, AStoreOverTheFlushSizeWritesTheSameBytes) {
    NpcCacheFile file = smallFile();
    z64test::NpcCacheBlock& block = file.maps[0].weekdays[0];
    // This is a copy and not a reference: push_back may move the list's memory, and a reference
    // into it would then dangle.
    const z64test::NpcCachePlacement sample = block.placements[1];
    for (int i = 0; i < 800; ++i) {
        z64test::NpcCachePlacement p = sample;
        // The letter and the number at place 17 change with i, so a part of the output that is
        // lost, doubled or swapped at a flush changes the bytes. For i = 27 the name is 300 times
        // b.
        p.scriptName = std::string(300, static_cast<char>('a' + i % 26));
        p.values[17] = i;
        block.placements.push_back(p);
    }
    const Bytes expected = z64test::writeNpcCache(file);
    // The added script names alone come to 800 x 300 = 240000 bytes, and the other fields must
    // carry the file past 262144. The check guards the test's purpose: with a smaller file it
    // would pass without reaching the large case.
    ASSERT_GT(expected.size(), 0x20000u * 2);
    ASSERT_TRUE(readBytes(expected));
    std::filesystem::create_directories((folder / FMDataNpcXml::kCacheFile).parent_path());
    ASSERT_TRUE(store->writeCache());
    EXPECT_EQ(cacheBytes(), expected);
}

TEST_F(NpcCacheTest, ACutOrMiscountedFileLeavesTheStoreEmpty) {
    const NpcCacheFile file = smallFile();
    const Bytes whole = z64test::writeNpcCache(file);
    // Every cut of one block's file.
    NpcCacheFile one = file;
    // The loop below reads the file once for each of its bytes, so it works on a single block to
    // stay short.
    one.maps.resize(1);
    one.maps[0].weekdays.resize(1);
    const Bytes oneBlock = z64test::writeNpcCache(one);
    // The uncut file must be readable, or the failures below would prove nothing. It also fills
    // the store, so the first cut shows that a failed read drops the earlier records.
    ASSERT_TRUE(readBytes(oneBlock));
    // The cuts run from the empty file up to one byte short of the whole.
    for (std::size_t cut = 0; cut < oneBlock.size(); ++cut) {
        z64test::NpcCacheFaults faults;
        faults.cutAt = cut;
        EXPECT_FALSE(readBytes(z64test::writeNpcCache(one, faults))) << cut;
        EXPECT_TRUE(store->maps.empty()) << cut;
    }
    Bytes longer = whole;
    // The reader must end exactly on the last byte: a single zero after a good file is enough to
    // refuse it.
    longer.push_back(0);
    EXPECT_FALSE(readBytes(longer));
    for (std::size_t n = 0; n < z64test::npcCacheCountCount(file); ++n) {
        // Each count in turn is made one too high, one too low and far too high. One too low
        // leaves records over that are then read as something else. The last adds more than a
        // thousand million, which no file of this size can hold.
        for (std::int32_t delta : {1, -1, 0x40000000}) {
            z64test::NpcCacheFaults faults;
            faults.wrongCount = n;
            faults.countDelta = delta;
            EXPECT_FALSE(readBytes(z64test::writeNpcCache(file, faults))) << n << " " << delta;
            EXPECT_TRUE(store->maps.empty());
        }
    }
    // Every third string is tried, which still spreads the wrong lengths over the different kinds
    // of record.
    for (std::size_t n = 0; n < z64test::npcCacheStringCount(file); n += 3) {
        // 4096 is the first length refused, 0xFFFFFFFF would be -1 in a signed number, and 100000
        // lies between them.
        for (std::uint32_t length : {4096u, 0xFFFFFFFFu, 100000u}) {
            z64test::NpcCacheFaults faults;
            faults.wrongLengthAt = n;
            faults.wrongLength = length;
            EXPECT_FALSE(readBytes(z64test::writeNpcCache(file, faults))) << n << " " << length;
            EXPECT_TRUE(store->maps.empty());
        }
    }
    // A string of 4096 bytes is refused even when the bytes are there.
    NpcCacheFile big = file;
    big.maps[0].weekdays[0].markers[0].markerName = std::string(4096, 'x');
    EXPECT_FALSE(readBytes(z64test::writeNpcCache(big)));
    // One byte less is accepted, so 4095 is the longest string a file may hold and the refusal
    // above is due to the length alone.
    big.maps[0].weekdays[0].markers[0].markerName = std::string(4095, 'x');
    EXPECT_TRUE(readBytes(z64test::writeNpcCache(big)));
}

TEST_F(NpcCacheTest, TheDumpOfASmallStoreEqualsItsCheckedInText) {
    NpcCacheFile file = smallFile();
    // The dump shows code page 932 text as it is held: keep it ASCII for a readable file.
    for (z64test::NpcCacheMap& map : file.maps)
        for (z64test::NpcCacheBlock& block : map.weekdays) {
            // The binding is by reference, so this changes the messages in file itself. A copy
            // would leave the kana in the dump.
            for (auto& [key, m] : block.messages) m.firstMessage = "hello";
            for (z64test::NpcCachePlacement& p : block.placements) p.message.firstMessage = "hi";
        }
    ASSERT_TRUE(readBytes(z64test::writeNpcCache(file)));
    ASSERT_TRUE(store->dump("npc_dump.txt"));
    const Bytes dumped = readHost(folder / "npc_dump.txt");
    const Bytes expected = z64test::readKnownAnswer("src/field/data/testdata/fm_data_npc_dump.txt");
    // Without this check a missing text file and an empty dump would compare as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(std::string(dumped.begin(), dumped.end()),
              std::string(expected.begin(), expected.end()));
}

// The sample cache that start-up reads: on map 0 the baker all day on both weekdays, the
// traveller only on the second weekday's morning; on map 20 the farmer in every weekday and time
// zone, talking through a chain of three messages without a quest group.
TEST_F(NpcCacheTest, TheSampleCacheHoldsThePeopleOfMapZeroAndTheFarmerAndMerchantOfMapTwenty) {
    const Bytes sample = z64test::readKnownAnswer("sample-data/Saves/FieldMap/npc/fm_data_npc.dat");
    ASSERT_TRUE(readBytes(sample));
    ASSERT_EQ(store->maps.size(), 2u);
    ASSERT_EQ(store->maps.at(20).size(), 5u);
    for (const auto& [weekday, data] : store->maps.at(20)) {
        // Two people in four time zones make 8 placements: the farmer at 0 to 3 and the merchant
        // at 4 to 7. The size is asserted because the loops below index without a check.
        ASSERT_EQ(data.vecNpcData.size(), 8u) << weekday;
        for (std::size_t zone = 0; zone < 4; ++zone) {
            const FieldNpcData& farmer = data.vecNpcData[zone];
            EXPECT_EQ(farmer.timeZone, static_cast<std::int32_t>(zone));
            EXPECT_EQ(std::tuple(farmer.posX, farmer.posZ, farmer.rotationY),
                      std::tuple(12.0f, 24.0f, 90.0f));
            EXPECT_EQ(std::tuple(farmer.isTalk, farmer.eTargetCharaTag, farmer.senseRange,
                                 farmer.waitMotionTag, farmer.scriptName),
                      std::tuple(std::uint8_t{1}, 0, 3, 47, std::string("ai_wait_npc")));
        }
        std::int32_t id = data.vecNpcData[0].message.mesTag;
        std::vector<std::int32_t> chain;
        // The limit of 5 ends the walk if the messages form a ring. The expected chain has three
        // entries, so a ring still fails the comparison, and at() throws if a next tag leads to no
        // message.
        while (id != -1 && chain.size() < 5) {
            chain.push_back(id);
            EXPECT_EQ(data.mapMessageData.at(id).questGroupTag, -1);
            id = data.mapMessageData.at(id).NextMesTag;
        }
        EXPECT_EQ(chain, (std::vector<std::int32_t>{2, 3, 4}));
        // The merchant: a shop (talk kind 0) in every time zone.
        for (std::size_t zone = 0; zone < 4; ++zone) {
            const FieldNpcData& merchant = data.vecNpcData[4 + zone];
            EXPECT_EQ(merchant.timeZone, static_cast<std::int32_t>(zone));
            // 0 is a real call menu number; a person without a menu has -1.
            EXPECT_EQ(merchant.eCallTag, 0);
            EXPECT_EQ(merchant.markerName, "M_MERCHANT");
        }
    }
    ASSERT_EQ(store->maps.at(0).size(), 5u);
    const FIELDMAP_NPC_XML_DATA& first = store->maps.at(0).at(0);
    const FIELDMAP_NPC_XML_DATA& second = store->maps.at(0).at(1);
    // The baker and the five people beside her, in every time zone; the traveller on the
    // second weekday only.
    EXPECT_EQ(first.vecNpcData.size(), 24u);
    // Six people in four zones make 24 placements, so the traveller, who comes last, is at index
    // 24.
    ASSERT_EQ(second.vecNpcData.size(), 25u);
    EXPECT_EQ(second.vecNpcData[24].markerName, "M_GATE");
    EXPECT_EQ(second.vecNpcData[24].timeZone, 0);
    EXPECT_NE(second.vecNpcData[24].charaTag, first.vecNpcData[0].charaTag);
    for (std::int32_t weekday = 2; weekday < 5; ++weekday)
        EXPECT_EQ(store->maps.at(0).at(weekday).vecNpcData.size(), 24u) << weekday;
    // Talk kinds of the workshop's people (one placement each in zone 0): the counter, the doll
    // maker, and three plain talkers (the last the friend), one of them with a delivery (its
    // message of a quest group).
    std::vector<std::int32_t> kinds;
    std::int32_t deliveries = 0;
    for (const FieldNpcData& p : first.vecNpcData) {
        // Keeping one zone leaves one placement for each person; without it each would be counted
        // four times.
        if (p.timeZone != 0) continue;
        kinds.push_back(p.eCallTag);
        // The quest group is taken from the message list by the placement's tag. at() throws if
        // the list lacks it, so this also checks that these people's messages are there.
        if (first.mapMessageData.at(p.message.mesTag).questGroupTag != -1) ++deliveries;
    }
    // The kinds come in list order. 7 and 8 are the numbers that the short names QUEST_BAR and
    // DOLLMAKE convert to.
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{-1, 7, 8, -1, -1, -1}));
    EXPECT_EQ(deliveries, 1);
    // Message 0 is a valid tag and leads on to 1, so code that took 0 for no message would break
    // this talk.
    EXPECT_EQ(first.mapMessageData.at(0).NextMesTag, 1);
    EXPECT_EQ(first.vecNpcData[2].message.mesTag, 0);
    // Writing the sample back byte for byte also covers the fields that have no check of their own
    // above.
    ASSERT_TRUE(store->writeCacheTo("sample.dat"));
    EXPECT_EQ(readHost(folder / "sample.dat"), sample);
}

}  // namespace fm_data_npc_xml_test
