/*
 * Checks which Qt platform the program picks from a session's facts: "xcb" is expected only where
 * a Wayland display runs alongside an X display and neither the platform variable nor a
 * command-line argument chose one; every other case expects an empty choice, leaving Qt's own
 * default.
 */
#include "platformchoice.h"

#include <gtest/gtest.h>

namespace {

struct PlatformCase {
    const char* name;
    vantor::PlatformFacts facts;
    const char* expected;
};

class QtPlatformChoice : public testing::TestWithParam<PlatformCase> {};

TEST_P(QtPlatformChoice, PrefersX11OnlyWhenTheUserChoseNothing) {
    EXPECT_EQ(vantor::ChooseQtPlatform(GetParam().facts), QByteArray(GetParam().expected));
}

// Each case's name becomes its test's name. The X display string is the only difference between
// the first and third cases, and that difference alone decides "xcb" against no choice.
INSTANTIATE_TEST_SUITE_P(
    Sessions, QtPlatformChoice,
    testing::Values(
        PlatformCase{"WaylandWithXWayland", {"", "wayland", "wayland-0", ":0", false}, "xcb"},
        PlatformCase{"WaylandDisplayWithoutSessionType", {"", "", "wayland-0", ":1", false}, "xcb"},
        PlatformCase{"WaylandWithoutXWayland", {"", "wayland", "wayland-0", "", false}, ""},
        PlatformCase{"UserChoseByVariable", {"wayland", "wayland", "wayland-0", ":0", false}, ""},
        PlatformCase{"UserChoseByArgument", {"", "wayland", "wayland-0", ":0", true}, ""},
        PlatformCase{"X11Session", {"", "x11", "", ":0", false}, ""},
        PlatformCase{"NoDisplayAtAll", {"", "tty", "", "", false}, ""}),
    [](const testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

} // namespace
