#include "citytable.h"

#include <QList>

#include <array>
#include <map>
#include <utility>

namespace vantor::weather {

namespace {

struct ProvinceRow {
    const char16_t* name;
    const char16_t* cities; // comma-separated, in list order
};

// Names exactly as the lists show them, including the service's own spellings (依春, 卡拉玛依,
// 依梨, 彬州, 黔阳, 思茅, 通什). A province's number is its position here counted from 01, a
// city's number its position in its province's list counted from 01.
constexpr std::array<ProvinceRow, 34> kProvinces{{
    {u"北京", u"北京"},
    {u"上海", u"上海"},
    {u"天津", u"天津"},
    {u"重庆", u"重庆"},
    {u"黑龙江",
     u"哈尔滨,齐齐哈尔,牡丹江,佳木斯,绥化,黑河,大兴安岭,依春,大庆,七台河,鸡西,鹤岗,双鸭山"},
    {u"吉林", u"长春,吉林,延吉,四平,通化,白城,辽源,松原,白山"},
    {u"辽宁", u"沈阳,大连,鞍山,抚顺,本溪,丹东,锦州,营口,阜新,辽阳,铁岭,朝阳,盘锦,葫芦岛"},
    {u"内蒙古", u"呼和浩特,包头,乌海,乌兰察布,通辽,赤峰,鄂尔多斯,巴彦淖尔,锡林郭勒盟,呼伦贝尔,"
                u"兴安盟,阿拉善盟"},
    {u"河北", u"石家庄,保定,张家口,承德,唐山,廊坊,沧州,衡水,邢台,邯郸,秦皇岛"},
    {u"山西", u"太原,大同,阳泉,晋中,长治,晋城,临汾,运城,朔州,忻州,吕梁"},
    {u"陕西", u"西安,咸阳,延安,榆林,渭南,商洛,安康,汉中,宝鸡,铜川"},
    {u"山东",
     u"济南,青岛,淄博,德州,烟台,潍坊,济宁,泰安,临沂,菏泽,滨州,东营,威海,枣庄,日照,莱芜,聊城"},
    {u"新疆", u"乌鲁木齐,卡拉玛依,石河子,昌吉,吐鲁番,巴音郭勒,阿拉尔,阿克苏,喀什,依梨,塔城,哈密,"
              u"和田,阿勒泰,克州,博尔塔拉"},
    {u"西藏", u"拉萨,日喀则,山南,林芝,昌都,那曲,阿里"},
    {u"青海", u"西宁,海东,黄南,海南,果洛,玉树,海西,海北"},
    {u"甘肃", u"兰州,定西,平凉,庆阳,武威,金昌,张掖,酒泉,天水,陇南,临夏,甘南,白银,嘉峪关"},
    {u"宁夏", u"银川,石嘴山,吴忠,固原,中卫"},
    {u"河南", u"郑州,安阳,新乡,许昌,平顶山,信阳,南阳,开封,洛阳,商丘,焦作,鹤壁,濮阳,周口,漯河,"
              u"驻马店,三门峡,济源"},
    {u"江苏", u"南京,无锡,镇江,苏州,南通,扬州,盐城,徐州,淮安,连云港,常州,泰州,宿迁"},
    {u"湖北",
     u"武汉,襄阳,鄂州,孝感,黄冈,黄石,咸宁,荆州,宜昌,恩施,十堰,神农架,随州,荆门,天门,仙桃,潜江"},
    {u"浙江", u"杭州,湖州,嘉兴,宁波,绍兴,台州,温州,丽水,金华,衢州,舟山"},
    {u"安徽",
     u"合肥,蚌埠,芜湖,淮南,马鞍山,安庆,宿州,阜阳,亳州,黄山,滁州,淮北,铜陵,宣城,六安,巢湖,池州"},
    {u"福建", u"福州,厦门,宁德,莆田,南平,泉州,漳州,龙岩,三明"},
    {u"江西", u"南昌,九江,上饶,抚州,宜春,吉安,赣州,景德镇,萍乡,新余,鹰潭"},
    {u"湖南", u"长沙,湘潭,株洲,衡阳,彬州,常德,益阳,娄底,邵阳,岳阳,张家界,怀化,黔阳,永州,湘西"},
    {u"贵州", u"贵阳,遵义,安顺,都匀,凯里,铜仁,毕节,六盘水,黔西南"},
    {u"四川", u"成都,攀枝花,自贡,绵阳,南充,达州,遂宁,广安,巴中,泸州,宜宾,内江,资阳,乐山,眉山,凉山,"
              u"雅安,甘孜,阿坝,德阳,广元"},
    {u"广东", u"广州,韶关,惠州,梅州,汕头,深圳,珠海,佛山,肇庆,湛江,江门,河源,清远,云浮,潮州,东莞,"
              u"中山,阳江,揭阳,茂名,汕尾"},
    {u"云南",
     u"昆明,大理,红河,曲靖,保山,文山,玉溪,楚雄,思茅,昭通,临沧,怒江,迪庆,丽江,德宏,西双版纳"},
    {u"广西", u"南宁,崇左,柳州,来宾,桂林,梧州,贺州,贵港,玉林,百色,钦州,河池,北海,防城港"},
    {u"海南", u"海口,三亚,东方,临高,澄迈,儋州,昌江,白沙,琼中,定安,屯昌,琼海,文昌,保亭,万宁,陵水,"
              u"西沙,南沙岛,乐东,通什"},
    {u"香港", u"香港"},
    {u"澳门", u"澳门"},
    {u"台湾", u"台北,高雄,台中"},
}};

// Most codes follow one rule: "101", the province number, the city number, "01". These cities
// are the ones the weather service numbers otherwise; the key is (province number, city number).
const std::map<std::pair<int, int>, const char*>& codeExceptions() {
    static const std::map<std::pair<int, int>, const char*> table = [] {
        std::map<std::pair<int, int>, const char*> t{
            {{1, 1}, "101010100"},  {{2, 1}, "101020100"},  {{3, 1}, "101030100"},
            {{4, 1}, "101040100"},  {{5, 10}, "101051002"}, {{8, 10}, "101081000"},
            {{11, 2}, "101110200"}, {{11, 3}, "101110300"}, {{23, 5}, "101230901"},
            {{23, 6}, "101230501"}, {{23, 7}, "101230601"}, {{23, 8}, "101230701"},
            {{23, 9}, "101230801"}, {{25, 7}, "101250700"}, {{26, 9}, "101260902"},
            {{28, 8}, "101280800"}, {{34, 3}, "101340401"},
        };
        // 海南 from 东方 (03) to 通什 (20): the service skips a few numbers.
        static constexpr std::array<const char*, 18> hainan{
            "101310202", "101310203", "101310204", "101310205", "101310206", "101310207",
            "101310208", "101310209", "101310210", "101310211", "101310212", "101310214",
            "101310215", "101310216", "101310217", "101310220", "101310221", "101310222"};
        for (int i = 0; i < int(hainan.size()); ++i)
            t[{31, 3 + i}] = hainan[i];
        return t;
    }();
    return table;
}

QString twoDigits(int number) {
    return QStringLiteral("%1").arg(number, 2, 10, QChar(u'0'));
}

// The province names alone are what the weather tab's box needs when the window opens; the
// cities and their codes are made the first time a province is looked into.
const QStringList& provinceNames() {
    static const QStringList names = [] {
        QStringList result;
        for (const ProvinceRow& row : kProvinces)
            result << QString::fromUtf16(row.name);
        return result;
    }();
    return names;
}

struct Table {
    QList<QStringList> cities; // per province
    QList<QStringList> codes;  // per province, parallel to cities
};

const Table& table() {
    static const Table t = [] {
        Table result;
        for (int p = 0; p < int(kProvinces.size()); ++p) {
            const QStringList cities = QString::fromUtf16(kProvinces[p].cities).split(u',');
            QStringList codes;
            for (int c = 0; c < cities.size(); ++c) {
                const auto exception = codeExceptions().find({p + 1, c + 1});
                const QString digits = exception != codeExceptions().end()
                                           ? QString::fromLatin1(exception->second)
                                           : QStringLiteral("101") + twoDigits(p + 1) +
                                                 twoDigits(c + 1) + QStringLiteral("01");
                codes << digits + u'T';
            }
            result.cities << cities;
            result.codes << codes;
        }
        return result;
    }();
    return t;
}

constexpr int kFirstMunicipality = 0; // 北京, 上海, 天津, 重庆
constexpr int kLastMunicipality = 3;
constexpr int kFirstByPosition = 4; // 黑龙江

} // namespace

const QStringList& ProvinceNames() {
    return provinceNames();
}

QStringList CitiesOf(const QString& province) {
    const int index = provinceNames().indexOf(province);
    return index < 0 ? QStringList() : table().cities[index];
}

std::optional<QString> LookupCityCode(const QString& province, int position,
                                      const QString& cityText) {
    const Table& t = table();
    // The municipalities go by the city's own text, which appears in no other list.
    for (int p = kFirstMunicipality; p <= kLastMunicipality; ++p) {
        if (cityText == t.cities[p].first())
            return t.codes[p].first();
    }
    // Every other province, 香港, 澳门 and 台湾 included, by the province text and the position.
    const int p = provinceNames().indexOf(province);
    if (p < kFirstByPosition || position < 0 || position >= t.cities[p].size())
        return std::nullopt;
    return t.codes[p][position];
}

} // namespace vantor::weather
