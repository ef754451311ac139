/*
 * Implements the lazily made browser control: nothing engine-related exists until view() is first
 * called by Navigate or RunJavaScript. view() loads the engine plugin once for the whole program,
 * makes the page with hooks that read silent_ and, on each finished load, reapply the scroll
 * setting and raise DocumentComplete. Where the plugin is missing it adds a notice label instead
 * and never tries again for this control. Scroll and script calls go through the view, and
 * CurrentUrl and HasView only read the view without creating it.
 */
#include "webbrowser.h"

#include "browserengine.h"
#include "plugins.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLabel>
#include <QVBoxLayout>

namespace vantor {

namespace {

// The engine plugin, loaded once for the whole program.
BrowserEngine* engine() {
    // Receives the loader's message. It is static because the load itself happens only once.
    static QString error;
    // A function-local static, so the plugin is loaded on the first call only, and a failed load
    // stays null for every later call.
    static BrowserEngine* const loaded = LoadPluginAs<BrowserEngine>(
        QStringLiteral("vantor_webengine"), "the browser engine", &error);
    return loaded;
}

// `text` as one JavaScript string literal.
QString jsString(const QString& text) {
    const QByteArray array =
        QJsonDocument(QJsonArray{QJsonValue(text)}).toJson(QJsonDocument::Compact);
    // JSON escaping yields a valid JavaScript string. For the text a"b the array is ["a\"b"], and
    // stripping its first and last characters leaves "a\"b" with its quotes.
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

BrowserView* WebBrowser::view() {
    // engineMissing_ stops a second failed call from adding a second notice label.
    if (view_ || engineMissing_)
        return view_.get();
    BrowserEngine* e = engine();
    if (!e) {
        engineMissing_ = true;
        auto* note = new QLabel(QStringLiteral("网页组件无法加载，页面不能显示。"), this);
        note->setAlignment(Qt::AlignCenter);
        layout()->addWidget(note);
        return nullptr;
    }
    BrowserView::Hooks hooks;
    hooks.silent = [this] { return silent_; };
    // The hook fires per finished page, so every new document gets the scroll setting again before
    // listeners hear of it.
    hooks.loadFinished = [this] {
        applyScroll();
        emit DocumentComplete(this, view_->Url());
    };
    view_.reset(e->CreateView(this, std::move(hooks)));
    // The engine-side scroll bars follow the setting from the start, before any page exists.
    view_->SetShowScrollBars(scroll_);
    layout()->addWidget(view_->Widget());
    return view_.get();
}

void WebBrowser::Navigate(const QString& address) {
    if (BrowserView* v = view())
        v->SetUrl(QUrl::fromUserInput(address));
}

QUrl WebBrowser::CurrentUrl() const {
    return view_ ? view_->Url() : QUrl();
}

void WebBrowser::SetBodyScroll(bool scroll) {
    scroll_ = scroll;
    if (view_)
        view_->SetShowScrollBars(scroll_);
    applyScroll();
}

// Sets inline overflow on both the root and the body, because either can carry a page's scroll
// bars. An empty value clears the inline style and gives the page back its own. Without a view
// nothing is made.
void WebBrowser::applyScroll() {
    if (!view_)
        return;
    const QString overflow = scroll_ ? QString() : QStringLiteral("hidden");
    view_->RunJavaScript(QStringLiteral("(function(){var v=%1;"
                                        "document.documentElement.style.overflow=v;"
                                        "if(document.body)document.body.style.overflow=v;})()")
                             .arg(jsString(overflow)),
                         {});
}

void WebBrowser::Write(const QString& html) {
    RunJavaScript(
        QStringLiteral("document.open();document.write(%1);document.close();").arg(jsString(html)));
    // document.open() replaces the document, and with it the inline styles set earlier, so the
    // setting is applied again.
    applyScroll();
}

void WebBrowser::RunJavaScript(const QString& script, std::function<void(const QVariant&)> done) {
    if (BrowserView* v = view())
        v->RunJavaScript(script, std::move(done));
}

} // namespace vantor
