// The train tab and the timetable window against a timetable service on 127.0.0.1. Needs a real
// X server: the browser engine draws the result page.
#include "forms.h"
#include "localhttpserver.h"
#include "messages.h"
#include "trainfrm.h"
#include "traintab.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using testsupport::HttpRequest;
using testsupport::HttpResponse;
using testsupport::LocalHttpServer;
using namespace vantor::train;

namespace {

const QByteArray kBeijingShanghai =
    "/chaxun/result.asp?txtchufa=%B1%B1%BE%A9&txtdaoda=%C9%CF%BA%A3";

// The train tab's controls as the main window holds them, a timetable and a ticketing service.
class TrainWindows : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages.append(m); });
        qputenv("VANTOR_TRAIN_URL", server.url().toString().toUtf8());
        qputenv("VANTOR_TICKET_URL", server.url(QStringLiteral("/tickets/")).toString().toUtf8());
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(txtstart), static_cast<QWidget*>(txtstop),
                           static_cast<QWidget*>(Command1), static_cast<QWidget*>(link)})
            layout->addWidget(w);
        QObject::connect(Command1, &QPushButton::clicked, &tab, &TrainTab::Command1_Click);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override {
        if (trainfrm* form = trainfrm::Instance()) {
            form->close();
            QTRY_VERIFY(trainfrm::Instance() == nullptr);
        }
        vantor::forms::ShowTrainPage = nullptr;
        vantor::SetMessageSink(nullptr);
        qunsetenv("VANTOR_TRAIN_URL");
        qunsetenv("VANTOR_TICKET_URL");
    }

    void activate(QWidget* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTRY_VERIFY(w->isActiveWindow());
    }

    // Waits for the next request the service receives (icons aside) and gives its target.
    QByteArray nextRequest() {
        const auto isPage = [](const HttpRequest& r) { return !r.target.endsWith(".ico"); };
        const auto found = QTest::qWaitFor(
            [&] {
                while (served < server.requests().size()) {
                    if (isPage(server.requests()[served++])) {
                        pending = server.requests()[served - 1].target;
                        return true;
                    }
                }
                return false;
            },
            20000);
        return found ? pending : QByteArray("(no request)");
    }

    LocalHttpServer server{[](const HttpRequest&) {
        return HttpResponse::html("<html><body>timetable</body></html>");
    }};
    qsizetype served = 0;
    QByteArray pending;
    QList<vantor::MessageRecord> messages;
    QWidget window;
    QLineEdit* txtstart = new QLineEdit(&window);
    QLineEdit* txtstop = new QLineEdit(&window);
    QPushButton* Command1 = new QPushButton(QStringLiteral("查 询"), &window);
    QLabel* link = new QLabel(QStringLiteral(">>12306火车订票官方网站"), &window);
    TrainTab tab{txtstart, txtstop, Command1, link, &window};
};

TEST_F(TrainWindows, QueryFromTheTabFillsTheTimetableWindowAndShowsTheResult) {
    txtstart->setText(QStringLiteral("  北京 "));
    txtstop->setText(QStringLiteral("上海  "));
    QTest::mouseClick(Command1, Qt::LeftButton);

    trainfrm* form = trainfrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->isModal());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("火车时刻查询"));
    EXPECT_TRUE(form->web1->Silent());
    EXPECT_EQ(form->txtstart->text(), QStringLiteral("北京"));
    EXPECT_EQ(form->txtstop->text(), QStringLiteral("上海"));
    EXPECT_EQ(nextRequest(), kBeijingShanghai);
    EXPECT_TRUE(messages.isEmpty());

    // A second query reuses the window and replaces its page; the boxes are independent.
    txtstart->setText(QStringLiteral("天津"));
    QTest::mouseClick(Command1, Qt::LeftButton);
    EXPECT_EQ(trainfrm::Instance(), form);
    EXPECT_EQ(nextRequest(), "/chaxun/result.asp?txtchufa=%CC%EC%BD%F2&txtdaoda=%C9%CF%BA%A3");
    form->txtstart->setText(QStringLiteral("广州"));
    EXPECT_EQ(txtstart->text(), QStringLiteral("天津"));
}

