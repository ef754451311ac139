#include "agendastore.h"
#include "desktopnotifier.h"
#include "notefiles.h"
#include "privatebus.h"
#include "reminderwindow.h"
#include "scheduler.h"
#include "traynotifier.h"

#include <QDBusArgument>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace vantor::reminders;
using testsupport::MockService;
using testsupport::PrivateBus;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

Reminder Sample(qint64 id, const char* title, const char* content, std::optional<QTime> time) {
    Reminder r;
    r.memoId = id;
    r.day = QDate(2026, 12, 12);
    r.item.id = id;
    r.item.date = r.day;
    r.item.time = time;
    r.item.title = QString::fromUtf8(title);
    r.item.content = QString::fromUtf8(content);
    r.item.remind = true;
    r.dueAt = QDateTime(r.day, time.value_or(QTime(9, 0)));
    return r;
}

// Waits until the mock has seen `count` calls of `method`.
bool WaitForCalls(const MockService& mock, const QString& method, int count) {
    return QTest::qWaitFor([&] { return mock.Arguments(method).size() >= count; }, 5000);
}

class Notifications : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bus_.Started()) << "dbus-daemon did not start";
        client_ = bus_.Connect();
        ASSERT_TRUE(client_.isConnected());
    }

    // A notification service on the private bus that answers Notify with id 42.
    void StartService(const QStringList& capabilities, bool refuseNotify = false) {
        host_ = bus_.Connect();
        mock_ = std::make_unique<MockService>(host_, kService, kPath);
        ASSERT_TRUE(mock_->Registered());
        mock_->SetAnswer(QStringLiteral("GetCapabilities"), {QVariant(capabilities), {}});
        if (refuseNotify)
            mock_->SetAnswer(QStringLiteral("Notify"),
                             {{}, QStringLiteral("org.freedesktop.DBus.Error.Failed")});
        else
            mock_->SetAnswer(QStringLiteral("Notify"), {QVariant::fromValue(uint(42)), {}});
    }

    // What the service sends when the user clicks a notification (or one of its buttons).
    void Click(uint id, const QString& action) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        ASSERT_TRUE(host_.send(signal));
    }

    PrivateBus bus_;
    QDBusConnection client_{QString()};
    QDBusConnection host_{QString()};
    std::unique_ptr<MockService> mock_;
    WindowNotifier fallback_;
};

} // namespace

TEST_F(Notifications, ShowTitleDateAndContentStartAndOpenTheMemoOnClick) {
    StartService({"actions", "body"});
    DesktopNotifier notifier([this] { return client_; }, &fallback_);
    QSignalSpy activated(&notifier, &Notifier::activated);
    notifier.Show(Sample(7, "开会", "第一行\n第二行 <b>&", QTime(14, 30)));
    ASSERT_TRUE(WaitForCalls(*mock_, QStringLiteral("Notify"), 1));
    const QVariantList first = mock_->Arguments(QStringLiteral("Notify")).front();
    ASSERT_EQ(first.size(), 8);
    EXPECT_EQ(first[0].toString(), QStringLiteral("Vantor"));
    EXPECT_EQ(first[1].toUInt(), 0u);
    EXPECT_EQ(first[3].toString(), QStringLiteral("开会"));
    // Without body-markup the text goes as it is.
    EXPECT_EQ(first[4].toString(), QStringLiteral("2026-12-12 14:30\n第一行\n第二行 <b>&"));
    EXPECT_EQ(first[5].toStringList(), (QStringList{"default", "查看备忘录"}));
    EXPECT_EQ(first[7].toInt(), 0);

    // The user clicks the notification (id 42 from the mock): the memo is asked for. The click
    // is sent until the notifier has taken in the id from the reply. Another action does nothing.
    Click(42, QStringLiteral("other"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Click(42, QStringLiteral("default"));
            return activated.wait(100);
        },
        5000));
    EXPECT_EQ(activated[0][0].toLongLong(), 7);
    // A notification that is not ours: nothing but (late copies of) the clicks above arrives.
    Click(99, QStringLiteral("default"));
    activated.wait(300);
    for (const QList<QVariant>& call : activated)
        EXPECT_EQ(call[0].toLongLong(), 7);

    // An empty title gets a neutral summary; long content is cut with an ellipsis.
    const QString longContent = QString(130, QChar(0x5b57)); // 130 × 字
    notifier.Show(Sample(8, "", longContent.toUtf8().constData(), std::nullopt));
    ASSERT_TRUE(WaitForCalls(*mock_, QStringLiteral("Notify"), 2));
    const QVariantList second = mock_->Arguments(QStringLiteral("Notify")).back();
    EXPECT_EQ(second[3].toString(), QStringLiteral("备忘录提示"));
    EXPECT_EQ(second[4].toString(),
              QStringLiteral("2026-12-12\n") + QString(120, QChar(0x5b57)) + QStringLiteral("…"));
    // The service was asked once what it reads, not once per reminder.
    EXPECT_EQ(mock_->Arguments(QStringLiteral("GetCapabilities")).size(), 1);
    EXPECT_FALSE(fallback_.Window());
}

