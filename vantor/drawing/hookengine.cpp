#include "hookengine.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>
#include <memory>
#include <utility>

namespace vantor {

namespace {

// The one table from window messages to the Qt events that carry them.
constexpr MessageRoute kRoutes[] = {
    {WM_SIZE, QEvent::Resize, Qt::NoButton},
    {WM_SETFOCUS, QEvent::FocusIn, Qt::NoButton},
    {WM_KILLFOCUS, QEvent::FocusOut, Qt::NoButton},
    {WM_PAINT, QEvent::Paint, Qt::NoButton},
    {WM_MOUSEMOVE, QEvent::MouseMove, Qt::NoButton},
    {WM_LBUTTONDOWN, QEvent::MouseButtonPress, Qt::LeftButton},
    {WM_LBUTTONUP, QEvent::MouseButtonRelease, Qt::LeftButton},
    {WM_LBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::LeftButton},
    {WM_RBUTTONDOWN, QEvent::MouseButtonPress, Qt::RightButton},
    {WM_RBUTTONUP, QEvent::MouseButtonRelease, Qt::RightButton},
    {WM_RBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::RightButton},
    {WM_MBUTTONDOWN, QEvent::MouseButtonPress, Qt::MiddleButton},
    {WM_MBUTTONUP, QEvent::MouseButtonRelease, Qt::MiddleButton},
    {WM_MBUTTONDBLCLK, QEvent::MouseButtonDblClick, Qt::MiddleButton},
    {WM_MOUSELEAVE, QEvent::Leave, Qt::NoButton},
};

const MessageRoute* RouteOfMessage(std::int32_t message) {
    for (const auto& r : kRoutes)
        if (r.message == message)
            return &r;
    return nullptr;
}

const MessageRoute* RouteOfEvent(QEvent::Type type, Qt::MouseButton button) {
    for (const auto& r : kRoutes)
        if (r.event == type && r.button == button)
            return &r;
    return nullptr;
}

std::int32_t KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    std::int32_t k = 0;
    if (buttons & Qt::LeftButton)
        k |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        k |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        k |= MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        k |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        k |= MK_CONTROL;
    return k;
}

bool Routed(std::int32_t count, const std::vector<std::int32_t>& table, std::int32_t message) {
    if (count == 0)
        return false;
    if (count < 0)
        return true;
    const auto end = table.begin() + std::min<std::ptrdiff_t>(count, std::ssize(table));
    return std::find(table.begin(), end, message) != end;
}

void AddToTable(std::int32_t& count, std::vector<std::int32_t>& table, std::int32_t message) {
    if (message == kAllMessages) {
        count = -1;
        return;
    }
    if (count < 0 || message == 0)
        return; // every message is routed already; 0 marks a free slot
    if (count == 0)
        table.clear(); // nothing is routed: what the table still holds is not to come back
    if (std::find(table.begin(), table.end(), message) != table.end())
        return;
    auto free = std::find(table.begin(), table.end(), 0);
    if (free != table.end()) {
        *free = message;
        return;
    }
    table.push_back(message);
    count = std::int32_t(table.size());
}

void RemoveFromTable(std::int32_t& count, std::vector<std::int32_t>& table, std::int32_t message) {
    if (message == kAllMessages) {
        count = 0;
        table.clear();
        return;
    }
    // The slot is kept (count unchanged) so that a later registration can reuse it.
    std::replace(table.begin(), table.end(), message, 0);
}

// Results of messages sent through SendWindowMessage, filled in by the hook that routes them.
struct PendingResult {
    const QEvent* event;
    std::int32_t result;
    bool set;
};
thread_local std::vector<PendingResult> g_pending;

void RecordResult(const QEvent* event, std::int32_t result) {
    for (auto& p : g_pending)
        if (p.event == event) {
            p.result = result;
            p.set = true;
        }
}

} // namespace

// The per-window filter: it stands where the window's own handling would be called and routes
// each registered message to the owner.
class HookThunk : public QObject {
public:
    HookThunk(HookEngine* engine, int index) : engine_(engine), index_(index) {}
    bool eventFilter(QObject* object, QEvent* event) override {
        if (!engine_)
            return false;
        ++depth_;
        const bool filtered = engine_->Dispatch(index_, object, event);
        --depth_;
        return filtered;
    }
    void Retire() {
        engine_ = nullptr;
        if (depth_ > 0)
            deleteLater(); // still on the call stack of its own dispatch
        else
            delete this;
    }

private:
    HookEngine* engine_;
    int index_;
    int depth_ = 0;
};

std::span<const MessageRoute> MessageTable() {
    return kRoutes;
}

