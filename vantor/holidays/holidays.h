#pragma once

// The State Council's holiday arrangements: which days are days off of a holiday (休), which
// weekend days become workdays (班), and for which years the arrangement is known. No widgets;
// a look-up costs a few array reads, so the month grid asks for every cell it draws.

#include <QDate>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <functional>
#include <vector>

namespace vantor::holidays {

enum class DayKind {
    Workday,       // an ordinary working day of a known year
    Weekend,       // an ordinary Saturday or Sunday of a known year
    DayOff,        // 休: a day off of a holiday
    MakeUpWorkday, // 班: a weekend day that is worked to make up for a holiday
    Unpublished,   // the year's arrangement is not known (yet)
};

struct DayInfo {
    DayKind kind = DayKind::Unpublished;
    QString name; // the holiday's Chinese name for DayOff and MakeUpWorkday, else empty
};

// One day of an arrangement.
struct HolidayDay {
    QDate date;
    bool dayOff = true; // false: a make-up workday
    QString name;
    bool operator==(const HolidayDay&) const = default;
};

// Whole arrangements by the year they belong to. A year's arrangement may begin in the last
// days of the year before: 元旦 days and make-up days dated in December belong to the next year.
using HolidayYears = QMap<int, QList<HolidayDay>>;

// The year an arrangement day belongs to.
int ArrangementYear(const QDate& date, const QString& name);

class HolidayTable {
public:
    // The years a table can hold; dates outside are never known.
    static constexpr int kFirstYear = 2000;
    static constexpr int kLastYear = 2100;

    HolidayTable();

    // The arrangements compiled into the program (2004 onwards).
    static HolidayTable Embedded();

    // Adds the given years, each replacing the whole year of the same number.
    void merge(const HolidayYears& years);

    DayInfo lookup(const QDate& date) const;
    bool yearKnown(int year) const;
    // The known years, ascending.
    QList<int> knownYears() const;
    // The days of a year's arrangement in date order; empty for an unknown year.
    QList<HolidayDay> arrangement(int year) const;

private:
    void rebuild();

    HolidayYears years_;
    QStringList names_;
    std::bitset<kLastYear - kFirstYear + 1> known_;
    // Per calendar year, per (month - 1) * 31 + day - 1: 0 for no entry, else the index of the
    // name plus one, with kWorkBit set for a make-up workday.
    static constexpr quint8 kWorkBit = 0x80;
    std::vector<std::array<quint8, 12 * 31>> codes_;
};

// The short text for a day of `table`: "国庆节 休", "国庆节 调休上班", "2027年节假日安排尚未公布"
// for a day after the last known year, or empty (an ordinary day; a year before any data).
QString DayText(const QDate& date, const HolidayTable& table);

// Where the holiday files live: beside the program in a portable folder (one that holds a file
// `portable` or its own `holidays.json`), otherwise $XDG_CONFIG_HOME/vantor.
QString HolidayFolder();
// Lets the program decide the folder instead (Vantor keeps the files beside Setting.ini); an
// empty function restores the rule above.
void SetHolidayFolderSource(std::function<QString()> source);
// The rule itself: `appDir` when it holds `portable` or `holidays.json`, else
// `xdgConfigHome`/vantor when that is an absolute path, else `home`/.config/vantor.
QString HolidayFolderFor(const QString& appDir, const QString& xdgConfigHome, const QString& home);
// The user's own file, which adds or replaces whole years.
QString UserFilePath();
// The last good download.
QString DownloadFilePath();

// The table the program shows: the embedded years, then the downloaded copy, then the user's
// file, each replacing whole years. Files that cannot be read are ignored with a line on
// standard error. Built on first use.
const HolidayTable& Holidays();
// Reads the files again (after a download, or a new user file).
void ReloadHolidays();
// For tests and benchmarks: show this table instead.
void SetHolidaysForTesting(const HolidayTable& table);

// Tells the views when the shown table changed (a download, a reload).
class HolidayNotifier : public QObject {
    Q_OBJECT
signals:
    void changed();
};
HolidayNotifier* Notifier();

} // namespace vantor::holidays
