#include "httpdate.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using vantor::timesync::CutDateText;
using vantor::timesync::ReadDateHeader;
using vantor::timesync::UtcTime;

namespace {

struct CutCase {
    const char* value;
    const char* cut;
};

TEST(CutDateText, KeepsTheTextBetweenTheFirstCommaAndGmt) {
    const CutCase cases[] = {
        {"Sun, 06 Dec 2026 16:15:49 GMT", "06 Dec 2026 16:15:49"},
        {"Sun, 06 Dec 2026 16:15:49 gmt", "06 Dec 2026 16:15:49"},
        {"Sun, 06 Dec 2026 16:15:49 Gmt trailing", "06 Dec 2026 16:15:49"},
        {"06 Dec 2026 16:15:49 GMT", "06 Dec 2026 16:15:49"},  // no comma: all of it
        {"Sun, 06 Dec 2026 16:15:49", "06 Dec 2026 16:15:49"}, // no GMT: up to the end
        {"a, b, c GMT", "b, c"},                               // only the first comma counts
        {"", ""},
        {",GMT", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CutDateText(c.value), c.cut) << c.value;
}

struct ReadCase {
    const char* value;
    std::optional<UtcTime> expected;
};

TEST(ReadDateHeader, TableOfForms) {
    const UtcTime example{2026, 12, 6, 16, 15, 49};
    const ReadCase cases[] = {
        // The usual server form and its variants.
        {"Sun, 06 Dec 2026 16:15:49 GMT", example},
        {"Sun, 06 Dec 2026 16:15:49 gmt", example},
        {"Sun, 6 Dec 2026 16:15:49 GMT", example},
        {"Sun,06 DEC 2026 16:15:49GMT", example},
        {"  Sun, 06 Dec 2026 16:15:49 GMT  ", example},
        {"Sun, 06 December 2026 16:15:49 GMT", example},
        {"Sun, 06 Dec 2026   16:15:49 GMT", example},
        // Older forms servers may still send.
        {"Sunday, 06-Dec-26 16:15:49 GMT", example},
        {"Sun Dec  6 16:15:49 2026", example},
        {"Thursday, 01-Jan-70 00:00:00 GMT", UtcTime{1970, 1, 1, 0, 0, 0}},
        // Edges of the calendar.
        {"Tue, 29 Feb 2028 23:59:59 GMT", UtcTime{2028, 2, 29, 23, 59, 59}},
        {"Fri, 31 Dec 9999 23:59:59 GMT", UtcTime{9999, 12, 31, 23, 59, 59}},
        {"Wed, 01 Jan 1970 00:00:00 GMT", UtcTime{1970, 1, 1, 0, 0, 0}},
        // Not a time: nothing.
        {"", std::nullopt},
        {"GMT", std::nullopt},
        {"garbage", std::nullopt},
        {"Sun, garbage GMT", std::nullopt},
        {"Sun, 06 Dex 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 06 Dec 26 16:15:49 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 16:15 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 16:15:49:00 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 16:5:49 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 16:15:49 extra GMT", std::nullopt},
        {"Sun, 31 Feb 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 29 Feb 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 29 Feb 2100 16:15:49 GMT", std::nullopt},
        {"Sun, 00 Dec 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 24:00:00 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 23:60:00 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 23:59:60 GMT", std::nullopt},
        {"Sun, 06 Dec 1969 23:59:59 GMT", std::nullopt},
        {"Sun, -6 Dec 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 06 Dec 99999 16:15:49 GMT", std::nullopt},
        {"Sun, 0x6 Dec 2026 16:15:49 GMT", std::nullopt},
        {"Sun, 06-Dec-2026-1 16:15:49 GMT", std::nullopt},
        {"Sun, 06 Dec 2026 16:15:49 GMT", example}, // and once more after the failures
    };
    for (const auto& c : cases) {
        const auto got = ReadDateHeader(c.value);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.value << '"';
        if (got) {
            EXPECT_EQ(*got, *c.expected) << c.value;
        }
    }
}

TEST(ReadDateHeader, BytesThatAreNotTextDoNotUpsetIt) {
    const std::string withNul("Sun, 06 Dec\0 2026 16:15:49 GMT", 31);
    EXPECT_FALSE(ReadDateHeader(withNul).has_value());
    EXPECT_FALSE(ReadDateHeader("\xff\xfe, \x80\x81 GMT").has_value());
    EXPECT_FALSE(ReadDateHeader(std::string(100000, ',')).has_value());
}

} // namespace
