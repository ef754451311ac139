#pragma once

// For tests of the weather tab: its three controls in a window laid out as on the main window's
// tab page, with the tab's logic attached, and readable QString failure messages.

#include "weathertab.h"
#include "webbrowser.h"

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QWidget>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace weathertest {

inline QString u8(const char* text) {
    return QString::fromUtf8(text);
}

struct WeatherTabWindow {
    // Without a browser the tab only announces the pages it would open.
    explicit WeatherTabWindow(bool withBrowser)
        : web(withBrowser ? new vantor::WebBrowser(&window) : nullptr) {
        window.resize(560, 300);
        combo->setGeometry(16, 64, 97, 20);
        list->setGeometry(16, 96, 97, 148);
        if (web)
            web->setGeometry(120, 64, 401, 177);
        tab.FillProvinceBox();
    }

    int selectedRow() const {
        const auto selected = list->selectedItems();
        return selected.isEmpty() ? -1 : list->row(selected.first());
    }

    QWidget window;
    QComboBox* combo = new QComboBox(&window);
    QListWidget* list = new QListWidget(&window);
    vantor::WebBrowser* web;
    vantor::weather::WeatherTab tab{combo, list, web};
};

} // namespace weathertest
