#include "settingfrm.h"

#include "autostart.h"
#include "datafolder.h"
#include "messages.h"
#include "settingsfile.h"
#include "weathertab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace vantor {

namespace {
// The dialog is laid out in twips, 15 to a pixel.
QRect twips(int left, int top, int width, int height) {
    return QRect(left / 15, top / 15, width / 15, height / 15);
}
} // namespace

settingfrm::settingfrm(QWidget* parent, std::unique_ptr<settings::AutoStart> autostart)
    : QDialog(parent), autostart_(std::move(autostart)) {
    if (!autostart_)
        autostart_ = vantor::settings::SystemAutoStart();
    setObjectName(QStringLiteral("settingfrm"));
    setWindowTitle(QStringLiteral("程序设置"));
    setWindowFlags((windowFlags() | Qt::WindowCloseButtonHint) & ~Qt::WindowMaximizeButtonHint &
                   ~Qt::WindowContextHelpButtonHint);
    setFixedSize(twips(0, 0, 5280, 3180).size());
    setModal(true);

    Frame1 = new QGroupBox(QStringLiteral("天气默认设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setGeometry(twips(240, 120, 2415, 2415));
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->setCompleter(nullptr);
    Combo1->setGeometry(twips(360, 240, 1695, 300));
    List1 = new QListWidget(Frame1);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twips(360, 720, 1695, 1500));

    Frame2 = new QGroupBox(QStringLiteral("开机设置"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setGeometry(twips(2880, 120, 2175, 2415));
    Check1 = new QCheckBox(QStringLiteral("开机自动运行"), Frame2);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setGeometry(twips(360, 1080, 1575, 375));

    Command1 = new QPushButton(QStringLiteral("保存设置"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(twips(1200, 2640, 1095, 375));
    Command1->setAutoDefault(false);
    Command2 = new QPushButton(QStringLiteral("关 闭"), this);
    Command2->setObjectName(QStringLiteral("Command2"));
    Command2->setGeometry(twips(3240, 2640, 975, 375));
    Command2->setAutoDefault(false);

    // Only picking a province refills the cities; typing a name leaves the list as it is.
    connect(Combo1, &QComboBox::activated, this, &settingfrm::Combo1_Click);
    connect(Command1, &QPushButton::clicked, this, &settingfrm::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &settingfrm::Command2_Click);

    Form_Load();
}

settingfrm::~settingfrm() = default;

void settingfrm::Form_Load() {
    appDir_ = vantor::SettingsFolder();
    vantor::weather::FillProvinceBox(Combo1);
    Combo1->setCurrentIndex(0);
    Combo1_Click();
    showSaved();
    Check1->setCheckState(autostart_->IsEnabled() ? Qt::Checked : Qt::Unchecked);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void settingfrm::showSaved() {
    // Read as the weather tab reads it: each line applied in file order, a missing line leaving
    // its choice as it is. A province that is no entry of the box stays as typed text, with an
    // empty city list, as it was saved.
    const QString path = appDir_ + QLatin1String(vantor::settings::kSettingsFileName);
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    vantor::settings::ReadWeatherLines(file, [this](const vantor::settings::WeatherLine& line) {
        if (line.kind == vantor::settings::WeatherLine::Kind::Province) {
            const int index = Combo1->findText(line.province, Qt::MatchExactly);
            if (index >= 0)
                Combo1->setCurrentIndex(index);
            else
                Combo1->setEditText(line.province);
            Combo1_Click();
        } else {
            const int row = line.city.value_or(-1);
            if (row >= 0 && row < List1->count()) {
                List1->setCurrentRow(row);
            } else {
                List1->clearSelection();
                List1->setCurrentRow(-1);
            }
        }
    });
}

void settingfrm::Combo1_Click() {
    vantor::weather::FillCityList(Combo1->currentText(), List1);
    if (List1->count() > 0)
        List1->setCurrentRow(0);
}

void settingfrm::Command1_Click() {
    std::optional<bool> autostart;
    if (Check1->checkState() == Qt::Checked)
        autostart = true;
    else if (Check1->checkState() == Qt::Unchecked)
        autostart = false;
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    const int city = selected.isEmpty() ? -1 : List1->row(selected.first());

    const QString path = appDir_ + QLatin1String(vantor::settings::kSettingsFileName);
    QString error;
    if (!vantor::settings::WriteSettingsFile(
            path, vantor::settings::ComposeSettings(autostart, Combo1->currentText(), city),
            &error)) {
        // Nothing was saved, so start at login is left as it was too.
        vantor::ShowMessage(this, QStringLiteral("提示"),
                            QStringLiteral("设置保存失败，无法写入文件：\r\n%1\r\n%2")
                                .arg(QDir::toNativeSeparators(path), error),
                            vantor::MessageIcon::Exclamation);
        return;
    }

    if (autostart) {
        const bool switched = *autostart ? autostart_->Enable(&error) : autostart_->Disable(&error);
        if (!switched)
            std::fprintf(stderr, "Vantor: start at login could not be switched %s: %s\n",
                         *autostart ? "on" : "off", qPrintable(error));
    }
    vantor::ShowMessage(this, QStringLiteral("说明"), QStringLiteral("设置保存完毕！"),
                        vantor::MessageIcon::Information);
}

void settingfrm::Command2_Click() {
    close();
}

} // namespace vantor
