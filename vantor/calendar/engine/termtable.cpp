/*
 * Looks up solar-term instants in a compiled-in table indexed by year offset and term index,
 * returning nothing outside its years or indices 0 ... 23.
 */
#include "termtable.h"

namespace vantor::lunar {

namespace {

// kTermTable[year - kTermTableFirst][index], made by termtablegen.
constexpr double kTermTable[kTermTableLast - kTermTableFirst + 1][24] = {
#include "termtable.inc"
};

} // namespace

std::optional<double> TabulatedTermJd(int year, int index) {
    if (year < kTermTableFirst || year > kTermTableLast || index < 0 || index > 23)
        return std::nullopt;
    return kTermTable[year - kTermTableFirst][index];
}

} // namespace vantor::lunar
