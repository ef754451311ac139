#pragma once

// The astronomy under the lunar calendar: the Sun's apparent longitude from a truncated VSOP87
// theory, the times of new moon from the standard series for the Moon's phases, Delta T, and
// the civil time of Beijing. Plain C++ with no dependencies, so that the command-line tool and
// the benchmark use it without Qt.
//
// Instants are Julian dates. JDE is Terrestrial (dynamical) Time, JD is Universal Time.
// Civil days are Julian day numbers (the day whose noon is at that integer JD).

namespace vantor::lunar::astro {

// Julian day number of a Gregorian calendar date.
long JulianDayNumber(int year, int month, int day);
// The Gregorian date of a Julian day number.
void CivilFromJulianDayNumber(long jdn, int& year, int& month, int& day);

// Delta T = TT - UT in seconds at a decimal year, by the polynomials of Espenak and Meeus
// (NASA, 2006). For the future they extrapolate a parabola that joins the long-term formula
// -20 + 32 u^2 in 2150; that is the prediction the calendar uses for years after 2005.
double DeltaTSeconds(double decimalYear);

// The Sun's apparent geocentric longitude in degrees [0, 360) at JDE, referred to the true
// equinox of date: VSOP87 (FK5), nutation in longitude and annual aberration.
double ApparentSolarLongitude(double jde);
// A low-precision longitude (about 0.01 degree) used to start the search.
double ApproxSolarLongitude(double jde);

// The instant (JD, UT) at which the Sun's apparent longitude reaches `degrees`, searched from
// `jdeGuess`, which must lie within a few days of it.
double SolarLongitudeTime(double degrees, double jdeGuess);

// The instant (Julian date, UT) of solar term `index` (0 = 小寒 ... 23 = 冬至) in a Gregorian
// year, computed.
double SolarTermJd(int year, int index);

// The instant (JDE) of the mean-lunation-numbered new moon k (k = 0 is the new moon of
// 6 January 2000), with the periodic and planetary corrections of the phase series.
double NewMoonJde(long k);
// The instant (JD, UT) of new moon k.
double NewMoonJd(long k);
// The lunation number whose new moon lies nearest to `jd`.
long NearestLunation(double jd);

// Offset of Beijing civil time from UT in days at instant `jd`: UTC+8 from 1929 on; before
// that the local mean time of Beijing (longitude 116 deg 25' E, UTC+7:45:40).
double BeijingOffsetDays(double jd);
// The Beijing civil day (Julian day number) in which the instant `jd` (UT) falls.
long BeijingDay(double jd);

} // namespace vantor::lunar::astro
