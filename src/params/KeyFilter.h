#pragma once
#include <QObject>
#include <functional>

class QLineEdit;

// Drops the typed characters a filter refuses (OnKeyPress with the key replaced by no key). Control
// keys and characters below 32 other than backspace and Enter pass untouched (editing and shortcuts).
// Owned by the edit it is installed on; GUI thread.
class KeyFilter : public QObject {
public:
    using Accept = std::function<bool(char16_t)>;
    static void install(QLineEdit* edit, Accept accept);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QObject* parent, Accept accept) : QObject(parent), accept_(std::move(accept)) {}
    Accept accept_;
};
