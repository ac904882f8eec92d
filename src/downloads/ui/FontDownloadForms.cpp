/*
 * Sets up the three packet-download dialogs, which differ only in the job kind and object name
 * passed to PacketDownloadForm; the firmware dialog also sets its own caption and label keys and
 * its Wi-Fi flag. RegisterFontDownloadForms binds each name to a factory that runs its dialog
 * modally.
 */
#include "downloads/ui/FontDownloadForms.h"

#include "downloads/ui/TfrmDLF.h"
#include "main/ui/FunctionForms.h"

T_frmDownloadFont::T_frmDownloadFont(QWidget* parent)
    : PacketDownloadForm(PacketJob::Kind::Dc2fFont, "T_frmDownloadFont", parent) {}

T_frmDownloadFont_PX45::T_frmDownloadFont_PX45(QWidget* parent)
    : PacketDownloadForm(PacketJob::Kind::Px45Font, "T_frmDownloadFont_PX45", parent) {}

TfrmDFU_PX45::TfrmDFU_PX45(QWidget* parent, bool wifiModule)
    : PacketDownloadForm(PacketJob::Kind::Firmware, "TfrmDFU_PX45", parent) {
    // These keys are set before the dialog is shown because FormShow reads them then. wifiModule_
    // is copied into the job's options on each download.
    captionKey_ = "FormDFU_TM33_Caption";
    fileLabelKey_ = "FormDFU_TM33_lblSelectFile";
    wifiModule_ = wifiModule;
}

void RegisterFontDownloadForms() {
    // Each factory builds the dialog on the stack, so exec() blocks until the dialog closes and
    // the form is destroyed on return.
    FunctionForms::add("T_frmDownloadFont", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmDownloadFont form(parent);
        form.exec();
    });
    FunctionForms::add("T_frmDownloadFont_PX45", [](QWidget* parent, const FunctionFormArgs&) {
        T_frmDownloadFont_PX45 form(parent);
        form.exec();
    });
    FunctionForms::add("TfrmDFU_PX45", [](QWidget* parent, const FunctionFormArgs& args) {
        TfrmDFU_PX45 form(parent, args.wifiModule);
        form.exec();
    });
    FunctionForms::add("TfrmDLF", [](QWidget* parent, const FunctionFormArgs&) {
        TfrmDLF form(parent);
        form.exec();
    });
}
