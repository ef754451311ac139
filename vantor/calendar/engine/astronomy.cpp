#include "astronomy.h"

#include <array>
#include <cmath>

namespace vantor::lunar::astro {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kJ2000 = 2451545.0;

struct Term {
    double a, b, c; // a * cos(b + c * tau)
};

// Earth's heliocentric ecliptic longitude, VSOP87D truncated (units of 1e-8 rad).
constexpr Term kL0[] = {
    {175347046, 0, 0},           {3341656, 4.6692568, 6283.07585},
    {34894, 4.6261, 12566.1517}, {3497, 2.7441, 5753.3849},
    {3418, 2.8289, 3.5231},      {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},   {2343, 6.1352, 3930.2097},
    {1324, 0.7425, 11506.7698},  {1273, 2.0371, 529.691},
    {1199, 1.1096, 1577.3435},   {990, 5.233, 5884.927},
    {902, 2.045, 26.298},        {857, 3.508, 398.149},
    {780, 1.179, 5223.694},      {753, 2.533, 5507.553},
    {505, 4.583, 18849.228},     {492, 4.205, 775.523},
    {357, 2.920, 0.067},         {317, 5.849, 11790.629},
    {284, 1.899, 796.298},       {271, 0.315, 10977.079},
    {243, 0.345, 5486.778},      {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},      {202, 2.458, 6069.777},
    {156, 0.833, 213.299},       {132, 3.411, 2942.463},
    {126, 1.083, 20.775},        {115, 0.645, 0.980},
    {103, 0.636, 4694.003},      {102, 0.976, 15720.839},
    {102, 4.267, 7.114},         {99, 6.21, 2146.17},
    {98, 0.68, 155.42},          {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},         {85, 3.67, 71430.70},
    {80, 1.81, 17260.15},        {79, 3.04, 12036.46},
    {75, 1.76, 5088.63},         {74, 3.50, 3154.69},
    {74, 4.68, 801.82},          {70, 0.83, 9437.76},
    {62, 3.98, 8827.39},         {61, 1.82, 7084.90},
    {57, 2.78, 6286.60},         {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},         {52, 0.19, 12139.55},
    {52, 1.33, 1748.02},         {51, 0.28, 5856.48},
    {49, 0.49, 1194.45},         {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},        {39, 6.17, 10447.39},
    {37, 6.04, 10213.29},        {37, 2.57, 1059.38},
    {36, 1.71, 2352.87},         {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},        {30, 0.44, 83996.85},
    {30, 2.74, 1349.87},         {25, 3.16, 4690.48},
};
constexpr Term kL1[] = {
    {628331966747.0, 0, 0},     {206059, 2.678235, 6283.07585},
    {4303, 2.6351, 12566.1517}, {425, 1.590, 3.523},
    {119, 5.796, 26.298},       {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},       {72, 1.14, 529.69},
    {68, 1.87, 398.15},         {67, 4.41, 5507.55},
    {59, 2.89, 5223.69},        {56, 2.17, 155.42},
    {45, 0.40, 796.30},         {36, 0.47, 775.52},
    {29, 2.65, 7.11},           {21, 5.34, 0.98},
    {19, 1.85, 5486.78},        {19, 4.97, 213.30},
    {17, 2.99, 6275.96},        {16, 0.03, 2544.31},
    {16, 1.43, 2146.17},        {15, 1.21, 10977.08},
    {12, 2.83, 1748.02},        {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},        {12, 2.08, 4694.00},
    {11, 0.77, 553.57},         {10, 1.30, 6286.60},
    {10, 4.24, 1349.87},        {9, 2.70, 242.73},
    {9, 5.64, 951.72},          {8, 5.30, 2352.87},
    {6, 2.65, 9437.76},         {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},     {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30}, {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52}, {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30}, {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15}, {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},          {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};

// Radius vector, only as far as the aberration needs it (1e-8 AU).
constexpr Term kR0[] = {
    {100013989, 0, 0},          {1670700, 3.0984635, 6283.07585}, {13956, 3.05525, 12566.1517},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849},        {1576, 2.8469, 7860.4194},
};
constexpr Term kR1[] = {{103019, 1.10749, 6283.07585}, {1721, 1.0644, 12566.1517}};

template <std::size_t N> double Series(const Term (&terms)[N], double tau) {
    double s = 0;
    for (const Term& t : terms)
        s += t.a * std::cos(t.b + t.c * tau);
    return s;
}

double Normalize(double degrees) {
    double d = std::fmod(degrees, 360.0);
    return d < 0 ? d + 360.0 : d;
}

// Wraps a difference of angles into (-180, 180].
double Wrap180(double degrees) {
    double d = Normalize(degrees);
    return d > 180.0 ? d - 360.0 : d;
}

// Nutation in longitude: the largest terms of the IAU 1980 theory (arguments D, M, M', F,
// Omega; coefficients in 0.0001"), enough for a few milliseconds of arc.
struct NutationTerm {
    signed char d, m, mp, f, om;
    double a, b;
};
constexpr NutationTerm kNutation[] = {
    {0, 0, 0, 0, 1, -171996, -174.2}, {-2, 0, 0, 2, 2, -13187, -1.6}, {0, 0, 0, 2, 2, -2274, -0.2},
    {0, 0, 0, 0, 2, 2062, 0.2},       {0, 1, 0, 0, 0, 1426, -3.4},    {0, 0, 1, 0, 0, 712, 0.1},
    {-2, 1, 0, 2, 2, -517, 1.2},      {0, 0, 0, 2, 1, -386, -0.4},    {0, 0, 1, 2, 2, -301, 0},
    {-2, -1, 0, 2, 2, 217, -0.5},     {-2, 0, 1, 0, 0, -158, 0},      {-2, 0, 0, 2, 1, 129, 0.1},
    {0, 0, -1, 2, 2, 123, 0},         {2, 0, 0, 0, 0, 63, 0},         {0, 0, 1, 0, 1, 63, 0.1},
    {2, 0, -1, 2, 2, -59, 0},         {0, 0, -1, 0, 1, -58, -0.1},    {0, 0, 1, 2, 1, -51, 0},
    {-2, 0, 2, 0, 0, 48, 0},          {0, 0, -2, 2, 1, 46, 0},        {2, 0, 0, 2, 2, -38, 0},
    {0, 0, 2, 2, 2, -31, 0},          {0, 0, 2, 0, 0, 29, 0},         {-2, 0, 1, 2, 2, 29, 0},
};

double NutationInLongitudeDegrees(double t) {
    const double d = (297.85036 + t * (445267.111480 + t * (-0.0019142 + t / 189474))) * kDeg;
    const double m = (357.52772 + t * (35999.050340 + t * (-0.0001603 - t / 300000))) * kDeg;
    const double mp = (134.96298 + t * (477198.867398 + t * (0.0086972 + t / 56250))) * kDeg;
    const double f = (93.27191 + t * (483202.017538 + t * (-0.0036825 + t / 327270))) * kDeg;
    const double om = (125.04452 + t * (-1934.136261 + t * (0.0020708 + t / 450000))) * kDeg;
    double s = 0;
    for (const NutationTerm& n : kNutation)
        s += (n.a + n.b * t) * std::sin(n.d * d + n.m * m + n.mp * mp + n.f * f + n.om * om);
    return s * 1e-4 / 3600.0;
}

// Rate of the Sun's apparent longitude in degrees per day: the derivative of the low-precision
// theory, within about 1e-5 of the true rate.
double SolarLongitudeRate(double jde) {
    const double t = (jde - kJ2000) / 36525.0;
    const double m = (357.52911 + 35999.05029 * t) * kDeg;
    const double dc = (1.914602 - 0.004817 * t) * std::cos(m) + 2 * 0.019993 * std::cos(2 * m) +
                      3 * 0.000289 * std::cos(3 * m);
    return (36000.76983 + dc * 35999.05029 * kDeg) / 36525.0;
}

} // namespace

