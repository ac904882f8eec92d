#pragma once
#include <QString>

class QComboBox;

// The code-page list controls of the forms (GUI thread).

// Clears the combo, adds the named code-page list (Codepages::CodepageList) and selects item 0.
void FillCodepageList(QComboBox* combo, const QString& listName);
// Selects the item whose text equals `name` without regard to case; item 0 when none does.
void SelectCodepage(QComboBox* combo, const QString& name);
