#pragma once
#include "params/ParamTable.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// Where a block form puts its table's rows and what else it shows: the group boxes top to bottom (each
// row sits in the box its table row names), the note beside a row (the width stored, a range, a unit)
// and the form's few extras. One entry per block form; the one dialog (BlockParamForm) builds any of
// them. Pure data; GUI thread.
struct BlockFormLayout {
    struct Group {
        QString name;       // "gpbBT", "gpbCOM", "gpbIR", "gpbLanguage", "gpbOther"
        QString captionKey; // its title
    };
    struct Note {
        QString row;         // the NAME it stands beside
        QString objectName;  // the note's own control name
        bool asEdit = false; // a grey read-only edit (PX40's "txtSupport_…") instead of a label
        std::function<QString(const FormContext&)> text;
    };

    QString formClass;
    std::vector<Group> groups;
    std::vector<Note> notes;
    // The message of a Bluetooth name that breaks its rules on Set ("{0}": the characters it may have).
    QString nameErrorKey = QStringLiteral("FormParaSet_Block_MSGBadBTName");
    // Rows whose edit shows grey and read-only (not disabled) while the form does not write them.
    QStringList readOnlyLookRows;
    bool simplePairingQuery = false; // debug mode: ask the printer whether it offers simple pairing
    bool reportNameByte = false;     // debug mode: show byte 147 ("Test - Express:")
    QString ipRow;                   // a row shown over four part edits "txtIP1" … "txtIP4"
};

// The layout of a block form's class; nullptr when there is none.
const BlockFormLayout* blockFormLayout(const QString& formClass);
