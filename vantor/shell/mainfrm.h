#pragma once

#include "clock.h"

#include <QDate>
#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vantor {

class CnCalendar;
class CSSTab;
class WebBrowser;
namespace MDC {
struct Surface;
}
namespace memo {
class MemoTab;
}
namespace weather {
class WeatherTab;
}
namespace timesync {
class SystemClock;
class TimeSyncController;
} // namespace timesync
namespace train {
class TrainTab;
}
namespace pages {
class PageWriter;
}

// The main window: six tab pages (calendar, weather, trains, memos, links, downloads), today's
// line and clock, and the buttons for the shutdown timer and for leaving the program.
class mainfrm : public QMainWindow {
    Q_OBJECT
public:
    // Tab pages of SSTab1, in order.
    enum Tab { CalendarTab = 0, WeatherTab, TrainTab, MemoTab, LinksTab, DownloadsTab };

    explicit mainfrm(QWidget* parent = nullptr);
    ~mainfrm() override; // releases the skin surface and the tab strip

    // Controls, named as their objectName.
    QTabWidget* SSTab1;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label1;
    QLabel* Label6;
    QPushButton* cmdshutdown;
    QPushButton* cmdend;
    QTimer* Timer1;
    // tab 0
    CnCalendar* date1;
    QLabel* lbltip;
    QPushButton* cmdCheckTime;
    QPushButton* cmdaddnote1;
    // tab 1
    QComboBox* Combo1;
    QListWidget* List1;
    WebBrowser* web;
    // tab 2
    QGroupBox* Frame1;
    QLabel* Label7;
    QLineEdit* txtstart;
    QLabel* Label8;
    QLineEdit* txtstop;
    QPushButton* Command1;
    QLabel* lblhuochedingpiao;
    // tab 3
    QTreeWidget* ListView1;
    QPlainTextEdit* txtshowinfo;
    QPushButton* cmdaddnote;
    QPushButton* cmddelnote;
    // tabs 4 and 5
    WebBrowser* web1;
    WebBrowser* web2;

    // Menu bar.
    QMenu* cmdfind;
    QAction* mnurili;
    QAction* mnuweather;
    QAction* mnutrain;
    QAction* mnucheckcar;
    QAction* mnuholidays;
    QAction* mnupctime;
    QMenu* mnunote;
    QAction* mnuaddnote;
    QAction* mnuseenote;
    QAction* mnushutdown;
    QAction* mnusetting;
    QMenu* mnuhelp;
    QAction* mnuabout;
    QAction* mnudeclare;
    QAction* mnuupdate;

    // Operations other windows call.
    void TodayNote();
    void ShowNote();
    void DeleteNote();

    // Handlers.
    void Timer1_Timer();
    void SSTab1_Click();
    void cmdshutdown_Click();
    void cmdend_Click();
    void Label6_Click();
    void Label7_Click();
    void ActivateWeatherTab();
    // Moves everything that names today to `today`: the today line, the weekday, the calendar's
    // today mark and today's memo hint. The clock calls it when it sees the date change.
    void NewDay(const QDate& today);
    // The day the window's texts describe.
    QDate ShownDay() const { return days_.Day(); }
    void cmdCheckTime_Click();
    void Command1_Click();
    void web1_DocumentComplete(WebBrowser* browser);
    void web2_DocumentComplete(WebBrowser* browser);

    // The network time sync behind cmdCheckTime and mnupctime (tests point it elsewhere).
    timesync::TimeSyncController* TimeSync() const { return timeSync_; }
    // The tab strip asks for its pictures: the skinned background and each tab.
    void c_SSTab_DrawBackGround(MDC::Surface* hDC, int Width, int Height);
    void c_SSTab_DrawTab(MDC::Surface* hDC, int TabIndex, int State, int Left, int Top, int Width,
                         int Height);

    // The skin picture "QQ2010" as a drawing surface, and the strip drawn from it on SSTab1.
    std::unique_ptr<MDC::Surface> SkinDC;
    std::unique_ptr<CSSTab> c_SSTab;

signals:
    // The window was minimised or is closing: the floating strip takes its place.
    void minimised();
    void closing();
    // The exit button: the program ends at once, without the strip.
    void endRequested();
    // Right after the window's first paint: what reads the memo book (and so loads its
    // encryption) waits for this.
    void firstPainted();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    weather::WeatherTab* weatherTab_ = nullptr; // the logic of tab 1's controls
    memo::MemoTab* memoTab_ = nullptr;          // today's hint and the memo tab
    std::unique_ptr<timesync::SystemClock> clock_;
    timesync::TimeSyncController* timeSync_ = nullptr;
    train::TrainTab* trainTab_ = nullptr;
    pages::PageWriter* linksPage_ = nullptr;
    pages::PageWriter* downloadsPage_ = nullptr;
    // Shows the day days_ holds, the calendar moving from `yesterday` with it.
    void showDay(const QDate& yesterday);
    clocks::DayWatch days_;
    // While loading, today's hint waits for the window's first paint, so that the memo book
    // (and its encryption) is not loaded before the window can be drawn.
    bool loading_ = true;
    bool todayNoteAfterPaint_ = false;
    bool painted_ = false;

    void buildControls();
    void buildMenus();
    void Form_Load();
    void fitTodayLine();
};

} // namespace vantor
