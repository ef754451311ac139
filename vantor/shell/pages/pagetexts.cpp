#include "pagetexts.h"

#include "webaddresses.h"

#include <QStringList>

#include <utility>
#include <vector>

#ifndef VANTOR_VERSION
#define VANTOR_VERSION "0"
#endif

namespace vantor::pages {

namespace {

using Entries = std::vector<std::pair<QString, QString>>; // label, address

struct Category {
    QString before; // the caption, with the paragraph mark where there is one
    Entries links;
    QString after;
};

std::vector<Category> linkCategories() {
    return {
        {QStringLiteral("门户网站："),
         {{QStringLiteral("新浪"), QStringLiteral("https://www.sina.com.cn/")},
          {QStringLiteral("搜狐"), QStringLiteral("https://www.sohu.com/")},
          {QStringLiteral("网易"), QStringLiteral("https://www.163.com/")},
          {QStringLiteral("腾讯QQ"), QStringLiteral("https://www.qq.com/")}},
         QString()},
        {QStringLiteral("<p>免费邮箱："),
         {{QStringLiteral("163邮箱"), QStringLiteral("https://mail.163.com/")},
          {QStringLiteral("126邮箱"), QStringLiteral("https://mail.126.com/")},
          {QStringLiteral("yahoo邮箱"), QStringLiteral("https://mail.yahoo.com/")},
          {QStringLiteral("sina邮箱"), QStringLiteral("https://mail.sina.com.cn/")},
          {QStringLiteral("hotmail"), QStringLiteral("https://outlook.live.com/")},
          {QStringLiteral("google邮箱"), QStringLiteral("https://mail.google.com/")}},
         QStringLiteral("</p>")},
        {QStringLiteral("<p>软件下载："),
         {{QStringLiteral("天空软件站"), QStringLiteral("https://www.skycn.com/")},
          {QStringLiteral("华军软件"), QStringLiteral("https://www.onlinedown.net/")},
          {QStringLiteral("多特软件"), QStringLiteral("https://www.duote.com/")},
          {QStringLiteral("Pellmar"), web::SiteAddress() + u'/'}},
         QStringLiteral("</p>")},
        {QStringLiteral("<p>购物网站："),
         {{QStringLiteral("淘宝网"), QStringLiteral("https://www.taobao.com/")},
          {QStringLiteral("当当网"), QStringLiteral("https://www.dangdang.com/")},
          {QStringLiteral("卓越网"), QStringLiteral("https://www.amazon.cn/")},
          // The old site has closed; eBay, which ran it, carries on its trade.
          {QStringLiteral("易趣网"), QStringLiteral("https://www.ebay.com/")},
          {QStringLiteral("京东商城"), QStringLiteral("https://www.jd.com/")}},
         QStringLiteral("</p>")},
        {QStringLiteral("<p>银行网站："),
         {{QStringLiteral("工商银行"), QStringLiteral("https://www.icbc.com.cn/")},
          {QStringLiteral("招商银行"), QStringLiteral("https://www.cmbchina.com/")},
          {QStringLiteral("农业银行"), QStringLiteral("https://www.abchina.com/")},
          {QStringLiteral("建设银行"), QStringLiteral("https://www.ccb.com/")},
          {QStringLiteral("中国银行"), QStringLiteral("https://www.boc.cn/")}},
         QStringLiteral("</p>")},
        {QStringLiteral("<p>电脑网站："),
         {{QStringLiteral("太平洋电脑"), QStringLiteral("https://www.pconline.com.cn/")},
          {QStringLiteral("中关村在线"), QStringLiteral("https://www.zol.com.cn/")},
          {QStringLiteral("驱动之家"), QStringLiteral("https://www.mydrivers.com/")},
          {QStringLiteral("鲁大师"), QStringLiteral("https://www.ludashi.com/")},
          {QStringLiteral("暴风影音"), QStringLiteral("https://www.baofeng.com/")}},
         QStringLiteral("</p></body>")},
    };
}

// Antivirus programs a user of this system can install. Where Debian packages one, the entry
// points at the package's page for the release the program is built on (it names the package to
// install and offers the download).
Entries downloads() {
#ifdef Q_OS_WIN
    return {
        {QStringLiteral("火绒安全软件"), QStringLiteral("https://www.huorong.cn/")},
        {QStringLiteral("360杀毒"), QStringLiteral("https://sd.360.cn/")},
        {QStringLiteral("腾讯电脑管家"), QStringLiteral("https://guanjia.qq.com/")},
        {QStringLiteral("金山毒霸"), QStringLiteral("https://www.ijinshan.com/")},
        {QStringLiteral("瑞星杀毒软件"), QStringLiteral("https://www.rising.com.cn/")},
        {QStringLiteral("卡巴斯基"), QStringLiteral("https://www.kaspersky.com.cn/")},
        {QStringLiteral("Avast免费杀毒软件"), QStringLiteral("https://www.avast.com/zh-cn/")},
    };
#else
    return {
        {QStringLiteral("ClamAV 开源杀毒引擎"),
         QStringLiteral("https://packages.debian.org/bookworm/clamav")},
        {QStringLiteral("ClamTk 杀毒软件（ClamAV 图形界面）"),
         QStringLiteral("https://packages.debian.org/bookworm/clamtk")},
        {QStringLiteral("ClamFS 文件实时扫描"),
         QStringLiteral("https://packages.debian.org/bookworm/clamfs")},
        {QStringLiteral("Rootkit Hunter 后门扫描"),
         QStringLiteral("https://packages.debian.org/bookworm/rkhunter")},
        {QStringLiteral("chkrootkit 后门检测"),
         QStringLiteral("https://packages.debian.org/bookworm/chkrootkit")},
        {QStringLiteral("Linux Malware Detect 恶意软件扫描"),
         QStringLiteral("https://www.rfxn.com/projects/linux-malware-detect/")},
        {QStringLiteral("Dr.Web 大蜘蛛 Linux 版"),
         QStringLiteral("https://download.drweb.com/linux/")},
    };
#endif
}

} // namespace

QString StyleHeader() {
    return QStringLiteral("<style>body{color:blue;font-size: 12px;}a{color:black;font-size: "
                          "12px;}</style><body>");
}

QString Link(const QString& address, const QString& label) {
    return QStringLiteral("<a target='_blank' href='") + address + QStringLiteral("'>") + label +
           QStringLiteral("</a>");
}

QString LinksPage() {
    QString page = StyleHeader();
    for (const Category& category : linkCategories()) {
        QStringList links;
        for (const auto& [label, address] : category.links)
            links.append(Link(address, label));
        page += category.before + links.join(u' ') + category.after;
    }
    return page;
}

QString DownloadPage() {
    const Entries entries = downloads();
    QString page;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        page += QString::number(i + 1) + QStringLiteral("、");
        if (i == 0)
            page += StyleHeader();
        page += Link(entries[i].second, entries[i].first);
        page += i + 1 < entries.size() ? QStringLiteral("<br><br>") : QStringLiteral("<br></body>");
    }
    return page;
}

QString AboutTitle() {
    return QStringLiteral("About");
}

QString AboutText() {
    return QStringList{
        QStringLiteral("Vantor 万年历 ") + QStringLiteral(VANTOR_VERSION),
        QStringLiteral("农历日历、天气预报、火车时刻查询、备忘录提醒、网络校时和定时关机，"
                       "常用功能集于一身的桌面小工具。"),
        QStringLiteral("网址：") + web::SiteAddress(),
    }
        .join(u'\n');
}

QString StatementTitle() {
    return QStringLiteral("声明");
}

QString StatementText() {
    return QStringList{
        QStringLiteral("本程序中显示的天气、火车时刻等网页及其内容，版权归提供该服务的网站所有。"),
        QStringLiteral("本程序按“现状”免费提供，不附带任何明示或暗示的担保；"
                       "因使用本程序造成的任何损失，作者不承担责任。"),
    }
        .join(u'\n');
}

QString CheckCarAddress() {
    return web::SiteBase() + QStringLiteral("/checkcar.html");
}

QString UpdateAddress() {
    return web::SiteBase() + QStringLiteral("/down/62/20101213203022.htm");
}

} // namespace vantor::pages
