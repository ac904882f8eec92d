#pragma once
#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// Left edges of the message form's buttons for a client width: OK at (width - 2 * okWidth - 64) / 2
// (integer division), Cancel 64 pixels after OK's right edge.
struct MsgBoxButtonLefts {
    int ok;
    int cancel;
};
MsgBoxButtonLefts msgBoxButtonLefts(int clientWidth, int okWidth);

// A resizable form showing a long text in a read-only memo, with OK and Cancel below; both close it and
// the caller does not tell them apart. The buttons stay centred when the form is resized.
class TfrmFormMsgBox : public QDialog {
    Q_OBJECT
public:
    // Caption: title; button texts "_OK" and "_Cancel" from the language file.
    TfrmFormMsgBox(const QString& title, const QString& text, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();

    QPlainTextEdit* memoMsg_;
    QWidget* pnlBottom_;
    QPushButton* btnOK_;
    QPushButton* btnCancel_;
};
