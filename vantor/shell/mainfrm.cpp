#include "mainfrm.h"

#include "activateweathertab.h"
#include "appdir.h"
#include "clock.h"
#include "clocktext.h"
#include "cncalendar.h"
#include "csstab.h"
#include "fonts.h"
#include "forms.h"
#include "mdc.h"
#include "memotab.h"
#include "menucommands.h"
#include "messages.h"
#include "pagetexts.h"
#include "pagewriter.h"
#include "settingfrm.h"
#include "tabskin.h"
#include "timesynccontroller.h"
#include "traintab.h"
#include "weathertab.h"
#include "webaddresses.h"
#include "webbrowser.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace vantor {

namespace {

// Positions are kept in twips as the window was designed; 15 twips make one pixel.
constexpr int px(int twips) {
    return (twips + 7) / 15;
}

// Height of the tab strip: controls on a page are designed relative to the whole tab control.
constexpr int kTabStripHeight = 34;

const QColor kBlue(0, 0, 255);
const QColor kRed(255, 0, 0);
const QColor kTabBack(251, 252, 249);

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    w->setPalette(pal);
}

template <typename W>
W* make(QWidget* parent, const char* name, int left, int top, int width, int height) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(px(left), px(top), px(width), px(height));
    return w;
}

// A control on a tab page, placed as if on the tab control itself.
template <typename W>
W* onTab(QWidget* page, const char* name, int left, int top, int width, int height) {
    W* w = make<W>(page, name, left, top, width, height);
    w->move(w->x(), w->y() - kTabStripHeight);
    return w;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
              int height) {
    auto* l = make<QLabel>(parent, name, left, top, width, height);
    l->setText(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top,
                    int width, int height, bool onPage) {
    auto* b = onPage ? onTab<QPushButton>(parent, name, left, top, width, height)
                     : make<QPushButton>(parent, name, left, top, width, height);
    b->setText(caption);
    return b;
}

// The tab control's geometry: tabs of the strip's size, and pages without a frame, so that the
// controls of a page sit where they were designed. (A style sheet would do the same at several
// times the start-up cost.)
class TabControlStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        if (type == CT_TabBarTab)
            return QSize(80, kTabStripHeight);
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element == PE_FrameTabWidget)
            return;
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    QRect subElementRect(SubElement element, const QStyleOption* option,
                         const QWidget* widget) const override {
        if (element == SE_TabWidgetTabContents || element == SE_TabWidgetTabPane) {
            const QRect all = option->rect;
            return QRect(all.x(), all.y() + kTabStripHeight, all.width(),
                         all.height() - kTabStripHeight);
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// One for the program's lifetime: widgets do not own the styles they are given.
QStyle* tabStyle() {
    static QStyle* style = new TabControlStyle;
    return style;
}

// Runs one step of the start-up; a step that fails is reported and skipped.
template <typename F> void step(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Vantor: start-up step '%s' failed: %s\n", what, e.what());
    } catch (...) {
        std::fprintf(stderr, "Vantor: start-up step '%s' failed\n", what);
    }
}

QString companionProgram() {
#ifdef Q_OS_WIN
    return QStringLiteral("torvel.exe");
#else
    return QStringLiteral("torvel");
#endif
}

} // namespace

mainfrm::mainfrm(QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("mainfrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vantor v3.2美化版"));
    buildMenus();
    buildControls();
    installEventFilter(this);
    Form_Load();
    loading_ = false;
    // Opens centred on the screen.
    adjustSize();
    setFixedSize(size()); // no maximising, no resizing
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

mainfrm::~mainfrm() {
    // Form_Terminate: release the skin surface and the tab strip (which detaches it).
    MDC::FreeSurface(SkinDC);
    c_SSTab.reset();
}

