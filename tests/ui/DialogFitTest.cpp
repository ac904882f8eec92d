#include "BlockHandler.h"
#include "MainRun.h"
#include "Screenshot.h"
#include "diag/ui/TfrmFormMsgBox.h"
#include "diag/ui/TfrmTestMain.h"
#include "lang/CommonTexts.h"
#include "main/ui/FindPrintersDialog.h"
#include "main/ui/FunctionForms.h"
#include "main/ui/T_frmPrinterManage.h"
#include "params/BlockFormTables.h"
#include "params/ParamTable.h"
#include "support/SelectedPrinterSim.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Every dialog, opened the way the main window opens it for a model that uses it, fits a 1366×768 screen
// and shows every caption, list item and short field whole, in English and in Chinese.

namespace {
constexpr int kScreenWidth = 1366;
constexpr int kUsableHeight = 740; // 768 less the task bar and the title bar

// The text a caption shows: "&" marks a mnemonic, "&&" is one "&".
QString shownText(QString text) {
    text.replace(QLatin1String("&&"), QLatin1String("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The width a widget needs to show its whole text; 0 when it shows none or is not one we check.
int neededWidth(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text().isEmpty() || label->wordWrap()) return 0;
        return label->sizeHint().width();
    }
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return static_cast<QAbstractButton*>(w)->text().isEmpty() ? 0 : w->sizeHint().width();
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        if (button->text().isEmpty()) return 0;
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        return fm.horizontalAdvance(shownText(button->text())) + icon +
               w->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) +
               2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // Measured as the list measures itself when it fits its items.
        int widest = 0;
        for (int i = 0; i < combo->count(); ++i)
            widest = std::max(widest, fm.boundingRect(combo->itemText(i)).width());
        if (widest == 0) return 0;
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.frame = combo->hasFrame();
        return w->style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(widest, fm.height()), w).width();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A short field (a PIN, a mask, a number) shows all the digits it takes and what it holds.
        constexpr int kShortField = 8;
        if (edit->maxLength() > kShortField) return 0;
        const QString longest =
            edit->text().size() > edit->maxLength() ? edit->text() : QString(edit->maxLength(), '0');
        const QMargins margins = edit->textMargins() + edit->contentsMargins();
        constexpr int kTextMargins = 2 * 2 + 1; // the edit's own text margin either side and the cursor
        return fm.horizontalAdvance(longest) + kTextMargins + margins.left() + margins.right() +
               2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    }
    return 0;
}

QString nameOf(QWidget* w) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) text = combo->currentText();
    if (auto* edit = qobject_cast<QLineEdit*>(w)) text = edit->text();
    return QStringLiteral("%1 %2 \"%3\"").arg(w->metaObject()->className(), w->objectName(), text);
}

// What is cut in `window` as it shows now: a text wider than its widget, a wrapped label taller than its
// widget, a widget reaching out of its parent (except inside a scroll area, where it is reachable).
QStringList cutNow(QWidget* window) {
    QStringList out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
        // A form's content scrolls up and down on a short screen, never sideways: the window is as wide
        // as it needs.
        if (auto* area = qobject_cast<QScrollArea*>(w)) {
            if (area->horizontalScrollBar()->isVisible())
                out << QStringLiteral("%1 scrolls sideways").arg(area->objectName());
            if (area->verticalScrollBar()->isVisible() && window->height() < kUsableHeight)
                out << QStringLiteral("%1 scrolls in a window of %2 px that could be taller")
                           .arg(area->objectName())
                           .arg(window->height());
        }
        const bool checked = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                             qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w);
        if (!checked || qobject_cast<QAbstractButton*>(w->parentWidget())) continue;
        if (qobject_cast<QComboBox*>(w->parentWidget())) continue; // the list's own edit
        const int needed = neededWidth(w);
        if (needed > w->width())
            out << QStringLiteral("%1 needs %2 px, has %3").arg(nameOf(w)).arg(needed).arg(w->width());
        if (auto* label = qobject_cast<QLabel*>(w); label && label->wordWrap() && !label->text().isEmpty()) {
            const int high = label->heightForWidth(label->width());
            if (high > label->height())
                out << QStringLiteral("%1 needs %2 px high, has %3")
                           .arg(nameOf(w))
                           .arg(high)
                           .arg(w->height());
        }
        for (QWidget* p = w->parentWidget(); p && p != window->parentWidget(); p = p->parentWidget()) {
            if (qobject_cast<QScrollArea*>(p->parentWidget())) break; // the scroll area's viewport
            const QRect inParent(w->mapTo(p, QPoint(0, 0)), w->size());
            if (!p->rect().contains(inParent)) {
                out << QStringLiteral("%1 reaches out of %2").arg(nameOf(w), p->objectName());
                break;
            }
            if (p == window) break;
        }
    }
    return out;
}

