#pragma once

class QApplication;

namespace torvel {

// Builds the real services, loads and shows the window, and runs the event loop.
// TORVEL_QUIT_AFTER_SHOW=1 ends the program right after the window is first painted (used to
// measure start-up). TORVEL_SYSTEM_BUS_ADDRESS points the login service at another bus.
int RunProgram(QApplication& app);

} // namespace torvel
