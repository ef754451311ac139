// One small read as Vantor makes it, then the process ends: the time page's headers or the
// holiday file. Run under /usr/bin/time by run.sh against server.py, so that its peak memory
// can be compared between a plain answer and one whose body never ends.
//
//     smallreads_bench time <address>
//     smallreads_bench holiday <address>
//
// Prints the outcome in one line.
#include "holidayupdate.h"
#include "timerequest.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "time") != 0 && std::strcmp(argv[1], "holiday") != 0)) {
        std::fprintf(stderr, "usage: smallreads_bench time|holiday <address>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QUrl address(QString::fromLocal8Bit(argv[2]));
    if (std::strcmp(argv[1], "time") == 0) {
        vantor::timesync::TimeRequest request;
        request.setTimeout(20s);
        QObject::connect(&request, &vantor::timesync::TimeRequest::finished, &app,
                         [](const vantor::timesync::TimeResponse& response) {
                             std::printf("time: %s, Date %s\n", response.statusLine.constData(),
                                         response.date.value_or("(none)").constData());
                             QCoreApplication::quit();
                         });
        request.start(address);
        return app.exec();
    }
    QTemporaryDir folder;
    vantor::holidays::SetHolidayFolderSource([&folder] { return folder.path(); });
    vantor::holidays::HolidayUpdater updater;
    QObject::connect(&updater, &vantor::holidays::HolidayUpdater::finished, &app,
                     [](bool ok, const QString& message) {
                         std::printf("holiday: %s %s\n", ok ? "ok" : "failed", qPrintable(message));
                         QCoreApplication::quit();
                     });
    updater.start(address);
    return app.exec();
}