// Every page of every tab widget in turn, and the window's size.
QStringList whatIsCut(QWidget* window) {
    QStringList out;
    if (window->height() > kUsableHeight || window->width() > kScreenWidth)
        out << QStringLiteral("the window is %1×%2 px").arg(window->width()).arg(window->height());
    out << cutNow(window);
    for (QTabWidget* tabs : window->findChildren<QTabWidget*>()) {
        if (!tabs->isVisible()) continue;
        const int shown = tabs->currentIndex();
        for (int i = 0; i < tabs->count(); ++i) {
            if (i == shown || !tabs->isTabEnabled(i)) continue;
            tabs->setCurrentIndex(i);
            QCoreApplication::processEvents();
            out << cutNow(window);
        }
        tabs->setCurrentIndex(shown);
    }
    out.removeDuplicates();
    return out;
}

struct Dialog {
    const char* formClass;
    const char* model;
    FunctionFormArgs args;
    bool blocks = false;       // the printer answers parameter-block and code-page commands
    bool codepageOpen = false; // the code page may be changed on this printer (its list is filled)
};
void PrintTo(const Dialog& d, std::ostream* os) {
    *os << d.formClass << " on " << d.model;
}

FunctionFormArgs paper(const char* width) {
    FunctionFormArgs a;
    a.paperWidth = QString::fromLatin1(width);
    return a;
}
FunctionFormArgs wifiModule() {
    FunctionFormArgs a;
    a.wifiModule = true;
    return a;
}

