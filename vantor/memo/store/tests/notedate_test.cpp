/*
 * Tests ParseNoteDate and StoredNoteDate together: each typed text is parsed and, if accepted,
 * rendered in its stored form. That form is a zero-padded year-month-day, optionally followed by a
 * time with seconds. A second test shows that stored texts compare as strings in the same order as
 * their dates.
 */
#include "notedate.h"

#include <gtest/gtest.h>

using vantor::memo::ParseNoteDate;
using vantor::memo::StoredNoteDate;

namespace {

struct DateCase {
    const char* typed;
    const char* stored; // nullptr: refused
};

class NoteDateText : public testing::TestWithParam<DateCase> {};

TEST_P(NoteDateText, IsReadAsAUserMeansItOrRefused) {
    const DateCase& c = GetParam();
    const auto date = ParseNoteDate(QString::fromUtf8(c.typed));
    // A null stored text marks input that must be refused, and the case ends without rendering.
    if (!c.stored) {
        EXPECT_FALSE(date.has_value());
        return;
    }
    ASSERT_TRUE(date.has_value());
    EXPECT_EQ(StoredNoteDate(*date), QString::fromUtf8(c.stored));
}

// Slash, dot, year-month-day markers, outer spaces, single-digit fields and full-width digits are
// all accepted. A time gains seconds, but an exact midnight is dropped, so 2026-12-12 00:00 stores
// as the bare date.
INSTANTIATE_TEST_SUITE_P(
    Typed, NoteDateText,
    testing::Values(DateCase{"2026-12-12", "2026-12-12"}, DateCase{"2026-12-2", "2026-12-02"},
                    DateCase{"2026-1-2", "2026-01-02"}, DateCase{"2026/12/12", "2026-12-12"},
                    DateCase{"2026.3.4", "2026-03-04"}, DateCase{" 2026-12-12 ", "2026-12-12"},
                    DateCase{"2026年3月4日", "2026-03-04"}, DateCase{"2026年12月12", "2026-12-12"},
                    DateCase{"2024-02-29", "2024-02-29"}, DateCase{"0999-01-01", "0999-01-01"},
                    DateCase{"2026-12-12 8:30", "2026-12-12 08:30:00"},
                    DateCase{"2026-12-12T23:59:59", "2026-12-12 23:59:59"},
                    DateCase{"2026-12-12 00:00", "2026-12-12"},
                    DateCase{"2026-12-12 0:00:00", "2026-12-12"},
                    // Refused: no real date, half a date, mixed separators, other orders.
                    DateCase{"2026-02-30", nullptr}, DateCase{"2025-02-29", nullptr},
                    DateCase{"2026-13-01", nullptr}, DateCase{"2026-00-10", nullptr},
                    DateCase{"2026-12-00", nullptr}, DateCase{"abc", nullptr},
                    DateCase{"", nullptr}, DateCase{"   ", nullptr}, DateCase{"2026-12", nullptr},
                    DateCase{"2026-12/12", nullptr}, DateCase{"12/12/2026", nullptr},
                    DateCase{"26-12-12", nullptr}, DateCase{"2026-12-12 24:00", nullptr},
                    DateCase{"2026-12-12 12:60", nullptr}, DateCase{"2026-12-12x", nullptr},
                    DateCase{"0000-01-01", nullptr}, DateCase{"٢٠٢٦-12-12", nullptr},
                    DateCase{"２０２６／１２／１２", "2026-12-12"}));

TEST(NoteDateOrder, StoredTextsSortLikeTheDates) {
    const char* ascending[] = {"0999-12-31",          "2026-01-02",      "2026-01-10",
                               "2026-01-10 00:00:01", "2026-01-10 9:00", "2026-01-10 10:00",
                               "2026-02-01",          "9999-12-31"};
    // Only neighbours are compared. For example, 9:00 stores as 09:00:00, whose padding sorts it
    // before 10:00, and a bare date sorts before any time on that day because it is a prefix.
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto a = ParseNoteDate(QString::fromUtf8(ascending[i]));
        const auto b = ParseNoteDate(QString::fromUtf8(ascending[i + 1]));
        ASSERT_TRUE(a && b);
        EXPECT_LT(StoredNoteDate(*a), StoredNoteDate(*b)) << ascending[i];
    }
}

} // namespace
