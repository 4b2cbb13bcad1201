// The conditions over other achievements.
#include "save/achievement/conditions_achievement.h"

#include <limits>

#include "save/achievement/achievement_manager.h"
#include "save/achievement/achievement_records.h"

namespace {
// References followed inside one progress call; a loop in the table stops here.
constexpr int kLinkDepthLimit = 8;
// Shared by all condition objects. Each referencedAchievementProgress call that gets past its
// checks raises it around the nested progress call and lowers it again, so it is back at 0 when
// the outermost call returns.
int g_linkDepth = 0;

// Reads the stored state instead of recomputing progress, so it starts no chain and does not count
// towards the depth limit. The id test comes first, so -1 never reaches getAchievementState.
bool linkedUnlocked(std::int32_t id) {
    return isAchievementIdGiven(id) && getAchievementState(id) == kAchievementUnlocked;
}

// Every given achievement not unlocked gets state 4.
void closeAlternatives(const std::int32_t* prm) {
    for (int i = 0; i < 5; ++i) {
        const std::int32_t id = prm[i];
        if (isAchievementIdGiven(id) && getAchievementState(id) != kAchievementUnlocked)
            setAchievementState(id, kAchievementClosed);
    }
}
}  // namespace

bool isAchievementIdGiven(std::int32_t id) { return id >= 0 && id < kAchievementCount; }

bool referencedAchievementProgress(std::int32_t id, std::int32_t& current, std::int32_t& maximum) {
    // With a limit of 8, a row that refers to itself is followed at depths 0 to 7, and the ninth
    // nested call returns false.
    if (!isAchievementIdGiven(id) || g_linkDepth >= kLinkDepthLimit) return false;
    const AchievementBase* other = AchievementManager::instance().achievement(id);
    if (other == nullptr) return false;
    // The locals must start at 0, because operations such as ACAchievementClear::progress only add
    // to what they are given.
    std::int32_t c = 0;
    std::int32_t m = 0;
    ++g_linkDepth;
    other->progress(c, m);
    --g_linkDepth;
    current = c;
    maximum = m;
    return true;
}

void ACAchievementClear::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t* prm = params();
    for (int i = 0; i < 5; ++i) {
        if (!isAchievementIdGiven(prm[i])) continue;
        // Prm 10, 20, -1, -1, -1 with only 10 unlocked adds 1 to current and 2 to maximum. An id
        // listed twice counts twice.
        ++maximum;
        if (linkedUnlocked(prm[i])) ++current;
    }
}

void ACAchievementClearOr::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t* prm = params();
    for (int i = 0; i < 5; ++i) {
        if (!isAchievementIdGiven(prm[i])) continue;
        // Assigned, not added: however many ids are given, one unlocked achievement completes the
        // goal.
        maximum = 1;
        if (linkedUnlocked(prm[i])) current = 1;
    }
}

void ACAchievementClearOr::unlock() {
    closeAlternatives(params());
    AchievementBase::unlock();
}

void ACAchievementClearOr2::progress(std::int32_t& current, std::int32_t& maximum) const {
    const std::int32_t* prm = params();
    float sum = 0.0f;
    for (int i = 0; i < 5; ++i) {
        std::int32_t c = 0;
        std::int32_t m = 0;
        if (!referencedAchievementProgress(prm[i], c, m)) continue;
        // A maximum of 0 has no share; a negative one (an empty goal) is never reached.
        if (m <= 0) continue;
        // Shares add up across achievements: 1 of 4 and 3 of 4 give 25 + 75 = 100, which completes
        // this one. The cast comes before the multiplication, so c x 100 is not computed in int.
        sum += static_cast<float>(c) * 100.0f / static_cast<float>(m);
    }
    // Uncapped counts can take the sum past the int range.
    if (sum >= 2147483647.0f)
        current = std::numeric_limits<std::int32_t>::max();
    else if (sum <= -2147483648.0f)
        current = std::numeric_limits<std::int32_t>::min();
    else
        current = static_cast<std::int32_t>(sum);
    maximum = 100;
}

void ACAchievementClearOr2::unlock() {
    closeAlternatives(params());
    AchievementBase::unlock();
}

void ACAchievementValue::progress(std::int32_t& current, std::int32_t& maximum) const {
    std::int32_t c = 0;
    std::int32_t m = 0;
    // Leaving both outputs alone keeps an unreadable reference from being compared as if its count
    // were 0.
    if (!referencedAchievementProgress(params()[0], c, m)) return;
    current = compare(c, params()[1]);
    maximum = 1;
}

void ACAchievementProgress::progress(std::int32_t& current, std::int32_t& maximum) const {
    std::int32_t c = 0;
    std::int32_t m = 0;
    if (!referencedAchievementProgress(params()[0], c, m)) return;
    // The product is 64-bit because c x 10000 passes the int range from c = 214749. Both divisions
    // truncate: 2 of 3 gives 20000 / 3 = 6666, then 66.
    const std::int64_t percent =
        m != 0 ? static_cast<std::int64_t>(c) * 10000 / m / 100 : std::int64_t{0};
    current = compare(static_cast<std::int32_t>(percent), params()[1]);
    maximum = 1;
}
