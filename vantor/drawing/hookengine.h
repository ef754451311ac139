#pragma once

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

// The message-hook engine: an owner registers window messages per window and is called before
// and/or after the window's own handling of them. Messages are the classic numbered window
// messages; each one is carried by the Qt event of the same meaning (see MessageTable()).
namespace vantor {

inline constexpr std::int32_t WM_SIZE = 5;
inline constexpr std::int32_t WM_SETFOCUS = 7;
inline constexpr std::int32_t WM_KILLFOCUS = 8;
inline constexpr std::int32_t WM_PAINT = 15;
inline constexpr std::int32_t WM_MOUSEMOVE = 0x200;
inline constexpr std::int32_t WM_LBUTTONDOWN = 0x201;
inline constexpr std::int32_t WM_LBUTTONUP = 0x202;
inline constexpr std::int32_t WM_LBUTTONDBLCLK = 0x203;
inline constexpr std::int32_t WM_RBUTTONDOWN = 0x204;
inline constexpr std::int32_t WM_RBUTTONUP = 0x205;
inline constexpr std::int32_t WM_RBUTTONDBLCLK = 0x206;
inline constexpr std::int32_t WM_MBUTTONDOWN = 0x207;
inline constexpr std::int32_t WM_MBUTTONUP = 0x208;
inline constexpr std::int32_t WM_MBUTTONDBLCLK = 0x209;
inline constexpr std::int32_t WM_MOUSELEAVE = 0x2A3;

// Key-state flags in wParam of the mouse messages.
inline constexpr std::int32_t MK_LBUTTON = 0x1;
inline constexpr std::int32_t MK_RBUTTON = 0x2;
inline constexpr std::int32_t MK_SHIFT = 0x4;
inline constexpr std::int32_t MK_CONTROL = 0x8;
inline constexpr std::int32_t MK_MBUTTON = 0x10;

// Registration: every message, and when the owner is called.
inline constexpr std::int32_t kAllMessages = -1;
enum HookWhen : int { kHookAfter = 1, kHookBefore = 2, kHookBoth = 3 };

// One row of the message table: the message and the Qt event that carries it (for mouse
// buttons, together with the button).
struct MessageRoute {
    std::int32_t message;
    QEvent::Type event;
    Qt::MouseButton button;
};
std::span<const MessageRoute> MessageTable();

struct WindowMessage {
    std::int32_t uMsg = 0;
    std::int32_t wParam = 0;
    std::int32_t lParam = 0;
};
// The message an event of `window` carries, if it is one of the table.
std::optional<WindowMessage> MessageFromEvent(const QWidget* window, const QEvent* event);
// Delivers a message to `window` as its Qt event, through every hook, and returns the result:
// the lReturn of the hook that handled it, else 1 if the window handled it and 0 if not.
// WM_PAINT repaints the window at once and gives 0.
std::int32_t SendWindowMessage(QWidget* window, std::int32_t uMsg, std::int32_t wParam,
                               std::int32_t lParam);

// Low and high 16 bits, signed (so positions left of or above a window are negative).
int LOWORD(std::uint32_t DWord);
int HIWORD(std::uint32_t DWord);
std::int32_t MAKELONG(int low, int high);

class HookClient {
public:
    virtual ~HookClient() = default;
    // Called for a registered message: bBefore true before the window's own handling, false
    // after it. Setting bHandled in a before-call skips the window's own handling and the
    // after-call; lReturn is the message's result. Window, message and parameters changed in a
    // before-call are what the window's own handling and the after-call receive.
    virtual void zSubclass_Proc(bool bBefore, bool& bHandled, std::int32_t& lReturn,
                                QWidget*& lhWnd, std::int32_t& uMsg, std::int32_t& wParam,
                                std::int32_t& lParam) = 0;
};

struct HookEntry {
    QPointer<QWidget> window;     // null: a free entry
    QObject* thunk = nullptr;     // the event filter installed on the window
    std::int32_t afterCount = 0;  // -1: every message
    std::int32_t beforeCount = 0; // -1: every message
    std::vector<std::int32_t> afterTable;
    std::vector<std::int32_t> beforeTable;
};

class HookThunk;

class HookEngine {
public:
    explicit HookEngine(HookClient& owner);
    ~HookEngine();
    HookEngine(const HookEngine&) = delete;
    HookEngine& operator=(const HookEngine&) = delete;

    // Hooks the window and returns its entry index (the existing one if it is hooked already);
    // -1 for no window.
    int HookWindow(QWidget* window);
    void UnhookWindow(QWidget* window);
    // Every hooked window, last entry first.
    void UnhookAll();
    void AddHookMessage(QWidget* window, std::int32_t message, int when);
    void RemoveHookMessage(QWidget* window, std::int32_t message, int when);
    // From the highest index down: the entry of the window, or with findFree the free entry
    // with the highest index. -1 if there is none.
    int FindHookEntry(const QWidget* window, bool findFree) const;

    int EntryCount() const { return int(entries_.size()); }
    const HookEntry& Entry(int index) const { return entries_.at(std::size_t(index)); }

private:
    friend class HookThunk;
    using TableEdit = std::function<void(std::int32_t& count, std::vector<std::int32_t>& table)>;
    // Applies the edit to the window's before- and/or after-table, as `when` says.
    void EditTables(QWidget* window, int when, const TableEdit& edit);
    bool Dispatch(int index, QObject* object, QEvent* event);
    void Release(int index);

    HookClient& owner_;
    std::vector<HookEntry> entries_;
};

} // namespace vantor
