#pragma once

#include "webbrowser.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace vantor::train {

// The timetable window: its own two station boxes, a query button and the browser `web1` that
// shows the result page. There is one; it is made on first use, shown without blocking anything,
// and unloaded when the user closes it. Other windows also use it to show a page ("车辆违章查询",
// "升级"), keeping its caption.
class trainfrm : public QWidget {
    Q_OBJECT
public:
    // The window, created if needed, shown and raised.
    static trainfrm* ShowInstance();
    // The window if it is loaded, else null.
    static trainfrm* Instance();

    // Shows the window and opens `address` in its browser.
    static void ShowPage(const QString& address);

    QLabel* Label1;
    QLineEdit* txtstart;
    QLabel* Label2;
    QLineEdit* txtstop;
    QPushButton* Command1;
    vantor::WebBrowser* web1;

public slots:
    // Queries from this window's own boxes, trimmed, with no test for empty boxes.
    void Command1_Click();
    void txtstart_KeyDown(int keyCode);
    void txtstop_KeyDown(int keyCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit trainfrm(QWidget* parent = nullptr);
    void Form_Load();

    static QPointer<trainfrm>& instance();
};

// Binds vantor::forms::ShowTrainPage to the timetable window, so that windows of other libraries
// can show a page in it. Called once by the program's start-up.
void BindForms();

// The key code of Enter, as the key handlers receive it.
inline constexpr int kEnterKey = 13;

} // namespace vantor::train
