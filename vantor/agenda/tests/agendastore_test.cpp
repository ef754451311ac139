#include "agendastore.h"

#include "notecheck.h"
#include "notefiles.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vantor::agenda;
using notefiles::Query;
using vantor::memo::NoteErrorKind;

namespace {

AgendaItem makeItem(const QDate& date, const QString& title, Repeat repeat = Repeat::None,
                    std::optional<QTime> time = std::nullopt) {
    AgendaItem item;
    item.date = date;
    item.time = time;
    item.title = title;
    item.content = title + QStringLiteral(" 的内容");
    item.repeat = repeat;
    return item;
}

QStringList titles(const std::vector<AgendaItem>& items) {
    QStringList list;
    for (const AgendaItem& item : items)
        list << item.title;
    return list;
}

} // namespace

class AgendaStore : public notefiles::NoteFileTest {
protected:
    qint64 append(const AgendaItem& item) {
        const auto id = AppendAgendaItem(path_, item);
        EXPECT_TRUE(id.ok()) << (id ? "" : id.error().detail.toStdString());
        return id ? *id : 0;
    }
    QStringList rules() { return Query(path_, "SELECT id || ':' || rule FROM memo_repeat"); }
};

TEST_F(AgendaStore, EveryFieldReadsBackAsWritten) {
    AgendaItem item = makeItem(QDate(2026, 12, 12), QStringLiteral("妈妈生日 'x'"),
                               Repeat::YearlyLunar, QTime(14, 30));
    item.remind = true;
    item.id = append(item);
    const auto read = ReadAgendaItem(path_, item.id);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->date, item.date);
    EXPECT_EQ(read->time, QTime(14, 30));
    EXPECT_EQ(read->title, item.title);
    EXPECT_EQ(read->content, item.content);
    EXPECT_TRUE(read->remind);
    EXPECT_EQ(read->repeat, Repeat::YearlyLunar);
    // The memo book's own columns keep their meaning.
    EXPECT_EQ(Query(path_, "SELECT sdate || '|' || stip FROM beiwang"),
              QStringList{QStringLiteral("2026-12-12 14:30:00|是")});
    EXPECT_EQ(rules(), QStringList{QStringLiteral("%1:yearly-lunar").arg(item.id)});
}

// A memo file from before repeats: only beiwang. It reads, and its first write adds the rule
// table without touching the memos already there.
TEST_F(AgendaStore, OlderFileWithoutTheRuleTable) {
    ASSERT_TRUE(vantor::memo::AppendNote(path_, QStringLiteral("2026-12-12"),
                                         QStringLiteral("旧的"), QString(), QStringLiteral("否")));
    const auto before = ReadAgenda(path_);
    ASSERT_TRUE(before.ok());
    ASSERT_EQ(titles(*before), QStringList{QStringLiteral("旧的")});
    EXPECT_EQ(before->front().repeat, Repeat::None);
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 12)).value(), 1);

    append(makeItem(QDate(2026, 1, 1), QStringLiteral("新的"), Repeat::YearlySolar));
    const auto after = ReadAgenda(path_);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(titles(*after), (QStringList{QStringLiteral("旧的"), QStringLiteral("新的")}));
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM memo_repeat"), QStringList{QStringLiteral("1")});
}

