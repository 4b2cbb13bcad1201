// The battle's action scripts on a bare event runner: their paths, their places on the runner,
// the bounded paths, scripts that cannot be read, the fixed sequences and the hit analyzer, over
// writer-made scripts in a folder mounted as "ROOT:".
#include "battle/btl_action_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "battle/btl_globals.h"
#include "battle/btl_runner_test_support.h"
#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara_mgr.h"
#include "data/party/monster_data.h"
#include "data/party/party_data.h"
#include "data/tables/skill_data.h"
#include "event/script/event.h"
#include "event/script/event_data.h"
#include "event/script/event_runner.h"
#include "system/files/data/coded_file_test_support.h"
#include "system/files/file_faults.h"
#include "testing/debug_output.h"
#include "testing/event_script_writer.h"

namespace btl_action_script_test {
namespace {

using Words = std::vector<std::int32_t>;

// A command nobody takes; n tells the scripts apart.
constexpr std::int32_t marker(std::int32_t n) { return 0x73100000 + n; }


// Restores a member's skill list and a monster row when the test ends.
struct DataSeams {
    // Runs when a test leaves early through a failed ASSERT as well, so a replaced row cannot
    // reach the next test. Only the numbers pushed into the two lists are put back, so each
    // replacement is followed by a push.
    ~DataSeams() {
        for (std::int32_t m : members) vantor::setPartySkillListForTest(m, nullptr);
        for (std::int32_t m : monsters) vantor::setMonsterRowForTest(m, nullptr);
    }
    std::vector<std::int32_t> members;
    std::vector<std::int32_t> monsters;
};

// The tests write script files below the mounted folder, start them through the battle, and read
// the runner's event list back to see what was placed and where. A script is known by the first
// word of its sequence 0, which is why most of them hold just one marker.
class ActionScriptTest : public RunnerBattleTest<RunnerBattle> {
protected:
    void SetUp() override {
        RunnerBattleTest::SetUp();
        // Reports are expected once per path, as the unreadable-script test checks, so each test
        // begins with that record reset.
        vantor::resetFileReports();
    }

    // Takes the path as the starters take it, without "Event/": "skill/a.ebd" lands in
    // folder/Event/skill/a.ebd. Writing a path again replaces the file, which the analyzer test
    // uses to run three scripts under one name.
    void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path host = folder / "Event" / path;
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(host.parent_path());
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    // Builds a file with a single sequence and adds the end word itself, so callers pass the bare
    // commands. Lists for startCommandList are different: they carry their own ECT_END. The
    // options let a test damage the file on purpose.
    static std::vector<std::uint8_t> scriptBytes(const Words& commands,
                                                 const z64test::EventScriptOptions& options = {}) {
        z64test::EventScript script;
        z64test::EventScriptSequence sequence;
        sequence.commands = commands;
        sequence.commands.push_back(ECT_END);
        script.sequences.push_back(sequence);
        return z64test::eventScriptFile(script, options);
    }
    // A script of one marker under "Event/".
    void writeMarked(const std::string& path, std::int32_t n) {
        writeFile(path, scriptBytes({marker(n)}));
    }

    // The first word of each listed event's sequence 0, front first.
    Words listed() const {
        // An event without a sequence 0, or with an empty one, gives 0. No marker has that value,
        // so such an event shows up as a mismatch in the expected order instead of being skipped.
        Words words;
        for (const Event* event : runner->events()) {
            const EventSequenceData* sequence = event->data().sequence(0);
            words.push_back(sequence != nullptr && !sequence->commandWords().empty()
                                ? sequence->commandWords().front()
                                : 0);
        }
        return words;
    }
    // The words of the listed event at the index.
    Words wordsAt(std::size_t index) const {
        // An index past the list makes at() throw, which fails the test rather than reading beyond
        // the events.
        const EventSequenceData* sequence = runner->events().at(index)->data().sequence(0);
        return sequence != nullptr ? sequence->commandWords() : Words{};
    }