TEST_F(Notifications, EscapeTheBodyForAServiceThatReadsMarkup) {
    StartService({"actions", "body", "body-markup"});
    DesktopNotifier notifier([this] { return client_; }, &fallback_);
    notifier.Show(Sample(7, "<开会>", "a<b>&c", QTime(14, 30)));
    ASSERT_TRUE(WaitForCalls(*mock_, QStringLiteral("Notify"), 1));
    const QVariantList call = mock_->Arguments(QStringLiteral("Notify")).front();
    EXPECT_EQ(call[3].toString(), QStringLiteral("<开会>")); // the summary is never markup
    EXPECT_EQ(call[4].toString(), QStringLiteral("2026-12-12 14:30\na&lt;b&gt;&amp;c"));
}

namespace {

enum class Missing { NoService, ServiceRefuses, NoBus };

class WithoutNotifications : public Notifications, public testing::WithParamInterface<Missing> {};

} // namespace

TEST_P(WithoutNotifications, TheProgramsOwnWindowShowsTheReminder) {
    if (GetParam() == Missing::ServiceRefuses)
        StartService({"actions"}, true);
    const QDBusConnection nowhere(QStringLiteral("not-connected"));
    DesktopNotifier notifier([&] { return GetParam() == Missing::NoBus ? nowhere : client_; },
                             &fallback_);
    QSignalSpy activated(&notifier, &Notifier::activated);
    notifier.Show(Sample(7, "开会", "带上材料", QTime(14, 30)));
    notifier.Show(Sample(9, "交电费", "", std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fallback_.Window() && fallback_.Window()->lstreminders->count() == 2; },
        8000));

    ReminderWindow* window = fallback_.Window();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("备忘录提示"));
    // In the order they fell due (the notifications may fail in any order).
    EXPECT_EQ(window->lstreminders->item(0)->text(), QStringLiteral("2026-12-12  交电费"));
    EXPECT_EQ(window->lstreminders->item(1)->text(), QStringLiteral("2026-12-12 14:30  开会"));
    // Picking one shows its content and opens it on "查看".
    window->lstreminders->setCurrentRow(1);
    EXPECT_EQ(window->lblcontent->text(), QStringLiteral("带上材料"));
    QTest::mouseClick(window->cmdview, Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toLongLong(), 7);

    // Closed, it starts afresh with the next reminder.
    QTest::mouseClick(window->cmdclose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    notifier.Show(Sample(10, "买菜", "", std::nullopt));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 8000));
    EXPECT_EQ(window->lstreminders->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WithoutNotifications,
                         testing::Values(Missing::NoService, Missing::ServiceRefuses,
                                         Missing::NoBus),
                         [](const testing::TestParamInfo<Missing>& info) {
                             switch (info.param) {
                             case Missing::NoService:
                                 return std::string("NoService");
                             case Missing::ServiceRefuses:
                                 return std::string("ServiceRefuses");
                             case Missing::NoBus:
                                 break;
                             }
                             return std::string("NoBus");
                         });

TEST(TrayBalloon, WithoutANotificationAreaTheProgramsOwnWindowShowsTheReminder) {
    // The offscreen platform has no notification area, like a desktop without a tray host.
    WindowNotifier fallback;
    TrayNotifier notifier(&fallback);
    QSignalSpy activated(&notifier, &Notifier::activated);
    notifier.Show(Sample(7, "开会", "带上材料", QTime(14, 30)));
    ASSERT_TRUE(fallback.Window());
    ASSERT_EQ(fallback.Window()->lstreminders->count(), 1);
    QTest::mouseClick(fallback.Window()->cmdview, Qt::LeftButton);
    ASSERT_EQ(activated.count(), 1);
    EXPECT_EQ(activated[0][0].toLongLong(), 7);
}

