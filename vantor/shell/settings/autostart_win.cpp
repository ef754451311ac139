// Start with Windows: the value "Vantor" under HKEY_LOCAL_MACHINE's Run key, a REG_SZ holding
// the quoted program path in the ANSI code page. Plain C++ and Win32 only, no Qt.

#include "autostart_win.h"

#include "autostart_data.h"

#include <windows.h>

#include <string>

namespace vantor::winreg {

// Opens `key` under `root` for query, set, create sub-key, enumerate, notify and create link
// (0x3F), deletes the value `name` and closes the key. The result tells whether the value is
// gone (also when it was never there).
LONG DeleteRegistryValue(HKEY root, const char* key, const char* name) {
    HKEY handle = nullptr;
    LONG result = RegOpenKeyExA(root, key, 0, 0x3F, &handle);
    if (result != ERROR_SUCCESS)
        return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
    result = RegDeleteValueA(handle, name);
    RegCloseKey(handle);
    return result == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : result;
}

bool EnableAutostart() {
    char path[MAX_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return false;
    const std::string data = RunValueData(std::string_view(path, length));

    HKEY handle = nullptr;
    if (RegCreateKeyA(HKEY_LOCAL_MACHINE, kRunKey, &handle) != ERROR_SUCCESS)
        return false;
    // REG_SZ data is stored with its terminating NUL.
    const LONG result =
        RegSetValueExA(handle, kRunValueName, 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()), DWORD(data.size() + 1));
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool AutostartEnabled() {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
        return false;
    const LONG result = RegQueryValueExA(handle, kRunValueName, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(handle);
    return result == ERROR_SUCCESS;
}

bool DisableAutostart() {
    return DeleteRegistryValue(HKEY_LOCAL_MACHINE, kRunKey, kRunValueName) == ERROR_SUCCESS;
}

} // namespace vantor::winreg
