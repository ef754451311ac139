#pragma once

// Plain C++ shared by the Windows registry code and its tests on every system.

#include <string>
#include <string_view>

namespace vantor::winreg {

// The key under HKEY_LOCAL_MACHINE and the value whose presence starts Vantor with Windows.
inline constexpr const char* kRunKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr const char* kRunValueName = "Vantor";

// The Run value's data for the program at `modulePath` (as the system reports the running
// executable, in the ANSI code page): a double quote, the program folder with its trailing
// backslash, the executable's name without extension, ".exe", a double quote. Quoted, so a
// folder with blanks still starts.
inline std::string RunValueData(std::string_view modulePath) {
    const std::size_t slash = modulePath.find_last_of("\\/");
    const std::string_view folder =
        slash == std::string_view::npos ? std::string_view() : modulePath.substr(0, slash + 1);
    std::string_view name =
        slash == std::string_view::npos ? modulePath : modulePath.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string_view::npos && dot > 0)
        name = name.substr(0, dot);
    std::string data;
    data.reserve(folder.size() + name.size() + 6);
    data += '"';
    data += folder;
    data += name;
    data += ".exe\"";
    return data;
}

} // namespace vantor::winreg
