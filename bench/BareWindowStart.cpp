// The baseline of the start-up benchmark: a bare Qt window that quits right after its first paint, as
// `printer-utility --smoke` does. bench/startup.py times the two.
#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {
class BareWindow : public QWidget {
protected:
    bool event(QEvent* e) override {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
        return handled;
    }

private:
    bool painted_ = false;
};
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(503, 520);
    window.show();
    return app.exec();
}
