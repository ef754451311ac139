// The stand-ins for libical's functions: the library is not loaded before the first call, and
// calls that pass and return strings, structures and pointers reach it intact.
#include <libical/ical.h>

#include "mapped.h"

#include <gtest/gtest.h>

namespace {

TEST(LazyIcal, LoadedByTheFirstCallAndCallsArriveIntact) {
    EXPECT_FALSE(Mapped("libical"));

    icalcomponent* event = icalcomponent_new_from_string(
        "BEGIN:VEVENT\r\nUID:1@vantor\r\nDTSTART;VALUE=DATE:20261212\r\nSUMMARY:生日\r\n"
        "END:VEVENT\r\n");
    ASSERT_NE(event, nullptr);
    EXPECT_TRUE(Mapped("libical"));

    EXPECT_STREQ(icalcomponent_get_summary(event), "生日");
    // A structure returned in memory, and one passed by value.
    const icaltimetype start = icalcomponent_get_dtstart(event);
    EXPECT_EQ(start.year, 2026);
    EXPECT_EQ(start.month, 12);
    EXPECT_EQ(start.day, 12);
    EXPECT_EQ(icaltime_day_of_week(start), 7); // a Saturday
    icalcomponent_free(event);
}

} // namespace
