#include "notefiles.h"

#include <QProcess>
#include <QSet>

#include <gtest/gtest.h>

namespace {

using notefiles::NoteFileTest;

QProcess* startChild(QObject* owner, const QString& path, int count, const QString& tag) {
    auto* child = new QProcess(owner);
    child->setProgram(QStringLiteral(MEMOCHILD_PATH));
    child->setArguments({path, QString::number(count), tag});
    child->start();
    return child;
}

// Titles "<tag>-<n>" for every complete line the child printed, i.e. every append that returned.
QSet<QString> confirmedTitles(const QByteArray& output, const QString& tag) {
    QSet<QString> titles;
    const QList<QByteArray> lines = output.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) // the last piece has no newline yet
        titles.insert(QStringLiteral("%1-%2").arg(tag, QString::fromLatin1(lines[i])));
    return titles;
}

using Reliability = NoteFileTest;

TEST_F(Reliability, AKilledWriterLeavesASoundFileWithEveryConfirmedMemo) {
    QSet<QString> confirmed;
    // Kill at different moments: right after start, and after a few dozen appends.
    const int killAfter[] = {1, 7, 23, 60};
    for (int round = 0; round < int(std::size(killAfter)); ++round) {
        const QString tag = QStringLiteral("round%1").arg(round);
        QObject owner;
        QProcess* child = startChild(&owner, path_, -1, tag);
        ASSERT_TRUE(child->waitForStarted(10000));
        QByteArray output;
        while (output.count('\n') < killAfter[round]) {
            ASSERT_TRUE(child->waitForReadyRead(20000)) << child->readAllStandardError().data();
            output += child->readAllStandardOutput();
        }
        child->kill(); // SIGKILL: no chance to finish or clean up
        ASSERT_TRUE(child->waitForFinished(10000));
        EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
        output += child->readAllStandardOutput();
        confirmed += confirmedTitles(output, tag);

        ASSERT_EQ(notefiles::Query(path_, "PRAGMA integrity_check"), QStringList{"ok"});
        const QStringList stored = notefiles::Query(path_, "SELECT stitle FROM beiwang");
        const QSet<QString> storedSet(stored.begin(), stored.end());
        EXPECT_EQ(storedSet.size(), stored.size()) << "a memo was stored twice";
        for (const QString& title : confirmed)
            EXPECT_TRUE(storedSet.contains(title)) << title.toStdString() << " was lost";
    }
}

TEST_F(Reliability, TwoWritersAtOnceBothLandEveryMemo) {
    QObject owner;
    QProcess* first = startChild(&owner, path_, 500, QStringLiteral("a"));
    QProcess* second = startChild(&owner, path_, 500, QStringLiteral("b"));
    for (QProcess* child : {first, second}) {
        ASSERT_TRUE(child->waitForFinished(180000));
        EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child->exitCode(), 0) << child->readAllStandardError().data();
    }
    EXPECT_EQ(notefiles::RowCount(path_), 1000);
    EXPECT_EQ(notefiles::Query(path_, "SELECT count(DISTINCT stitle) FROM beiwang"),
              QStringList{"1000"});
    EXPECT_EQ(notefiles::Query(path_, "PRAGMA integrity_check"), QStringList{"ok"});
}

} // namespace
