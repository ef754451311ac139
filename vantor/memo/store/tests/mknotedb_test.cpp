/*
 * Runs the memo-file tool in-process through notefiles::RunTool and checks its exit codes. It
 * returns 0 when it makes an empty file with an index on sdate, and 0 with --if-missing when the
 * file already exists. Without that flag it returns nonzero rather than overwrite, and it returns
 * 2 for a wrong argument count.
 */
#include "notefiles.h"
#include "notestore.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace vantor::memo;

namespace {

TEST(NoteFileTool, MakesAnEmptyKeyedMemoFileWithTheDateIndex) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.db"));
    ASSERT_EQ(notefiles::RunTool({path}), 0);
    EXPECT_EQ(notefiles::RowCount(path), 0);
    // The index is matched by its table and by SQL text containing (sdate), and it must be the
    // only such index and be named beiwang_sdate.
    EXPECT_EQ(notefiles::Query(path, "SELECT name FROM sqlite_master WHERE type = 'index' AND "
                                     "tbl_name = 'beiwang' AND sql LIKE '%(sdate)%'"),
              QStringList{QStringLiteral("beiwang_sdate")});
    // Only the memo file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("note.db")});
}

TEST(NoteFileTool, NeverReplacesAFileThatIsThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.db"));
    ASSERT_EQ(notefiles::RunTool({path}), 0);
    ASSERT_TRUE(AppendNote(path, QStringLiteral("2026-12-12"), QStringLiteral("用户的备忘"), {},
                           QStringLiteral("是"))
                    .ok());

    EXPECT_EQ(notefiles::RunTool({QStringLiteral("--if-missing"), path}), 0);
    EXPECT_NE(notefiles::RunTool({path}), 0);
    // The row appended above survives both calls, so neither call rewrote the file.
    EXPECT_EQ(notefiles::RowCount(path), 1);
}

TEST(NoteFileTool, RefusesBadArguments) {
    EXPECT_EQ(notefiles::RunTool({}), 2);
    EXPECT_EQ(notefiles::RunTool({QStringLiteral("a.db"), QStringLiteral("b.db")}), 2);
    QTemporaryDir dir;
    EXPECT_NE(notefiles::RunTool({dir.filePath(QStringLiteral("no/such/folder/note.db"))}), 0);
}

} // namespace
