#pragma once

// The solar terms of the years the calendar shows most, computed by astro::SolarTermJd when the
// program was built and read instead of computed: the first conversion of such a year then
// costs no astronomy, which matters most while the calendar window opens.

#include <optional>

namespace vantor::lunar {

inline constexpr int kTermTableFirst = 1899;
inline constexpr int kTermTableLast = 2101;

// Exactly what astro::SolarTermJd(year, index) gives, for a year in the table; nothing else.
std::optional<double> TabulatedTermJd(int year, int index);

} // namespace vantor::lunar
