#include "forms.h"
#include "menucommands.h"
#include "messages.h"
#include "pagetexts.h"
#include "pagewriter.h"
#include "webbrowser.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vantor::pages;

namespace {

const QString kStyle = QStringLiteral(
    "<style>body{color:blue;font-size: 12px;}a{color:black;font-size: 12px;}</style><body>");

QString a(const char* address, const char* label) {
    return QStringLiteral("<a target='_blank' href='%1'>%2</a>")
        .arg(QString::fromUtf8(address), QString::fromUtf8(label));
}

TEST(WrittenPages, LinksPageIsTheStyleHeaderAndSixCategories) {
    const QString expected =
        kStyle + QStringLiteral("门户网站：") + a("https://www.sina.com.cn/", "新浪") + u' ' +
        a("https://www.sohu.com/", "搜狐") + u' ' + a("https://www.163.com/", "网易") + u' ' +
        a("https://www.qq.com/", "腾讯QQ") + QStringLiteral("<p>免费邮箱：") +
        a("https://mail.163.com/", "163邮箱") + u' ' + a("https://mail.126.com/", "126邮箱") +
        u' ' + a("https://mail.yahoo.com/", "yahoo邮箱") + u' ' +
        a("https://mail.sina.com.cn/", "sina邮箱") + u' ' +
        a("https://outlook.live.com/", "hotmail") + u' ' +
        a("https://mail.google.com/", "google邮箱") + QStringLiteral("</p>") +
        QStringLiteral("<p>软件下载：") + a("https://www.skycn.com/", "天空软件站") + u' ' +
        a("https://www.onlinedown.net/", "华军软件") + u' ' +
        a("https://www.duote.com/", "多特软件") + u' ' + a("https://www.pellmar.cn/", "Pellmar") +
        QStringLiteral("</p>") + QStringLiteral("<p>购物网站：") +
        a("https://www.taobao.com/", "淘宝网") + u' ' + a("https://www.dangdang.com/", "当当网") +
        u' ' + a("https://www.amazon.cn/", "卓越网") + u' ' + a("https://www.ebay.com/", "易趣网") +
        u' ' + a("https://www.jd.com/", "京东商城") + QStringLiteral("</p>") +
        QStringLiteral("<p>银行网站：") + a("https://www.icbc.com.cn/", "工商银行") + u' ' +
        a("https://www.cmbchina.com/", "招商银行") + u' ' +
        a("https://www.abchina.com/", "农业银行") + u' ' + a("https://www.ccb.com/", "建设银行") +
        u' ' + a("https://www.boc.cn/", "中国银行") + QStringLiteral("</p>") +
        QStringLiteral("<p>电脑网站：") + a("https://www.pconline.com.cn/", "太平洋电脑") + u' ' +
        a("https://www.zol.com.cn/", "中关村在线") + u' ' +
        a("https://www.mydrivers.com/", "驱动之家") + u' ' +
        a("https://www.ludashi.com/", "鲁大师") + u' ' + a("https://www.baofeng.com/", "暴风影音") +
        QStringLiteral("</p></body>");
    EXPECT_EQ(LinksPage(), expected);
    EXPECT_EQ(StyleHeader(), kStyle);
}

TEST(WrittenPages, DownloadListHasSevenNumberedEntriesWithTheStyleInsideTheFirst) {
#ifdef Q_OS_WIN
    const QString expected =
        QStringLiteral("1、") + kStyle + a("https://www.huorong.cn/", "火绒安全软件") +
        QStringLiteral("<br><br>2、") + a("https://sd.360.cn/", "360杀毒") +
        QStringLiteral("<br><br>3、") + a("https://guanjia.qq.com/", "腾讯电脑管家") +
        QStringLiteral("<br><br>4、") + a("https://www.ijinshan.com/", "金山毒霸") +
        QStringLiteral("<br><br>5、") + a("https://www.rising.com.cn/", "瑞星杀毒软件") +
        QStringLiteral("<br><br>6、") + a("https://www.kaspersky.com.cn/", "卡巴斯基") +
        QStringLiteral("<br><br>7、") + a("https://www.avast.com/zh-cn/", "Avast免费杀毒软件") +
        QStringLiteral("<br></body>");
#else
    // Programs a user of this system can install, ClamAV and its desktop front end first.
    const QString expected =
        QStringLiteral("1、") + kStyle +
        a("https://packages.debian.org/bookworm/clamav", "ClamAV 开源杀毒引擎") +
        QStringLiteral("<br><br>2、") +
        a("https://packages.debian.org/bookworm/clamtk", "ClamTk 杀毒软件（ClamAV 图形界面）") +
        QStringLiteral("<br><br>3、") +
        a("https://packages.debian.org/bookworm/clamfs", "ClamFS 文件实时扫描") +
        QStringLiteral("<br><br>4、") +
        a("https://packages.debian.org/bookworm/rkhunter", "Rootkit Hunter 后门扫描") +
        QStringLiteral("<br><br>5、") +
        a("https://packages.debian.org/bookworm/chkrootkit", "chkrootkit 后门检测") +
        QStringLiteral("<br><br>6、") +
        a("https://www.rfxn.com/projects/linux-malware-detect/",
          "Linux Malware Detect 恶意软件扫描") +
        QStringLiteral("<br><br>7、") +
        a("https://download.drweb.com/linux/", "Dr.Web 大蜘蛛 Linux 版") +
        QStringLiteral("<br></body>");
#endif
    EXPECT_EQ(DownloadPage(), expected);
    EXPECT_TRUE(DownloadPage().startsWith(QStringLiteral("1、<style>")));
}

class MenuCommands : public ::testing::Test {
protected:
    void SetUp() override {
        vantor::SetMessageSink([this](const vantor::MessageRecord& m) { messages.append(m); });
        vantor::forms::ShowTrainPage = [this](const QString& address) { pages.append(address); };
    }
    void TearDown() override {
        vantor::SetMessageSink(nullptr);
        vantor::forms::ShowTrainPage = nullptr;
        qunsetenv("VANTOR_SITE_URL");
    }
    QList<vantor::MessageRecord> messages;
    QStringList pages;
};

TEST_F(MenuCommands, InformationBoxesNameTheProgramAndItsTerms) {
    ShowAbout(nullptr);
    ShowStatement(nullptr);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].title, QStringLiteral("About"));
    EXPECT_EQ(messages[0].icon, vantor::MessageIcon::Information);
    const QStringList about = messages[0].text.split(u'\n');
    ASSERT_EQ(about.size(), 3);
    EXPECT_TRUE(about[0].startsWith(QStringLiteral("Vantor")));
    EXPECT_TRUE(about[0].endsWith(QStringLiteral(VANTOR_VERSION))) << about[0].toStdString();
    EXPECT_TRUE(about[2].contains(QStringLiteral("https://www.pellmar.cn")));
    EXPECT_EQ(messages[1].title, QStringLiteral("声明"));
    EXPECT_EQ(messages[1].icon, vantor::MessageIcon::Information);
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("担保")));
    EXPECT_TRUE(pages.isEmpty());
}

