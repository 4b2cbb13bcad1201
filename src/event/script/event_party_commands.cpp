// The event's party commands: the roster and the formation, joins and leaves (also on whether an
// event has run), the remembered in-party flags, levels, HP, bonus parameters, recovery and
// friendship. A command on a member does nothing when the character has no party record.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "data/party/friendship.h"
#include "data/party/party_member.h"
#include "data/party/party_roster.h"
#include "event/script/event.h"
#include "event/script/event_command_groups.h"
#include "save/state/event_state.h"
#include "save/state/party_accessors.h"
#include "save/state/user_data_friend.h"

namespace event_party_commands {
namespace {

// Runs one party command of an event script: the first word picks the case and the following words
// are read as operands, with a default for a missing one. Joins and leaves share helpers that
// change the party and the active formation together, and the conditional forms put an event check
// in front of them. The result only says whether the word was a party command: it is true even
// when the member has no record and nothing changed.
constexpr std::int32_t kRosterAdd = 0x75000041;
constexpr std::int32_t kRosterRemove = 0x75000042;
constexpr std::int32_t kJoin = 0x77110001;
constexpr std::int32_t kLeave = 0x77110002;
constexpr std::int32_t kLeaveAll = 0x77110003;
constexpr std::int32_t kJoinIfExecuted = 0x77110004;
constexpr std::int32_t kLeaveIfExecuted = 0x77110005;
constexpr std::int32_t kJoinIfNotExecuted = 0x77110006;
constexpr std::int32_t kLeaveIfNotExecuted = 0x77110007;
constexpr std::int32_t kRaiseBy = 0x77110008;
constexpr std::int32_t kRaiseAboveOther = 0x77110009;
constexpr std::int32_t kRaiseAbovePlayer = 0x7711000A;
// A second word for leaving all; it shares the case of kLeaveAll.
constexpr std::int32_t kLeaveAll2 = 0x7500004E;
constexpr std::int32_t kRememberFlags = 0x7500004C;
constexpr std::int32_t kRestoreFlags = 0x7500004D;
constexpr std::int32_t kSetHp = 0x7500002B;
constexpr std::int32_t kAddBonus = 0x7500002C;
constexpr std::int32_t kHealHp = 0x7500002D;
constexpr std::int32_t kRecover = 0x77160001;
constexpr std::int32_t kFriendship = 0x77160013;

// The kind event-given friendship points count as.
constexpr std::int32_t kEventFriendshipKind = 2;

// Operand i, or the default when the command has fewer words.
std::int32_t operand(const EventCommand& cmd, int i, std::int32_t fallback) {
    // The default goes in first and the result of readArgInt is not looked at, so the default
    // stands when the read leaves value alone. Operands count from 1, as word 0 is the command
    // itself.
    std::int32_t value = fallback;
    readArgInt(cmd, i, value);
    return value;
}

// Level sums come from script words: held within int32 instead of overflowing.
std::int32_t levelPlus(std::int32_t level, std::int32_t n) {
    // The sum is made in 64 bits and clamped before it is narrowed: level 10 plus 2147483647 gives
    // 2147483657, which is held at 2147483647.
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{level} + n, std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()));
}

// The lookup comes first so that a character without a record changes neither the party nor the
// formation. The party takes the character's id, but the formation takes the index of the record;
// the two must not be swapped.
void join(std::int32_t chara) {
    const vantor::PartyMember* member = getPartyDataByChara(chara);
    if (member == nullptr) return;
    joinParty(chara);
    vantor::formationAdd(member->getIndex());
}

// Undoes join in reverse order, first the formation by record index and then the party by
// character id.
void leave(std::int32_t chara) {
    const vantor::PartyMember* member = getPartyDataByChara(chara);
    if (member == nullptr) return;
    vantor::formationRemove(member->getIndex());
    leaveParty(chara);
}

// The joins and leaves that depend on whether an event has run.
void joinOrLeaveOnEvent(const EventCommand& cmd, bool joins, bool whenExecuted) {
    // The event comes before the character in these commands, unlike the plain join and leave,
    // where the character is operand 1.
    const std::int32_t event = operand(cmd, 1, -1);
    const std::int32_t chara = operand(cmd, 2, -1);
    // One comparison serves all four commands: with whenExecuted false, an event that has run
    // stops the command, and one that has not lets it through.
    if (isEventExecuted(event) != whenExecuted) return;
    if (joins) {
        join(chara);
    } else {
        leave(chara);
    }
}

}  // namespace
}  // namespace event_party_commands