long JulianDayNumber(int year, int month, int day) {
    const long a = (14 - month) / 12;
    const long y = year + 4800L - a;
    const long m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

void CivilFromJulianDayNumber(long jdn, int& year, int& month, int& day) {
    const long a = jdn + 32044;
    const long b = (4 * a + 3) / 146097;
    const long c = a - 146097 * b / 4;
    const long d = (4 * c + 3) / 1461;
    const long e = c - 1461 * d / 4;
    const long m = (5 * e + 2) / 153;
    day = static_cast<int>(e - (153 * m + 2) / 5 + 1);
    month = static_cast<int>(m + 3 - 12 * (m / 10));
    year = static_cast<int>(100 * b + d - 4800 + m / 10);
}

double DeltaTSeconds(double y) {
    if (y < 1600) {
        const double u = (y - 1000) / 100;
        return 1574.2 +
               u * (-556.01 +
                    u * (71.23472 + u * (0.319781 + u * (-0.8503463 +
                                                         u * (-0.005050998 + u * 0.0083572073)))));
    }
    if (y < 1700) {
        const double t = y - 1600;
        return 120 + t * (-0.9808 + t * (-0.01532 + t / 7129));
    }
    if (y < 1800) {
        const double t = y - 1700;
        return 8.83 + t * (0.1603 + t * (-0.0059285 + t * (0.00013336 - t / 1174000)));
    }
    if (y < 1860) {
        const double t = y - 1800;
        return 13.72 +
               t * (-0.332447 +
                    t * (0.0068612 +
                         t * (0.0041116 +
                              t * (-0.00037436 + t * (0.0000121272 +
                                                      t * (-0.0000001699 + t * 0.000000000875))))));
    }
    if (y < 1900) {
        const double t = y - 1860;
        return 7.62 +
               t * (0.5737 + t * (-0.251754 + t * (0.01680668 + t * (-0.0004473624 + t / 233174))));
    }
    if (y < 1920) {
        const double t = y - 1900;
        return -2.79 + t * (1.494119 + t * (-0.0598939 + t * (0.0061966 - t * 0.000197)));
    }
    if (y < 1941) {
        const double t = y - 1920;
        return 21.20 + t * (0.84493 + t * (-0.076100 + t * 0.0020936));
    }
    if (y < 1961) {
        const double t = y - 1950;
        return 29.07 + t * (0.407 + t * (-1.0 / 233 + t / 2547));
    }
    if (y < 1986) {
        const double t = y - 1975;
        return 45.45 + t * (1.067 + t * (-1.0 / 260 - t / 718));
    }
    if (y < 2005) {
        const double t = y - 2000;
        return 63.86 + t * (0.3345 + t * (-0.060374 +
                                          t * (0.0017275 + t * (0.000651814 + t * 0.00002373599))));
    }
    if (y < 2050) {
        const double t = y - 2000;
        return 62.92 + t * (0.32217 + t * 0.005589);
    }
    const double u = (y - 1820) / 100;
    if (y < 2150)
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    return -20 + 32 * u * u;
}

double ApproxSolarLongitude(double jde) {
    const double t = (jde - kJ2000) / 36525.0;
    const double l0 = 280.46646 + t * (36000.76983 + t * 0.0003032);
    const double m = (357.52911 + t * (35999.05029 - t * 0.0001537)) * kDeg;
    const double c = (1.914602 - t * (0.004817 + t * 0.000014)) * std::sin(m) +
                     (0.019993 - t * 0.000101) * std::sin(2 * m) + 0.000289 * std::sin(3 * m);
    const double om = (125.04 - 1934.136 * t) * kDeg;
    return Normalize(l0 + c - 0.00569 - 0.00478 * std::sin(om));
}

double ApparentSolarLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250.0;
    const double t = tau * 10.0;
    const double l = (Series(kL0, tau) +
                      tau * (Series(kL1, tau) +
                             tau * (Series(kL2, tau) +
                                    tau * (Series(kL3, tau) +
                                           tau * (Series(kL4, tau) + tau * Series(kL5, tau)))))) /
                     1e8;
    const double r = (Series(kR0, tau) + tau * Series(kR1, tau)) / 1e8;
    // Geocentric longitude of the Sun, converted from the dynamical ecliptic to FK5.
    double lambda = l / kDeg + 180.0;
    lambda += -0.09033 / 3600.0;
    lambda += NutationInLongitudeDegrees(t);
    lambda += -20.4898 / 3600.0 / r;
    return Normalize(lambda);
}