TEST_F(MenuCommands, CheckCarAndUpdateOpenTheMakersPagesInTheTimetableWindow) {
    qputenv("VANTOR_SITE_URL", "http://127.0.0.1:8/");
    OpenCheckCarPage();
    OpenUpdatePage();
    EXPECT_EQ(pages,
              (QStringList{QStringLiteral("http://127.0.0.1:8/checkcar.html"),
                           QStringLiteral("http://127.0.0.1:8/down/62/20101213203022.htm")}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST(PageWriter, DocumentsOfOtherBrowserObjectsAreLeftAlone) {
    vantor::WebBrowser web1;
    vantor::WebBrowser frame;
    PageWriter writer(&web1, LinksPage);
    QObject::connect(&frame, &vantor::WebBrowser::DocumentComplete, &writer,
                     &PageWriter::DocumentComplete);
    QSignalSpy written(&writer, &PageWriter::PageWritten);
    writer.DocumentComplete(&frame, QUrl(QStringLiteral("about:blank")));
    writer.DocumentComplete(nullptr, QUrl(QStringLiteral("about:blank")));
    emit frame.DocumentComplete(&frame, QUrl(QStringLiteral("about:blank")));
    EXPECT_EQ(written.count(), 0);
    EXPECT_FALSE(web1.HasView()); // nothing was written, so no engine was started
    EXPECT_TRUE(web1.BodyScroll());
}

TEST(PageWriter, WithoutABrowserNothingHappens) {
    vantor::WebBrowser* gone = new vantor::WebBrowser;
    PageWriter writer(gone, LinksPage);
    delete gone;
    QSignalSpy written(&writer, &PageWriter::PageWritten);
    writer.DocumentComplete(nullptr, QUrl());
    EXPECT_EQ(written.count(), 0);
}

} // namespace
