#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace testsupport {

// While it lives, receives every address of `scheme` that the program hands to the desktop's
// browser (QDesktopServices::openUrl), instead of the browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    explicit UrlCatcher(const QString& scheme);
    ~UrlCatcher() override;

    QList<QUrl> urls;

public slots:
    void open(const QUrl& url) { urls.append(url); }

private:
    QString scheme_;
};

} // namespace testsupport
