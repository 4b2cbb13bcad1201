// The event scripts of sample-data/ that the new game runs, read at the paths the event index
// gives them: event 2, which enters the first field map.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/input/input_test_support.h"
#include "event/script/event.h"
#include "event/script/event_index_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/engine_heaps.h"
#include "testing/event_script_writer.h"
#include "testing/known_answer.h"

namespace event_sample_script_test {
namespace {

class EventSampleScriptTest : public vantor::testing::InputTest {
protected:
    bool withRootFolder() const override { return true; }

    z64test::ScopedEngineHeaps heaps{8u << 20};
};

TEST_F(EventSampleScriptTest, EventTwoWaitsThenEntersTheFirstFieldMapAndReloadsItsCharacters) {
    const char* path = getEventScriptPath(2);
    ASSERT_NE(path, nullptr);
    const std::vector<std::uint8_t> bytes =
        z64test::readKnownAnswer(std::string("sample-data/Event/") + path);
    ASSERT_FALSE(bytes.empty()) << path;
    z64test::writeHostFile(root->folder(), std::string("Event/") + path, bytes);

    Event event;
    ASSERT_TRUE(event.load(path));
    ASSERT_NE(event.data().sequence(0), nullptr);
    // A tenth of a second (in hundredths), map 20, the characters' reload, the end word.
    EXPECT_EQ(event.data().sequence(0)->commandWords(),
              z64test::eventWords({z64test::eventCommand(0x70000001, {10}),
                                   z64test::eventCommand(0x71000002, {20}),
                                   z64test::eventCommand(0x7100000b), z64test::eventEnd()}));
}

// The events of the workshop stand at the paths the index gives them, with their message files:
// the baker's and the friend's after-talk events, the shy apprentice's talk, the friend's return
// present and the welcome.
TEST_F(EventSampleScriptTest, TheWorkshopsEventsLieWhereTheIndexPutsThem) {
    for (const int index : {192, 193, 194, 916, 921}) {
        SCOPED_TRACE(index);
        for (const char* path : {getEventScriptPath(index), getEventMessagePath(index)}) {
            ASSERT_NE(path, nullptr);
            EXPECT_FALSE(z64test::readKnownAnswer(std::string("sample-data/Event/") + path).empty())
                << path;
        }
    }
}

}  // namespace
}  // namespace event_sample_script_test
