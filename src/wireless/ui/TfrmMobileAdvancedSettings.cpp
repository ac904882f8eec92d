/*
 * Builds the advanced panel and registers it and the Bluetooth dialog as function forms. The
 * constructor asks AdvancedPanel which of the three buttons the current model offers and sizes one
 * cell from the widest caption. AdvancedPanel::layout then gives the positions of the offered
 * buttons and the client size; the other buttons are hidden. Each click opens a modal dialog or
 * shows one reading, and nothing is kept between clicks.
 */
#include "wireless/ui/TfrmMobileAdvancedSettings.h"

#include "main/ui/FormWidgets.h"
#include "main/ui/FunctionForms.h"
#include "wireless/ui/TfrmSet_Bt_1.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/ModelNames.h"
#include "diag/MessageOps.h"
#include "diag/Reporter.h"
#include "lang/ui/ApplyLanguageFont.h"
#include "wireless/AdvancedPanel.h"
#include "wireless/HeadLength.h"

#include <QFile>
#include <QFontMetrics>
#include <QIcon>
#include <QPushButton>

namespace {
constexpr int kButtonHeight = 32;
constexpr int kButtonMinWidth = 120;

QString text(const char* key) {
    return LangText(QString::fromLatin1(key));
}
} // namespace

TfrmMobileAdvancedSettings::TfrmMobileAdvancedSettings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TfrmMobileAdvancedSettings"));
    setModal(true);
    const QString icon = app().g.iconsDir + "icon.ico";
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    setWindowTitle(text("Lang_Word_AdvancedS1"));
    btnSetBTFunction = named<QPushButton>(this, "btnSetBTFunction");
    btnHeadLength = named<QPushButton>(this, "btnHeadLength");
    btnWifiFwUpdate = named<QPushButton>(this, "btnWifiFwUpdate");
    btnSetBTFunction->setText(text("Lang_Word_SetBTFunction"));
    btnHeadLength->setText(text("Lang_All_00210169_11"));
    btnWifiFwUpdate->setText(text("Lang_All_00210030_12"));
    ApplyLanguageFont(this);

    const AdvancedPanel::Buttons offered = AdvancedPanel::buttonsFor(app().g.current.model, app().orva->ftn);
    const std::pair<QPushButton*, bool> buttons[] = {
        {btnSetBTFunction, offered.bluetooth},
        {btnHeadLength, offered.headLength},
        {btnWifiFwUpdate, offered.wifiFirmware},
    };
    // One cell size for all: the widest caption fits.
    int width = kButtonMinWidth;
    // Hidden buttons are measured too, so the cell size does not depend on which buttons are
    // offered.
    for (const auto& [button, shown] : buttons)
        width = std::max(width, button->sizeHint().width());
    const QSize cell(width, kButtonHeight);
    const AdvancedPanel::Layout layout = AdvancedPanel::layout(*app().orva, offered.count(), cell);
    // Positions go, in button order, to shown buttons only. Example: with the Bluetooth button
    // hidden, the head-length button takes the first position.
    std::size_t next = 0;
    for (const auto& [button, shown] : buttons) {
        button->setVisible(shown);
        if (!shown) continue;
        button->setGeometry(QRect(layout.positions[next++], cell));
    }
    setFixedSize(layout.client);

    connect(btnSetBTFunction, &QPushButton::clicked, this,
            &TfrmMobileAdvancedSettings::btnSetBTFunctionClick);
    connect(btnHeadLength, &QPushButton::clicked, this, &TfrmMobileAdvancedSettings::btnHeadLengthClick);
    connect(btnWifiFwUpdate, &QPushButton::clicked, this, &TfrmMobileAdvancedSettings::btnWifiFwUpdateClick);
}

void TfrmMobileAdvancedSettings::btnSetBTFunctionClick() {
    TfrmSet_Bt_1 form(this);
    form.exec();
}

void TfrmMobileAdvancedSettings::btnHeadLengthClick() {
    QString length;
    // The length comes back as text. A failure keyed "_Err_ReadData" gets a plain error box, other
    // failures go to Report, and on success the text is shown as it came.
    const Status s = HeadLength::read(app().g.current.model, &length);
    if (s.key == QLatin1String("_Err_ReadData"))
        ShowError(text("_Err_ReadData"));
    else if (!s)
        Report(s);
    else
        ShowInfo(length);
}

void TfrmMobileAdvancedSettings::btnWifiFwUpdateClick() {
    FunctionFormArgs args;
    // args.wifiModule is true only for the model that ModelName::KV_RK10() returns. The firmware
    // form is looked up by class name at click time; when none is registered under that name, the
    // not-available note is shown instead.
    args.wifiModule = app().g.current.model == ModelName::KV_RK10();
    if (const FunctionFormFactory* factory = FunctionForms::find(QStringLiteral("TfrmDFU_PX45")))
        (*factory)(this, args);
    else
        ShowInfo(text("FormMain_Mobile_FunctionNotAvailable"));
}

namespace {
// Registers a factory that builds the form on the given parent and runs it modally; the
// function-form arguments are ignored.
template <typename Form> void addForm(const char* className) {
    FunctionForms::add(QString::fromLatin1(className), [](QWidget* parent, const FunctionFormArgs&) {
        Form form(parent);
        form.exec();
    });
}
} // namespace

void RegisterBluetoothForms() {
    addForm<TfrmSet_Bt_1>("TfrmSet_Bt_1");
    addForm<TfrmMobileAdvancedSettings>("TfrmMobileAdvancedSettings");
}
