/*
 * Reads and writes the printer's "arabic_mode" setting. Four radio buttons in a button group carry
 * ids 0 to 3, the same numbers as the mode values. After the dialog first appears, FormShow sets
 * the texts, opens the shared connection and checks the button matching the printer's answer. Set
 * sends the checked id back with CmdSetVal and, on success, tells the user to restart the printer.
 */
#include "tools/ui/T_frmSetArabic.h"

#include "main/ui/FormWidgets.h"

#include "base/AppContext.h"
#include "device/CommandHelpers.h"
#include "device/SharedConnection.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "lang/ui/ApplyLanguageFont.h"

#include <QButtonGroup>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The setting name includes its double quotes; the same string is used both for reading and for
// writing.
const QString kName = QStringLiteral("\"arabic_mode\"");
// One radio button per mode; the loops, the digit test and the range check all use this count.
constexpr int kModes = 4;
} // namespace

T_frmSetArabic::T_frmSetArabic(QWidget* parent) : QDialog(parent) {
    setObjectName("T_frmSetArabic");
    setModal(true);
    RadioGroup1 = new QGroupBox(this);
    RadioGroup1->setObjectName("RadioGroup1");
    modes_ = new QButtonGroup(this);
    auto* column = new QVBoxLayout(RadioGroup1);
    for (int i = 0; i < kModes; ++i) {
        auto* item = new QRadioButton(RadioGroup1);
        item->setObjectName(QStringLiteral("rdoTrans%1").arg(i + 1));
        modes_->addButton(item, i);
        column->addWidget(item);
    }
    btnSet = named<QPushButton>(this, "btnSet");
    btnClose = named<QPushButton>(this, "btnClose");
    auto* main = new QVBoxLayout(this);
    main->addWidget(RadioGroup1);
    main->addLayout(buttonRow({btnSet, btnClose}));
    connect(btnSet, &QPushButton::clicked, this, &T_frmSetArabic::btnSetClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

int T_frmSetArabic::selectedMode() const {
    // Returns -1 when no button is checked, which is how btnSetClick knows nothing was chosen.
    return modes_->checkedId();
}

void T_frmSetArabic::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shown_) return;
    shown_ = true;
    // Deferred to the event loop so the dialog is on screen before the port is opened and read.
    QTimer::singleShot(0, this, &T_frmSetArabic::FormShow);
}

void T_frmSetArabic::FormShow() {
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(LangText("FormSetArabic_Caption"));
    RadioGroup1->setTitle(LangText("FormSetArabic_gpbArabic"));
    for (int i = 0; i < kModes; ++i)
        modes_->button(i)->setText(LangText(QStringLiteral("FormSetArabic_rdoTrans%1").arg(i + 1)));
    btnSet->setText(LangText("_Set"));
    btnClose->setText(LangText("_Close"));
    ApplyLanguageFont(this);

    SharedConnection& shared = sharedConnection();
    if (!shared.LibOpenOrReport()) return;
    // Two zeroed bytes are read into, but only the first is used. An answer shorter than one byte
    // leaves every button unchecked.
    unsigned char reply[2] = {};
    const int count = CmdGetValBytes(kName, reply, 2);
    // Examples: an answer of '2' (0x32) gives mode 2, and a raw byte 1 gives 1. An answer of 'A'
    // (65) gives 65, which matches no button.
    if (count >= 1) {
        // The mode as a byte; printers that answer getval with text send it as a digit.
        const int mode = reply[0] >= '0' && reply[0] < '0' + kModes ? reply[0] - '0' : reply[0];
        // A mode outside the four items selects none rather than a wrong one.
        if (mode < kModes) modes_->button(mode)->setChecked(true);
    }
    shared.LibRelease();
}

void T_frmSetArabic::btnSetClick() {
    // No mode chosen (the printer's answer matched no item): nothing is sent on the user's behalf.
    const int mode = selectedMode();
    if (mode < 0) {
        app().prompts->message(LangText("_MSG_Title_Message"), LangText("FormSetArabic_MSGNoneSelected"),
                               Prompts::Icon::Information);
        return;
    }
    SharedConnection& shared = sharedConnection();
    if (!shared.LibOpenOrReport()) return;
    const int rc = CmdSetVal(kName, QString::number(mode));
    // The connection is released before the result is checked, so it is free again whichever way
    // the write went.
    shared.LibRelease();
    if (rc != 0) {
        ShowError(LangText("_Err_WriteData"));
        return;
    }
    // On success the user is told the setting took and that the printer needs a restart.
    app().prompts->message(LangText("_MSG_Title_Warn"),
                           LangText("_ParaSet_OK") + "\r\n" + LangText("_Msg_RestarPrinter"),
                           Prompts::Icon::Information);
}
