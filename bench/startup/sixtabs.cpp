// A window with six empty tabs that quits once it has been painted: what any Qt Widgets program
// of Vantor's shape pays at start-up.
#include <QApplication>
#include <QTabWidget>
#include <QTimer>

#include <cstdio>

namespace {
class Window : public QTabWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QTabWidget::paintEvent(event);
        if (!painted_) {
            painted_ = true;
            std::fputs("painted\n", stdout);
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    bool painted_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    for (const char* caption :
         {"日历查询", "天气查询", "火车查询", "备忘录", "网址导航", "杀毒软件"})
        window.addTab(new QWidget, QString::fromUtf8(caption));
    window.resize(537, 356);
    window.show();
    return app.exec();
}
