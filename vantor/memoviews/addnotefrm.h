#pragma once

#include "agendaitem.h"

#include <QDate>
#include <QWidget>

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vantor {

// The memo editor "增加备忘录": date (with an optional time of day), subject, content, whether the
// memo is a reminder and whether it comes back every year. There is one editor at a time; it does
// not block the other windows and stays open after adding, so the next memo can be written at
// once. Opened on a memo of the list, it is "修改备忘录" and its save rewrites that memo.
class addnotefrm : public QWidget {
    Q_OBJECT
public:
    // Shows the editor, creating it (with today's date and "是") if it is not open, and brings it
    // forward. With a date, the date box is set to it; the other boxes stay as they are.
    static addnotefrm* Show(std::optional<QDate> date = std::nullopt);
    // The open editor, or nullptr.
    static addnotefrm* Instance();
    // Shows the editor on an existing memo: its fields in the boxes, caption "修改备忘录", and
    // "保 存" rewrites that memo in place.
    static addnotefrm* Edit(const agenda::AgendaItem& item);

    // The id of the memo being changed, or nothing while a new memo is written.
    std::optional<qint64> editingId() const { return editingId_; }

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
    QLabel* Label5;
    QComboBox* cborepeat; // 不重复, 每年（公历）, 每年（农历）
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
    // Writing a new memo (nothing) or changing the memo with that id.
    void setEditing(std::optional<qint64> id);

    std::optional<qint64> editingId_;
};

} // namespace vantor
