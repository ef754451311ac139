// Writes the body of the solar-term table (see termtable.h) to standard output: one row of 24
// terms a year, each as a hexadecimal floating literal, so that the table holds exactly the
// computed values.
#include "astronomy.h"
#include "termtable.h"

#include <cstdio>

int main() {
    for (int year = vantor::lunar::kTermTableFirst; year <= vantor::lunar::kTermTableLast; ++year) {
        std::printf("{");
        for (int index = 0; index < 24; ++index)
            std::printf("%s%a", index ? ", " : "", vantor::lunar::astro::SolarTermJd(year, index));
        std::printf("}, // %d\n", year);
    }
    return 0;
}
