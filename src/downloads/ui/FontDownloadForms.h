#pragma once
#include "downloads/ui/PacketDownloadForm.h"

// The font library over the ESC library with the DC2 F packets; offers a test print afterwards unless the
// model shuts down after a font download ("ShutDownAfterDownloadFont").
class T_frmDownloadFont : public PacketDownloadForm {
    Q_OBJECT
public:
    explicit T_frmDownloadFont(QWidget* parent = nullptr);
};

// The font library as "font_download" packets of the parameter protocol.
class T_frmDownloadFont_PX45 : public PacketDownloadForm {
    Q_OBJECT
public:
    explicit T_frmDownloadFont_PX45(QWidget* parent = nullptr);
};

// A firmware package as "ota" packets: the printer's own firmware, or with wifiModule the firmware of its
// Wi-Fi module (the advanced settings open it so; KV-RK10 is first switched into its update mode).
class TfrmDFU_PX45 : public PacketDownloadForm {
    Q_OBJECT
public:
    explicit TfrmDFU_PX45(QWidget* parent = nullptr, bool wifiModule = false);
};

// Registers the three and the vector-font manager with the main window's function forms
// (FunctionForms::add): "T_frmDownloadFont", "T_frmDownloadFont_PX45", "TfrmDFU_PX45" (args.wifiModule
// chooses the Wi-Fi module's firmware) and "TfrmDLF".
void RegisterFontDownloadForms();
