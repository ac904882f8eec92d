/*
 * Keeps the dialog's code-page list in step with its check box. The codes_ list matches the combo
 * items by index and is rebuilt on each fill, and chosen() maps the current item back to its
 * Windows code page.
 */
#include "tools/ui/PrintTextCodepages.h"

#include "tools/TestPrintJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>

void PrintTextCodepages::attach(QGroupBox* group, QCheckBox* check, QComboBox* list) {
    group_ = group;
    check_ = check;
    list_ = list;
    list_->setEnabled(false);
}

void PrintTextCodepages::fill(const QString& model, bool disableCheck) {
    list_->clear();
    codes_.clear();
    for (const TestPrintJob::CodePageChoice& c : TestPrintJob::codePageChoices()) {
        list_->addItem(c.name);
        codes_ << c.codePage;
    }
    // Nothing here enables the group again; it stays disabled once disabled.
    if (TestPrintJob::codePageChoiceDisabled(model)) {
        group_->setEnabled(false);
        if (disableCheck) check_->setEnabled(false);
    }
}

// An index out of range, or an unticked check box, gives 0.
int PrintTextCodepages::chosen() const {
    const int i = list_->currentIndex();
    return check_->isChecked() && i >= 0 && i < codes_.size() ? codes_[i] : 0;
}

void PrintTextCodepages::checkClicked() {
    list_->setEnabled(check_->isChecked());
    if (check_->isChecked() && list_->currentIndex() < 0 && list_->count() > 0) list_->setCurrentIndex(0);
}
