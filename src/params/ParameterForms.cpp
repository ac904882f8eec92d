#include "params/ParameterForms.h"

#include "params/T_frmParaSet_PX40.h"

namespace {
constexpr int kPx40 = 11;
} // namespace

bool OpenParameterForm(int type, QWidget* parent) {
    if (type == kPx40) {
        T_frmParaSet_PX40 form(parent);
        form.exec();
        return true;
    }
    return false;
}