const Dialog kDialogs[] = {
    {"T_frmParaSet_VN10", "KV-VN10", {}, true},
    {"T_frmParaSet_VN15", "KV-VN16", {}, true},
    {"T_frmParaSet_GB51", "GB51", {}, true},
    {"T_frmParaSet_GB52", "GB52", {}, true},
    {"T_frmParaSet_GB53", "GB53", {}, true},
    {"T_frmParaSet_GB54", "GB54", {}, true},
    {"T_frmParaSet_GB55", "GB55", {}, true},
    {"T_frmParaSet_GB56", "GB56", {}, true},
    {"T_frmParaSet_RK20", "KV-RK21", {}, true},
    {"T_frmParaSet_PX40", "KV-PX40", {}, true},
    {"T_frmParaSet_PX45", "KV-PX46", {}},
    {"T_frmParaSet_PX45", "JS21R", {}},
    {"TfrmParaSet_M_IK__Special_KV_PX45", "KV-PX45", {}},
    {"TfrmParaSet_M_IK__Special_KV_PX45", "KV-PX45", {}, false, true},
    {"T_frmParaSet_LW70", "LW70", {}},
    {"TfrmParaSet_RK25", "KV-RK25", {}},
    {"TfrmParaSet_RK25", "KV-RK26", {}, false, true},
    {"TfrmParaSet_PX60_2", "KV-PX60", {}},
    {"TfrmParaSet_PX60_2", "KV-RK10", {}},
    {"T_frmSetCodepage", "GB5-II", {}, true},
    {"T_frmSetCodepage", "KV-RK20", {}, true},
    {"T_frmSetArabic", "KV-PX40", {}},
    {"T_frm_Mobile_CommandTest", "KV-PX60", {}},
    {"T_frmPrintTextMobile", "KV-PX40", paper("56")},
    {"T_frmPrintText", "GB5-II", {}},
    {"TfrmRfidSet", "JS21R", {}},
    {"T_frmTempletManage", "JS21R", {}},
    {"T_frmWifiSetting_Mobile", "KV-RK26", {}},
    {"TfrmWifiSetting_Mobile_KV_VN15", "KV-VN15", {}},
    {"TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10", "KV-RK10", {}},
    {"TfrmWifiSetting_Mobile_2", "KV-PX60", {}},
    {"TfrmWifiSetting_Mobile_3", "KV-RK25", {}},
    {"T_frmDownloadImages", "KV-VN10", {}},
    {"T_frmDownloadFont", "KV-VN10", {}},
    {"T_frmDownloadFont_PX45", "KV-PX45", {}},
    {"TfrmDFU_PX45", "TM33", {}},
    {"TfrmDFU_PX45", "KV-RK10", wifiModule()},
    {"TfrmDLF", "KV-RK25", {}},
    {"TfrmSet_Bt_1", "KV-PX60", {}},
    {"TfrmMobileAdvancedSettings", "KV-RK10", {}},
};

// A printer of the dialog's model selected as the main window selects it.
struct DialogSim : SelectedPrinterSim {
    DialogSim(const Dialog& d, const char* lang) : SelectedPrinterSim(QString::fromLatin1(d.model), lang) {
        if (d.blocks) {
            printer.registerHandler(std::make_unique<BlockHandler>(*findProfile(d.model)));
            ctx.g.current.paraLength = findProfile(d.model)->blockSize;
        }
        if (d.codepageOpen) orva->permissions.setValue("0142020002", 1);
    }
};

// Lets a shown window settle and returns what is cut in it.
QStringList cutInShown(QWidget* window, const QString& shot) {
    window->show();
    QTest::qWait(100);
    QCoreApplication::processEvents();
    saveScreenshot(window, shot);
    return whatIsCut(window);
}

// Opens the dialog through its factory, lets it read and settle, and returns what is cut in it.
QStringList cutInDialog(const Dialog& d, const char* lang) {
    DialogSim sim(d, lang);
    FunctionForms::registerShipped();
    const FunctionFormFactory* open = FunctionForms::find(QString::fromLatin1(d.formClass));
    if (!open) return {QStringLiteral("no form is registered")};
    QStringList cut;
    bool opened = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* window = QApplication::activeModalWidget();
        if (!window || opened) return;
        opened = true;
        watch.stop();
        // The forms read once they have been painted; let that and what it fills settle.
        QTest::qWait(100);
        (void)QTest::qWaitFor([window] {
            for (QTimer* t : window->findChildren<QTimer*>(QStringLiteral("tmRead")))
                if (t->isActive()) return false;
            return true;
        });
        QCoreApplication::processEvents();
        cut = whatIsCut(window);
        saveScreenshot(window, QStringLiteral("fit-%1-%2-%3")
                                   .arg(QLatin1String(d.formClass), QString::fromLatin1(d.model).toLower(),
                                        QLatin1String(lang == QLatin1String("2052") ? "zh" : "en")));
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->done(QDialog::Rejected);
        else
            window->close();
    });
    watch.start();
    (*open)(nullptr, d.args);
    if (!opened) cut << QStringLiteral("the dialog did not open");
    return cut;
}
} // namespace

class EveryDialogFits : public ::testing::TestWithParam<Dialog> {};

