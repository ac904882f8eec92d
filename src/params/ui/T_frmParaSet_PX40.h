#pragma once
#include "params/ui/BlockParamForm.h"

// The parameter form of the PX40 family: the block dialog over the PX40 table (256 bytes over the TSPL
// library, created and opened at showing, with the debug-mode simple-pairing query).
class T_frmParaSet_PX40 : public BlockParamForm {
    Q_OBJECT
public:
    explicit T_frmParaSet_PX40(QWidget* parent = nullptr);
};