std::optional<WindowMessage> MessageFromEvent(const QWidget* window, const QEvent* event) {
    const auto type = event->type();
    switch (type) {
    case QEvent::Resize: {
        const QSize s = static_cast<const QResizeEvent*>(event)->size();
        return WindowMessage{WM_SIZE, 0, MAKELONG(s.width(), s.height())};
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::Paint:
    case QEvent::Leave:
        return WindowMessage{RouteOfEvent(type, Qt::NoButton)->message, 0, 0};
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        const auto* m = static_cast<const QMouseEvent*>(event);
        const MessageRoute* route =
            RouteOfEvent(type, type == QEvent::MouseMove ? Qt::NoButton : m->button());
        if (!route)
            return std::nullopt;
        const QPoint p = m->position().toPoint();
        (void)window;
        return WindowMessage{route->message, KeyState(m->buttons(), m->modifiers()),
                             MAKELONG(p.x(), p.y())};
    }
    default:
        return std::nullopt;
    }
}

namespace {

// The Qt event that carries a message of the table to `window`; none for WM_PAINT (painting
// happens only when the window is asked to repaint) and for messages outside the table.
std::unique_ptr<QEvent> EventForMessage(QWidget* window, std::int32_t uMsg, std::int32_t wParam,
                                        std::int32_t lParam) {
    const MessageRoute* route = RouteOfMessage(uMsg);
    if (!window || !route || uMsg == WM_PAINT)
        return nullptr;
    std::unique_ptr<QEvent> event;
    switch (route->event) {
    case QEvent::Resize:
        event = std::make_unique<QResizeEvent>(
            QSize(LOWORD(std::uint32_t(lParam)), HIWORD(std::uint32_t(lParam))), window->size());
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        event = std::make_unique<QFocusEvent>(route->event, Qt::OtherFocusReason);
        break;
    case QEvent::Leave:
        event = std::make_unique<QEvent>(QEvent::Leave);
        break;
    default: {
        const QPointF local(LOWORD(std::uint32_t(lParam)), HIWORD(std::uint32_t(lParam)));
        Qt::MouseButtons buttons;
        if (wParam & MK_LBUTTON)
            buttons |= Qt::LeftButton;
        if (wParam & MK_RBUTTON)
            buttons |= Qt::RightButton;
        if (wParam & MK_MBUTTON)
            buttons |= Qt::MiddleButton;
        Qt::KeyboardModifiers modifiers;
        if (wParam & MK_SHIFT)
            modifiers |= Qt::ShiftModifier;
        if (wParam & MK_CONTROL)
            modifiers |= Qt::ControlModifier;
        event = std::make_unique<QMouseEvent>(route->event, local, window->mapToGlobal(local),
                                              route->button, buttons, modifiers);
    }
    }
    return event;
}

} // namespace

std::int32_t SendWindowMessage(QWidget* window, std::int32_t uMsg, std::int32_t wParam,
                               std::int32_t lParam) {
    if (!window || !RouteOfMessage(uMsg))
        return 0;
    if (uMsg == WM_PAINT) {
        window->repaint();
        return 0;
    }
    const std::unique_ptr<QEvent> event = EventForMessage(window, uMsg, wParam, lParam);
    g_pending.push_back({event.get(), 0, false});
    const bool handled = QCoreApplication::sendEvent(window, event.get());
    auto it = std::find_if(g_pending.begin(), g_pending.end(),
                           [&](const PendingResult& p) { return p.event == event.get(); });
    const std::int32_t result = it->set ? it->result : (handled ? 1 : 0);
    g_pending.erase(it);
    return result;
}

int LOWORD(std::uint32_t DWord) {
    return std::int16_t(DWord & 0xFFFFu);
}

int HIWORD(std::uint32_t DWord) {
    return std::int16_t((DWord >> 16) & 0xFFFFu);
}

std::int32_t MAKELONG(int low, int high) {
    return std::int32_t((std::uint32_t(low) & 0xFFFFu) | ((std::uint32_t(high) & 0xFFFFu) << 16));
}

HookEngine::HookEngine(HookClient& owner) : owner_(owner) {}

HookEngine::~HookEngine() {
    UnhookAll();
}

int HookEngine::FindHookEntry(const QWidget* window, bool findFree) const {
    for (int i = int(entries_.size()) - 1; i >= 0; --i) {
        const QWidget* held = entries_[std::size_t(i)].window.data();
        if (findFree ? held == nullptr : (window && held == window))
            return i;
    }
    return -1;
}

