#include "urlcatcher.h"

#include <QDesktopServices>

namespace testsupport {

UrlCatcher::UrlCatcher(const QString& scheme) : scheme_(scheme) {
    QDesktopServices::setUrlHandler(scheme_, this, "open");
}

UrlCatcher::~UrlCatcher() {
    QDesktopServices::unsetUrlHandler(scheme_);
}

} // namespace testsupport
