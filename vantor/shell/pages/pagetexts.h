#pragma once

#include <QString>

namespace vantor::pages {

// The texts of the two pages Vantor writes into its browsers itself, of the information boxes,
// and the addresses of the maker's pages. No widgets here.

// The style header both written pages share.
QString StyleHeader();

// "<a target='_blank' href='address'>label</a>": opens in the user's own browser.
QString Link(const QString& address, const QString& label);

// The links page of `web1` (tab "网址导航"): six categories of links.
QString LinksPage();

// The download list of `web2` (tab "杀毒软件"): seven numbered links to antivirus downloads.
QString DownloadPage();

// The about box ("About") and the statement box ("声明"), lines joined with line breaks.
QString AboutTitle();
QString AboutText();
QString StatementTitle();
QString StatementText();

// The vehicle-check and update pages on the maker's web site (VANTOR_SITE_URL overrides it).
QString CheckCarAddress();
QString UpdateAddress();

} // namespace vantor::pages
