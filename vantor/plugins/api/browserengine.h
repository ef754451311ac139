#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace vantor {

// One page of the browser engine, as WebBrowser drives it.
class BrowserView {
public:
    struct Hooks {
        // Whether the page may raise dialogs of its own (alerts, confirmations, prompts).
        std::function<bool()> silent;
        // The top-level document finished loading.
        std::function<void()> loadFinished;
    };

    virtual ~BrowserView() = default;
    virtual QWidget* Widget() = 0;
    virtual void SetUrl(const QUrl& url) = 0;
    virtual QUrl Url() const = 0;
    virtual void SetShowScrollBars(bool show) = 0;
    virtual void RunJavaScript(const QString& script,
                               std::function<void(const QVariant&)> done) = 0;
};

// The browser engine is heavy to load (about 100 ms and 80 MB before it shows anything), so
// it lives in a plugin that is loaded the first time a page is needed.
class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;
    // A new page inside `parent`; links that ask for a new window go to the desktop's browser.
    virtual BrowserView* CreateView(QWidget* parent, BrowserView::Hooks hooks) = 0;
};

} // namespace vantor

#define VantorBrowserEngine_iid "org.vantor.BrowserEngine/1"
Q_DECLARE_INTERFACE(vantor::BrowserEngine, VantorBrowserEngine_iid)
