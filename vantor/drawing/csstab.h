#pragma once

#include "hookengine.h"
#include "mdc.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>

#include <utility>

namespace vantor {

// Draws a tab control's strip itself. It hooks the control and its tab bar, keeps the
// background (BackDC) and the finished strip (FrameDC) as off-screen surfaces, tracks the mouse,
// selects tabs on a left press and asks its owner to paint through DrawBackGround and DrawTab.
// Painting only copies FrameDC, so the strip never flickers.
class CSSTab : public QObject, public HookClient {
    Q_OBJECT
    Q_PROPERTY(int TabWidth READ TabWidth WRITE setTabWidth)
    Q_PROPERTY(int TabHeight READ TabHeight WRITE setTabHeight)
public:
    explicit CSSTab(QObject* parent = nullptr);
    ~CSSTab() override; // detaches

    // Hooks the control and builds the surfaces: 1, or 0 with no control or when attached.
    int Attach(QTabWidget* SSTabCtr);
    // Undoes Attach: 1, or 0 when not attached.
    int Detach();

    QTabWidget* hWnd() const { return hWnd_ ? c_Tab.data() : nullptr; }
    int TabWidth() const { return tabWidth_; }
    int TabHeight() const { return tabHeight_; }
    // A new value is stored raised to at least 3; the strip is redrawn when attached.
    void setTabWidth(int NewValue);
    void setTabHeight(int NewValue);
    // Attached, and the control has the keyboard focus.
    bool Focus() const;

    int HoverIndex() const { return hover_; }
    // The surfaces as they stand now: drawn first if a change has not been drawn yet.
    const MDC::Surface* BackDC() const { return const_cast<CSSTab*>(this)->Surfaces().first; }
    const MDC::Surface* FrameDC() const { return const_cast<CSSTab*>(this)->Surfaces().second; }

    void zSubclass_Proc(bool bBefore, bool& bHandled, std::int32_t& lReturn, QWidget*& lhWnd,
                        std::int32_t& uMsg, std::int32_t& wParam, std::int32_t& lParam) override;
    static int LOWORD(std::uint32_t DWord) { return vantor::LOWORD(DWord); }
    static int HIWORD(std::uint32_t DWord) { return vantor::HIWORD(DWord); }

signals:
    // Paint the background of the whole control into hDC.
    void DrawBackGround(MDC::Surface* hDC, int Width, int Height);
    // Paint tab TabIndex into the rectangle; State is 1 for the tab under the mouse, else 0.
    void DrawTab(MDC::Surface* hDC, int TabIndex, int State, int Left, int Top, int Width,
                 int Height);

private:
    void Resize(int width, int height);
    void Redraw(bool refresh);
    // Draws what Resize and Redraw left to draw; they only mark it, so that the several changes
    // before a paint (attaching, the first sizes, focus) are drawn once.
    std::pair<MDC::Surface*, MDC::Surface*> Surfaces();
    void ButtonDown(int button, int x, int y);
    void MouseMove(int x, int y);
    void MouseLeave();
    // Position of a hooked window's origin in the control.
    QPoint OriginOf(const QWidget* window) const;
    bool eventFilter(QObject* watched, QEvent* event) override;

    HookEngine hooks_;
    QPointer<QTabWidget> c_Tab;
    QTabWidget* hWnd_ = nullptr;
    QPointer<QTabBar> bar_;
    MDC::SurfacePtr backDC_;
    MDC::SurfacePtr frameDC_;
    int stripWidth_ = 0;
    int stripHeight_ = 0;
    bool backgroundStale_ = false;
    bool frameStale_ = false;
    int hover_ = -1;
    int tabWidth_ = 70;
    int tabHeight_ = 20;
    bool leaveRequested_ = false;
    QMetaObject::Connection clickConnection_;
    // What Attach changed on the control, to put back on Detach.
    struct Saved {
        bool controlTracking = false, controlOpaque = false;
        bool barTracking = false, barOpaque = false, barScrollButtons = true;
    } saved_;
};

} // namespace vantor
