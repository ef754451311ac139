#pragma once

#include <QObject>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace vantor::train {

// The train tab of the main window (tab 2): the two station boxes, the query button and the
// ticketing link. The main window keeps the controls; this class holds what they do. It watches
// the boxes for Enter and the link label for clicks itself; the button's click is forwarded by
// the main window's `Command1_Click`.
class TrainTab : public QObject {
    Q_OBJECT
public:
    TrainTab(QLineEdit* txtstart, QLineEdit* txtstop, QPushButton* Command1,
             QLabel* lblhuochedingpiao, QWidget* window, QObject* parent = nullptr);

    // The tab's action when it becomes current: focus on the departure box.
    void Activate();

public slots:
    // With the empty-box test; then the timetable window gets the trimmed names and the query.
    void Command1_Click();
    void txtstart_KeyDown(int keyCode);
    void txtstop_KeyDown(int keyCode);
    // The timetable window on the railway ticketing site, its boxes left as they are.
    void lblhuochedingpiao_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> txtstart_;
    QPointer<QLineEdit> txtstop_;
    QPointer<QPushButton> command1_;
    QPointer<QLabel> link_;
    QPointer<QWidget> window_;
};

} // namespace vantor::train