void mainfrm::buildMenus() {
    QMenuBar* bar = menuBar();
    const auto named = [](auto* object, const char* name) {
        object->setObjectName(QString::fromLatin1(name));
        return object;
    };
    cmdfind = named(bar->addMenu(QStringLiteral("实用查询(&F)")), "cmdfind");
    mnurili = named(cmdfind->addAction(QStringLiteral("日历查询")), "mnurili");
    mnuweather = named(cmdfind->addAction(QStringLiteral("天气查询")), "mnuweather");
    mnutrain = named(cmdfind->addAction(QStringLiteral("火车时刻查询")), "mnutrain");
    mnucheckcar = named(cmdfind->addAction(QStringLiteral("车辆违章查询")), "mnucheckcar");
    mnuholidays = named(cmdfind->addAction(QStringLiteral("更新节假日数据")), "mnuholidays");
    mnupctime = named(bar->addAction(QStringLiteral("网络校时(&T)")), "mnupctime");
    mnunote = named(bar->addMenu(QStringLiteral("备忘录(&N)")), "mnunote");
    mnuaddnote = named(mnunote->addAction(QStringLiteral("添加备忘录")), "mnuaddnote");
    mnuseenote = named(mnunote->addAction(QStringLiteral("查看备忘录")), "mnuseenote");
    // Memos to and from other calendar programs, as iCalendar files.
    mnunote->addSeparator();
    connect(named(mnunote->addAction(QStringLiteral("导出日历文件…")), "mnuexportcal"),
            &QAction::triggered, this, [this] { pages::ExportCalendarFile(this); });
    connect(named(mnunote->addAction(QStringLiteral("导入日历文件…")), "mnuimportcal"),
            &QAction::triggered, this, [this] { pages::ImportCalendarFile(this); });
    mnushutdown = named(bar->addAction(QStringLiteral("定时关机(&C)")), "mnushutdown");
    mnusetting = named(bar->addAction(QStringLiteral("程序设置(&S)")), "mnusetting");
    mnuhelp = named(bar->addMenu(QStringLiteral("帮助(&H)")), "mnuhelp");
    mnuabout = named(mnuhelp->addAction(QStringLiteral("关于")), "mnuabout");
    mnudeclare = named(mnuhelp->addAction(QStringLiteral("声明")), "mnudeclare");
    mnuupdate = named(mnuhelp->addAction(QStringLiteral("升级")), "mnuupdate");

    connect(mnurili, &QAction::triggered, this, [] { forms::Call(forms::ShowDateForm); });
    connect(mnuweather, &QAction::triggered, this, [this] { SSTab1->setCurrentIndex(WeatherTab); });
    connect(mnutrain, &QAction::triggered, this, [this] { SSTab1->setCurrentIndex(TrainTab); });
    // mnucheckcar_Click: the vehicle-check page, in the timetable window.
    connect(mnucheckcar, &QAction::triggered, this, [] { pages::OpenCheckCarPage(); });
    // mnuholidays_Click: the holiday data, fetched now; the automatic check runs beside it.
    connect(mnuholidays, &QAction::triggered, this, [this] { pages::UpdateHolidays(this); });
    pages::StartHolidayChecks();
    connect(mnupctime, &QAction::triggered, this, &mainfrm::cmdCheckTime_Click);
    connect(mnuaddnote, &QAction::triggered, this,
            [] { forms::Call(forms::ShowAddNoteForm, std::nullopt); });
    connect(mnuseenote, &QAction::triggered, this, [this] { SSTab1->setCurrentIndex(MemoTab); });
    connect(mnushutdown, &QAction::triggered, this, &mainfrm::cmdshutdown_Click);
    connect(mnusetting, &QAction::triggered, this, [this] {
        // mnusetting_Click: the settings dialog, modal.
        settingfrm dialog(this);
        dialog.exec();
    });
    // mnuabout_Click, mnudeclare_Click: the about and statement boxes.
    connect(mnuabout, &QAction::triggered, this, [this] { pages::ShowAbout(this); });
    connect(mnudeclare, &QAction::triggered, this, [this] { pages::ShowStatement(this); });
    // mnuupdate_Click: the update page, in the timetable window.
    connect(mnuupdate, &QAction::triggered, this, [] { pages::OpenUpdatePage(); });
}

