#include "agendastore.h"

#include "notefiles.h"

#include <gtest/gtest.h>

using namespace vantor::agenda;

class AgendaStore : public notefiles::NoteFileTest {};

TEST_F(AgendaStore, AppendedItemReadsBack) {
    AgendaItem item;
    item.date = QDate(2026, 12, 12);
    item.time = QTime(14, 30);
    item.title = QStringLiteral("生日");
    item.repeat = Repeat::YearlyLunar;
    const auto id = AppendAgendaItem(path_, item);
    ASSERT_TRUE(id.ok());
    const auto items = ReadAgenda(path_);
    ASSERT_TRUE(items.ok());
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ(items->front().id, *id);
    EXPECT_EQ(items->front().repeat, Repeat::YearlyLunar);
}
