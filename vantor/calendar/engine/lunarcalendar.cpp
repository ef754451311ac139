/*
 * Converts Gregorian dates to the lunisolar calendar by building, once per Gregorian year, a table
 * of its days. Year does a lock-free acquire load of years_, and on a miss builds the table under
 * mutex_ with BuildYear. BuildYear joins the months of two sui from SuiEnding with the year's 24
 * terms from TermJd. terms_ and suis_ keep those results, so neighbouring years share the work.
 * Convert and SolarTerms read only the finished table, and Festivals and DayLabel build on
 * Convert.
 */
#include "lunarcalendar.h"

#include "astronomy.h"
#include "termtable.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vantor::lunar {

namespace {

constexpr const char* kStems[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"};
constexpr const char* kBranches[] = {"子", "丑", "寅", "卯", "辰", "巳",
                                     "午", "未", "申", "酉", "戌", "亥"};
constexpr const char* kAnimals[] = {"鼠", "牛", "虎", "兔", "龙", "蛇",
                                    "马", "羊", "猴", "鸡", "狗", "猪"};
constexpr const char* kMonths[] = {"正月", "二月", "三月", "四月", "五月", "六月",
                                   "七月", "八月", "九月", "十月", "冬月", "腊月"};
constexpr const char* kDigits[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};
constexpr const char* kTerms[] = {"小寒", "大寒", "立春", "雨水", "惊蛰", "春分", "清明", "谷雨",
                                  "立夏", "小满", "芒种", "夏至", "小暑", "大暑", "立秋", "处暑",
                                  "白露", "秋分", "寒露", "霜降", "立冬", "小雪", "大雪", "冬至"};
// Index of 清明 in kTerms, so that Festivals reports 清明节 on the day the term falls.
constexpr int kQingming = 6;

// Remainder in [0, n) even for negative a: Mod(-3, 60) is 57, where % alone gives -3.
int Mod(int a, int n) {
    const int r = a % n;
    return r < 0 ? r + n : r;
}

// The sexagenary index of a solar month: `branchFromYin` counts months from 寅 (立春), in the
// solar year that begins at 立春 of `solarYear`.
int MonthGanZhi(int solarYear, int branchFromYin) {
    // Each solar year moves the index by 12, so the cycle repeats every five years; for solarYear
    // 1984 and branchFromYin 0 the result is 2, which GanZhiName turns into 丙寅.
    return Mod(12 * (solarYear - 1984) + branchFromYin + 2, 60);
}

struct LunarFestival {
    int month, day;
    const char* name;
};
// Matched only outside leap months; see Festivals.
constexpr LunarFestival kLunarFestivals[] = {
    {1, 1, "春节"},    {1, 15, "元宵节"}, {5, 5, "端午节"},  {7, 7, "七夕"},   {7, 15, "中元节"},
    {8, 15, "中秋节"}, {9, 9, "重阳节"},  {12, 8, "腊八节"}, {12, 23, "小年"},
};

struct SolarFestival {
    int month, day;
    const char* name;
    int since; // first year it was kept
};
// A festival is reported only from its `since` year on.
constexpr SolarFestival kSolarFestivals[] = {
    {1, 1, "元旦", 1912},    {2, 14, "情人节", 1900}, {3, 8, "妇女节", 1924},
    {3, 12, "植树节", 1979}, {5, 1, "劳动节", 1890},  {5, 4, "青年节", 1939},
    {6, 1, "儿童节", 1950},  {7, 1, "建党节", 1941},  {8, 1, "建军节", 1933},
    {9, 10, "教师节", 1985}, {10, 1, "国庆节", 1950}, {12, 25, "圣诞节", 1900},
};

} // namespace

// One Gregorian year, day by day.
struct LunarCalendar::YearTable {
    // One civil day, packed small because a table holds up to 366 of them.
    struct Day {
        std::int16_t lunarYear;
        std::uint8_t month;
        std::uint8_t day;
        std::uint8_t monthDays;
        std::uint8_t flags; // kLeap | kLastDay
        // The term index 0 ... 23 falling on this day, or -1.
        std::int8_t term;
        // Sexagenary index 0 ... 59 of the solar month, which changes at sectional terms rather
        // than at new moons.
        std::uint8_t monthGanZhi;
    };
    static constexpr std::uint8_t kLeap = 1, kLastDay = 2;

