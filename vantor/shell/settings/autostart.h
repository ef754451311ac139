#pragma once

#include <QString>

#include <memory>

namespace vantor::settings {

// Starting Vantor when the user logs in. The settings dialog switches it on or off; how the
// desktop is told differs per system, so the dialog only sees this.
class AutoStart {
public:
    virtual ~AutoStart() = default;
    // Both return false, with the reason in `error`, when the switch did not take.
    virtual bool Enable(QString* error) = 0;
    virtual bool Disable(QString* error) = 0;
    // Whether Vantor starts at login now, as the system has it.
    virtual bool IsEnabled() const = 0;
};

// Freedesktop autostart: the desktop entry "Vantor.desktop" in the autostart folder of the
// user's configuration folder ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default).
// Enabling writes the entry, disabling removes it (an absent entry is already disabled).
class XdgAutoStart : public AutoStart {
public:
    // `autostartFolder` empty: the user's own, as above.
    explicit XdgAutoStart(QString programPath, QString autostartFolder = {});

    bool Enable(QString* error) override;
    bool Disable(QString* error) override;
    // The entry is there (whoever wrote it).
    bool IsEnabled() const override;

    QString EntryPath() const;

    static QString DefaultFolder();
    // The desktop entry that starts `programPath`.
    static QString DesktopEntry(const QString& programPath);
    // `path` as one quoted argument of an Exec line, escaped so that blanks, quotes, '$', '`',
    // '\' and '%' in it survive.
    static QString QuoteExecArgument(const QString& path);

private:
    QString programPath_;
    QString folder_;
};

// What this system uses: the registry's Run value on Windows, the desktop entry elsewhere, for
// the running program.
std::unique_ptr<AutoStart> SystemAutoStart();

} // namespace vantor::settings