void mainfrm::buildControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    client->setFixedSize(px(8055), px(5340));
    client->setAutoFillBackground(true);
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    setCentralWidget(client);

    SSTab1 = make<QTabWidget>(client, "SSTab1", 0, 0, 8055, 4695);
    SSTab1->setStyle(tabStyle());
    SSTab1->tabBar()->setStyle(tabStyle());
    static const char* const captions[] = {"日历查询", "天气查询", "火车查询",
                                           "备忘录",   "网址导航", "杀毒软件"};
    QWidget* pages[6];
    for (int i = 0; i < 6; ++i) {
        pages[i] = new QWidget;
        pages[i]->setObjectName(QStringLiteral("tab%1").arg(i));
        pages[i]->setAutoFillBackground(true);
        QPalette pal = pages[i]->palette();
        pal.setColor(QPalette::Window, kTabBack);
        pages[i]->setPalette(pal);
        SSTab1->addTab(pages[i], QString::fromUtf8(captions[i]));
    }

    Label3 = label(client, "Label3", QStringLiteral("今天是:"), 240, 4920, 735, 255);
    Label4 = label(client, "Label4", QString(), 960, 4920, 2175, 255);
    Label1 = label(client, "Label1", QString(), 3120, 4920, 855, 255);
    Label6 = label(client, "Label6", QString(), 3960, 4920, 855, 255);
    setTextColour(Label3, kBlue);
    setTextColour(Label4, kRed);
    setTextColour(Label1, kBlue);
    setTextColour(Label6, kBlue);
    cmdshutdown =
        button(client, "cmdshutdown", QStringLiteral("定时关机"), 5280, 4800, 1215, 375, false);
    cmdend = button(client, "cmdend", QStringLiteral("退 出"), 6720, 4800, 1215, 375, false);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Tab 0: calendar.
    date1 = onTab<CnCalendar>(pages[CalendarTab], "date1", 120, 600, 7815, 3525);
    date1->setBottombackcolor(QColor(192, 255, 255));
    date1->setDatebackcolor(QColor(255, 255, 255));
    date1->setSelectcolor(QColor(255, 192, 255));
    date1->setTitlebackcolor(QColor(255, 255, 255));
    lbltip = onTab<QLabel>(pages[CalendarTab], "lbltip", 240, 4200, 3735, 255);
    lbltip->setTextFormat(Qt::PlainText);
    QFont tipFont = SongTi();
    tipFont.setPointSize(9);
    tipFont.setBold(true);
    lbltip->setFont(tipFont);
    setTextColour(lbltip, kRed);
    cmdCheckTime = button(pages[CalendarTab], "cmdCheckTime", QStringLiteral("网络校时"), 5280,
                          4200, 1215, 375, true);
    cmdaddnote1 = button(pages[CalendarTab], "cmdaddnote1", QStringLiteral("添加备忘录"), 6720,
                         4200, 1215, 375, true);

    // Tab 1: weather.
    Combo1 = onTab<QComboBox>(pages[WeatherTab], "Combo1", 240, 960, 1455, 300);
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    List1 = onTab<QListWidget>(pages[WeatherTab], "List1", 240, 1440, 1455, 2220);
    web = onTab<WebBrowser>(pages[WeatherTab], "web", 1800, 960, 6015, 2655);
    weatherTab_ = new weather::WeatherTab(Combo1, List1, web, this);

    // Tab 2: trains.
    Frame1 = onTab<QGroupBox>(pages[TrainTab], "Frame1", 840, 1560, 6615, 2175);
    Frame1->setTitle(QStringLiteral("火车时刻查询"));
    Frame1->setAutoFillBackground(true);
    QPalette framePalette = Frame1->palette();
    framePalette.setColor(QPalette::Window, kTabBack);
    framePalette.setColor(QPalette::WindowText, kBlue); // the caption; the controls stay black
    Frame1->setPalette(framePalette);
    Label7 = label(Frame1, "Label7", QStringLiteral("出发站:"), 240, 840, 735, 255);
    txtstart = make<QLineEdit>(Frame1, "txtstart", 960, 765, 1455, 325);
    Label8 = label(Frame1, "Label8", QStringLiteral("终点站:"), 2880, 840, 735, 255);
    txtstop = make<QLineEdit>(Frame1, "txtstop", 3600, 765, 1695, 325);
    Command1 = button(Frame1, "Command1", QStringLiteral("查 询"), 5520, 720, 735, 375, false);
    lblhuochedingpiao = label(Frame1, "lblhuochedingpiao",
                              QStringLiteral(">>12306火车订票官方网站"), 240, 1560, 2175, 255);
    lblhuochedingpiao->setCursor(Qt::PointingHandCursor);
    for (QLabel* l : {Label7, Label8, lblhuochedingpiao})
        setTextColour(l, Qt::black);

    // Tab 3: memos.
    ListView1 = onTab<QTreeWidget>(pages[MemoTab], "ListView1", 120, 720, 4095, 3135);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    txtshowinfo = onTab<QPlainTextEdit>(pages[MemoTab], "txtshowinfo", 4320, 720, 3495, 3135);
    QFont infoFont = SongTi();
    infoFont.setPointSizeF(10.5);
    txtshowinfo->setFont(infoFont);
    cmdaddnote =
        button(pages[MemoTab], "cmdaddnote", QStringLiteral("添 加"), 720, 4080, 1095, 375, true);
    cmddelnote =
        button(pages[MemoTab], "cmddelnote", QStringLiteral("删 除"), 2520, 4080, 1095, 375, true);

    // Tabs 4 and 5: the written pages.
    web1 = onTab<WebBrowser>(pages[LinksTab], "web1", 120, 600, 7815, 3735);
    web2 = onTab<WebBrowser>(pages[DownloadsTab], "web2", 120, 600, 7815, 3975);

    // The tab control is stored with its last tab current; the start-up then makes tab 0
    // current, which is a change and so runs tab 0's action.
    SSTab1->setCurrentIndex(DownloadsTab);
    connect(SSTab1, &QTabWidget::currentChanged, this, &mainfrm::SSTab1_Click);
    connect(Timer1, &QTimer::timeout, this, &mainfrm::Timer1_Timer);
    connect(cmdshutdown, &QPushButton::clicked, this, &mainfrm::cmdshutdown_Click);
    connect(cmdend, &QPushButton::clicked, this, &mainfrm::cmdend_Click);
    connect(cmdCheckTime, &QPushButton::clicked, this, &mainfrm::cmdCheckTime_Click);
    connect(Command1, &QPushButton::clicked, this, &mainfrm::Command1_Click);
    connect(cmdaddnote1, &QPushButton::clicked, this,
            [] { forms::Call(forms::ShowAddNoteForm, std::nullopt); });
    connect(cmdaddnote, &QPushButton::clicked, this,
            [] { forms::Call(forms::ShowAddNoteForm, std::nullopt); });
    connect(cmddelnote, &QPushButton::clicked, this, &mainfrm::DeleteNote);
    // ListView1_Click and lbltip_Click are handled there too.
    memoTab_ = new memo::MemoTab({SSTab1, lbltip, ListView1, txtshowinfo}, this);
    clock_ = timesync::CreatePlatformClock();
    timeSync_ = new timesync::TimeSyncController(cmdCheckTime, clock_.get(), this, this);
    trainTab_ = new train::TrainTab(txtstart, txtstop, Command1, lblhuochedingpiao, this, this);
    linksPage_ = new pages::PageWriter(web1, pages::LinksPage, this);
    downloadsPage_ = new pages::PageWriter(web2, pages::DownloadPage, this);
    connect(web1, &WebBrowser::DocumentComplete, this, &mainfrm::web1_DocumentComplete);
    connect(web2, &WebBrowser::DocumentComplete, this, &mainfrm::web2_DocumentComplete);
    Label6->installEventFilter(this);
    Label7->installEventFilter(this);
}

