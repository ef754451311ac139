#include "power_win.h"

#include <windows.h>

#include <cstdio>

namespace torvel::win {

namespace {

// Flags without EWX_FORCE (4) or EWX_POWEROFF (8): running programs close in the normal way.
constexpr UINT kShutdownFlags = 1; // EWX_SHUTDOWN
constexpr UINT kRebootFlags = 2;   // EWX_REBOOT
constexpr UINT kLogoffFlags = 0;   // EWX_LOGOFF
// Every bit of the reason set, as the program has always passed it.
constexpr DWORD kReason = 0xFFFFFFFFu;
constexpr DWORD kTokenAccess = TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY; // 0x28

static_assert(kTokenAccess == 0x28);
static_assert(sizeof(TOKEN_PRIVILEGES) == 16, "one privilege entry: count, LUID, attributes");

void Report(const char* step) {
    std::fprintf(stderr, "torvel: %s failed (error %lu)\n", step,
                 static_cast<unsigned long>(GetLastError()));
}

void ExitSession(UINT flags, const char* what) {
    if (!ExitWindowsEx(flags, kReason))
        Report(what);
}

} // namespace

void EnableShutdownPrivilege() {
    SetLastError(0);
    HANDLE process = GetCurrentProcess();
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, kTokenAccess, &token)) {
        Report("OpenProcessToken");
        return;
    }
    LUID luid{};
    if (!LookupPrivilegeValueA("", "SeShutdownPrivilege", &luid))
        Report("LookupPrivilegeValue");

    TOKEN_PRIVILEGES wanted{};
    wanted.PrivilegeCount = 1;
    wanted.Privileges[0].Luid = luid;
    wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED; // 2
    TOKEN_PRIVILEGES previous{};
    DWORD returned = 0;
    SetLastError(0);
    // AdjustTokenPrivileges succeeds with ERROR_NOT_ALL_ASSIGNED when the account lacks the right.
    if (!AdjustTokenPrivileges(token, FALSE, &wanted, sizeof(previous), &previous, &returned) ||
        GetLastError() == ERROR_NOT_ALL_ASSIGNED)
        Report("AdjustTokenPrivileges");
    CloseHandle(token);
}

void ShutdownNow() {
    EnableShutdownPrivilege();
    ExitSession(kShutdownFlags, "ExitWindowsEx (shut down)");
}

void RestartNow() {
    EnableShutdownPrivilege();
    ExitSession(kRebootFlags, "ExitWindowsEx (restart)");
}

void LogoffNow() {
    ExitSession(kLogoffFlags, "ExitWindowsEx (log off)");
}

} // namespace torvel::win
