/*
 * Lets the user pick a code page and sends the matching command to the printer. The first
 * showEvent fills the texts and the code-page list, then sizes and centres the dialog before it
 * appears. It then defers FormShow, which opens the shared connection's port. Set builds the bytes
 * with CodepageCommand from the combo text and the current model and writes them on that port.
 * Every way of closing the dialog passes through done, which closes the port once.
 */
#include "tools/ui/T_frmSetCodepage.h"

#include "main/ui/FormWidgets.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "device/OpenFailure.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "lang/Codepages.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "tools/CodepageCommand.h"
#include "tools/ui/CodepageCombo.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {} // namespace

T_frmSetCodepage::T_frmSetCodepage(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmSetCodepage");
    setModal(true);
    lblCodepage = new QLabel(this);
    lblCodepage->setObjectName("lblCodepage");
    cmbCodepage = new QComboBox(this);
    cmbCodepage->setObjectName("cmbCodepage");
    cmbCodepage->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnSet = named<QPushButton>(this, "btnSet");
    btnClose = named<QPushButton>(this, "btnClose");
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblCodepage, 0, 0);
    grid->addWidget(cmbCodepage, 0, 1);
    grid->addLayout(buttonRow({btnSet, btnClose}), 1, 0, 1, 2);
    connect(btnSet, &QPushButton::clicked, this, &T_frmSetCodepage::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void T_frmSetCodepage::showEvent(QShowEvent* event) {
    if (!shown_) {
        // Sized before it appears and then centred on the main window: growing after being placed left it
        // wherever the window manager put the smaller window.
        InitLanguage();
        adjustSize();
        centreOnParent(this);
    }
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Opening the port waits until the dialog is on screen and the event loop has run once.
    QTimer::singleShot(0, this, &T_frmSetCodepage::FormShow);
}

void T_frmSetCodepage::InitLanguage() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(LangText("FormSetCodepage_Caption"));
    lblCodepage->setText(LangText("FormSetCodepage_lblCodepage"));
    btnSet->setText(LangText("_Set"));
    btnClose->setText(LangText("_Close"));
    ApplyLanguageFont(this);
    const QString model = app().g.current.model;
    // Models listed under either the PX40 or the RK20 parameter-setting catalogue entry get the
    // "KV-PX_RK20" list; any other model gets the list for no name.
    const bool px40OrRk20 =
        ModelInCatalogue(model, "PX40_ParameterSetting") || ModelInCatalogue(model, "RK20_ParameterSetting");
    FillCodepageList(cmbCodepage, px40OrRk20 ? "KV-PX_RK20" : "");
}

// The texts and the list are set before the dialog appears (InitLanguage); opening the port follows.
void T_frmSetCodepage::FormShow() {
    SharedConnection& shared = sharedConnection();
    const int rc = shared.LibOpen(shared.Port);
    // The result is also kept on the shared connection. A failure is reported with the printer's
    // port type, or 0 when no printer object exists, and the dialog stays open.
    shared.LastResult = rc;
    if (rc != 0) {
        const int portType = app().orva && app().orva->printer ? app().orva->printer->PortTypeNo : 0;
        Report(OpenFailureOnPort(rc, portType, shared.LibLastError()));
    }
}

void T_frmSetCodepage::btnSetClick() {
    const QByteArray bytes = CodepageCommand(cmbCodepage->currentText(), app().g.current.model);
    // Writes on the port FormShow opened; a nonzero result is shown with its number appended.
    const int rc = sharedConnection().LibWrite(reinterpret_cast<const unsigned char*>(bytes.constData()),
                                               int(bytes.size()));
    if (rc == 0)
        ShowInfo(LangText("_ParaSet_OK"));
    else
        ShowError(LangText("_Err_WriteData") + ":" + QString::number(rc));
}

void T_frmSetCodepage::FormClose() {
    // The flag makes sure the port is closed only once, however many times done runs.
    if (closed_) return;
    closed_ = true;
    sharedConnection().LibClose();
}

void T_frmSetCodepage::done(int result) {
    // Accept, reject and the window's close button all end in done, so each of them closes the
    // port.
    FormClose();
    QDialog::done(result);
}