TEST_F(AgendaStore, UpdateRewritesTheSameRow) {
    const qint64 id =
        append(makeItem(QDate(2026, 12, 12), QStringLiteral("旧"), Repeat::YearlySolar));
    const qint64 other = append(makeItem(QDate(2026, 12, 13), QStringLiteral("别的")));

    AgendaItem changed =
        makeItem(QDate(2027, 2, 3), QStringLiteral("新"), Repeat::YearlyLunar, QTime(9, 5));
    changed.id = id;
    changed.remind = true;
    ASSERT_TRUE(UpdateAgendaItem(path_, changed).ok());
    auto read = ReadAgendaItem(path_, id);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->date, QDate(2027, 2, 3));
    EXPECT_EQ(read->time, QTime(9, 5));
    EXPECT_EQ(read->title, QStringLiteral("新"));
    EXPECT_TRUE(read->remind);
    EXPECT_EQ(read->repeat, Repeat::YearlyLunar);
    EXPECT_EQ(notefiles::RowCount(path_), 2);

    // Back to no repeat and no time: the rule row goes, the other memo is untouched.
    changed.repeat = Repeat::None;
    changed.time.reset();
    ASSERT_TRUE(UpdateAgendaItem(path_, changed).ok());
    read = ReadAgendaItem(path_, id);
    EXPECT_EQ(read->repeat, Repeat::None);
    EXPECT_EQ(read->time, std::nullopt);
    EXPECT_TRUE(rules().isEmpty());
    EXPECT_EQ(ReadAgendaItem(path_, other)->title, QStringLiteral("别的"));
}

TEST_F(AgendaStore, UpdateOfADeletedMemoWritesNothing) {
    const qint64 id = append(makeItem(QDate(2026, 12, 12), QStringLiteral("删")));
    ASSERT_TRUE(vantor::memo::RemoveNote(path_, QString::number(id)));
    AgendaItem changed = makeItem(QDate(2026, 12, 12), QStringLiteral("改"), Repeat::YearlySolar);
    changed.id = id;
    const auto updated = UpdateAgendaItem(path_, changed);
    ASSERT_FALSE(updated.ok());
    EXPECT_EQ(updated.error().kind, NoteErrorKind::NoSuchRow);
    EXPECT_EQ(notefiles::RowCount(path_), 0);
    EXPECT_TRUE(rules().isEmpty());
    EXPECT_EQ(ReadAgendaItem(path_, id).error().kind, NoteErrorKind::NoSuchRow);
}

TEST_F(AgendaStore, InvalidDateWritesNothing) {
    const auto added = AppendAgendaItem(path_, makeItem(QDate(), QStringLiteral("x")));
    ASSERT_FALSE(added.ok());
    EXPECT_EQ(added.error().kind, NoteErrorKind::Date);
    EXPECT_EQ(notefiles::RowCount(path_), 0);
}

TEST_F(AgendaStore, MissingFileIsAnOpenError) {
    const QString missing = dir_.filePath(QStringLiteral("none.db"));
    EXPECT_EQ(ReadAgenda(missing).error().kind, NoteErrorKind::Open);
    EXPECT_EQ(
        AppendAgendaItem(missing, makeItem(QDate(2026, 1, 1), QStringLiteral("x"))).error().kind,
        NoteErrorKind::Open);
    EXPECT_FALSE(QFile::exists(missing));
}

// The memo book's delete leaves the rule (and a remembered reminder) behind: readers do not
// see it, and the next write drops it.
TEST_F(AgendaStore, RowsOfDeletedMemosAreIgnoredThenDropped) {
    const qint64 gone =
        append(makeItem(QDate(2020, 12, 12), QStringLiteral("删"), Repeat::YearlySolar));
    ASSERT_TRUE(Query(path_, "CREATE TABLE memo_reminded (id INTEGER NOT NULL, occurrence TEXT"
                             " NOT NULL, PRIMARY KEY (id, occurrence))")
                    .isEmpty());
    const QByteArray remember =
        QStringLiteral("INSERT INTO memo_reminded VALUES (%1, '2026-12-12')").arg(gone).toUtf8();
    ASSERT_TRUE(Query(path_, remember.constData()).isEmpty());
    ASSERT_TRUE(vantor::memo::RemoveNote(path_, QString::number(gone)));

    EXPECT_TRUE(ReadAgenda(path_)->empty());
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 12)).value(), 0);
    EXPECT_TRUE(ReadAgendaBetween(path_, QDate(2026, 12, 1), QDate(2026, 12, 31))->empty());
    EXPECT_EQ(rules().size(), 1);

    append(makeItem(QDate(2026, 1, 1), QStringLiteral("新")));
    EXPECT_TRUE(rules().isEmpty());
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM memo_reminded"), QStringList{QStringLiteral("0")});
}

