#pragma once

// Registers with the main window's function forms (FunctionForms::add) the image download dialog,
// "T_frmDownloadImages".
void RegisterImageDownloadForms();
