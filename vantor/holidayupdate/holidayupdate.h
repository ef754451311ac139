#pragma once

// Getting a new year's arrangement without a new build: one download of the data file, checked
// whole before it replaces the downloaded copy; and the rule for the automatic weekly check.

#include "holidays.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

namespace vantor {
class WebReply;
}

namespace vantor::holidays {

class HolidayUpdater : public QObject {
    Q_OBJECT
public:
    explicit HolidayUpdater(QObject* parent = nullptr);
    ~HolidayUpdater() override;

    // Starts one download; does nothing while one is running. A good file replaces the
    // downloaded copy atomically and the shown table is read again; anything else changes
    // nothing. Either way finished() follows, never before start() returns.
    void start(const QUrl& url);
    bool running() const { return reply_ != nullptr; }
    // How long a transfer may stall before it is given up (default 20 s).
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

signals:
    // ok: the copy was replaced; message: what happened, a sentence for the "提示" box.
    void finished(bool ok, const QString& message);

private:
    void takeBody();
    void onFinished();
    void fail(const QString& why);

    WebReply* reply_ = nullptr;
    int timeoutMs_ = 20000;
    bool tooLarge_ = false;
    QByteArray body_; // what came of the body so far
};

// Whether the automatic check should run today: from November on, while next year's
// arrangement is unknown, at most once in seven days (a check dated in the future, after the
// clock was set back, does not hold it off).
bool AutomaticCheckDue(const QDate& today, const QDate& lastCheck, const HolidayTable& table);

// The day of the last automatic check, kept in the holiday folder (invalid if none).
QDate LastAutomaticCheck();
void RecordAutomaticCheck(const QDate& day);

} // namespace vantor::holidays
