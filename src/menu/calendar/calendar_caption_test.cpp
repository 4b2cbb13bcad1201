// The calendar caption: made once; destroy releases it, then deletes it, clears the pointer and
// does nothing a second time.
#include "menu/calendar/calendar_caption.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> g_captionLog;

// A caption that reports how often it was released when it is deleted.
class LoggedCalendarCaption : public CalendarCaption {
public:
    ~LoggedCalendarCaption() override {
        g_captionLog.push_back("delete after " + std::to_string(releases()) + " release");
    }
};

TEST(CalendarCaptionTest, CreateMakesOneCaptionThatDestroyClears) {
    ASSERT_EQ(getCalendarCaption(), nullptr);
    CalendarCaption* caption = createCalendarCaption();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(createCalendarCaption(), caption);
    EXPECT_EQ(getCalendarCaption(), caption);
    destroyCalendarCaption();
    EXPECT_EQ(getCalendarCaption(), nullptr);
    destroyCalendarCaption();
    EXPECT_EQ(getCalendarCaption(), nullptr);
}

TEST(CalendarCaptionTest, DestroyReleasesThenDeletesOnce) {
    ASSERT_EQ(getCalendarCaption(), nullptr);
    g_captionLog.clear();
    setCalendarCaption(new LoggedCalendarCaption());
    ASSERT_NE(getCalendarCaption(), nullptr);
    destroyCalendarCaption();
    EXPECT_EQ(getCalendarCaption(), nullptr);
    destroyCalendarCaption();
    EXPECT_EQ(g_captionLog, (std::vector<std::string>{"delete after 1 release"}));

    // A caption set over another destroys the old one the same way.
    g_captionLog.clear();
    setCalendarCaption(new LoggedCalendarCaption());
    setCalendarCaption(new LoggedCalendarCaption());
    EXPECT_EQ(g_captionLog, (std::vector<std::string>{"delete after 1 release"}));
    destroyCalendarCaption();
    EXPECT_EQ(g_captionLog.size(), 2u);
}

}  // namespace
