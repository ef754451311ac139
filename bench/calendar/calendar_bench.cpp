// Times a month of the calendar control with the holiday marks (October 2026, eleven days off
// and two make-up days; February 2026 likewise) against the same months with no arrangement
// known, in the same run: building the page (MonthModel::Cells) and drawing the whole control.
// Rounds alternate between the two so that the machine's noise falls on both alike; medians
// are printed with their ratio.
#include "cncalendar.h"
#include "holidays.h"
#include "monthmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace vantor;

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename F> double Microseconds(F&& f) {
    QElapsedTimer timer;
    timer.start();
    f();
    return double(timer.nsecsElapsed()) / 1000.0;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 400;

    // What the first month drawn pays once: the embedded table made ready for look-ups.
    std::vector<double> loads;
    for (int i = 0; i < 50; ++i)
        loads.push_back(Microseconds([] { holidays::HolidayTable::Embedded(); }));
    const holidays::HolidayTable marked = holidays::HolidayTable::Embedded();
    const holidays::HolidayTable none;
    CnCalendar calendar;
    calendar.resize(521, 235);
    calendar.show();
    QImage image(calendar.size(), QImage::Format_ARGB32_Premultiplied);

    std::vector<double> cellsWith, cellsWithout, drawWith, drawWithout;
    const QDate months[] = {QDate(2026, 10, 15), QDate(2026, 2, 15)};
    for (int i = 0; i < rounds; ++i) {
        const QDate month = months[i % 2];
        for (const bool withMarks : {i % 4 < 2, i % 4 >= 2}) {
            const holidays::HolidayTable& table = withMarks ? marked : none;
            const double cells = Microseconds([&] {
                const auto page = MonthModel::Cells(month.year(), month.month(), month, &table);
                if (page[10].date.isNull())
                    std::abort();
            });
            holidays::SetHolidaysForTesting(table); // the control draws the shown table
            calendar.setValue(month.addMonths(1));
            const double draw = Microseconds([&] {
                calendar.setValue(month);
                QPainter painter(&image);
                calendar.render(&painter);
            });
            (withMarks ? cellsWith : cellsWithout).push_back(cells);
            (withMarks ? drawWith : drawWithout).push_back(draw);
        }
    }
    const double cw = Median(cellsWith), co = Median(cellsWithout);
    const double dw = Median(drawWith), dO = Median(drawWithout);
    std::printf("calendar month page, %d rounds, median microseconds\n", rounds);
    std::printf("  build page (42 cells):   with marks %8.1f   without %8.1f   ratio %.3f\n", cw,
                co, cw / co);
    std::printf("  show and draw a month:   with marks %8.1f   without %8.1f   ratio %.3f\n", dw,
                dO, dw / dO);
    std::printf("  embedded holiday table, made once: %.1f\n", Median(loads));
    return 0;
}
