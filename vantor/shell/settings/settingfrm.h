#pragma once

#include "autostart.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QListWidget;
class QPushButton;

namespace vantor {

// The settings dialog "程序设置": the weather tab's default province and city, and whether
// Vantor starts at login. It opens on what was saved (the province and city of Setting.ini, and
// whether start at login is switched on now), or on 北京 and its first city when nothing was
// saved, so that saving one change keeps the others; "保存设置" writes Setting.ini beside the
// program and switches start at login, "关 闭" closes without saving. Shown modally.
class settingfrm : public QDialog {
    Q_OBJECT
public:
    // `autostart` null: the system's own (the desktop's autostart folder, or the registry).
    explicit settingfrm(QWidget* parent = nullptr,
                        std::unique_ptr<settings::AutoStart> autostart = nullptr);
    ~settingfrm() override;

    QGroupBox* Frame1;
    QComboBox* Combo1;
    QListWidget* List1;
    QGroupBox* Frame2;
    QCheckBox* Check1;
    QPushButton* Command1;
    QPushButton* Command2;

    void Form_Load();
    void Combo1_Click();
    void Command1_Click();
    void Command2_Click();

    // The folder Setting.ini is written to, taken when the dialog loads.
    QString ProgramFolder() const { return appDir_; }

private:
    void showSaved();

    std::unique_ptr<settings::AutoStart> autostart_;
    QString appDir_;
};

} // namespace vantor
