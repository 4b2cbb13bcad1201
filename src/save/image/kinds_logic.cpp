// The friendship, rumor and event-management kinds.
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "save/image/user_data_kinds.h"
#include "save/state/user_data_event_management.h"
#include "save/state/user_data_friend.h"
#include "save/state/user_data_rumor.h"

namespace {

// Moves three kinds of game state between their live records and the blocks of a save image: each
// write() emits a record in a fixed order and the matching read() puts it back. Most items are
// found by name, but the rumor run has no name and is therefore read first. The friend kind also
// refreshes its derived totals before saving and converts blocks that hold only totals. All three
// read() methods return true even when items are absent.
constexpr std::int16_t kEventManagementVersion = 1;
// The highest item of a presented set sits in bit 2 of the last byte.
constexpr std::uint8_t kFriendLastByteMask = 0x07;

// Friend 13 gives "bitPresented13". Even the longest int needs only 24 bytes with the terminator,
// so the key is never cut.
void friendPresentedKey(char (&key)[32], std::int32_t f) {
    std::snprintf(key, sizeof key, "bitPresented%d", static_cast<int>(f));
}

}  // namespace

void UserDataFriend::write() {
    FriendRecord& record = userDataFriend();
    // Called for its side effect: it recomputes each cached total in record.friendship. Without it
    // a stale total would be saved, such as 1.0 where the points add up to 72.5.
    for (std::int32_t f = 0; f < kFriends; ++f) getFriendshipPoint(f);
    writeNamedArray("fFriendshipPoint", record.friendship, sizeof record.friendship, 4);
    for (std::int32_t f = 0; f < kFriends; ++f) {
        char key[32];
        friendPresentedKey(key, f);
        writeNamedArray(key, record.presentedItems[f], kFriendPresentBytes, 1);
    }
    writeNamedArray("stDataDate", record.lastDate, sizeof record.lastDate, 4);
    writeNamedArray("stDataTime", record.lastTime, sizeof record.lastTime, 4);
    writeNamedArray("stOldestDataDate", record.oldestDate, sizeof record.oldestDate, 4);
    writeNamedArray("isPresented", record.presented, sizeof record.presented, 1);
    writeNamedArray("stPointData", record.points, sizeof record.points, 4);
}

bool UserDataFriend::read() {
    FriendRecord& record = userDataFriend();
    readNamedArray("fFriendshipPoint", record.friendship, sizeof record.friendship, 4);
    for (std::int32_t f = 0; f < kFriends; ++f) {
        char key[32];
        friendPresentedKey(key, f);
        // A friend without a stored set keeps the one already in memory.
        if (!findBlock(key)) continue;
        // Starts zeroed so that a stored set shorter than the record clears the remaining items
        // instead of leaving old bits.
        std::uint8_t bits[kFriendPresentBytes] = {};
        readArray(bits, sizeof bits, 1);
        leaveBlock();
        // 118 full bytes cover items 0 to 943, so the last byte may hold only items 944 to 946; a
        // stored 0xff becomes 0x07.
        bits[kFriendPresentBytes - 1] &= kFriendLastByteMask;
        std::memcpy(record.presentedItems[f], bits, sizeof bits);
    }
    readNamedArray("stDataDate", record.lastDate, sizeof record.lastDate, 4);
    readNamedArray("stDataTime", record.lastTime, sizeof record.lastTime, 4);
    readNamedArray("stOldestDataDate", record.oldestDate, sizeof record.oldestDate, 4);
    readNamedArray("isPresented", record.presented, sizeof record.presented, 1);
    if (findBlock("stPointData")) {
        readArray(record.points, sizeof record.points, 4);
        leaveBlock();
    } else {
        // Older saves kept one total per friend: it becomes kind 3.
        for (std::int32_t f = 0; f < kFriends; ++f) {
            float* points = record.points[f];
            // Clears leftovers in memory, which would otherwise be added to the converted total.
            points[0] = points[1] = points[2] = 0.0f;
            points[3] = record.friendship[f];
            // The total now lives in the points; the cache is rebuilt by the next
            // getFriendshipPoint call.
            record.friendship[f] = 0.0f;
        }
    }
    return true;
}

void UserDataRumor::write() {
    RumorRecord& record = userDataRumor();
    // The slots and delays open the record: one run of 518 ints.
    writeArray(&record, sizeof record.slots + sizeof record.delays, 4);
    writeNamedArray("UserDataRumor::mStatus", record.status, sizeof record.status, 2);
}

bool UserDataRumor::read() {
    RumorRecord& record = userDataRumor();
    // Relies on slots and delays being adjacent at the start of the record, in the same order as
    // write() stores them.
    readArray(&record, sizeof record.slots + sizeof record.delays, 4);
    readNamedArray("UserDataRumor::mStatus", record.status, sizeof record.status, 2);
    return true;
}

void UserDataEventManagement::write() {
    const std::int16_t version = kEventManagementVersion;
    writeNamedArray("version", &version, sizeof version, 2);
    EventManagementRecord& record = userDataEventManagement();
    writeNamedArray("em_state", record.state, sizeof record.state, 2);
}

// A block without a version still loads its states.
bool UserDataEventManagement::read() {
    std::int16_t version = 0;
    readNamedArray("version", &version, sizeof version, 2);
    EventManagementRecord& record = userDataEventManagement();
    readNamedArray("em_state", record.state, sizeof record.state, 2);
    return true;
}
