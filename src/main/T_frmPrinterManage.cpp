/*
 * Constructs the printer manager dialog and sets its object name.
 */
#include "main/T_frmPrinterManage.h"

T_frmPrinterManage::T_frmPrinterManage(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmPrinterManage");
}
