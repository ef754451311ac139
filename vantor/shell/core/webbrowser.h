#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;
class QWebEnginePage;

namespace vantor {

// The embedded browser every page of Vantor is shown in. It offers what the windows use and no
// more: Silent, Navigate, Navigate2, a document-complete notification for the top-level document
// only, hiding the page's scroll bars, and writing a whole HTML text into a blank page.
//
// The engine is heavy, so its view is made the first time a page is actually needed; until then
// the control is an empty white area.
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

    // The address last completed, and whether the engine exists yet.
    QUrl CurrentUrl() const;
    bool HasView() const { return view_ != nullptr; }
    QWebEngineView* View(); // creates the engine view on first use

signals:
    // Raised once per completed top-level document, with this control and the document's
    // address. Frames inside a page never raise it.
    void DocumentComplete(vantor::WebBrowser* browser, const QUrl& address);

private:
    void applyScroll();

    QWebEngineView* view_ = nullptr;
    bool silent_ = false;
    bool scroll_ = true;
};

} // namespace vantor
