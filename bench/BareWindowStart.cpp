// The baseline of the start-up benchmark: a bare Qt window with sixteen buttons that quits right after its
// first paint, as `printer-utility --smoke` does. bench/startup.py times the two.
#include <QApplication>
#include <QEvent>
#include <QGridLayout>
#include <QPushButton>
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
    auto* grid = new QGridLayout(&window);
    for (int i = 0; i < 16; ++i)
        grid->addWidget(new QPushButton(QStringLiteral("Button %1").arg(i + 1)), i / 4, i % 4);
    window.resize(503, 520);
    window.show();
    return app.exec();
}
