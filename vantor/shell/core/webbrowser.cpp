#include "webbrowser.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace vantor {

namespace {

// A page that keeps quiet when asked to, and hands every new window to the user's own browser.
class QuietPage : public QWebEnginePage {
public:
    QuietPage(WebBrowser* owner) : QWebEnginePage(owner), owner_(owner) {}

protected:
    void javaScriptAlert(const QUrl& origin, const QString& msg) override {
        if (!owner_->Silent())
            QWebEnginePage::javaScriptAlert(origin, msg);
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override {
        return owner_->Silent() ? false : QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& def,
                          QString* result) override {
        return owner_->Silent() ? false
                                : QWebEnginePage::javaScriptPrompt(origin, msg, def, result);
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

    WebBrowser* owner_;
};

// `text` as one JavaScript string literal.
QString jsString(const QString& text) {
    const QByteArray array =
        QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1).chopped(1)); // strip the [ ] around "..."
}

} // namespace

WebBrowser::WebBrowser(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebBrowser::~WebBrowser() = default;

QWebEngineView* WebBrowser::View() {
    if (view_)
        return view_;
    view_ = new QWebEngineView(this);
    auto* page = new QuietPage(this);
    view_->setPage(page);
    page->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scroll_);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
    connect(page, &QWebEnginePage::loadFinished, this, [this](bool) {
        applyScroll();
        emit DocumentComplete(this, view_->url());
    });
    layout()->addWidget(view_);
    return view_;
}

void WebBrowser::Navigate(const QString& address) {
    View()->setUrl(QUrl::fromUserInput(address));
}

QUrl WebBrowser::CurrentUrl() const {
    return view_ ? view_->url() : QUrl();
}

void WebBrowser::SetBodyScroll(bool scroll) {
    scroll_ = scroll;
    if (view_)
        view_->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, scroll_);
    applyScroll();
}

void WebBrowser::applyScroll() {
    if (!view_)
        return;
    const QString overflow = scroll_ ? QString() : QStringLiteral("hidden");
    view_->page()->runJavaScript(
        QStringLiteral("(function(){var v=%1;"
                       "document.documentElement.style.overflow=v;"
                       "if(document.body)document.body.style.overflow=v;})()")
            .arg(jsString(overflow)));
}

void WebBrowser::Write(const QString& html) {
    View()->page()->runJavaScript(
        QStringLiteral("document.open();document.write(%1);document.close();").arg(jsString(html)));
    applyScroll();
}

} // namespace vantor
