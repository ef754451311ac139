#pragma once

#include <QString>

namespace vantor::web {

// The outside services Vantor shows or asks. Each base address can be replaced through its
// environment variable, which is how the tests point them at a server on 127.0.0.1.
QString WeatherBase(); // VANTOR_WEATHER_URL
QString TrainBase();   // VANTOR_TRAIN_URL
QString TicketUrl();   // VANTOR_TICKET_URL
QString TimeBase();    // VANTOR_TIME_URL
QString SiteBase();    // VANTOR_SITE_URL
// The whole address of the holiday data file (the chinese-days package's, on a public mirror).
QString HolidaysUrl(); // VANTOR_HOLIDAYS_URL

// The maker's web address as shown to users (about box, missing-program message).
QString SiteAddress();

} // namespace vantor::web