TEST_P(EveryDialogFits, InEnglishAndChinese) {
    for (const char* lang : {"1033", "2052"}) {
        const QStringList cut = cutInDialog(GetParam(), lang);
        EXPECT_TRUE(cut.isEmpty()) << "language " << lang << ":\n" << cut.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Dialogs, EveryDialogFits, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<Dialog>& info) {
                             QString name = QString::fromLatin1(info.param.formClass) + "_on_" +
                                            QString::fromLatin1(info.param.model);
                             if (info.param.codepageOpen) name += "_CodePageOpen";
                             return name.remove('-').toStdString();
                         });

// The walk above leaves out no parameter form the program has.
TEST(EveryDialogFitsWalk, CoversEveryParameterForm) {
    QStringList walked;
    for (const Dialog& d : kDialogs)
        walked << QString::fromLatin1(d.formClass);
    for (const QString& formClass : blockFormClasses() + keyFormClasses())
        EXPECT_TRUE(walked.contains(formClass)) << formClass.toStdString();
}

// The windows that are not function forms: the main window, the printer manager in each of its port
// panels, Find printers, the message box and the testers' menu.
TEST(OtherWindowsFit, InEnglishAndChinese) {
    const QStringList portPanels = {"USB", "COM", "LPT", "NET"};
    for (const char* lang : {"1033", "2052"}) {
        SCOPED_TRACE(lang);
        const QString suffix = QLatin1String(lang) == QLatin1String("2052") ? "-zh" : "-en";
        {
            MainRun run("KV-PX40|USB|USB|one\r\nKV-RK25|NET|NET,10.0.0.2|two\r\n", "KV-PX40",
                        QLatin1String(lang) == QLatin1String("2052") ? "-CN" : "-EN");
            const QStringList cut = cutInShown(run.window.get(), "fit-main" + suffix);
            EXPECT_TRUE(cut.isEmpty()) << "main window:\n" << cut.join('\n').toStdString();
        }
        SelectedPrinterSim sim("KV-PX40", lang);
        sim.ctx.g.modelNames = {"GB5-II", "KV-PX40", "KV-RK20"};
        IniFile::clearCache();
        KeyTable::load();
        for (const QString& kind : portPanels) {
            T_frmPrinterManage manage;
            manage.enumeratePorts = [](const QString& k) {
                return k == "COM" ? QStringList{"COM1:", "COM3:"} : QStringList{"LPT1:", "LPT2:"};
            };
            manage.mode = "Modify";
            manage.recordIndex = 0;
            manage.modelName = "KV-PX40";
            manage.portType = kind;
            manage.portDescriptor = kind == "COM"   ? "COM3,9600,e,7,2,p"
                                    : kind == "LPT" ? "LPT1:"
                                    : kind == "NET" ? "NET,10.0.0.2:9100"
                                                    : "USB";
            manage.FormShow();
            const QStringList cut = cutInShown(&manage, "fit-manage-" + kind.toLower() + suffix);
            EXPECT_TRUE(cut.isEmpty()) << "printer manager " << kind.toStdString() << ":\n"
                                       << cut.join('\n').toStdString();
        }
        {
            FindPrintersDialog find({});
            const QStringList cut = cutInShown(&find, "fit-find" + suffix);
            EXPECT_TRUE(cut.isEmpty()) << "Find printers:\n" << cut.join('\n').toStdString();
        }
        {
            TfrmFormMsgBox box(LangText("_MSG_Title_Error"), LangText("_Err_ReadData"));
            const QStringList cut = cutInShown(&box, "fit-msgbox" + suffix);
            EXPECT_TRUE(cut.isEmpty()) << "message box:\n" << cut.join('\n').toStdString();
        }
        {
            TfrmTestMain menu(*sim.orva->printer);
            const QStringList cut = cutInShown(&menu, "fit-testmain" + suffix);
            EXPECT_TRUE(cut.isEmpty()) << "testers' menu:\n" << cut.join('\n').toStdString();
        }
    }
}
