#include "csstab.h"

#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <utility>

namespace vantor {

namespace {

// The messages the strip takes over, in the order they are registered, with when the strip
// is called: painting and all mouse input before the control's own handling (and instead of
// it), size, focus and leaving after it.
struct Registration {
    std::int32_t message;
    int when;
};
constexpr Registration kRegistrations[] = {
    {WM_PAINT, kHookBefore},       {WM_SIZE, kHookAfter},       {WM_SETFOCUS, kHookAfter},
    {WM_KILLFOCUS, kHookAfter},    {WM_MOUSEMOVE, kHookBefore}, {WM_LBUTTONDBLCLK, kHookBefore},
    {WM_LBUTTONDOWN, kHookBefore}, {WM_LBUTTONUP, kHookBefore}, {WM_MBUTTONDBLCLK, kHookBefore},
    {WM_MBUTTONDOWN, kHookBefore}, {WM_MBUTTONUP, kHookBefore}, {WM_RBUTTONDBLCLK, kHookBefore},
    {WM_RBUTTONDOWN, kHookBefore}, {WM_RBUTTONUP, kHookBefore}, {WM_MOUSELEAVE, kHookAfter},
};

} // namespace

CSSTab::CSSTab(QObject* parent) : QObject(parent), hooks_(*this) {}

CSSTab::~CSSTab() {
    Detach();
}

int CSSTab::Attach(QTabWidget* SSTabCtr) {
    if (!SSTabCtr || hWnd_)
        return 0;
    c_Tab = SSTabCtr;
    hWnd_ = SSTabCtr;
    bar_ = SSTabCtr->tabBar();

    // One row of equal tabs and nothing of the bar's own (scroll buttons) over the strip; both
    // windows are painted whole from FrameDC and report every pointer move.
    saved_.controlTracking = hWnd_->hasMouseTracking();
    saved_.controlOpaque = hWnd_->testAttribute(Qt::WA_OpaquePaintEvent);
    saved_.barTracking = bar_->hasMouseTracking();
    saved_.barOpaque = bar_->testAttribute(Qt::WA_OpaquePaintEvent);
    saved_.barScrollButtons = bar_->usesScrollButtons();
    bar_->setUsesScrollButtons(false);
    for (QWidget* w : {static_cast<QWidget*>(hWnd_), static_cast<QWidget*>(bar_.data())}) {
        w->setMouseTracking(true);
        w->setAttribute(Qt::WA_OpaquePaintEvent, true);
        hooks_.HookWindow(w);
        for (const auto& r : kRegistrations)
            hooks_.AddHookMessage(w, r.message, r.when);
    }
    clickConnection_ =
        connect(SSTabCtr, &QTabWidget::currentChanged, this, [this] { Redraw(true); });
    // The wheel would switch tabs behind the strip's back; tabs change on a press only.
    bar_->installEventFilter(this);
    hWnd_->installEventFilter(this);

    Resize(hWnd_->width(), hWnd_->height());
    hover_ = -1;
    return 1;
}

int CSSTab::Detach() {
    if (!hWnd_)
        return 0;
    hWnd_ = nullptr;
    QPointer<QTabWidget> control = std::exchange(c_Tab, nullptr);
    QPointer<QTabBar> bar = std::exchange(bar_, nullptr);
    disconnect(clickConnection_);
    MDC::FreeSurface(backDC_);
    MDC::FreeSurface(frameDC_);
    backgroundStale_ = frameStale_ = false;
    hooks_.UnhookAll();
    hover_ = -1;
    leaveRequested_ = false;
    if (control) {
        control->removeEventFilter(this);
        control->setMouseTracking(saved_.controlTracking);
        control->setAttribute(Qt::WA_OpaquePaintEvent, saved_.controlOpaque);
        control->update();
    }
    if (bar) {
        bar->removeEventFilter(this);
        bar->setMouseTracking(saved_.barTracking);
        bar->setAttribute(Qt::WA_OpaquePaintEvent, saved_.barOpaque);
        bar->setUsesScrollButtons(saved_.barScrollButtons);
        bar->update();
    }
    return 1;
}

void CSSTab::setTabWidth(int NewValue) {
    if (NewValue == tabWidth_)
        return;
    tabWidth_ = std::max(NewValue, 3);
    if (hWnd_)
        Redraw(true);
}

void CSSTab::setTabHeight(int NewValue) {
    if (NewValue == tabHeight_)
        return;
    tabHeight_ = std::max(NewValue, 3);
    // The background is drawn to the tab height too, so it is rebuilt with the tabs.
    if (hWnd_) {
        Resize(stripWidth_, stripHeight_);
        Redraw(true);
    }
}

bool CSSTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel && hWnd_) {
        // Over the tabs the wheel does nothing; over a page it goes on to the page's parents
        // as before.
        if (watched == bar_.data())
            return true;
        if (watched == hWnd_ && static_cast<QWheelEvent*>(event)->position().y() <= tabHeight_)
            return true;
    }
    return QObject::eventFilter(watched, event);
}

