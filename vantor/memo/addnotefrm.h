#pragma once

#include <QDate>
#include <QWidget>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vantor {

// The memo editor "增加备忘录": date, subject, content and whether the memo is a reminder. There is
// one editor at a time; it does not block the other windows and stays open after adding, so the
// next memo can be written at once.
class addnotefrm : public QWidget {
    Q_OBJECT
public:
    // Shows the editor, creating it (with today's date and "是") if it is not open, and brings it
    // forward. With a date, the date box is set to it; the other boxes stay as they are.
    static addnotefrm* Show(std::optional<QDate> date = std::nullopt);
    // The open editor, or nullptr.
    static addnotefrm* Instance();

    ~addnotefrm() override;

    QGroupBox* Frame1;
    QLabel* Label1;
    QLineEdit* txtdate;
    QPushButton* Command1;
    QLabel* Label2;
    QLineEdit* txttitle;
    QLabel* Label3;
    QPlainTextEdit* txtcontent;
    QLabel* Label4;
    QRadioButton* Option1;
    QRadioButton* Option2;
    QPushButton* cmdadd;
    QPushButton* cmdclear;
    QPushButton* cmdexit;

    void Command1_Click();
    void cmdadd_Click();
    void cmdclear_Click();
    void cmdexit_Click();

private:
    addnotefrm();
    void Form_Load();
};

} // namespace vantor
