#include "settingfrm.h"

#include "appdir.h"
#include "fakeautostart.h"
#include "messages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

QString u8(const char* text) {
    return QString::fromUtf8(text);
}

class SettingFormTest : public testing::Test {
protected:
    void SetUp() override {
        vantor::SetAppDirForTesting(dir.path());
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages << m; });
    }
    void TearDown() override { vantor::SetMessageSink({}); }

    std::unique_ptr<vantor::settingfrm> open(bool failingAutostart = false) {
        return std::make_unique<vantor::settingfrm>(
            nullptr,
            std::make_unique<FakeAutoStart>(&autostartCalls, failingAutostart, &autostartOn));
    }
    void writeSettings(const QByteArray& bytes) {
        QFile file(dir.filePath(u8("Setting.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    static int selectedRow(const vantor::settingfrm& form) {
        const QList<QListWidgetItem*> selected = form.List1->selectedItems();
        return selected.isEmpty() ? -1 : form.List1->row(selected.first());
    }
    QByteArray saved() const {
        QFile file(dir.filePath(u8("Setting.ini")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void pickProvince(vantor::settingfrm& form, int index) {
        form.Combo1->setCurrentIndex(index);
        emit form.Combo1->activated(index);
    }

    QTemporaryDir dir;
    QList<vantor::MessageRecord> messages;
    QStringList autostartCalls;
    bool autostartOn = false; // whether the system starts Vantor at login
};

TEST_F(SettingFormTest, ControlsCaptionsAndSizes) {
    auto form = open();
    EXPECT_EQ(form->windowTitle(), u8("程序设置"));
    EXPECT_EQ(form->size(), QSize(352, 212));
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form->isModal());
    struct Case {
        const char* name;
        QString caption;
        QRect geometry;
        const char* parent;
    } cases[] = {
        {"Frame1", u8("天气默认设置"), {16, 8, 161, 161}, "settingfrm"},
        {"Combo1", {}, {24, 16, 113, 20}, "Frame1"},
        {"List1", {}, {24, 48, 113, 100}, "Frame1"},
        {"Frame2", u8("开机设置"), {192, 8, 145, 161}, "settingfrm"},
        {"Check1", u8("开机自动运行"), {24, 72, 105, 25}, "Frame2"},
        {"Command1", u8("保存设置"), {80, 176, 73, 25}, "settingfrm"},
        {"Command2", u8("关 闭"), {216, 176, 65, 25}, "settingfrm"},
    };
    for (const Case& c : cases) {
        auto* widget = form->findChild<QWidget*>(QLatin1String(c.name));
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.geometry) << c.name;
        EXPECT_EQ(widget->parentWidget()->objectName(), QLatin1String(c.parent)) << c.name;
        if (auto* frame = qobject_cast<QGroupBox*>(widget)) {
            EXPECT_EQ(frame->title(), c.caption);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            EXPECT_EQ(button->text(), c.caption);
        }
    }
}

// The dialog used to open on 北京 with start at login unticked whatever was saved, so that
// saving any one change reset the city and switched start at login off. It now opens on the
// saved province and city and on whether start at login is really on.
TEST_F(SettingFormTest, OpensOnWhatWasSaved) {
    struct Case {
        const char* why;
        const char* file; // nullptr: no settings file
        bool autostart;
        const char* province;
        int cities;
        int city;
    } cases[] = {
        {"first run", nullptr, false, "北京", 1, 0},
        {"first run, entry made by hand", nullptr, true, "北京", 1, 0},
        {"saved", "Autostart=1\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n", true, "湖南", 15, 6},
        // The Autostart line is not what counts: the entry is.
        {"entry removed since", "Autostart=1\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n", false,
         "湖南", 15, 6},
        {"no city chosen", "Autostart=0\r\nprovince=\xB9\xE3\xB6\xAB\r\ncity=-1\r\n", false, "广东",
         21, -1},
        {"city past the list", "province=\xB9\xE3\xB6\xAB\r\ncity=99\r\n", false, "广东", 21, -1},
        {"typed province", "province=\xB9\xE3\xB6\xAB \r\ncity=-1\r\n", false, "广东 ", 0, -1},
        {"no city line", "province=\xBA\xFE\xC4\xCF\r\n", false, "湖南", 15, 0},
        {"no province line", "city=0\r\n", false, "北京", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        QFile::remove(dir.filePath(u8("Setting.ini")));
        if (c.file)
            writeSettings(QByteArray(c.file));
        autostartOn = c.autostart;
        auto form = open();
        EXPECT_EQ(form->Combo1->count(), 34);
        EXPECT_EQ(form->Combo1->currentText(), u8(c.province));
        EXPECT_EQ(form->List1->count(), c.cities);
        EXPECT_EQ(selectedRow(*form), c.city);
        EXPECT_EQ(form->Check1->checkState(), c.autostart ? Qt::Checked : Qt::Unchecked);
        EXPECT_TRUE(autostartCalls.isEmpty()) << "opening switches nothing";
    }
}

// Saving one change and opening the dialog again shows every setting as it was left.
TEST_F(SettingFormTest, ReopenedAfterASaveShowsWhatWasSaved) {
    auto form = open();
    pickProvince(*form, 24); // 湖南
    form->List1->setCurrentRow(6);
    form->Check1->setCheckState(Qt::Checked);
    form->Command1->click();
    form.reset();

    form = open();
    EXPECT_EQ(form->Combo1->currentText(), u8("湖南"));
    EXPECT_EQ(selectedRow(*form), 6);
    EXPECT_EQ(form->Check1->checkState(), Qt::Checked);
    // Saved again untouched: the same file, and start at login stays on.
    const QByteArray before = saved();
    form->Command1->click();
    EXPECT_EQ(saved(), before);
    EXPECT_TRUE(autostartOn);
    EXPECT_EQ(autostartCalls, QStringList({u8("enable"), u8("enable")}));
}

TEST_F(SettingFormTest, PickingAProvinceSelectsItsFirstCityTypingChangesNothing) {
    auto form = open();
    pickProvince(*form, 27);
    EXPECT_EQ(form->List1->count(), 21);
    EXPECT_TRUE(form->List1->item(0)->isSelected());
    form->List1->setCurrentRow(5);

    QInputMethodEvent typed;
    form->Combo1->lineEdit()->selectAll();
    typed.setCommitString(u8("湖南"));
    QCoreApplication::sendEvent(form->Combo1->lineEdit(), &typed);
    EXPECT_EQ(form->Combo1->currentText(), u8("湖南"));
    EXPECT_EQ(form->List1->count(), 21);
    EXPECT_TRUE(form->List1->item(5)->isSelected());
}

TEST_F(SettingFormTest, SavingWritesTheFileAndSwitchesStartAtLogin) {
    struct Case {
        const char* why;
        Qt::CheckState check;
        QByteArray bytes;
        QStringList calls;
    } cases[] = {
        {"right after opening",
         Qt::Unchecked,
         "Autostart=0\r\nprovince=\xB1\xB1\xBE\xA9\r\ncity=0\r\n",
         {u8("disable")}},
        {"ticked",
         Qt::Checked,
         "Autostart=1\r\nprovince=\xB1\xB1\xBE\xA9\r\ncity=0\r\n",
         {u8("enable")}},
        {"third state", Qt::PartiallyChecked, "province=\xB1\xB1\xBE\xA9\r\ncity=0\r\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        autostartCalls.clear();
        messages.clear();
        auto form = open();
        form->Check1->setCheckState(c.check);
        QTest::mouseClick(form->Command1, Qt::LeftButton);
        EXPECT_EQ(saved(), c.bytes);
        EXPECT_EQ(autostartCalls, c.calls);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, u8("说明"));
        EXPECT_EQ(messages[0].text, u8("设置保存完毕！"));
        EXPECT_EQ(messages[0].icon, vantor::MessageIcon::Information);
    }
}

TEST_F(SettingFormTest, SavesAPickedCityAndATypedProvinceAsTheyStand) {
    auto form = open();
    pickProvince(*form, 24); // 湖南
    form->List1->setCurrentRow(6);
    form->Command1->click();
    EXPECT_EQ(saved(), QByteArray("Autostart=0\r\nprovince=\xBA\xFE\xC4\xCF\r\ncity=6\r\n"));

    // A typed name is saved as typed; the position still refers to the list shown.
    form->Combo1->setEditText(u8("广东 "));
    form->Command1->click();
    EXPECT_EQ(saved(), QByteArray("Autostart=0\r\nprovince=\xB9\xE3\xB6\xAB \r\ncity=6\r\n"));
    form->List1->clearSelection();
    form->Command1->click();
    EXPECT_EQ(saved(), QByteArray("Autostart=0\r\nprovince=\xB9\xE3\xB6\xAB \r\ncity=-1\r\n"));
}

TEST_F(SettingFormTest, FileThatCannotBeWrittenIsReportedNotConfirmed) {
    struct Case {
        const char* why;
        std::function<bool()> block;
    } cases[] = {
        {"Setting.ini is a folder", [this] { return QDir(dir.path()).mkdir(u8("Setting.ini")); }},
        {"program folder gone", [this] { return dir.remove(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        messages.clear();
        autostartCalls.clear();
        auto form = open();
        form->Check1->setCheckState(Qt::Checked);
        ASSERT_TRUE(c.block());
        form->Command1->click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0].title, u8("提示"));
        EXPECT_NE(messages[0].text, u8("设置保存完毕！"));
        EXPECT_TRUE(messages[0].text.contains(u8("Setting.ini"))) << messages[0].text.toStdString();
        EXPECT_TRUE(autostartCalls.isEmpty()) << "nothing saved, nothing switched";
    }
}

// Saving into a program folder the user may not write to. Root writes anywhere, so then the dialog
// is made and saved in a child process that has become the unprivileged user 65534 first; the
// child reports what it saw through a pipe and the checks are made here.
TEST_F(SettingFormTest, ReadOnlyProgramFolder) {
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther |
                                                      QFileDevice::ExeOther));
    const QChar kRecordEnd(0x1E); // the box's text has lines of its own
    const auto save = [this] {
        auto form = open();
        form->Check1->setCheckState(Qt::Checked);
        form->Command1->click();
        QStringList seen;
        for (const vantor::MessageRecord& m : messages)
            seen << m.title + u'|' + m.text;
        seen << u8("start at login: ") + autostartCalls.join(u',');
        seen << u8("file: ") +
                    (QFile::exists(dir.filePath(u8("Setting.ini"))) ? u8("yes") : u8("no"));
        return seen;
    };
    QStringList seen;
    if (geteuid() != 0) {
        seen = save();
    } else {
        int pipeEnds[2];
        ASSERT_EQ(pipe(pipeEnds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(pipeEnds[0]);
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(2);
            const QByteArray report = save().join(kRecordEnd).toUtf8();
            const bool sent =
                write(pipeEnds[1], report.constData(), std::size_t(report.size())) == report.size();
            _exit(sent ? 0 : 3);
        }
        close(pipeEnds[1]);
        QByteArray report;
        char buffer[4096];
        for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            report.append(buffer, n);
        close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "could not give up root";
        ASSERT_EQ(WEXITSTATUS(status), 0);
        seen = QString::fromUtf8(report).split(kRecordEnd);
    }
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(seen.size(), 3) << seen.join(u8(" / ")).toStdString();
    EXPECT_TRUE(seen[0].startsWith(u8("提示|"))) << seen[0].toStdString();
    EXPECT_TRUE(seen[0].contains(u8("Setting.ini"))) << seen[0].toStdString();
    EXPECT_EQ(seen[1], u8("start at login: ")) << "nothing saved, nothing switched";
    EXPECT_EQ(seen[2], u8("file: no"));
}

TEST_F(SettingFormTest, FailedStartAtLoginStillConfirmsAndTellsStandardError) {
    auto form = open(/*failingAutostart=*/true);
    form->Check1->setCheckState(Qt::Checked);
    testing::internal::CaptureStderr();
    form->Command1->click();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("start at login"), std::string::npos) << err;
    EXPECT_EQ(saved(), QByteArray("Autostart=1\r\nprovince=\xB1\xB1\xBE\xA9\r\ncity=0\r\n"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].title, u8("说明"));
}

TEST_F(SettingFormTest, CloseLeavesTheFileAlone) {
    auto form = open();
    form->show();
    form->Check1->setCheckState(Qt::Checked);
    QTest::mouseClick(form->Command2, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(QFile::exists(dir.filePath(u8("Setting.ini"))));
    EXPECT_TRUE(autostartCalls.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