double SolarLongitudeTime(double degrees, double jdeGuess) {
    double jde = jdeGuess;
    for (int i = 0; i < 10; ++i) {
        const double step = Wrap180(degrees - ApproxSolarLongitude(jde)) / SolarLongitudeRate(jde);
        jde += step;
        if (std::fabs(step) < 1e-3)
            break;
    }
    for (int i = 0; i < 10; ++i) {
        const double step =
            Wrap180(degrees - ApparentSolarLongitude(jde)) / SolarLongitudeRate(jde);
        jde += step;
        if (std::fabs(step) < 1e-7)
            break;
    }
    return jde - DeltaTSeconds(2000.0 + (jde - kJ2000) / 365.25) / 86400.0;
}

double SolarTermJd(int year, int index) {
    const double degrees = std::fmod(285.0 + 15.0 * index, 360.0);
    const double guess = static_cast<double>(JulianDayNumber(year, 1, 6)) + index * 15.2184;
    return SolarLongitudeTime(degrees, guess);
}

double NewMoonJde(long k) {
    const double kk = static_cast<double>(k);
    const double t = kk / 1236.85;
    const double t2 = t * t, t3 = t2 * t, t4 = t3 * t;
    double jde =
        2451550.09766 + 29.530588861 * kk + 0.00015437 * t2 - 0.000000150 * t3 + 0.00000000073 * t4;
    const double e = 1 - 0.002516 * t - 0.0000074 * t2;
    const double m = (2.5534 + 29.10535670 * kk - 0.0000014 * t2 - 0.00000011 * t3) * kDeg;
    const double mp =
        (201.5643 + 385.81693528 * kk + 0.0107582 * t2 + 0.00001238 * t3 - 0.000000058 * t4) * kDeg;
    const double f =
        (160.7108 + 390.67050284 * kk - 0.0016118 * t2 - 0.00000227 * t3 + 0.000000011 * t4) * kDeg;
    const double om = (124.7746 - 1.56375588 * kk + 0.0020672 * t2 + 0.00000215 * t3) * kDeg;

    jde += -0.40720 * std::sin(mp) + 0.17241 * e * std::sin(m) + 0.01608 * std::sin(2 * mp) +
           0.01039 * std::sin(2 * f) + 0.00739 * e * std::sin(mp - m) -
           0.00514 * e * std::sin(mp + m) + 0.00208 * e * e * std::sin(2 * m) -
           0.00111 * std::sin(mp - 2 * f) - 0.00057 * std::sin(mp + 2 * f) +
           0.00056 * e * std::sin(2 * mp + m) - 0.00042 * std::sin(3 * mp) +
           0.00042 * e * std::sin(m + 2 * f) + 0.00038 * e * std::sin(m - 2 * f) -
           0.00024 * e * std::sin(2 * mp - m) - 0.00017 * std::sin(om) -
           0.00007 * std::sin(mp + 2 * m) + 0.00004 * std::sin(2 * mp - 2 * f) +
           0.00004 * std::sin(3 * m) + 0.00003 * std::sin(mp + m - 2 * f) +
           0.00003 * std::sin(2 * mp + 2 * f) - 0.00003 * std::sin(mp + m + 2 * f) +
           0.00003 * std::sin(mp - m + 2 * f) - 0.00002 * std::sin(mp - m - 2 * f) -
           0.00002 * std::sin(3 * mp + m) + 0.00002 * std::sin(4 * mp);

    // Planetary arguments.
    struct Planetary {
        double a0, a1, coef;
    };
    static constexpr Planetary kPlanetary[] = {
        {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
        {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
        {207.14, 2.453732, 0.000060},  {154.84, 7.306860, 0.000056}, {34.52, 27.261239, 0.000047},
        {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
        {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023},
    };
    for (std::size_t i = 0; i < std::size(kPlanetary); ++i) {
        double arg = kPlanetary[i].a0 + kPlanetary[i].a1 * kk;
        if (i == 0)
            arg -= 0.009173 * t2;
        jde += kPlanetary[i].coef * std::sin(arg * kDeg);
    }
    return jde;
}

double NewMoonJd(long k) {
    const double jde = NewMoonJde(k);
    return jde - DeltaTSeconds(2000.0 + (jde - kJ2000) / 365.25) / 86400.0;
}

long NearestLunation(double jd) {
    return std::lround((jd - 2451550.09766) / 29.530588861);
}

double BeijingOffsetDays(double jd) {
    // 1929-01-01 00:00 in UTC+8.
    static const double kStandardTimeFrom = JulianDayNumber(1929, 1, 1) - 0.5 - 8.0 / 24.0;
    if (jd < kStandardTimeFrom)
        return (7 * 3600 + 45 * 60 + 40) / 86400.0;
    return 8.0 / 24.0;
}

long BeijingDay(double jd) {
    return static_cast<long>(std::floor(jd + 0.5 + BeijingOffsetDays(jd)));
}

} // namespace vantor::lunar::astro
