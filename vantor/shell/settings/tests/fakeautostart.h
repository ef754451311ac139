#pragma once

#include "autostart.h"

#include <QStringList>

// Records what the settings dialog asks of start at login, and can refuse.
class FakeAutoStart : public vantor::settings::AutoStart {
public:
    explicit FakeAutoStart(QStringList* calls, bool fail = false) : calls_(calls), fail_(fail) {}

    bool Enable(QString* error) override { return record(QStringLiteral("enable"), error); }
    bool Disable(QString* error) override { return record(QStringLiteral("disable"), error); }

private:
    bool record(const QString& call, QString* error) {
        *calls_ << call;
        if (fail_ && error)
            *error = QStringLiteral("refused");
        return !fail_;
    }

    QStringList* calls_;
    bool fail_;
};
