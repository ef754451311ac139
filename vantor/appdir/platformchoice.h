#pragma once

#include <QByteArray>

namespace vantor {

// What the choice of Qt's windowing platform looks at: the environment and the command line.
struct PlatformFacts {
    QByteArray qpaPlatform;        // QT_QPA_PLATFORM
    QByteArray sessionType;        // XDG_SESSION_TYPE
    QByteArray waylandDisplay;     // WAYLAND_DISPLAY
    QByteArray display;            // DISPLAY: an X server, in a Wayland session XWayland
    bool platformArgument = false; // "-platform" or "--platform" on the command line
};

// The floating strip places itself and stays on top only under X11. In a Wayland session with
// XWayland beside it, and with no platform chosen by the user, this is "xcb"; otherwise empty
// (Qt's own choice stands).
QByteArray ChooseQtPlatform(const PlatformFacts& facts);

// Applies the choice to the running program: sets QT_QPA_PLATFORM before the application object
// exists.
void PreferX11InWaylandSession(int argc, char** argv);

} // namespace vantor