bool CSSTab::Focus() const {
    return hWnd_ && c_Tab && c_Tab->hasFocus();
}

QPoint CSSTab::OriginOf(const QWidget* window) const {
    if (!c_Tab || !window || window == c_Tab.data())
        return {0, 0};
    return window->mapTo(c_Tab.data(), QPoint(0, 0));
}

void CSSTab::zSubclass_Proc(bool bBefore, bool& bHandled, std::int32_t& lReturn, QWidget*& lhWnd,
                            std::int32_t& uMsg, std::int32_t& /*wParam*/, std::int32_t& lParam) {
    if (!hWnd_ || !c_Tab)
        return;
    // Pointer positions are taken in the control's coordinates, whichever window got them.
    const QPoint origin = OriginOf(lhWnd);
    const int x = LOWORD(std::uint32_t(lParam)) + origin.x();
    const int y = HIWORD(std::uint32_t(lParam)) + origin.y();
    switch (uMsg) {
    case WM_SIZE:
        if (!bBefore && lhWnd == hWnd_)
            Resize(hWnd_->width(), hWnd_->height());
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        if (!bBefore)
            Redraw(true);
        break;
    case WM_PAINT:
        if (bBefore) {
            QPainter painter(lhWnd);
            if (const MDC::Surface* frame = Surfaces().second)
                painter.drawImage(QPoint(0, 0), frame->image, QRect(origin, lhWnd->size()));
            bHandled = true;
            lReturn = 0;
        }
        break;
    case WM_MOUSEMOVE:
        bHandled = true;
        lReturn = 0;
        // Qt reports the pointer leaving on its own; the flag keeps the request's state.
        leaveRequested_ = true;
        MouseMove(x, y);
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        bHandled = true;
        lReturn = 0;
        ButtonDown(uMsg == WM_LBUTTONDOWN ? 1 : uMsg == WM_RBUTTONDOWN ? 2 : 3, x, y);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDBLCLK:
        bHandled = true;
        lReturn = 0;
        break;
    case WM_MOUSELEAVE:
        if (!bBefore) {
            leaveRequested_ = false;
            MouseLeave();
        }
        break;
    default:
        break;
    }
}

void CSSTab::Resize(int width, int height) {
    stripWidth_ = width;
    stripHeight_ = height;
    backgroundStale_ = true;
    Redraw(false);
}

void CSSTab::Redraw(bool refresh) {
    if (!c_Tab)
        return;
    frameStale_ = true;
    // Drawn and shown with the next paint, which copies FrameDC. Painting at once from here is
    // unsafe: this runs inside focus changes, which may come while the window is being rebuilt.
    // The tab bar is a window of its own: updating the control's area does not reach it.
    if (refresh) {
        c_Tab->update(0, 0, stripWidth_, tabHeight_);
        if (bar_)
            bar_->update();
    }
}

std::pair<MDC::Surface*, MDC::Surface*> CSSTab::Surfaces() {
    if (c_Tab && backgroundStale_) {
        backgroundStale_ = false;
        MDC::FreeSurface(backDC_);
        MDC::FreeSurface(frameDC_);
        backDC_ = MDC::NewSurface(stripWidth_, stripHeight_);
        frameDC_ = MDC::NewSurface(stripWidth_, stripHeight_);
        const QString face = c_Tab->font().family();
        for (MDC::Surface* s : {backDC_.get(), frameDC_.get()}) {
            if (s) {
                MDC::SetSurfaceFont(s, face, 14);
                MDC::SetTextBackMode(s, MDC::Transparent);
            }
        }
        emit DrawBackGround(backDC_.get(), stripWidth_, stripHeight_);
    }
    if (c_Tab && frameStale_) {
        frameStale_ = false;
        MDC::CopyBits(frameDC_.get(), 0, 0, stripWidth_, stripHeight_, backDC_.get(), 0, 0);
        const int count = c_Tab->count();
        for (int i = 0; i < count; ++i)
            emit DrawTab(frameDC_.get(), i, i == hover_ ? 1 : 0, i * tabWidth_, 0, tabWidth_,
                         tabHeight_);
    }
    return {backDC_.get(), frameDC_.get()};
}

void CSSTab::ButtonDown(int button, int x, int y) {
    if (button != 1 || y > tabHeight_)
        return;
    const int index = x / tabWidth_;
    if (index >= 0 && index <= c_Tab->count() - 1)
        c_Tab->setCurrentIndex(index);
    c_Tab->setFocus(Qt::MouseFocusReason);
}

void CSSTab::MouseMove(int x, int y) {
    if (y > tabHeight_) {
        if (hover_ >= 0)
            MouseLeave();
        return;
    }
    const int index = x / tabWidth_;
    if (index < 0 || index > c_Tab->count() - 1) {
        if (hover_ != -1) {
            hover_ = -1;
            Redraw(true);
        }
    } else if (index != hover_) {
        hover_ = index;
        Redraw(true);
    }
}

void CSSTab::MouseLeave() {
    if (hover_ >= 0) {
        hover_ = -1;
        Redraw(true);
    }
}

} // namespace vantor
