// A second program writing the memo file, for the tests of concurrent and interrupted writes:
//
//     memochild <path> <count> <tag>
//
// Appends <count> memos (forever when <count> is negative) titled "<tag>-<n>" and prints n on
// its own line as soon as each append has returned. Exits 3 on the first failure.

#include "notestore.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const long long count = std::atoll(argv[2]);
    const QString tag = QString::fromLocal8Bit(argv[3]);
    for (long long n = 0; count < 0 || n < count; ++n) {
        const QString date = vantor::memo::DayText(QDate(2026, 1, 1).addDays(n % 400));
        const auto result =
            vantor::memo::AppendNote(path, date, QStringLiteral("%1-%2").arg(tag).arg(n),
                                     QStringLiteral("内容 %1").arg(n), QStringLiteral("是"));
        if (!result.ok()) {
            std::fprintf(stderr, "append %lld failed: %s\n", n, qPrintable(result.error().detail));
            return 3;
        }
        std::printf("%lld\n", n);
        std::fflush(stdout);
    }
    return 0;
}