// The Event goes unused, as the commands work on the shared party state.
bool executePartyCommand(Event&, const EventCommand& cmd) {
    using namespace event_party_commands;
    // Needed before cmd[0] is read.
    if (cmd.empty()) return false;
    switch (cmd[0]) {
        case kRosterAdd:
            // The default here is 0 and not -1, so the command without an operand adds 0 to the
            // roster. Unlike a join, the roster commands do not call the formation functions.
            vantor::partyRosterAdd(operand(cmd, 1, 0));
            return true;
        case kRosterRemove:
            vantor::partyRosterRemove(operand(cmd, 1, 0));
            return true;
        case kJoin:
            join(operand(cmd, 1, -1));
            return true;
        case kLeave:
            leave(operand(cmd, 1, -1));
            return true;
        case kJoinIfExecuted:
            joinOrLeaveOnEvent(cmd, true, true);
            return true;
        case kLeaveIfExecuted:
            joinOrLeaveOnEvent(cmd, false, true);
            return true;
        case kJoinIfNotExecuted:
            joinOrLeaveOnEvent(cmd, true, false);
            return true;
        case kLeaveIfNotExecuted:
            joinOrLeaveOnEvent(cmd, false, false);
            return true;
        case kLeaveAll:
        case kLeaveAll2:
            // Formation and in-party flags are cleared by separate calls with separate exceptions,
            // the leader in the one and the player in the other.
            vantor::formationClearButLeader();
            clearInPartyExceptPlayer();
            return true;
        case kRememberFlags:
            // Remembering and restoring deal with the in-party flags; neither case calls a
            // formation function.
            storeInPartyFlags();
            return true;
        case kRestoreFlags:
            applySavedInPartyFlags();
            return true;
        case kRaiseBy: {
            vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1));
            const std::int32_t n = operand(cmd, 2, 0);
            // Zero and negative raises are dropped here, so a missing operand, read as 0, does
            // nothing.
            if (member != nullptr && n > 0) member->setLevel(levelPlus(member->level, n));
            return true;
        }
        case kRaiseAboveOther: {
            vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1));
            const vantor::PartyMember* other = getPartyDataByChara(operand(cmd, 2, -1));
            const std::int32_t n = operand(cmd, 3, 0);
            if (member != nullptr && other != nullptr && n > 0) {
                // The sum starts from the other member's level and not the member's own: with the
                // other at 20 and n = 2 the target is 22.
                member->setLevel(levelPlus(other->level, n));
            }
            return true;
        }
        case kRaiseAbovePlayer: {
            vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1));
            const vantor::PartyMember* player = getPartyDataByChara(getPlayerCharaId());
            // No check for n > 0, unlike the two raises above: 0 aims at the player's own level,
            // and with the player at 30, -5 aims at 25.
            if (member != nullptr && player != nullptr) {
                member->setLevel(levelPlus(player->level, operand(cmd, 2, 0)));
            }
            return true;
        }
        case kSetHp:
            if (vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1))) {
                member->setHp(operand(cmd, 2, 999));
            }
            return true;
        case kAddBonus:
            if (vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1))) {
                // Without its operands this adds 0 to parameter 0.
                member->addBonusParam(operand(cmd, 2, 0), operand(cmd, 3, 0));
            }
            return true;
        case kHealHp:
            if (vantor::PartyMember* member = getPartyDataByChara(operand(cmd, 1, -1))) {
                member->healHp(operand(cmd, 2, 999));
            }
            return true;
        case kRecover:
            recoverActivePartyMembers();
            return true;
        case kFriendship: {
            // Friends have their own numbering and need no party record, so this case does not
            // look one up. A negative index means the character is not a friend.
            const std::int32_t friendIndex = vantor::charaToFriendIndex(operand(cmd, 1, -1));
            if (friendIndex >= 0) {
                // Script words are whole numbers, so points come in hundredths: 250 gives 2.5.
                addFriendshipPoint(friendIndex, static_cast<float>(operand(cmd, 2, 0)) / 100.0f,
                                   kEventFriendshipKind);
            }
            return true;
        }
        default:
            return false;
    }
}
