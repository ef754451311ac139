#include "pagewriter.h"

#include "webbrowser.h"

namespace vantor::pages {

PageWriter::PageWriter(vantor::WebBrowser* browser, PageBuilder build, QObject* parent)
    : QObject(parent), browser_(browser), build_(std::move(build)) {}

void PageWriter::DocumentComplete(vantor::WebBrowser* browser, const QUrl&) {
    if (!browser_ || browser != browser_.data() || !build_)
        return;
    browser_->SetBodyScroll(false);
    QString text = build_();
    browser_->Write(text);
    // The pages are Chinese: without the language the engine picks a Japanese face for them.
    browser_->RunJavaScript(QStringLiteral("document.documentElement.lang='zh-CN';"));
    emit PageWritten(text);
    text.clear();
}

} // namespace vantor::pages
