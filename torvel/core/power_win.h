#pragma once

// Ending the Windows session: plain C++ on the Win32 API, no Qt.

namespace torvel::win {

// Switches on SeShutdownPrivilege in this process's own token. Steps that fail are reported on
// standard error and the routine returns normally; enabling it twice is harmless.
void EnableShutdownPrivilege();

// Start ending the session and return at once; applications are asked to close, never forced.
// A refusal is reported on standard error and nowhere else.
void ShutdownNow(); // privilege, then EWX_SHUTDOWN
void RestartNow();  // privilege, then EWX_REBOOT
void LogoffNow();   // EWX_LOGOFF, which needs no privilege

} // namespace torvel::win
