#pragma once
#include "downloads/VectorFonts.h"

#include <QDialog>
#include <memory>

class PacketJob;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class TDLThread;

// The vector-font manager: lists the fonts stored in the printer with their storage, shows the space,
// downloads a .ttf/.prtf font to the second storage, deletes one or all fonts and prints a test text in a
// font. List, space, delete and test run on the GUI thread with the port held open around them. The
// download is a PacketJob started here and stepped by TDLThread; timProgress (20 ms) shows its atomic
// progress. A second press of btnDLFont cancels it: the caption turns back at once, the other buttons stay
// disabled until the thread has ended, so no second sender can start. Closing the dialog cancels and waits.
class TfrmDLF : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDLF(QWidget* parent = nullptr);
    ~TfrmDLF() override;
    bool downloading() const { return thread_ != nullptr; }
    // The download being sent (set before its thread starts, cleared after it ended); nullptr when idle.
    const PacketJob* job() const { return job_.get(); }
    // Blocks until the running download's thread has ended and its end was shown (tests).
    void waitForDownload();

public slots:
    void FormShow();
    void Button2Click();
    void btnDLFontClick();
    void btnReadFontClick();
    void btnDeleteCurFontClick();
    void btnDeleteAllFontClick();
    void lvFontsClick();
    void cmbFontIDChange();
    void btnTestFontClick();
    void timProgressTimer();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void downloadEnded();
    void readListAndSpace();
    void readSpace();
    void fillList(const QList<VectorFonts::Font>& fonts);
    VectorFonts::Storage selectedStorage() const;
    const VectorFonts::Font* selectedFont() const;
    void setBusy(bool busy);
    void setProgressShown(bool shown);
    void warn(const QString& text);

    QLabel *lblCarPosi, *lblSpace_Font, *lblSelectFont, *lblProgressInfo_F, *Label1, *Label2, *lblTestTextF,
        *lblPrintableWidth, *lblPrintableHeight, *lblMultiple1, *lblMultiple2;
    QComboBox* cmbFontID;
    QTreeWidget* lvFonts;
    QLineEdit *txtFilePath_F, *txtPrintableWidth, *txtPrintableHeigh;
    QPushButton *Button2, *btnDLFont, *btnReadFont, *btnDeleteCurFont, *btnDeleteAllFont, *btnTestFont;
    QPlainTextEdit* rtTestText;
    QProgressBar* proDLFont;
    QWidget* progressRow_;
    QTimer* timProgress;
    QList<VectorFonts::Font> fonts_;
    qint64 freeSpace_ = -1; // last read; -1 none yet
    int paperWidth_ = 48;
    std::unique_ptr<PacketJob> job_;
    TDLThread* thread_ = nullptr;
    bool shown_ = false;
};
