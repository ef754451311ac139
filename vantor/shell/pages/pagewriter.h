#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

namespace vantor {
class WebBrowser;
}

namespace vantor::pages {

// Writes a page of our own into a browser each time its blank page completes: the tab opens
// "about:blank" at every visit, and this handler of the browser's DocumentComplete hides the
// scroll bars and writes the text anew. The owner of the browser forwards the browser's
// DocumentComplete to `DocumentComplete` (or connects the two). A document that completes in any
// other browser object (a frame inside the page) is left alone. Errors are ignored: without a
// browser nothing is written and nothing is said.
class PageWriter : public QObject {
    Q_OBJECT
public:
    using PageBuilder = std::function<QString()>;

    PageWriter(vantor::WebBrowser* browser, PageBuilder build, QObject* parent = nullptr);

public slots:
    void DocumentComplete(vantor::WebBrowser* browser, const QUrl& address);

signals:
    // After the page text was handed to the browser.
    void PageWritten(const QString& html);

private:
    QPointer<vantor::WebBrowser> browser_;
    PageBuilder build_;
};

} // namespace vantor::pages
