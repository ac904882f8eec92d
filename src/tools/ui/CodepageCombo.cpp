/*
 * Fills and selects the items of a code-page combo box; both functions select item 0 when there is
 * one, or index -1 on an empty list.
 */
#include "tools/ui/CodepageCombo.h"

#include "lang/Codepages.h"

#include <QComboBox>

void FillCodepageList(QComboBox* combo, const QString& listName) {
    combo->clear();
    combo->addItems(Codepages::CodepageList(listName));
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

void SelectCodepage(QComboBox* combo, const QString& name) {
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).compare(name, Qt::CaseInsensitive) == 0) {
            combo->setCurrentIndex(i);
            return;
        }
    combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}