void mainfrm::Form_Load() {
    step("browsers silent", [this] {
        web->setSilent(true);
        web1->setSilent(true);
        web2->setSilent(true);
    });
    step("clock", [this] { Timer1->start(1000); });
    step("skin surface", [this] {
        // SkinDC: the skin picture "QQ2010" as a drawing surface.
        SkinDC = tabskin::LoadSkin();
    });
    step("tab strip", [this] {
        // c_SSTab: the owner-drawn tab strip, 80 × 34 tabs, attached to SSTab1.
        c_SSTab = std::make_unique<CSSTab>();
        connect(c_SSTab.get(), &CSSTab::DrawBackGround, this, &mainfrm::c_SSTab_DrawBackGround);
        connect(c_SSTab.get(), &CSSTab::DrawTab, this, &mainfrm::c_SSTab_DrawTab);
        c_SSTab->setTabWidth(80);
        c_SSTab->setTabHeight(kTabStripHeight);
        c_SSTab->Attach(SSTab1);
    });
    step("AppDir", [] { InitAppDir(); });
    days_.Show(clocks::Today());
    step("calendar", [this] { date1->setValue(days_.Day()); });
    step("today line", [this] { Label4->setText(date1->TodayLine(date1->value())); });
    step("clock label", [this] { Label6->setText(TimeText(clocks::TimeOfDay())); });
    step("weekday", [this] { Label1->setText(WeekdayText(days_.Day())); });
    step("bottom line", [this] { fitTodayLine(); });
    step("today's memos", [this] { TodayNote(); });
    step("first tab", [this] { SSTab1->setCurrentIndex(CalendarTab); });
    step("provinces", [this] {
        // FillProvinceBox: the 34 provinces into Combo1, nothing selected.
        weatherTab_->FillProvinceBox();
    });
    step("memo columns", [this] {
        static const struct {
            const char* header;
            int width;
        } columns[] = {{"日期", 1200}, {"主题", 2600}, {"内容", 0}, {"提示", 0}, {"序号", 0}};
        ListView1->setColumnCount(5);
        QStringList headers;
        for (const auto& c : columns)
            headers << QString::fromUtf8(c.header);
        ListView1->setHeaderLabels(headers);
        for (int i = 0; i < 5; ++i) {
            ListView1->setColumnWidth(i, px(columns[i].width));
            ListView1->setColumnHidden(i, columns[i].width == 0);
        }
    });
}

