#include "holidays.h"

#include "holidayfile.h"
#include "userfolders.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace vantor::holidays {

namespace {

struct EmbeddedDay {
    quint16 year;
    quint8 month;
    quint8 day;
    quint8 dayOff;
    quint8 name;
};

#include "data/holidaydata.inc"

int CodeIndex(const QDate& date) {
    return (date.month() - 1) * 31 + date.day() - 1;
}

std::optional<HolidayTable>& Shared() {
    static std::optional<HolidayTable> table;
    return table;
}

// Adds a file's years to the table; a file that is missing is no error, one that cannot be
// used is reported on standard error and changes nothing.
void MergeFile(HolidayTable& table, const QString& path) {
    QFile file(path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << path + QStringLiteral(": 不能读取，已忽略。");
        return;
    }
    QString error;
    const auto years = file.size() > kMaxFileSize
                           ? ParseHolidayFile(file.read(kMaxFileSize + 1), &error)
                           : ParseHolidayFile(file.readAll(), &error);
    if (!years) {
        qWarning().noquote() << path + QStringLiteral(": 已忽略，") + error;
        return;
    }
    table.merge(*years);
}

} // namespace

HolidayTable::HolidayTable() : codes_(kLastYear - kFirstYear + 1) {}

HolidayTable HolidayTable::Embedded() {
    QStringList names;
    for (const char* name : kEmbeddedNames)
        names << QString::fromUtf8(name);
    HolidayYears years;
    for (const EmbeddedDay& e : kEmbeddedDays) {
        const QDate date(e.year, e.month, e.day);
        years[ArrangementYear(date, names[e.name])].append(
            HolidayDay{date, e.dayOff != 0, names[e.name]});
    }
    HolidayTable table;
    table.merge(years);
    return table;
}

void HolidayTable::merge(const HolidayYears& years) {
    for (auto it = years.begin(); it != years.end(); ++it) {
        if (it.key() >= kFirstYear && it.key() <= kLastYear)
            years_[it.key()] = it.value();
    }
    rebuild();
}

void HolidayTable::rebuild() {
    names_.clear();
    known_.reset();
    for (auto& year : codes_)
        year.fill(0);
    for (auto it = years_.begin(); it != years_.end(); ++it) {
        known_.set(it.key() - kFirstYear);
        for (const HolidayDay& day : it.value()) {
            if (day.date.year() < kFirstYear || day.date.year() > kLastYear)
                continue;
            qsizetype name = names_.indexOf(day.name);
            if (name < 0) {
                if (names_.size() >= kWorkBit - 1)
                    continue; // more names than a code holds: not an arrangement we can show
                names_ << day.name;
                name = names_.size() - 1;
            }
            codes_[day.date.year() - kFirstYear][CodeIndex(day.date)] =
                quint8(name + 1) | (day.dayOff ? 0 : kWorkBit);
        }
    }
}

DayInfo HolidayTable::lookup(const QDate& date) const {
    if (!date.isValid() || date.year() < kFirstYear || date.year() > kLastYear)
        return {};
    const quint8 code = codes_[date.year() - kFirstYear][CodeIndex(date)];
    if (code != 0) {
        return {code & kWorkBit ? DayKind::MakeUpWorkday : DayKind::DayOff,
                names_[(code & ~kWorkBit) - 1]};
    }
    if (!known_.test(date.year() - kFirstYear))
        return {};
    return {date.dayOfWeek() >= 6 ? DayKind::Weekend : DayKind::Workday, {}};
}

bool HolidayTable::yearKnown(int year) const {
    return year >= kFirstYear && year <= kLastYear && known_.test(year - kFirstYear);
}

QList<int> HolidayTable::knownYears() const {
    return years_.keys();
}

QList<HolidayDay> HolidayTable::arrangement(int year) const {
    return years_.value(year);
}

QString DayText(const QDate& date, const HolidayTable& table) {
    const DayInfo info = table.lookup(date);
    switch (info.kind) {
    case DayKind::DayOff:
        return info.name + QStringLiteral(" 休");
    case DayKind::MakeUpWorkday:
        return info.name + QStringLiteral(" 调休上班");
    case DayKind::Unpublished: {
        const QList<int> known = table.knownYears();
        if (date.isValid() && !known.isEmpty() && date.year() > known.last())
            return QStringLiteral("%1年节假日安排尚未公布").arg(date.year());
        break;
    }
    case DayKind::Workday:
    case DayKind::Weekend:
        break;
    }
    return {};
}

QString HolidayFolderFor(const QString& appDir, const QString& xdgConfigHome, const QString& home) {
    if (!appDir.isEmpty() && (QFileInfo::exists(appDir + QStringLiteral("/portable")) ||
                              QFileInfo::exists(appDir + QStringLiteral("/holidays.json"))))
        return appDir;
    return userfolders::BaseFolderFrom(userfolders::Base::Config, xdgConfigHome, home) +
           QStringLiteral("/vantor");
}

namespace {
std::function<QString()>& FolderSource() {
    static std::function<QString()> source;
    return source;
}
} // namespace

void SetHolidayFolderSource(std::function<QString()> source) {
    FolderSource() = std::move(source);
}

QString HolidayFolder() {
    if (FolderSource())
        return FolderSource()();
    return HolidayFolderFor(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                         : QString(),
                            QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")), QDir::homePath());
}

QString UserFilePath() {
    return HolidayFolder() + QStringLiteral("/holidays.json");
}

QString DownloadFilePath() {
    return HolidayFolder() + QStringLiteral("/holidays-download.json");
}

const HolidayTable& Holidays() {
    if (!Shared())
        ReloadHolidays();
    return *Shared();
}

void ReloadHolidays() {
    HolidayTable table = HolidayTable::Embedded();
    MergeFile(table, DownloadFilePath());
    MergeFile(table, UserFilePath());
    const bool first = !Shared();
    Shared() = std::move(table);
    if (!first)
        emit Notifier()->changed();
}

void SetHolidaysForTesting(const HolidayTable& table) {
    Shared() = table;
    emit Notifier()->changed();
}

HolidayNotifier* Notifier() {
    static HolidayNotifier notifier;
    return &notifier;
}

} // namespace vantor::holidays