    BtlChara* party(std::int32_t member, std::int32_t slot) {
        return battle.charas->findById(battle.charas->createParty(member, slot));
    }

};

// A skill with a script path of its own, and one without.
std::int32_t skillWithScript(bool withScript) {
    // Returns the lowest matching skill. A null script and an empty one both count as having none;
    // -1 means no skill matched, so callers check the result before using it as an index.
    for (std::int32_t s = 0; s < vantor::kSkills; ++s) {
        const char* script = vantor::skillScript(s);
        const bool has = script != nullptr && *script != '\0';
        if (has == withScript) return s;
    }
    return -1;
}

// ---- Paths ----------------------------------------------------------------------------------

TEST_F(ActionScriptTest, PathsFollowTheCharacterTheNumberAndTheData) {
    DataSeams seams;
    // Member 2's list: entry 0 plays script 5, entry 1 script -3 (a signed byte).
    const vantor::PartySkillRow rows[] = {{10, 0, 5, 1, 0, 0, -1, -1},
                                          {11, 0, static_cast<std::int8_t>(-3), 1, 0, 0, -1, -1},
                                          {-1, -1, -1, -1, 0, 0, -1, -1}};
    // The script number is the third field of an entry. The row of -1 ends the list: number 2 is
    // expected to give "_2" from the number itself, not "_-1" from that row.
    vantor::setPartySkillListForTest(2, rows);
    seams.members.push_back(2);

    // Monster 3's form 0 names a scripted skill in column 2 and a plain one in column 3.
    const std::int32_t scripted = skillWithScript(true);
    const std::int32_t plain = skillWithScript(false);
    ASSERT_GE(scripted, 0);
    ASSERT_GE(plain, 0);
    std::int32_t skills[vantor::kMonsterSkillPlaces];
    // Every column starts empty, so column 4 can show the fallback to the monster's own tag and
    // number.
    for (std::int32_t& s : skills) s = -1;
    skills[2] = scripted;
    skills[3] = plain;
    // Both forms begin as copies of the real form 0, so only the fields set below differ from it.
    vantor::MonsterVariant variants[2] = {vantor::MonsterDataManager::monsterVariant(3, 0),
                                          vantor::MonsterDataManager::monsterVariant(3, 0)};
    variants[0].words[vantor::kMonsterLevel] = 1;
    variants[0].skills = skills;
    // A level of -1 ends the list of forms. Form 1 is therefore past the list, and column 2 gives
    // the numbered name there instead of the scripted skill's path.
    variants[1].words[vantor::kMonsterLevel] = -1;
    vantor::MonsterRow monster = vantor::MonsterDataManager::monsterRow(3);
    monster.variants = variants;
    vantor::setMonsterRowForTest(3, &monster);
    seams.monsters.push_back(3);

    const std::string pc2 = std::string("skill/Skill_") + vantor::PartyDataManager::partyTag(2);
    const std::string pc0 = std::string("skill/Skill_") + vantor::PartyDataManager::partyTag(0);
    const std::string m3 = std::string("skill/Skill_") + vantor::MonsterDataManager::monsterTag(3);
    const std::string own = vantor::skillScript(scripted);
    // For kind 0, row is a party member and number an entry of its skill list; for the other kinds
    // used here, row is a monster and number a column of the form's skills. A null path means that
    // none was given.
    struct Case {
        const char* what;
        std::int32_t kind, row, number, form;
        const char* path;
        std::string expected;
    };
    // A path that is not empty wins. Next comes the data: member 2's entry 0 names script 5,
    // giving "_5", and monster 3's column 2 gives the skill's own path unchanged. With nothing in
    // the data the number itself is used, as in "_50", and an unknown row puts MissingNumber in
    // place of the tag.
    const Case cases[] = {
        {"entry 0's script number", 0, 2, 0, 0, nullptr, pc2 + "_5.ebd"},
        {"a negative script number", 0, 2, 1, 0, nullptr, pc2 + "_-3.ebd"},
        {"past the list", 0, 2, 2, 0, nullptr, pc2 + "_2.ebd"},
        {"victory", 0, 0, 50, 0, nullptr, pc0 + "_50.ebd"},
        {"level-up", 0, 0, 51, 0, nullptr, pc0 + "_51.ebd"},
        {"escape", 0, 0, 52, 0, nullptr, pc0 + "_52.ebd"},
        {"a form ignored for the party", 0, 2, 0, 7, nullptr, pc2 + "_5.ebd"},
        {"no such member", 0, 9, 4, 0, nullptr, "skill/Skill_MissingNumber_4.ebd"},
        {"the form's own script", 1, 3, 2, 0, nullptr, own},
        {"any other kind counts as a monster", 4, 3, 2, 0, nullptr, own},
        {"a skill without a script", 1, 3, 3, 0, nullptr, m3 + "_3.ebd"},
        {"an empty column", 1, 3, 4, 0, nullptr, m3 + "_4.ebd"},
        {"a number above 13", 1, 3, 14, 0, nullptr, m3 + "_14.ebd"},
        {"a form past the list", 1, 3, 2, 1, nullptr, m3 + "_2.ebd"},
        {"no such monster", 1, 177, 2, 0, nullptr, "skill/Skill_MissingNumber_2.ebd"},
        {"an explicit path", 0, 2, 0, 0, "skill/own.ebd", "skill/own.ebd"},
        {"an empty explicit path", 0, 2, 0, 0, "", pc2 + "_5.ebd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(actionScriptPath(c.kind, c.row, c.number, c.form, c.path), c.expected)
            << c.what;
    }

    // Common scripts: the named ones, nothing outside the table.
    std::int32_t named = 0;
    for (std::int32_t i = 0; i < kBtlCommonScriptCount; ++i) {
        const std::string name = vantor::skillScriptName(i);
        EXPECT_EQ(commonScriptPath(i), name.empty() ? "" : "skill/" + name + ".ebd") << i;
        if (!name.empty()) ++named;
    }
    // If every name were empty the loop above would pass without checking one real path.
    EXPECT_GT(named, 0);
    for (const std::int32_t i : {-1, 388, 100000}) EXPECT_EQ(commonScriptPath(i), "") << i;
}

TEST_F(ActionScriptTest, APathThatDoesNotFitStartsNothing) {
    DataSeams seams;
    // The two strings sit on either side of the limit: one character less than the capacity is
    // accepted unchanged, and exactly the capacity is refused.
    const std::string fits(kBtlScriptPathCapacity - 1, 'a');
    const std::string tooLong(kBtlScriptPathCapacity, 'b');
    EXPECT_EQ(actionScriptPath(0, 0, 0, 0, fits.c_str()), fits);

    z64test::DebugOutputCapture capture;
    // A refusal gives an empty path and a line in the debug output, not a shortened path that
    // could name another file. The starters below take the empty path as nothing to start and
    // answer false.
    EXPECT_EQ(actionScriptPath(0, 0, 0, 0, tooLong.c_str()), "");
    EXPECT_NE(capture.take().find("(refused by its check)"), std::string::npos);
    EXPECT_FALSE(startActionScript(&battle, 0, 0, 0, 0, tooLong.c_str()));
    EXPECT_FALSE(startScriptByPath(&battle, tooLong.c_str()));
    // A monster row whose own script text is too long.
    vantor::MonsterRow monster = vantor::MonsterDataManager::monsterRow(4);
    // This text comes from the monster's data and not from the caller, and the same limit has to
    // hold for it.
    monster.skillScript = tooLong.c_str();
    vantor::setMonsterRowForTest(4, &monster);
    seams.monsters.push_back(4);
    BtlChara* chara = battle.charas->findById(battle.charas->createMonster(4));
    ASSERT_NE(chara, nullptr);
    EXPECT_FALSE(startMonsterScript(&battle, *chara));
    EXPECT_EQ(runner->eventCount(), 0u);
    EXPECT_EQ(battle.settles, 0);
}

// ---- Placing --------------------------------------------------------------------------------

TEST_F(ActionScriptTest, WithoutARunnerNothingStartsAndTheStartersAnswerFalse) {
    // The file exists and can be read, so the false answers below come from the lack of a runner
    // and not from a failed read.
    writeMarked("skill/a.ebd", 1);
    TestBtlContext bare;
    BtlChara* chara = bare.charas->findById(bare.charas->createParty(0, 0));
    ASSERT_NE(chara, nullptr);
    BtlContext* const contexts[] = {&bare, nullptr};
    for (BtlContext* context : contexts) {
        SCOPED_TRACE(context != nullptr ? "a context without a runner" : "no context");
        EXPECT_FALSE(startActionScript(context, 0, 0, 0, 0, "skill/a.ebd"));
        EXPECT_FALSE(startScriptByPath(context, "skill/a.ebd"));
        EXPECT_FALSE(startCommandList(context, {marker(1), ECT_END}, false));
        EXPECT_FALSE(startEscapeWait(context));
        EXPECT_FALSE(startVictoryScript(context, *chara));
        // These two return nothing, so the check is that they come back without touching a null
        // context or runner.
        startCommonScript(context, 0, chara, true);
        runCommandListNow(context, {marker(1), ECT_END}, 0.0f, true);
    }
    EXPECT_FALSE(bare.startSkillScript(0, 0, 0, 0, "skill/a.ebd"));
    // The fixture's own runner is still there; its empty list shows that no starter fell back on
    // it.
    EXPECT_EQ(runner->eventCount(), 0u);
    bare.charas->removeAll();
}

TEST_F(ActionScriptTest, ScriptsAndListsGoToTheBackOrBeforeTheBottomEvent) {
    writeMarked("skill/a.ebd", 10);
    writeMarked("skill/b.ebd", 11);
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "scripted battle" : "normal battle");
        // The assignment destroys the previous runner, while the battle holds a plain pointer to
        // it. That pointer must be set again before anything is started.
        runner = std::make_unique<EventRunner>(nullptr);
        battle.runner = runner.get();
        battle.settles = 0;
        battleScriptVars[kBattleWordScripted] = scripted ? 1 : 0;
        // Position 0 is the back of the list and 2 the place just before the bottom event. The
        // word in battleScriptVars alone switches between them here.
        EXPECT_EQ(battleScriptPosition(), scripted ? 2 : 0);
        // The story event at the bottom.
        ASSERT_TRUE(startCommandList(&battle, {marker(1), ECT_END}, false));
        ASSERT_TRUE(startCommandList(&battle, {marker(2), ECT_END}, false));
        ASSERT_TRUE(startActionScript(&battle, 0, 0, 0, 0, "skill/a.ebd"));
        ASSERT_TRUE(startScriptByPath(&battle, "skill/b.ebd"));
        ASSERT_TRUE(startCommandList(&battle, {marker(3), ECT_END}, true));
        // In a scripted battle marker 1 stays at the bottom and each later start goes directly
        // before it: 1, then 2 1, then 2 10 1, then 2 10 11 1. In a normal battle they simply line
        // up as 1 2 10 11. The last list asks for the front and gets it in both.
        const Words expected = scripted
                                   ? Words{marker(3), marker(2), marker(10), marker(11), marker(1)}
                                   : Words{marker(3), marker(1), marker(2), marker(10), marker(11)};
        EXPECT_EQ(listed(), expected);
        // Only the two scripts ran the runner until it settled.
        EXPECT_EQ(battle.settles, 2);
    }
}

TEST_F(ActionScriptTest, TheDefenderBindingRunsBeforeTheCommonScript) {
    const std::int32_t index = 218;
    const std::string path = commonScriptPath(index);
    ASSERT_FALSE(path.empty());
    writeMarked(path, 20);
    BtlChara* chara = party(1, 0);
    ASSERT_NE(chara, nullptr);
    const Words binding{ECT_SET_DEFCHARA_BCID, chara->id, ECT_END};
    const std::int32_t story = marker(1);
    struct Case {
        const char* what;
        bool scripted, front, modeActive, withChara;
        Words expected;
    };
    // The binding is expected directly before the script, so that the defender is set when the
    // script runs. It is left out without a character, and also in the front case where no battle
    // mode is active.
    const Case cases[] = {
        {"back", false, false, true, true, {story, ECT_SET_DEFCHARA_BCID, marker(20)}},
        {"before the story", true, false, true, true, {ECT_SET_DEFCHARA_BCID, marker(20), story}},
        {"front", false, true, true, true, {ECT_SET_DEFCHARA_BCID, marker(20), story}},
        {"front without a battle mode", false, true, false, true, {marker(20), story}},
        {"no character", false, false, true, false, {story, marker(20)}},
        {"no character at the front", true, true, true, false, {marker(20), story}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new runner for each case keeps the events of earlier cases out of the list. The
        // character belongs to the battle and is kept throughout.
        runner = std::make_unique<EventRunner>(nullptr);
        battle.runner = runner.get();
        battle.settles = 0;
        battle.modeActive = c.modeActive;
        battleScriptVars[kBattleWordScripted] = c.scripted ? 1 : 0;
        // Gives the list a bottom event; in an empty list the back, the front and the place before
        // the story would look the same.
        ASSERT_TRUE(startCommandList(&battle, {story, ECT_END}, false));
        startCommonScript(&battle, index, c.withChara ? chara : nullptr, c.front);
        EXPECT_EQ(listed(), c.expected);
        // The order check sees only first words, so the whole binding, with the character's id and
        // the end word, is compared here.
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            if (c.expected[i] == ECT_SET_DEFCHARA_BCID) {
                EXPECT_EQ(wordsAt(i), binding);
            }
        }
        EXPECT_EQ(battle.settles, 0) << "a common script is not run until settled";
    }
    // An index without a name, and a script that cannot be read, place nothing, binding neither.
    runner = std::make_unique<EventRunner>(nullptr);
    battle.runner = runner.get();
    z64test::DebugOutputCapture capture;
    // An index without a name is quiet: no file is looked for, so nothing is reported.
    startCommonScript(&battle, 388, chara, false);
    EXPECT_EQ(capture.take(), "");
    // The file for index 0 was not written, so the read fails and is reported. The battle mode is
    // still active from the last case and a character is given, so only the failed read can keep
    // the binding away.
    startCommonScript(&battle, 0, chara, true);
    EXPECT_NE(capture.take().find("ROOT:Event/" + commonScriptPath(0)), std::string::npos);
    EXPECT_EQ(runner->eventCount(), 0u);
}

TEST_F(ActionScriptTest, AScriptThatCannotBeReadStartsNothingAndIsNamedOnce) {
    writeFile("skill/cut.ebd", scriptBytes({marker(1), marker(2)}, {{}, std::size_t{10}}));
    // The command count claims 1000 while the sequence holds two words, the marker and the end
    // word.
    writeFile("skill/damaged.ebd",
              scriptBytes({marker(1)}, {{{z64test::EventScriptField::CommandCount, 0, 1000}}}));
    z64test::DebugOutputCapture capture;
    for (const char* path : {"skill/none.ebd", "skill/cut.ebd", "skill/damaged.ebd"}) {
        SCOPED_TRACE(path);
        // Two rounds through both starters make four failed reads of one path, and together they
        // may leave one line.
        for (int attempt = 0; attempt < 2; ++attempt) {
            EXPECT_FALSE(startActionScript(&battle, 0, 0, 0, 0, path));
            EXPECT_FALSE(startScriptByPath(&battle, path));
        }
        // Taking the output also empties it, so the next path's lines are counted on their own.
        const std::string lines = capture.take();
        const std::string named = std::string("ROOT:Event/") + path + " could not be read";
        const std::size_t first = lines.find(named);
        EXPECT_NE(first, std::string::npos) << lines;
        EXPECT_EQ(lines.find(named, first + 1), std::string::npos) << lines;
        // Exactly one line end means that no other message came with the expected one.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    }
    // A number's path that names no file (the monster's default name): no hits either.
    auto* analyzer = new BtlEventAnalyzer(&battle);
    // The runner owns the analyzer from here on and deletes it, so the test must not.
    runner->setAnalyzer(analyzer);
    EXPECT_FALSE(startActionScript(&battle, 1, 177, 3, 0, nullptr));
    EXPECT_EQ(analyzer->hitCount(), 0);
    EXPECT_NE(capture.take().find("ROOT:Event/skill/Skill_MissingNumber_3.ebd"),
              std::string::npos);
    EXPECT_EQ(runner->eventCount(), 0u);
    EXPECT_EQ(battle.settles, 0);
}

TEST_F(ActionScriptTest, TheFixedSequencesAndTheEscapeWait) {
    BtlChara* member = party(0, 0);
    ASSERT_NE(member, nullptr);
    const std::string base = std::string("skill/Skill_") + vantor::PartyDataManager::partyTag(0);
    writeMarked(base + "_50.ebd", 50);
    writeMarked(base + "_51.ebd", 51);
    writeMarked(base + "_52.ebd", 52);
    EXPECT_TRUE(startVictoryScript(&battle, *member));
    EXPECT_TRUE(startLevelUpScript(&battle, *member));
    EXPECT_TRUE(startEscapeScript(&battle, *member));
    EXPECT_TRUE(startEscapeWait(&battle));
    // The three scripts stand in the order they were started. The wait was started last but is
    // listed first, so it goes to the front.
    EXPECT_EQ(listed(), (Words{ECT_MACRO_TIME_WAIT, marker(50), marker(51), marker(52)}));
    EXPECT_EQ(wordsAt(0), (Words{ECT_MACRO_TIME_WAIT, 100, ECT_END}));
    // One for each of the three scripts; the wait is a command list and does not run the runner
    // until it settles.
    EXPECT_EQ(battle.settles, 3);
    // A party member has no monster sequence.
    EXPECT_FALSE(startMonsterScript(&battle, *member));
}

// ---- The analyzer ---------------------------------------------------------------------------

class CountedAnalyzer : public BtlEventAnalyzer {
public:
    // The counter belongs to the test, since an analyzer cannot be asked anything once it is
    // deleted. It must outlive the analyzer, whose destructor writes to it.
    CountedAnalyzer(BtlContext* battle, int* deleted)
        : BtlEventAnalyzer(battle), m_deleted(deleted) {}
    ~CountedAnalyzer() override { ++*m_deleted; }

private:
    int* m_deleted;
};

TEST_F(ActionScriptTest, TheAnalyzerCountsTheHitMarkersOfKinds0And4) {
    // The words are the command code, a character id and the kind; kind 2 carries one more value.
    // The list noKind stops before the kind, and otherCode has the right shape under a different
    // code.
    const Words kind0{ECT_CHARA_SET_MARKER, 10000, 0};
    const Words kind2{ECT_CHARA_SET_MARKER, 10000, 2, 30};
    const Words kind4{ECT_CHARA_SET_MARKER, 10001, 4};
    const Words kind3{ECT_CHARA_SET_MARKER, 10000, 3};
    const Words noKind{ECT_CHARA_SET_MARKER, 10000};
    const Words otherCode{marker(1), 10000, 0};
    auto joined = [](std::initializer_list<Words> commands) {
        Words words;
        for (const Words& c : commands) words.insert(words.end(), c.begin(), c.end());
        return words;
    };
    struct Case {
        const char* what;
        Words commands;
        std::int32_t hits;
    };
    // In the first case the three kind 0 markers count and kind 2 does not, giving 3. In the last,
    // the word after noKind is already the next command's code and must not be read as a kind.
    const Case cases[] = {
        {"three of kind 0, one of kind 2", joined({kind0, kind2, kind0, kind0}), 3},
        {"kind 4 counts, kind 3 does not", joined({kind4, kind3, kind0}), 2},
        {"no kind word, another code", joined({noKind, otherCode}), 0},
    };
    int deleted = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("skill/hits.ebd", scriptBytes(c.commands));
        auto* analyzer = new CountedAnalyzer(&battle, &deleted);
        // Installed before the start, because the hits are counted as the script is placed. A new
        // analyzer starts from 0, so the cases do not add up.
        runner->setAnalyzer(analyzer);
        ASSERT_TRUE(startActionScript(&battle, 0, 0, 0, 0, "skill/hits.ebd"));
        EXPECT_EQ(analyzer->hitCount(), c.hits);
        // A command list is seen as well.
        ASSERT_TRUE(startCommandList(&battle, joined({kind0, {ECT_END}}), false));
        EXPECT_EQ(analyzer->hitCount(), c.hits + 1);
    }
    // Each install deleted the one before; clearing deletes the last.
    EXPECT_EQ(deleted, 2);
    // Done while the counter still exists, since deleting the last analyzer adds to it.
    runner->clearAnalyzer();
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(runner->analyzer(), nullptr);
}

TEST_F(ActionScriptTest, TheAnalyzerFindsTheModelsOfTheActorAndTheTargetOnly) {
    BtlChara* actor = party(0, 0);
    BtlChara* target = party(1, 1);
    BtlChara* third = party(2, 2);
    ASSERT_TRUE(actor && target && third);
    // The models must exist, or the comparisons below could pass by matching null with null.
    ASSERT_TRUE(actor->sceneChara && target->sceneChara && third->sceneChara);
    BtlCharaMgr& charas = *battle.charas;
    charas.actor = actor;
    charas.target = target;
    // The third character and the first slot are filled on purpose: a null answer for their ids
    // then shows that the analyzer leaves them out, not that they were empty.
    charas.third = third;
    charas.slots[0] = third;
    // This analyzer is not handed to a runner, so it can live on the stack.
    BtlEventAnalyzer analyzer(&battle);
    EXPECT_EQ(analyzer.resolveActor(BtlCharaMgr::kActorId), actor->sceneChara);
    EXPECT_EQ(analyzer.resolveActor(BtlCharaMgr::kTargetId), target->sceneChara);
    for (const std::int32_t id : {BtlCharaMgr::kThirdId, BtlCharaMgr::kFirstEventSlotId,
                                  BtlCharaMgr::kLastEventSlotId, 0, 1, -1, 20000})
        EXPECT_EQ(analyzer.resolveActor(id), nullptr) << id;
    // The same analyzer now answers null, so it looks the target up at each call and keeps no
    // model from before.
    charas.target = nullptr;
    EXPECT_EQ(analyzer.resolveActor(BtlCharaMgr::kTargetId), nullptr);
    // An analyzer without a battle is allowed and finds no model.
    BtlEventAnalyzer orphan(nullptr);
    EXPECT_EQ(orphan.resolveActor(BtlCharaMgr::kActorId), nullptr);
}

}  // namespace
}  // namespace btl_action_script_test