namespace {

class SetClock : public clocks::Clock {
public:
    QDateTime Now() const override { return now; }
    qint64 SteadyMs() const override { return 0; }
    QDateTime now;
};

// The scheduler on an injected clock and the desktop notifier against the mock service: what
// reaches the desktop, run by run.
class RemindersOnTheBus : public notefiles::NoteFileTest {
protected:
    void SetUp() override {
        NoteFileTest::SetUp();
        ASSERT_TRUE(bus_.Started()) << "dbus-daemon did not start";
        client_ = bus_.Connect();
        mock_ = std::make_unique<MockService>(bus_.Connect(), kService, kPath);
        ASSERT_TRUE(mock_->Registered());
        mock_->SetAnswer(QStringLiteral("GetCapabilities"), {QVariant(QStringList{"actions"}), {}});
        mock_->SetAnswer(QStringLiteral("Notify"), {QVariant::fromValue(uint(1)), {}});
    }

    void Add(QDate date, std::optional<QTime> time, const char* title) {
        vantor::agenda::AgendaItem item;
        item.date = date;
        item.time = time;
        item.title = QString::fromUtf8(title);
        item.remind = true;
        ASSERT_TRUE(vantor::agenda::AppendAgendaItem(path_, item).ok());
    }

    // The summaries of the notifications sent since the last call, once the bus has carried them.
    QStringList Sent(int expected) {
        (void)QTest::qWaitFor(
            [&] { return mock_->Arguments(QStringLiteral("Notify")).size() >= seen_ + expected; },
            expected > 0 ? 5000 : 300);
        QStringList summaries;
        const QList<QVariantList> calls = mock_->Arguments(QStringLiteral("Notify"));
        for (int i = seen_; i < calls.size(); ++i)
            summaries << calls[i][3].toString();
        seen_ = static_cast<int>(calls.size());
        return summaries;
    }

    PrivateBus bus_;
    QDBusConnection client_{QString()};
    std::unique_ptr<MockService> mock_;
    int seen_ = 0;
};

} // namespace

TEST_F(RemindersOnTheBus, ReachTheDesktopOnceAcrossMinutesRestartsAndClockJumps) {
    Add(QDate(2026, 12, 9), QTime(20, 0), "三天前错过的");
    Add(QDate(2026, 12, 12), QTime(14, 30), "开会");
    Add(QDate(2026, 12, 13), std::nullopt, "明天");
    SetClock clock;
    WindowNotifier fallback;
    {
        // First run, started at noon: the missed one comes at start.
        clock.now = QDateTime(QDate(2026, 12, 12), QTime(12, 0));
        DesktopNotifier notifier([this] { return client_; }, &fallback);
        ReminderScheduler scheduler(path_, clock, notifier);
        scheduler.Check();
        EXPECT_EQ(Sent(1), QStringList{"三天前错过的"});
        clock.now = QDateTime(QDate(2026, 12, 12), QTime(14, 29, 59));
        scheduler.Check();
        EXPECT_EQ(Sent(0), QStringList{});
        clock.now = QDateTime(QDate(2026, 12, 12), QTime(14, 30));
        scheduler.Check();
        scheduler.Check();
        EXPECT_EQ(Sent(1), QStringList{"开会"});
    }
    {
        // After a restart nothing comes again; a jump a day forward brings tomorrow's, a jump
        // back brings nothing twice.
        clock.now = QDateTime(QDate(2026, 12, 12), QTime(15, 0));
        DesktopNotifier notifier([this] { return client_; }, &fallback);
        ReminderScheduler scheduler(path_, clock, notifier);
        scheduler.Check();
        EXPECT_EQ(Sent(0), QStringList{});
        clock.now = QDateTime(QDate(2026, 12, 13), QTime(15, 0));
        scheduler.Check();
        EXPECT_EQ(Sent(1), QStringList{"明天"});
        clock.now = QDateTime(QDate(2026, 12, 12), QTime(14, 0));
        scheduler.Check();
        clock.now = QDateTime(QDate(2026, 12, 13), QTime(16, 0));
        scheduler.Check();
        EXPECT_EQ(Sent(0), QStringList{});
    }
    EXPECT_FALSE(fallback.Window());
}
