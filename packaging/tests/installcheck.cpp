// vantor-installcheck: copied beside an unpacked or installed Vantor and run there as the user
// under test, it does what Vantor does with the same code: finds the user's memo book (copying
// the installed template on first use), adds a memo through the memo store and reads it back,
// loads the browser engine plugin and completes a page with it, and loads the network plugin
// beside it and reads a data: address through it.
//
//     vantor-installcheck <expected note.db> <expected settings folder> <expected browser plugin>
//
// With the plugins removed or broken, it checks that neither is loaded from anywhere else and
// that the failure says what is wrong with the installed one (the text expected in it):
//
//     vantor-installcheck --plugin-failure <expected text>
//
// Prints one line per check and exits 0 when all passed.

#include "datafolder.h"
#include "messages.h"
#include "notestore.h"
#include "plugins.h"
#include "webbrowser.h"
#include "webtransfer.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

int failures = 0;

void check(bool passed, const char* what, const QString& detail = {}) {
    std::printf("%s: %s%s%s\n", passed ? "ok" : "FAILED", what, detail.isEmpty() ? "" : " - ",
                qPrintable(detail));
    if (!passed)
        ++failures;
}

// Where the library named `name` is mapped from.
QString mappedPlugin(const char* name) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : maps.readAll().split('\n')) {
        if (line.contains(name))
            return QString::fromUtf8(line.mid(line.indexOf('/')));
    }
    return {};
}

// Both plugins fail to load, and the reason contains `expected`.
int checkPluginFailure(int argc, char** argv, const QString& expected) {
    QCoreApplication app(argc, argv);
    for (const char* name : {"vantor_webengine", "vantor_network"}) {
        QString error;
        const QObject* instance = vantor::LoadPlugin(QString::fromLatin1(name), &error);
        check(!instance, "no plugin is loaded in place of the installed one",
              QString::fromLatin1(name));
        check(error.contains(expected), "the failure names the installed plugin's own problem",
              error);
    }
    const QString mapped = mappedPlugin("libvantor_");
    check(mapped.isEmpty(), "no plugin is mapped", mapped);
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && qstrcmp(argv[1], "--plugin-failure") == 0)
        return checkPluginFailure(argc, argv, QString::fromLocal8Bit(argv[2]));
    if (argc != 4) {
        std::fprintf(stderr, "usage: vantor-installcheck <note.db> <settings folder> <plugin>\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString expectedNoteDb = QString::fromLocal8Bit(argv[1]);
    const QString expectedSettings = QString::fromLocal8Bit(argv[2]);
    const QString expectedPlugin = QString::fromLocal8Bit(argv[3]);
    vantor::SetMessageSink([](const vantor::MessageRecord& m) {
        check(false, "no message box", m.title + u' ' + m.text);
    });

    const QString noteDb = vantor::NoteDbFile(
        [](const QString& problem) { check(false, "the memo book is provided", problem); });
    check(noteDb == expectedNoteDb, "the memo book is the user's", noteDb);
    const QString settings = vantor::SettingsFolder();
    check(settings == expectedSettings && QFileInfo(settings).isDir(),
          "the settings folder is the user's", settings);
    const QString title = QStringLiteral("安装检查 %1").arg(QCoreApplication::applicationPid());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const auto added = vantor::memo::AppendNote(noteDb, today, title, QStringLiteral("内容"),
                                                QStringLiteral("是"));
    check(added.ok(), "a memo is added",
          added.ok() ? QString() : vantor::memo::DescribeNoteError(added.error()));
    const auto notes = vantor::memo::ReadLatestNotes(noteDb);
    bool found = false;
    if (notes.ok()) {
        for (const auto& note : *notes)
            found = found || note.stitle == title;
    }
    check(found, "the memo is read back", title);

    vantor::WebBrowser web;
    web.resize(320, 200);
    web.show();
    bool completed = false;
    QObject::connect(&web, &vantor::WebBrowser::DocumentComplete, &app, [&] {
        completed = true;
        app.quit();
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    web.Navigate(QStringLiteral("about:blank"));
    if (web.HasView())
        app.exec();
    check(web.HasView() && completed, "the browser engine shows a page");
    const QString plugin = mappedPlugin("libvantor_webengine");
    check(plugin == expectedPlugin, "the browser engine is the installed plugin", plugin);

    vantor::WebRequest request;
    request.url = QUrl(QStringLiteral("data:text/plain,ok"));
    vantor::WebReply* reply = vantor::SendWebRequest(request, &app);
    QObject::connect(reply, &vantor::WebReply::finished, &app, &QApplication::quit);
    QTimer::singleShot(60000, &app, &QApplication::quit);
    app.exec();
    check(reply->error() == vantor::WebReply::Error::None && reply->readAll() == "ok",
          "the network plugin reads an address", reply->errorString());
    const QString network = mappedPlugin("libvantor_network");
    check(network == QFileInfo(expectedPlugin).path() + QStringLiteral("/libvantor_network.so"),
          "the network stack is the installed plugin", network);
    return failures == 0 ? 0 : 1;
}