    // days[i] is the day with Julian day number firstJdn + i.
    long firstJdn = 0;
    int dayCount = 0;
    // Sized for a leap year; only the first dayCount entries are filled.
    std::array<Day, 366> days{};
    // The UT instants of the year's terms, kept for SolarTerms.
    std::array<double, 24> termJd{};
};

// The months from the eleventh month holding one winter solstice up to the eleventh month
// holding the next.
struct LunarCalendar::Sui {
    struct Month {
        long start; // Julian day number of day 1
        int number; // 1 ... 12
        bool leap;
        // The Gregorian year of the first month of the lunar year holding this month.
        int lunarYear;
    };
    std::vector<Month> months;
    // Equals the start of the next sui's first month, so the two sui join without a gap.
    long end = 0; // the first day of the next eleventh month
};

LunarCalendar::LunarCalendar() = default;
LunarCalendar::~LunarCalendar() = default;

// Memoises per year in terms_, with NaN marking a term not yet computed; the build-time table is
// preferred, else the astronomy runs. index must be 0 ... 23.
double LunarCalendar::TermJd(int year, int index) const {
    auto [it, inserted] = terms_.try_emplace(year);
    if (inserted)
        it->second.fill(std::numeric_limits<double>::quiet_NaN());
    double& jd = it->second[index];
    if (std::isnan(jd)) {
        const std::optional<double> tabulated = TabulatedTermJd(year, index);
        jd = tabulated ? *tabulated : astro::SolarTermJd(year, index);
    }
    return jd;
}

// The sui that ends at the winter solstice of `year`, cached in suis_; the returned reference
// stays valid because each Sui lives in its own heap block.
const LunarCalendar::Sui& LunarCalendar::SuiEnding(int year) const {
    auto& slot = suis_[year];
    if (slot)
        return *slot;

    // The lunation whose month holds the given solstice: the last new moon on or before the
    // solstice's civil day.
    auto elevenths = [this](int solsticeYear) {
        const double solstice = TermJd(solsticeYear, 23);
        const long day = astro::BeijingDay(solstice);
        // NearestLunation may land on a new moon after the solstice day, so step back, then
        // forward while the next new moon also falls on or before that day.
        long k = astro::NearestLunation(solstice);
        while (astro::BeijingDay(astro::NewMoonJd(k)) > day)
            --k;
        while (astro::BeijingDay(astro::NewMoonJd(k + 1)) <= day)
            ++k;
        return k;
    };
    const long k1 = elevenths(year - 1);
    const long k2 = elevenths(year);
    // Months in the sui; 13 means one of them is a leap month.
    const int count = static_cast<int>(k2 - k1);

    // Holds count + 1 days, so starts[i + 1] exists for every month i.
    std::vector<long> starts;
    for (long k = k1; k <= k2; ++k)
        starts.push_back(astro::BeijingDay(astro::NewMoonJd(k)));

    int leapIndex = -1;
    if (count == 13) {
        // Principal terms of the sui: the opening solstice, then 大寒, 雨水, ... 冬至.
        std::vector<long> principal{astro::BeijingDay(TermJd(year - 1, 23))};
        for (int index = 1; index < 24; index += 2)
            principal.push_back(astro::BeijingDay(TermJd(year, index)));
        // Only the first month with no principal term in [starts[i], starts[i + 1]) becomes leap;
        // the loop stops there.
        for (int i = 0; i < count && leapIndex < 0; ++i) {
            bool hasPrincipal = false;
            for (long day : principal)
                hasPrincipal = hasPrincipal || (day >= starts[i] && day < starts[i + 1]);
            if (!hasPrincipal)
                leapIndex = i;
        }
    }

    auto sui = std::make_unique<Sui>();
    // With 13 months and leapIndex 6 the numbers run 11, 12, 1, 2, 3, 4, leap 4, 5 ... 10, and
    // lunarYear switches to `year` at month 1.
    int number = 11;
    int lunarYear = year - 1;
    for (int i = 0; i < count; ++i) {
        const bool leap = i == leapIndex;
        if (i > 0 && !leap)
            number = number % 12 + 1;
        if (number == 1 && !leap)
            lunarYear = year;
        sui->months.push_back({starts[i], number, leap, lunarYear});
    }
    sui->end = starts[count];
    slot = std::move(sui);
    return *slot;
}

// Months of two sui are needed: 1 January lies after the solstice of year - 1, which opens
// SuiEnding(year), and 31 December lies after the solstice of year, inside SuiEnding(year + 1).
const LunarCalendar::YearTable& LunarCalendar::BuildYear(int year) const {
    auto table = std::make_unique<YearTable>();
    table->firstJdn = astro::JulianDayNumber(year, 1, 1);
    table->dayCount = static_cast<int>(astro::JulianDayNumber(year + 1, 1, 1) - table->firstJdn);

    std::vector<Sui::Month> months = SuiEnding(year).months;
    for (const Sui::Month& m : SuiEnding(year + 1).months)
        months.push_back(m);
    const long monthsEnd = SuiEnding(year + 1).end;

    for (int i = 0; i < 24; ++i)
        table->termJd[i] = TermJd(year, i);
    std::array<long, 24> termDay{};
    for (int i = 0; i < 24; ++i)
        termDay[i] = astro::BeijingDay(table->termJd[i]);

    std::size_t m = 0;
    int term = 0;
    for (int i = 0; i < table->dayCount; ++i) {
        const long jdn = table->firstJdn + i;
        // Days rise, so m only moves forward.
        while (m + 1 < months.size() && months[m + 1].start <= jdn)
            ++m;
        const Sui::Month& month = months[m];
        const long next = m + 1 < months.size() ? months[m + 1].start : monthsEnd;
        // The last day of the month before a non-leap first month is the last day of the lunar
        // year (除夕).
        const bool nextIsNewYear =
            m + 1 < months.size() && months[m + 1].number == 1 && !months[m + 1].leap;

        YearTable::Day& d = table->days[i];
        d.lunarYear = static_cast<std::int16_t>(month.lunarYear);
        d.month = static_cast<std::uint8_t>(month.number);
        d.day = static_cast<std::uint8_t>(jdn - month.start + 1);
        d.monthDays = static_cast<std::uint8_t>(next - month.start);
        d.flags =
            static_cast<std::uint8_t>((month.leap ? YearTable::kLeap : 0) |
                                      (nextIsNewYear && jdn == next - 1 ? YearTable::kLastDay : 0));

        // termDay is in order, so this pointer also only moves forward; d.term is set only on an
        // exact day match.
        while (term < 24 && termDay[term] < jdn)
            ++term;
        d.term = static_cast<std::int8_t>(term < 24 && termDay[term] == jdn ? term : -1);

        // Solar month: the last sectional term (even index) on or before this day.
        int sectional = -1;
        // Even indices are sectional terms. 立春 (2) maps to branch 0, 寅, and 大雪 (22) maps to 10, 子;
        // 小寒 still belongs to the solar year that began at the previous 立春.
        for (int t = 0; t < 24 && termDay[t] <= jdn; t += 2)
            sectional = t;
        int ganZhi;
        if (sectional < 0)
            ganZhi = MonthGanZhi(year - 1, 10); // 子 month, opened by 大雪 of the year before
        else if (sectional == 0)
            ganZhi = MonthGanZhi(year - 1, 11); // 丑 month, from 小寒
        else
            ganZhi = MonthGanZhi(year, sectional / 2 - 1);
        d.monthGanZhi = static_cast<std::uint8_t>(ganZhi);
    }

    const YearTable& result = *table;
    // owned_ keeps the table alive; the reference taken above stays valid after the move because
    // the object stays on the heap.
    owned_.push_back(std::move(table));
    return result;
}

// Double-checked locking: the acquire load sees a fully built table, the relaxed reload is ordered
// by the mutex, and the release store publishes the table.
const LunarCalendar::YearTable* LunarCalendar::Year(int year) const {
    if (year < kFirstYear || year > kLastYear)
        return nullptr;
    auto& slot = years_[year - kFirstYear];
    if (const YearTable* table = slot.load(std::memory_order_acquire))
        return table;
    std::lock_guard lock(mutex_);
    if (const YearTable* table = slot.load(std::memory_order_relaxed))
        return table;
    const YearTable* table = &BuildYear(year);
    slot.store(table, std::memory_order_release);
    return table;
}

void LunarCalendar::Prepare(int year) const {
    Year(year);
}

std::optional<LunarDate> LunarCalendar::Convert(int year, int month, int day) const {
    if (!IsValidDate(year, month, day))
        return std::nullopt;
    const YearTable* table = Year(year);
    if (!table)
        return std::nullopt;
    const long jdn = astro::JulianDayNumber(year, month, day);
    // The date is valid and in `year`, so the index lies in [0, dayCount).
    const YearTable::Day& d = table->days[jdn - table->firstJdn];
    LunarDate r;
    r.year = d.lunarYear;
    r.month = d.month;
    r.leap = d.flags & YearTable::kLeap;
    r.day = d.day;
    r.monthDays = d.monthDays;
    r.lastDayOfYear = d.flags & YearTable::kLastDay;
    // For lunar year 2026: Mod(2022, 60) is 42, which GanZhiName turns into 丙午.
    r.yearGanZhi = Mod(r.year - 4, 60);
    r.monthGanZhi = d.monthGanZhi;
    // For 2000-01-01, jdn 2451545: (2451545 + 49) % 60 is 54, 戊午.
    r.dayGanZhi = static_cast<int>((jdn + 49) % 60);
    r.term = d.term;
    return r;
}

std::vector<SolarTermTime> LunarCalendar::SolarTerms(int year) const {
    const YearTable* table = Year(year);
    if (!table)
        return {};
    std::vector<SolarTermTime> terms;
    for (int i = 0; i < 24; ++i) {
        SolarTermTime t;
        t.index = i;
        t.jd = table->termJd[i];
        // A Julian date starts at noon, so adding 0.5 and the offset makes floor give the Beijing
        // civil day: jd 2451545.0 plus 8/24 gives day 2451545 at 20:00.
        const double local = t.jd + 0.5 + astro::BeijingOffsetDays(t.jd);
        const long jdn = static_cast<long>(std::floor(local));
        astro::CivilFromJulianDayNumber(jdn, t.year, t.month, t.day);
        // Truncated to whole seconds so the time never reaches 24:00; RoundedMinute rounds for
        // display.
        const long seconds = static_cast<long>(std::floor((local - jdn) * 86400.0));
        t.hour = static_cast<int>(seconds / 3600);
        t.minute = static_cast<int>(seconds / 60 % 60);
        t.second = static_cast<int>(seconds % 60);
        terms.push_back(t);
    }
    return terms;
}

std::vector<std::string> LunarCalendar::Festivals(int year, int month, int day) const {
    std::vector<std::string> result;
    const std::optional<LunarDate> lunar = Convert(year, month, day);
    if (!lunar)
        return result;
    // A leap month repeats a number, so 闰五月初五, for example, is not 端午节.
    if (!lunar->leap) {
        for (const LunarFestival& f : kLunarFestivals) {
            if (f.month == lunar->month && f.day == lunar->day)
                result.emplace_back(f.name);
        }
    }
    // Set on the last lunar day before the new year, whether that is the 29th or the 30th.
    if (lunar->lastDayOfYear)
        result.emplace_back("除夕");
    if (lunar->term == kQingming)
        result.emplace_back("清明节");
    for (const SolarFestival& f : kSolarFestivals) {
        if (f.month == month && f.day == day && year >= f.since)
            result.emplace_back(f.name);
    }
    return result;
}

int RoundedMinute(const SolarTermTime& term) {
    const int minute = term.hour * 60 + term.minute + (term.second >= 30 ? 1 : 0);
    // A time of 23:59:45 would round to 24:00 of the next day, so it is held at 1439.
    return minute < 24 * 60 ? minute : 24 * 60 - 1;
}

const LunarCalendar& SharedCalendar() {
    // Built on first call; C++ makes this initialisation thread-safe.
    static const LunarCalendar calendar;
    return calendar;
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    const bool leapYear = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leapYear ? 1 : 0);
}