void mainfrm::fitTodayLine() {
    // The today line with its lunar texts is wider than its designed box in a CJK face. It
    // takes the room it needs; the weekday and the clock follow it, narrowed to their own texts
    // if need be, and stop short of the shutdown button. Where even that is too little (the
    // line of a leap month), the three labels take a smaller size rather than cut a text.
    constexpr int kGap = 3; // after each text
    const int room = cmdshutdown->x() - Label4->x();
    QFont font = Label3->font();
    int today = 0, weekday = 0, clock = 0;
    for (;;) {
        const QFontMetrics m(font);
        today = std::max(px(2175), m.horizontalAdvance(Label4->text()) + kGap);
        weekday = px(855);
        clock = px(855);
        if (today + weekday + clock > room) {
            weekday = m.horizontalAdvance(Label1->text()) + kGap;
            clock = m.horizontalAdvance(QStringLiteral("00:00:00")) + kGap;
        }
        if (today + weekday + clock <= room || font.pointSizeF() <= 7)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    for (QLabel* l : {Label4, Label1, Label6})
        l->setFont(font);
    today = std::min(today, room - weekday - clock);
    Label4->resize(today, Label4->height());
    Label1->setGeometry(Label4->x() + today, Label1->y(), weekday, Label1->height());
    Label6->setGeometry(Label1->x() + weekday, Label6->y(), clock, Label6->height());
}

void mainfrm::Timer1_Timer() {
    const clocks::DayWatch::Tick tick = days_.Next();
    Label6->setText(TimeText(tick.now.time()));
    // The first tick of another day, or the first after the clock was set or the machine woke
    // up: every text that names today follows.
    if (tick.NewDay())
        showDay(tick.previousDay);
}

void mainfrm::NewDay(const QDate& today) {
    const QDate yesterday = days_.Day();
    days_.Show(today);
    showDay(yesterday);
}

void mainfrm::showDay(const QDate& yesterday) {
    const QDate today = days_.Day();
    // The calendar keeps a day the user picked; one left on the old today moves with it.
    // Showing the selection again redraws the page with the new today marked.
    date1->setValue(date1->value() == yesterday ? today : date1->value());
    Label4->setText(date1->TodayLine(today));
    Label1->setText(WeekdayText(today));
    fitTodayLine();
    TodayNote();
}

void mainfrm::SSTab1_Click() {
    const int tab = SSTab1->currentIndex();
    if (tab == MemoTab) {
        ListView1->clear();
        ShowNote();
    } else if (tab == CalendarTab) {
        TodayNote();
    } else if (tab == WeatherTab) {
        ActivateWeatherTab();
    } else if (tab == TrainTab) {
        txtstart->setFocus();
    } else if (tab == LinksTab) {
        web1->Navigate2(QStringLiteral("about:blank"));
    } else if (tab == DownloadsTab) {
        web2->Navigate2(QStringLiteral("about:blank"));
    }
}

void mainfrm::c_SSTab_DrawBackGround(MDC::Surface* hDC, int Width, int Height) {
    tabskin::DrawBackGround(hDC, Width, Height, SkinDC.get(), c_SSTab->TabHeight());
}

void mainfrm::c_SSTab_DrawTab(MDC::Surface* hDC, int TabIndex, int State, int Left, int Top,
                              int Width, int Height) {
    tabskin::DrawTab(hDC, TabIndex, State, Left, Top, Width, Height, SSTab1->currentIndex(),
                     SSTab1->tabText(TabIndex), SkinDC.get());
}

void mainfrm::TodayNote() {
    // TodayNote: today's memo hint in lbltip.
    if (!memoTab_)
        return;
    if (loading_) {
        todayNoteAfterPaint_ = true;
        return;
    }
    todayNoteAfterPaint_ = false;
    memoTab_->TodayNote();
}

void mainfrm::ShowNote() {
    // ShowNote: the newest memos into ListView1.
    if (memoTab_)
        memoTab_->ShowNote();
}

void mainfrm::DeleteNote() {
    // DeleteNote: removes the memo selected in ListView1.
    if (memoTab_)
        memoTab_->DeleteNote();
}

void mainfrm::ActivateWeatherTab() {
    // ActivateWeatherTab: the saved province and city, and their weather page.
    settings::ActivateWeatherTab(*weatherTab_);
}

void mainfrm::cmdCheckTime_Click() {
    // Sets the clock from the time server; does nothing while a run is under way.
    timeSync_->cmdCheckTime_Click();
}

void mainfrm::Command1_Click() {
    trainTab_->Command1_Click();
}

void mainfrm::web1_DocumentComplete(WebBrowser* browser) {
    // The links page, written into the blank page.
    linksPage_->DocumentComplete(browser, {});
}

void mainfrm::web2_DocumentComplete(WebBrowser* browser) {
    // The download list, written into the blank page.
    downloadsPage_->DocumentComplete(browser, {});
}

void mainfrm::cmdshutdown_Click() {
    const QString path = AppDir() + companionProgram();
    if (!QFileInfo(path).isFile()) {
        ShowMessage(this, QStringLiteral("提示"),
                    QStringLiteral("程序不完整，请访问Pellmar下载最新版！\r\n网址：") +
                        web::SiteAddress(),
                    MessageIcon::Information);
        return;
    }
    if (!QProcess::startDetached(path, {}, AppDir())) {
        std::fprintf(stderr, "Vantor: could not start %s\n", qPrintable(path));
        ShowMessage(this, QStringLiteral("提示"), QStringLiteral("定时关机程序无法启动！"),
                    MessageIcon::Exclamation);
    }
}

void mainfrm::cmdend_Click() {
    emit endRequested();
}

void mainfrm::Label6_Click() {
    forms::Call(forms::ShowDateForm);
}
void mainfrm::Label7_Click() {
    forms::Call(forms::ShowDateForm);
}

bool mainfrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == this && event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Loading passes over a memo book that is not there, as it always has.
                if (todayNoteAfterPaint_ && QFileInfo::exists(memo::NoteDbPath()))
                    TodayNote();
                todayNoteAfterPaint_ = false;
                emit firstPainted();
            },
            Qt::QueuedConnection);
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label6)
            Label6_Click();
        else if (watched == Label7)
            Label7_Click();
    }
    return QMainWindow::eventFilter(watched, event);
}

void mainfrm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Form_Resize: minimised, the strip takes the window's place.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        emit minimised();
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    }
}

void mainfrm::closeEvent(QCloseEvent* event) {
    // Form_QueryUnload: whatever closes the window, the strip stays behind.
    emit closing();
    event->accept();
}

} // namespace vantor
