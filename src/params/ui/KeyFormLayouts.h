#pragma once
#include "params/ParamTable.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Where a key form puts its table's rows and what else it shows: pages and groups with their rows, the
// note beside a row (unit, range, length), the buttons, the status bar and the form's own extras. One
// entry per form; the one dialog (KeyParamForm) builds any of them. Pure data; GUI thread.
struct KeyFormLayout {
    enum class Buttons {
        SetClose, // Set writes and closes the form (the one-shot key forms)
        ReadWrite // Read reads again, Write writes and leaves the form open (the printer-link forms)
    };
    enum class CodepageButtons {
        None,
        Inert, // "√" and "↺" beside the code page follow its permission and do nothing
        Active // "↺" reads the code page, "√" writes it
    };
    struct Page {
        QString name;       // the page's objectName; empty: the controls sit on the dialog itself
        QString captionKey; // tab caption
        QString groupKey;   // a group box around the rows (empty: none)
        QStringList rows;   // NAMEs, top to bottom
        bool hidden = false;
    };

    QString formClass;
    Buttons buttons = Buttons::SetClose;
    std::vector<Page> pages;
    bool statusBar = false;       // "StatusBarA": what is read now, then the read's end for 5 s
    bool clampOnExit = false;     // a number edit left with a value outside its range takes the bound
    bool debugReadButton = false; // "btnGet" reads again, shown in debug mode only
    bool bluetoothStates = false; // the Bluetooth-state and PIN-field states (Rk25:: functions)
    bool restoreButton = false;   // "btnBTRestoreFactorySetting"
    bool okAsWarning = false;     // the success box is titled "_MSG_Title_Warn"
    CodepageButtons codepage = CodepageButtons::None;
    std::vector<std::pair<QString, QString>> initialTexts; // an edit's text before any read (never written)
    // The note beside a row's control (empty: none), in the current language.
    std::function<QString(const QString& name, const FormContext& ctx)> note;
};

// The layout of a key form's class; nullptr when there is none.
const KeyFormLayout* keyFormLayout(const QString& formClass);