bool IsValidDate(int year, int month, int day) {
    return day >= 1 && day <= DaysInMonth(year, month);
}

std::string GanZhiName(int index) {
    // Stem by % 10 and branch by % 12; both agree with the 60-cycle because 60 is their least
    // common multiple.
    index = Mod(index, 60);
    return std::string(kStems[index % 10]) + kBranches[index % 12];
}

std::string AnimalName(int ganZhiIndex) {
    // The animal follows the branch: index 42 gives 42 % 12 = 6, 马.
    return kAnimals[Mod(ganZhiIndex, 60) % 12];
}

std::string MonthName(int month, bool leap) {
    if (month < 1 || month > 12)
        return {};
    return std::string(leap ? "闰" : "") + kMonths[month - 1];
}

// 14 gives 十 with kDigits[3], 十四; 24 gives 廿四.
std::string DayName(int day) {
    if (day < 1 || day > 30)
        return {};
    if (day <= 10)
        return std::string("初") + kDigits[day - 1];
    if (day < 20)
        return std::string("十") + kDigits[day - 11];
    if (day == 20)
        return "二十";
    if (day < 30)
        return std::string("廿") + kDigits[day - 21];
    return "三十";
}

std::string TermName(int index) {
    if (index < 0 || index >= 24)
        return {};
    return kTerms[index];
}

// Priority: the first festival, then the solar term, then the month's name on day 1, else the
// day's name.
std::string DayLabel(const LunarCalendar& calendar, int year, int month, int day) {
    const std::optional<LunarDate> lunar = calendar.Convert(year, month, day);
    if (!lunar)
        return {};
    const std::vector<std::string> festivals = calendar.Festivals(year, month, day);
    if (!festivals.empty())
        return festivals.front();
    if (lunar->term >= 0)
        return TermName(lunar->term);
    if (lunar->day == 1)
        return MonthName(lunar->month, lunar->leap);
    return DayName(lunar->day);
}

std::string DateText1(const LunarDate& date) {
    return GanZhiName(date.yearGanZhi) + "(" + AnimalName(date.yearGanZhi) + ")年";
}

std::string DateText2(const LunarDate& date) {
    return MonthName(date.month, date.leap) + DayName(date.day);
}

} // namespace vantor::lunar