TEST_F(TrainWindows, EmptyBoxesOnTheTabAreRefusedButSpacesPass) {
    struct Case {
        const char* from;
        const char* to;
    };
    for (const Case& c : {Case{"", "上海"}, Case{"北京", ""}, Case{"", ""}}) {
        messages.clear();
        txtstart->setText(QString::fromUtf8(c.from));
        txtstop->setText(QString::fromUtf8(c.to));
        tab.Command1_Click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, QStringLiteral("提示"));
        EXPECT_EQ(messages[0].text, QStringLiteral("请输入出发站和终点站！"));
        EXPECT_EQ(messages[0].icon, vantor::MessageIcon::Information);
        EXPECT_EQ(trainfrm::Instance(), nullptr);
    }
    messages.clear();
    txtstart->setText(QStringLiteral("   "));
    txtstop->setText(QStringLiteral("上海"));
    tab.Command1_Click();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(nextRequest(), "/chaxun/result.asp?txtchufa=&txtdaoda=%C9%CF%BA%A3");
}

TEST_F(TrainWindows, EnterMovesToTheArrivalBoxThenQueriesOnTheTab) {
    txtstart->setText(QStringLiteral("北京"));
    txtstop->setText(QStringLiteral("上海"));
    activate(&window);
    txtstart->setFocus();
    QTest::keyClick(txtstart, Qt::Key_Return);
    EXPECT_TRUE(txtstop->hasFocus());
    QTest::keyClick(txtstop, Qt::Key_Enter); // the keypad's Enter as well
    ASSERT_NE(trainfrm::Instance(), nullptr);
    EXPECT_EQ(nextRequest(), kBeijingShanghai);
}

TEST_F(TrainWindows, TheTimetableWindowQueriesItsOwnBoxesWithoutTheEmptyTest) {
    txtstart->setText(QStringLiteral("北京"));
    txtstop->setText(QStringLiteral("上海"));
    tab.Command1_Click();
    trainfrm* form = trainfrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(nextRequest(), kBeijingShanghai);

    form->txtstart->setText(QString());
    form->txtstop->setText(QString());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    EXPECT_EQ(nextRequest(), "/chaxun/result.asp?txtchufa=&txtdaoda=");
    EXPECT_TRUE(messages.isEmpty());

    // Enter: departure -> arrival, arrival -> query.
    form->txtstart->setText(QStringLiteral(" a&b "));
    form->txtstop->setText(QStringLiteral("上海"));
    activate(form);
    form->txtstart->setFocus();
    QTest::keyClick(form->txtstart, Qt::Key_Return);
    EXPECT_TRUE(form->txtstop->hasFocus());
    QTest::keyClick(form->txtstop, Qt::Key_Return);
    EXPECT_EQ(nextRequest(), "/chaxun/result.asp?txtchufa=a%26b&txtdaoda=%C9%CF%BA%A3");
}

TEST_F(TrainWindows, TheTicketingLinkOpensTheWindowWithItsBoxesUnchanged) {
    txtstart->setText(QStringLiteral("北京"));
    txtstop->setText(QStringLiteral("上海"));
    QTest::mouseClick(link, Qt::LeftButton);
    trainfrm* form = trainfrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->txtstart->text().isEmpty());
    EXPECT_TRUE(form->txtstop->text().isEmpty());
    EXPECT_EQ(nextRequest(), "/tickets/");
}

TEST_F(TrainWindows, OtherWindowsShowTheirPagesInTheSameWindow) {
    BindForms();
    vantor::forms::Call(vantor::forms::ShowTrainPage,
                        server.url(QStringLiteral("/checkcar.html")).toString());
    trainfrm* form = trainfrm::Instance();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(nextRequest(), "/checkcar.html");
    vantor::forms::Call(vantor::forms::ShowTrainPage,
                        server.url(QStringLiteral("/down/62/20101213203022.htm")).toString());
    EXPECT_EQ(trainfrm::Instance(), form);
    EXPECT_EQ(nextRequest(), "/down/62/20101213203022.htm");
    EXPECT_EQ(form->windowTitle(), QStringLiteral("火车时刻查询"));

    // Closed by the user, the window is unloaded; the next use loads a fresh one.
    form->close();
    QTRY_VERIFY(trainfrm::Instance() == nullptr);
    vantor::forms::Call(vantor::forms::ShowTrainPage,
                        server.url(QStringLiteral("/again")).toString());
    ASSERT_NE(trainfrm::Instance(), nullptr);
    EXPECT_TRUE(trainfrm::Instance()->web1->Silent());
    EXPECT_EQ(nextRequest(), "/again");
}

} // namespace
