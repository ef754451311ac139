#pragma once

#include <QString>

namespace vantor {

// The folder of the running program with exactly one trailing separator ('/' here, '\' on
// Windows). Every file beside the program is found as AppDir() + name.
QString AppDir();

// Sets AppDir from the folder of the running executable; done once by the main window's start-up.
void InitAppDir();

// The rule itself: `folder` unchanged if it already ends in the separator (a root folder), else
// with one separator appended.
QString AppDirFromFolder(const QString& folder, QChar separator);

// For tests: point AppDir somewhere else. Unless `dataFolderToo` is false, that folder also holds
// note.db and Setting.ini, as a portable folder would, whatever it contains; InitAppDir ends this.
void SetAppDirForTesting(const QString& dir, bool dataFolderToo = true);

// Whether a test has made AppDir the data folder (see SetAppDirForTesting).
bool AppDirIsDataFolderForTesting();

} // namespace vantor