// A rule table without the copy of the memos' dates (as the first builds of the agenda made
// it) is read through the memo table, and gains the copy on the next write.
TEST_F(AgendaStore, RuleTableWithoutDateCopy) {
    ASSERT_TRUE(vantor::memo::AppendNote(path_, QStringLiteral("2020-12-12"),
                                         QStringLiteral("旧规则"), QString(),
                                         QStringLiteral("是")));
    ASSERT_TRUE(
        Query(path_, "CREATE TABLE memo_repeat (id INTEGER PRIMARY KEY, rule TEXT NOT NULL)")
            .isEmpty());
    ASSERT_TRUE(
        Query(path_, "INSERT INTO memo_repeat SELECT id, 'yearly-solar' FROM beiwang").isEmpty());
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 12)).value(), 1);

    append(makeItem(QDate(2026, 1, 1), QStringLiteral("新")));
    EXPECT_EQ(Query(path_, "SELECT sdate FROM memo_repeat"),
              QStringList{QStringLiteral("2020-12-12")});
    const auto due = ReadAgendaOn(path_, QDate(2026, 12, 12));
    ASSERT_TRUE(due.ok());
    EXPECT_EQ(titles(*due), QStringList{QStringLiteral("旧规则")});
}

// A memo whose date was changed outside the agenda keeps its new date; the rule row's old copy
// is not believed.
TEST_F(AgendaStore, RuleRowWithAnOutdatedDateCopy) {
    const qint64 id =
        append(makeItem(QDate(2020, 12, 12), QStringLiteral("改过日期"), Repeat::YearlySolar));
    const QByteArray move =
        QStringLiteral("UPDATE beiwang SET sdate = '2026-12-20' WHERE id = %1").arg(id).toUtf8();
    ASSERT_TRUE(Query(path_, move.constData()).isEmpty());
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 12)).value(), 0);
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 20)).value(), 1);
    const auto month = ReadAgendaBetween(path_, QDate(2026, 12, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(month.ok());
    ASSERT_EQ(month->size(), 1u);
    EXPECT_EQ(month->front().day, QDate(2026, 12, 20));
    EXPECT_EQ(month->front().item.title, QStringLiteral("改过日期"));
}

TEST_F(AgendaStore, UnknownRuleRepeatsNothing) {
    const qint64 id =
        append(makeItem(QDate(2020, 12, 12), QStringLiteral("x"), Repeat::YearlySolar));
    ASSERT_TRUE(Query(path_, "UPDATE memo_repeat SET rule = 'weekly'").isEmpty());
    EXPECT_EQ(ReadAgendaItem(path_, id)->repeat, Repeat::None);
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 12, 12)).value(), 0);
}

// Today's memos: dated today whatever the time of day, and repeating ones that occur today,
// each once.
TEST_F(AgendaStore, MemosDueOnADay) {
    const QDate day(2026, 2, 16); // 腊月廿九, the last day of 腊月 in 2025
    append(makeItem(day, QStringLiteral("全天")));
    append(makeItem(day, QStringLiteral("下午"), Repeat::None, QTime(14, 30)));
    append(makeItem(day, QStringLiteral("今天起每年"), Repeat::YearlySolar, QTime(8, 0)));
    append(makeItem(QDate(2020, 2, 16), QStringLiteral("公历"), Repeat::YearlySolar));
    append(makeItem(QDate(2024, 2, 9), QStringLiteral("除夕"), Repeat::YearlyLunar));
    append(makeItem(QDate(2026, 2, 17), QStringLiteral("明天")));
    append(makeItem(QDate(2027, 2, 16), QStringLiteral("明年"), Repeat::YearlySolar));
    append(makeItem(QDate(2025, 2, 17), QStringLiteral("去年"), Repeat::None));

    const auto due = ReadAgendaOn(path_, day);
    ASSERT_TRUE(due.ok());
    EXPECT_EQ(titles(*due),
              (QStringList{QStringLiteral("全天"), QStringLiteral("公历"), QStringLiteral("除夕"),
                           QStringLiteral("今天起每年"), QStringLiteral("下午")}));
    EXPECT_EQ(CountAgendaOn(path_, day).value(), 5);
    EXPECT_EQ(CountAgendaOn(path_, QDate(2026, 2, 18)).value(), 0);
}

