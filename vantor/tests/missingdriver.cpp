// Linked as Vantor is (the stand-ins, the libraries themselves only if needed), this does what
// Vantor's memo book and calendar menu do, twice over, with every message box printed instead of
// shown:
//
//     vantor-missingdriver <note.db> <calendar file to import> <calendar file to write>
//
// Prints "box: <title>|<text>" for each box, one line per operation, and "alive" at the end.
#include "icalendar.h"
#include "missingnotice.h"
#include "msgbox.h"
#include "notestore.h"

#include <QApplication>

#include <cstdio>

namespace {

void say(const char* what, bool ok, const QString& message) {
    std::printf("%s: %s%s%s\n", what, ok ? "ok" : "refused", message.isEmpty() ? "" : " ",
                qPrintable(QString(message).replace(u'\n', u' ')));
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return 2;
    QApplication app(argc, argv);
    vantor::lazylink::TellMissingLibraries();
    msgbox::SetMessageSink([](const msgbox::MessageRecord& m) {
        std::printf("box: %s|%s\n", qPrintable(m.title),
                    qPrintable(QString(m.text).replace(QLatin1String("\r\n"), QLatin1String(" "))));
    });
    const QString noteDb = QString::fromLocal8Bit(argv[1]);
    for (int round = 0; round < 2; ++round) {
        const auto added =
            vantor::memo::AppendNote(noteDb, QStringLiteral("2026-12-12"), QStringLiteral("生日"),
                                     QStringLiteral("蛋糕"), QStringLiteral("是"));
        say("add", added.ok(), added.ok() ? QString() : DescribeNoteError(added.error()));
        const auto read = vantor::memo::ReadLatestNotes(noteDb);
        say("read", read.ok(), read.ok() ? QString() : DescribeNoteError(read.error()));
        const auto exported =
            vantor::ical::ExportCalendarFile(noteDb, QString::fromLocal8Bit(argv[3]));
        say("export", exported.ok, exported.ok ? QString() : exported.message);
        const auto imported =
            vantor::ical::ImportCalendarFile(noteDb, QString::fromLocal8Bit(argv[2]));
        say("import", imported.ok, imported.ok ? QString() : imported.message);
        QCoreApplication::processEvents();
    }
    std::puts("alive");
    return 0;
}
