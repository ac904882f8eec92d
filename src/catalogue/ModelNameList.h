#pragma once
#include <QStringList>

class TOemClass;

// The selectable model names: model-name mode 0 or 2 takes every non-blank line of
// "CompanyPrinterList_Mobile.txt" (ANSI text) in file order, mode 1 or 2 then the edition's names.
QStringList BuildModelNameList(const TOemClass& edition);
// BuildModelNameList, stored in app().g.modelNames (replacing its contents).
void FillModelNameList(const TOemClass& edition);

// The non-blank lines of the company list file; each taken as it is, without its line end.
QStringList ReadCompanyModelList();
// The same for a model-list file at `path` (ANSI text); empty when it cannot be read. Needs no app().
QStringList ReadModelListFile(const QString& path);
