#pragma once

// Starting Vantor with Windows through the registry. Plain C++ with no Qt, built on Windows only.

namespace vantor::winreg {

// Creates or replaces the Run value for the running program. False when a registry call failed
// (for example without the right to write under HKEY_LOCAL_MACHINE).
bool EnableAutostart();

// Deletes the Run value. False when it could not be deleted; an absent value counts as deleted.
bool DisableAutostart();

// Whether the Run value exists.
bool AutostartEnabled();

} // namespace vantor::winreg
