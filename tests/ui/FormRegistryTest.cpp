// Every parameter form the registry names has all its pieces: a table of the right kind, a layout, a
// dialog the main window can open, its short name and its catalogue list; and every form type the
// catalogue can choose is in the registry. A missing piece fails here, not as "not available yet" when a
// technician presses the button.
#include "catalogue/FormRegistry.h"
#include "catalogue/FormNames.h"
#include "lang/IniFile.h"
#include "main/FunctionDispatch.h"
#include "main/ui/FunctionForms.h"
#include "params/BlockFormTables.h"
#include "params/ParamTable.h"
#include "params/ui/BlockFormLayouts.h"
#include "params/ui/KeyFormLayouts.h"
#include "support/TestApp.h"

#include <QSet>
#include <gtest/gtest.h>

TEST(FormRegistry, EveryFormHasItsTableLayoutDialogNameAndList) {
    TestApp app;
    FunctionForms::registerShipped();
    const QString catalogue = shippedFilesDir() + "PrinterTypeList_Mobile.ini";
    QSet<int> types;
    for (const FormRegistry::ParameterForm& f : FormRegistry::parameterForms()) {
        const QString formClass = QString::fromLatin1(f.formClass);
        SCOPED_TRACE(formClass.toStdString());
        types.insert(f.type);
        const bool block = f.kind == FormRegistry::Kind::Block;
        EXPECT_NE(block ? blockFormTable(formClass) : keyFormTable(formClass), nullptr) << "its table";
        if (formClass != QLatin1String("T_frmParaSet_PX40")) // the PX40 dialog lays itself out
            EXPECT_TRUE(block ? blockFormLayout(formClass) != nullptr : keyFormLayout(formClass) != nullptr)
                << "its layout";
        EXPECT_NE(FunctionForms::find(formClass), nullptr) << "its dialog";
        EXPECT_EQ(FunctionDispatch::parameterFormClass(f.type), formClass);
        EXPECT_EQ(FormNames::shortName(formClass), QLatin1String(f.shortName));
        EXPECT_EQ(FormNames::classOf(QString::fromLatin1(f.shortName)), formClass);
        if (f.listName)
            EXPECT_FALSE(IniFile::read(catalogue, "ParameterSet", QString::fromLatin1(f.listName)).isEmpty())
                << "its list " << f.listName << " in the shipped catalogue";
    }
    for (int type = 1; type <= 16; ++type)
        EXPECT_TRUE(types.contains(type)) << "form type " << type << " is in no entry";
    // Every table of the code belongs to a form of the registry.
    for (const QString& formClass : blockFormClasses() + keyFormClasses())
        EXPECT_NE(FormRegistry::ofClass(formClass), nullptr) << formClass.toStdString();
}
