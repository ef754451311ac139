#include "menucommands.h"

#include "forms.h"
#include "messages.h"
#include "pagetexts.h"

namespace vantor::pages {

void ShowAbout(QWidget* parent) {
    ShowMessage(parent, AboutTitle(), AboutText(), MessageIcon::Information);
}

void ShowStatement(QWidget* parent) {
    ShowMessage(parent, StatementTitle(), StatementText(), MessageIcon::Information);
}

void OpenCheckCarPage() {
    forms::Call(forms::ShowTrainPage, CheckCarAddress());
}

void OpenUpdatePage() {
    forms::Call(forms::ShowTrainPage, UpdateAddress());
}

} // namespace vantor::pages
