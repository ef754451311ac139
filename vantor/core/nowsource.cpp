#include "nowsource.h"

namespace vantor {

namespace {
const NowSource*& installed() {
    static const NowSource* source = nullptr;
    return source;
}
} // namespace

const NowSource& CurrentNowSource() {
    static const SystemNowSource system;
    const NowSource* source = installed();
    return source ? *source : system;
}

void SetNowSource(const NowSource* source) {
    installed() = source;
}

QDateTime Now() {
    return CurrentNowSource().Now();
}

QDate Today() {
    return Now().date();
}

QTime TimeOfDay() {
    return Now().time();
}

} // namespace vantor
