#pragma once

#include "autostart.h"

#include <QStringList>

// Records what the settings dialog asks of start at login, and can refuse. Its state lives in
// the test, so that a dialog opened later sees what an earlier one switched.
class FakeAutoStart : public vantor::settings::AutoStart {
public:
    explicit FakeAutoStart(QStringList* calls, bool fail = false, bool* enabled = nullptr)
        : calls_(calls), fail_(fail), enabled_(enabled ? enabled : &ownEnabled_) {}

    bool Enable(QString* error) override { return record(QStringLiteral("enable"), true, error); }
    bool Disable(QString* error) override {
        return record(QStringLiteral("disable"), false, error);
    }
    bool IsEnabled() const override { return *enabled_; }

private:
    bool record(const QString& call, bool on, QString* error) {
        *calls_ << call;
        if (fail_ && error)
            *error = QStringLiteral("refused");
        if (!fail_)
            *enabled_ = on;
        return !fail_;
    }

    QStringList* calls_;
    bool fail_;
    bool ownEnabled_ = false;
    bool* enabled_;
};
