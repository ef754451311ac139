#include "platformchoice.h"

#include <cstring>

namespace vantor {

QByteArray ChooseQtPlatform(const PlatformFacts& facts) {
    if (!facts.qpaPlatform.isEmpty() || facts.platformArgument)
        return {};
    const bool wayland = facts.sessionType == "wayland" || !facts.waylandDisplay.isEmpty();
    if (!wayland || facts.display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb");
}

void PreferX11InWaylandSession(int argc, char** argv) {
    PlatformFacts facts;
    facts.qpaPlatform = qgetenv("QT_QPA_PLATFORM");
    facts.sessionType = qgetenv("XDG_SESSION_TYPE");
    facts.waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    facts.display = qgetenv("DISPLAY");
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0 ||
            std::strncmp(argv[i], "-platform=", 10) == 0 ||
            std::strncmp(argv[i], "--platform=", 11) == 0)
            facts.platformArgument = true;
    }
    const QByteArray platform = ChooseQtPlatform(facts);
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

} // namespace vantor