int HookEngine::HookWindow(QWidget* window) {
    if (!window)
        return -1;
    if (const int existing = FindHookEntry(window, false); existing >= 0)
        return existing;
    int index = FindHookEntry(nullptr, true);
    if (index < 0) {
        entries_.emplace_back();
        index = int(entries_.size()) - 1;
    }
    auto* thunk = new HookThunk(this, index);
    HookEntry& e = entries_[std::size_t(index)];
    e = HookEntry{};
    e.window = window;
    e.thunk = thunk;
    window->installEventFilter(thunk);
    // A window that goes away frees its entry.
    QObject::connect(window, &QObject::destroyed, thunk, [this, index] { Release(index); });
    return index;
}

void HookEngine::Release(int index) {
    HookEntry& e = entries_[std::size_t(index)];
    if (auto* thunk = static_cast<HookThunk*>(std::exchange(e.thunk, nullptr))) {
        if (e.window)
            e.window->removeEventFilter(thunk);
        thunk->Retire();
    }
    e.window = nullptr;
    e.afterCount = e.beforeCount = 0;
    e.afterTable.clear();
    e.beforeTable.clear();
}

void HookEngine::UnhookWindow(QWidget* window) {
    const int index = FindHookEntry(window, false);
    if (index >= 0)
        Release(index);
}

void HookEngine::UnhookAll() {
    for (int i = int(entries_.size()) - 1; i >= 0; --i)
        if (entries_[std::size_t(i)].thunk)
            Release(i);
}

void HookEngine::EditTables(QWidget* window, int when, const TableEdit& edit) {
    const int index = FindHookEntry(window, false);
    if (index < 0)
        return;
    HookEntry& e = entries_[std::size_t(index)];
    if (when & kHookBefore)
        edit(e.beforeCount, e.beforeTable);
    if (when & kHookAfter)
        edit(e.afterCount, e.afterTable);
}

void HookEngine::AddHookMessage(QWidget* window, std::int32_t message, int when) {
    EditTables(window, when, [message](std::int32_t& count, std::vector<std::int32_t>& table) {
        AddToTable(count, table, message);
    });
}

void HookEngine::RemoveHookMessage(QWidget* window, std::int32_t message, int when) {
    EditTables(window, when, [message](std::int32_t& count, std::vector<std::int32_t>& table) {
        RemoveFromTable(count, table, message);
    });
}

bool HookEngine::Dispatch(int index, QObject* object, QEvent* event) {
    auto routedNow = [this, index, object](std::int32_t message, bool before) {
        const HookEntry& e = entries_[std::size_t(index)];
        if (e.window.data() != object)
            return false;
        return before ? Routed(e.beforeCount, e.beforeTable, message)
                      : Routed(e.afterCount, e.afterTable, message);
    };
    auto* window = qobject_cast<QWidget*>(object);
    if (!window)
        return false;
    const auto message = MessageFromEvent(window, event);
    if (!message)
        return false;
    const bool before = routedNow(message->uMsg, true);
    if (!before && !routedNow(message->uMsg, false))
        return false;

    bool handled = false;
    std::int32_t lReturn = 0;
    QWidget* lhWnd = window;
    std::int32_t uMsg = message->uMsg, wParam = message->wParam, lParam = message->lParam;
    QPointer<QWidget> alive(window);
    if (before) {
        owner_.zSubclass_Proc(true, handled, lReturn, lhWnd, uMsg, wParam, lParam);
        if (handled) {
            event->accept();
            RecordResult(event, lReturn);
            return true;
        }
        if (!alive)
            return true;
    }
    // A before-call may have changed the message: the window's own handling and the after-call
    // then get the changed one, and the original event goes no further.
    const bool changed = lhWnd != window || uMsg != message->uMsg || wParam != message->wParam ||
                         lParam != message->lParam;
    // The callback may have unhooked the window or changed its registrations.
    if (!changed && !routedNow(uMsg, false))
        return false;
    // The window's own handling runs now, so that the owner can be called after it.
    bool own = false;
    if (!changed) {
        own = static_cast<QObject*>(window)->event(event);
    } else if (const auto substitute = EventForMessage(lhWnd, uMsg, wParam, lParam)) {
        own = static_cast<QObject*>(lhWnd)->event(substitute.get());
        event->setAccepted(substitute->isAccepted());
    } else if (lhWnd && uMsg == WM_PAINT) {
        lhWnd->update();
    }
    lReturn = own ? 1 : 0;
    if (alive && routedNow(uMsg, false))
        owner_.zSubclass_Proc(false, handled, lReturn, lhWnd, uMsg, wParam, lParam);
    RecordResult(event, lReturn);
    return changed || own;
}

} // namespace vantor