TEST_F(AgendaStore, OccurrencesInASpan) {
    append(makeItem(QDate(2024, 2, 9), QStringLiteral("除夕"), Repeat::YearlyLunar));
    append(makeItem(QDate(2026, 2, 1), QStringLiteral("二月一日"), Repeat::None, QTime(10, 0)));
    append(makeItem(QDate(2026, 3, 1), QStringLiteral("三月")));

    const auto month = ReadAgendaBetween(path_, QDate(2026, 2, 1), QDate(2026, 2, 28));
    ASSERT_TRUE(month.ok());
    ASSERT_EQ(month->size(), 2u);
    EXPECT_EQ(month->at(0).day, QDate(2026, 2, 1));
    EXPECT_EQ(month->at(1).day, QDate(2026, 2, 16));
    EXPECT_EQ(month->at(1).item.title, QStringLiteral("除夕"));
    EXPECT_EQ(month->at(1).item.content, QStringLiteral("除夕 的内容"));
    // For the calendar's marks: titles without contents, the same days.
    const auto marks =
        ReadAgendaBetween(path_, QDate(2026, 2, 1), QDate(2026, 2, 28), AgendaDetail::Titles);
    ASSERT_TRUE(marks.ok());
    ASSERT_EQ(marks->size(), 2u);
    EXPECT_EQ(marks->at(1).item.title, QStringLiteral("除夕"));
    EXPECT_TRUE(marks->at(1).item.content.isEmpty());

    // A long span goes year by year.
    const auto years = ReadAgendaBetween(path_, QDate(2024, 1, 1), QDate(2026, 12, 31));
    ASSERT_TRUE(years.ok());
    QList<QDate> days;
    for (const AgendaOccurrence& o : *years)
        days << o.day;
    EXPECT_EQ(days, (QList<QDate>{QDate(2024, 2, 9), QDate(2025, 1, 28), QDate(2026, 2, 1),
                                  QDate(2026, 2, 16), QDate(2026, 3, 1)}));
}

// The agenda's reads and writes go through the store's own safeguards: the damage check before
// the first operation, the day's copy before the first write, and the size limits.
TEST_F(AgendaStore, ReadsAndWritesKeepTheStoresSafeguards) {
    append(makeItem(QDate(2026, 12, 12), QStringLiteral("交电费")));
    EXPECT_TRUE(QFile::exists(path_ + QStringLiteral(".bak-") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));

    AgendaItem tooLong = makeItem(QDate(2026, 12, 13), QString(201, QLatin1Char('x')));
    const auto refused = AppendAgendaItem(path_, tooLong);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().kind, NoteErrorKind::TooLong);
    EXPECT_EQ(Query(path_, "SELECT count(*) FROM beiwang"), QStringList{QStringLiteral("1")});

    const QString emptied = dir_.filePath(QStringLiteral("emptied.db"));
    ASSERT_TRUE(QFile::copy(path_, emptied));
    ASSERT_TRUE(QFile::resize(emptied, 0));
    EXPECT_FALSE(CountAgendaOn(emptied, QDate(2026, 12, 12)).ok());
    EXPECT_TRUE(vantor::memo::IsNoteDbDamaged(emptied));
}
