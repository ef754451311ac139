#include "occurrences.h"

#include <gtest/gtest.h>

using vantor::agenda::AgendaItem;
using vantor::agenda::Occurrences;
using vantor::agenda::Repeat;

TEST(Occurrences, PlainMemoOccursOnItsOwnDate) {
    AgendaItem item;
    item.date = QDate(2026, 12, 12);
    EXPECT_EQ(Occurrences(item, QDate(2026, 1, 1), QDate(2027, 12, 31)),
              std::vector<QDate>{QDate(2026, 12, 12)});
}
