#pragma once

// Helpers for tests that need real memo files: made by the delivered tool, then inspected with
// plain keyed SQL where the store's own operations cannot see (row counts, integrity).

#include "notekey.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>

namespace notefiles {

// Runs the tool; returns its exit code (-1 when it could not run).
inline int RunTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(MKNOTEDB_PATH), arguments);
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit)
        return -1;
    return tool.exitCode();
}

// A keyed connection that runs a query and hands back the first column of every row.
inline QStringList Query(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    QStringList rows;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
            SQLITE_OK &&
        vantor::memo::ApplyNoteKey(db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows << QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        } else {
            rows << QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

inline int RowCount(const QString& path) {
    const QStringList rows = Query(path, "SELECT count(*) FROM beiwang");
    return rows.size() == 1 ? rows.front().toInt() : -1;
}

// A fresh temporary folder holding an empty memo file made by the tool. The tool runs once per
// test program; each test gets its own copy.
class NoteFileTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        templateDir_ = std::make_unique<QTemporaryDir>();
        templatePath_ = templateDir_->filePath(QStringLiteral("note.db"));
        ASSERT_EQ(RunTool({templatePath_}), 0);
    }
    static void TearDownTestSuite() { templateDir_.reset(); }

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("note.db"));
        ASSERT_TRUE(QFile::copy(templatePath_, path_));
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    }

    QTemporaryDir dir_;
    QString path_;

    static inline std::unique_ptr<QTemporaryDir> templateDir_;
    static inline QString templatePath_;
};

} // namespace notefiles
