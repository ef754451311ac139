#pragma once

#include <QUrl>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

namespace vantor {

class BrowserView;

// The embedded browser every page of Vantor is shown in. It offers what the windows use and no
// more: Silent, Navigate, Navigate2, a document-complete notification for the top-level document
// only, hiding the page's scroll bars, writing a whole HTML text into a blank page, and running
// a script in the page.
//
// The engine is heavy, so it is loaded, and this control's page made, the first time a page is
// actually needed; until then the control is an empty white area. Where the engine cannot be
// loaded the control says so and stays empty.
class WebBrowser : public QWidget {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget* parent = nullptr);
    ~WebBrowser() override;

    // With Silent on, pages raise no dialogs of their own (alerts, confirmations, prompts).
    void setSilent(bool silent) { silent_ = silent; }
    bool Silent() const { return silent_; }

    void Navigate(const QString& address);
    void Navigate2(const QString& address) { Navigate(address); }

    // Hides (scroll = false) or shows the page's scroll bars, on the current page and on every
    // page loaded afterwards.
    void SetBodyScroll(bool scroll);
    bool BodyScroll() const { return scroll_; }

    // Replaces the current document (normally "about:blank" just completed) with `html`.
    void Write(const QString& html);

    // Runs `script` in the current page; `done`, if given, receives its result.
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done = {});

    // The address last completed, and whether the engine's page exists yet.
    QUrl CurrentUrl() const;
    bool HasView() const { return view_ != nullptr; }

signals:
    // Raised once per completed top-level document, with this control and the document's
    // address. Frames inside a page never raise it.
    void DocumentComplete(vantor::WebBrowser* browser, const QUrl& address);

private:
    BrowserView* view(); // loads the engine and makes the page on first use
    void applyScroll();

    std::unique_ptr<BrowserView> view_;
    bool engineMissing_ = false;
    bool silent_ = false;
    bool scroll_ = true;
};

} // namespace vantor
