/*
 * Adds one factory that runs the image download dialog modally and destroys it when exec()
 * returns.
 */
#include "downloads/ui/ImageDownloadForms.h"

#include "downloads/ui/T_frmDownloadImages.h"
#include "main/ui/FunctionForms.h"

void RegisterImageDownloadForms() {
    FunctionForms::add("T_frmDownloadImages", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmDownloadImages form(parent);
        form.exec();
    });
}
