// One window that quits once its first frame is drawn.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

class Window : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), Qt::black);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Window w;
  w.resize(360, 640);
  w.show();
  return QApplication::exec();
}
