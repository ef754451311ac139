#include "occurrences.h"

#include "lunarcalendar.h"

#include <algorithm>
#include <cmath>

namespace vantor::agenda {

namespace {

std::optional<lunar::LunarDate> lunarOf(const QDate& day) {
    if (!day.isValid())
        return std::nullopt;
    return lunar::SharedCalendar().Convert(day.year(), day.month(), day.day());
}

bool isLeapDay(const QDate& day) {
    return day.month() == 2 && day.day() == 29;
}

// The day of the solar rule in `year`: the same month and day, 29 February on the 28th in
// common years.
QDate solarDayIn(const QDate& origin, int year) {
    if (isLeapDay(origin) && !QDate::isLeapYear(year))
        return QDate(year, 2, 28);
    return QDate(year, origin.month(), origin.day());
}

// Orders lunar months: a leap month comes after the ordinary month of its number.
int monthOrder(int year, int month, bool leap) {
    return year * 26 + month * 2 + (leap ? 1 : 0);
}

// The civil day of `day` (clamped to the month's length) in the ordinary lunar month `month` of
// lunar year `year`; invalid where the calendar is not computed.
QDate lunarDayIn(int year, int month, int day) {
    // A first guess near the month (the new year falls between 21 January and 20 February),
    // then whole months forward or back until the guess is in the month wanted.
    QDate first = QDate(year, 2, 5).addDays(std::lround((month - 1) * 29.53));
    auto at = lunarOf(first);
    if (!at)
        return {};
    first = first.addDays(1 - at->day);
    const int target = monthOrder(year, month, false);
    for (int step = 0; step < 40; ++step) {
        at = lunarOf(first);
        if (!at)
            return {};
        const int order = monthOrder(at->year, at->month, at->leap);
        if (order == target)
            return first.addDays(std::min(day, at->monthDays) - 1);
        if (order < target) {
            first = first.addDays(at->monthDays);
        } else {
            const QDate lastOfPrevious = first.addDays(-1);
            const auto previous = lunarOf(lastOfPrevious);
            if (!previous)
                return {};
            first = lastOfPrevious.addDays(1 - previous->day);
        }
    }
    return {};
}

bool within(const QDate& day, const QDate& from, const QDate& to) {
    return day.isValid() && day >= from && day <= to;
}

} // namespace

std::vector<QDate> Occurrences(const AgendaItem& item, const QDate& from, const QDate& to) {
    std::vector<QDate> dates;
    if (!item.date.isValid() || !from.isValid() || !to.isValid() || from > to || to < item.date)
        return dates;
    switch (item.repeat) {
    case Repeat::None:
        if (within(item.date, from, to))
            dates.push_back(item.date);
        break;
    case Repeat::YearlySolar:
        for (int year = std::max(from.year(), item.date.year()); year <= to.year(); ++year) {
            const QDate day = year == item.date.year() ? item.date : solarDayIn(item.date, year);
            if (within(day, from, to))
                dates.push_back(day);
        }
        break;
    case Repeat::YearlyLunar: {
        const auto origin = lunarOf(item.date);
        if (!origin) {
            if (within(item.date, from, to))
                dates.push_back(item.date);
            break;
        }
        // A lunar year begins in the Gregorian year of its number and may run into the next.
        for (int year = std::max(from.year() - 1, origin->year); year <= to.year(); ++year) {
            const QDate day =
                year == origin->year ? item.date : lunarDayIn(year, origin->month, origin->day);
            if (within(day, from, to))
                dates.push_back(day);
        }
        break;
    }
    }
    return dates;
}

bool OccursOn(const AgendaItem& item, const QDate& day) {
    if (!item.date.isValid() || !day.isValid() || day < item.date)
        return false;
    if (day == item.date)
        return true;
    switch (item.repeat) {
    case Repeat::None:
        return false;
    case Repeat::YearlySolar:
        return solarDayIn(item.date, day.year()) == day;
    case Repeat::YearlyLunar: {
        const auto origin = lunarOf(item.date);
        const auto at = lunarOf(day);
        if (!origin || !at || at->leap || at->month != origin->month || at->year <= origin->year)
            return false;
        return at->day == origin->day ||
               (origin->day == 30 && at->monthDays == 29 && at->day == 29);
    }
    }
    return false;
}

OccurrenceIndex::OccurrenceIndex(const QDate& from, const QDate& to) : from_(from), to_(to) {
    if (!from.isValid() || !to.isValid())
        return;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        solar_[key(day.month(), day.day())].push_back(day);
        if (day.month() == 2 && day.day() == 28 && !QDate::isLeapYear(day.year()))
            solar_[key(2, 29)].push_back(day);
        const auto at = lunarOf(day);
        if (!at || at->leap)
            continue;
        lunar_[key(at->month, at->day)].push_back(day);
        if (at->day == 29 && at->monthDays == 29)
            lunar_[key(at->month, 30)].push_back(day);
    }
}

std::vector<QDate> OccurrenceIndex::Dates(const AgendaItem& item) const {
    std::vector<QDate> dates;
    if (!item.date.isValid() || !from_.isValid() || item.date > to_)
        return dates;
    const bool ownInSpan = within(item.date, from_, to_);
    const std::vector<QDate>* candidates = nullptr;
    switch (item.repeat) {
    case Repeat::None:
        break;
    case Repeat::YearlySolar:
        if (const auto it = solar_.constFind(key(item.date.month(), item.date.day()));
            it != solar_.constEnd())
            candidates = &*it;
        break;
    case Repeat::YearlyLunar:
        if (const auto origin = lunarOf(item.date)) {
            if (const auto it = lunar_.constFind(key(origin->month, origin->day));
                it != lunar_.constEnd())
                candidates = &*it;
        }
        break;
    }
    if (ownInSpan)
        dates.push_back(item.date);
    if (candidates) {
        for (const QDate& day : *candidates) {
            if (day > item.date)
                dates.push_back(day);
        }
        std::sort(dates.begin(), dates.end());
    }
    return dates;
}

} // namespace vantor::agenda
