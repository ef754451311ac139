/*
 * Replaces the application style with a proxy whose standard icons are empty shells until first
 * used. A request without a style option gets a QIcon backed by DeferredIconEngine, which records
 * the base style, the icon kind and the widget. The first paint, size query, pixmap request or
 * null check asks the base style for the real icon, and the engine keeps that icon for every later
 * call.
 */
#include "deferredicons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <QWidget>

namespace vantor {

namespace {

// Stands for one standard icon of `style` until it is first needed.
class DeferredIconEngine : public QIconEngine {
public:
    // The widget is only passed back to the style, so the const_cast does not lead to writes
    // through it.
    DeferredIconEngine(QStyle* style, QStyle::StandardPixmap which, const QWidget* widget)
        : style_(style), which_(which), widget_(const_cast<QWidget*>(widget)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // QIcon::paint takes an alignment where the engine call does not, so the real icon is
        // centred in `rect`.
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        // Forwards the device scale to QIcon's own scaled pixmap lookup, so high-DPI requests get
        // the style's sharp image.
        return real().pixmap(size, scale, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return real().availableSizes(mode, state);
    }
    // Even asking whether the icon is null makes the real icon, since the answer depends on it.
    bool isNull() override { return real().isNull(); }
    QString key() const override { return QStringLiteral("vantor-deferred"); }
    // A copy made before first use stays deferred, and one made afterwards shares the icon already
    // made, so cloning never reads images.
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(style_, which_, widget_);
        copy->icon_ = icon_;
        copy->made_ = made_;
        return copy;
    }

private:
    // Runs the style's lookup at most once. If the style has been deleted (the QPointer is null),
    // made_ is still set and the icon stays null from then on.
    const QIcon& real() {
        if (!made_) {
            made_ = true;
            if (style_)
                icon_ = style_->standardIcon(which_, nullptr, widget_);
        }
        return icon_;
    }

    QPointer<QStyle> style_;
    QStyle::StandardPixmap which_;
    QPointer<QWidget> widget_; // only read
    QIcon icon_;
    bool made_ = false;
};

class DeferredIconStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // An option lives only for the call: such a request is answered at once.
        if (option)
            return QProxyStyle::standardIcon(which, option, widget);
        // Asks baseStyle(), not this proxy, so the real lookup cannot return another deferred
        // icon.
        return QIcon(new DeferredIconEngine(baseStyle(), which, widget));
    }
};

} // namespace

void DeferStandardIcons() {
    // QApplication takes ownership of the style it is given.
    QApplication::setStyle(new DeferredIconStyle);
}

} // namespace vantor
