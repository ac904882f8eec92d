#include "params/ui/T_frmParaSet_PX40.h"

#include "params/BlockFormTables.h"

// The block dialog over the PX40 table, with the layout registered under this class's name.
T_frmParaSet_PX40::T_frmParaSet_PX40(QWidget* parent)
    : BlockParamForm(BlockForms::px40(), *blockFormLayout(QStringLiteral("T_frmParaSet_PX40")), parent) {}
