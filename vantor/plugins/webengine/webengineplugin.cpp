// The browser engine behind WebBrowser: Qt WebEngine, one view per control.
#include "browserengine.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QObject>
#include <QOpenGLContext>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

// Qt's own setter for the context that the engine shares with the windows; exported by Qt GUI.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vantor {

namespace {

// The engine renders through a context shared with the windows. Qt makes that context at
// start-up only when asked before the application exists, which would load the OpenGL stack
// into every start of the program; the plugin makes it here, before the engine's first page.
void ensureSharedContext() {
    if (QOpenGLContext::globalShareContext())
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    auto* context = new QOpenGLContext(qApp);
    context->create();
    qt_gl_set_global_share_context(context);
}

// A page that keeps quiet when asked to, and hands every new window to the user's own browser.
class QuietPage : public QWebEnginePage {
public:
    QuietPage(std::function<bool()> silent, QObject* parent)
        : QWebEnginePage(parent), silent_(std::move(silent)) {}

protected:
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!silent_())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return silent_() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def,
                          QString* result) override {
        return silent_() ? false : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

    // target='_blank' and window.open(): the address goes to the desktop's browser.
    QWebEnginePage* createWindow(WebWindowType) override { return new ExternalPage(this); }

private:
    class ExternalPage : public QWebEnginePage {
    public:
        explicit ExternalPage(QObject* parent) : QWebEnginePage(parent) {}

    protected:
        bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
            if (url.isValid() && !url.isEmpty())
                QDesktopServices::openUrl(url);
            deleteLater();
            return false;
        }
    };

    std::function<bool()> silent_;
};

class EngineView : public BrowserView {
public:
    EngineView(QWidget* parent, Hooks hooks) : view_(new QWebEngineView(parent)) {
        auto* page = new QuietPage(std::move(hooks.silent), view_);
        view_->setPage(page);
        page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        QObject::connect(page, &QWebEnginePage::loadFinished, view_,
                         [done = std::move(hooks.loadFinished)](bool) { done(); });
    }
    ~EngineView() override { delete view_; }

    QWidget* Widget() override { return view_; }
    void SetUrl(const QUrl& url) override { view_->setUrl(url); }
    QUrl Url() const override { return view_->url(); }
    void SetShowScrollBars(bool show) override {
        view_->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, show);
    }
    void RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) override {
        if (done)
            view_->page()->runJavaScript(script, std::move(done));
        else
            view_->page()->runJavaScript(script);
    }

private:
    QWebEngineView* view_;
};

} // namespace

class WebEnginePlugin : public QObject, public BrowserEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VantorBrowserEngine_iid)
    Q_INTERFACES(vantor::BrowserEngine)
public:
    BrowserView* CreateView(QWidget* parent, BrowserView::Hooks hooks) override {
        ensureSharedContext();
        return new EngineView(parent, std::move(hooks));
    }
};

} // namespace vantor

#include "webengineplugin.moc"
