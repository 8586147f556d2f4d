// The yardstick for the desktop program's start-up: the smallest Qt window
// of the same shape (a menu bar over a plain text view), started the same
// way, so that the ratio of the two start-up times shows what the program
// adds to what the toolkit costs on this machine.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle("plain window");
    QMenu* file = window.menuBar()->addMenu("&File");
    file->addAction("E&xit", &window, &QMainWindow::close);
    window.menuBar()->addMenu("&Help")->addAction("&About");
    auto* text = new QPlainTextEdit(&window);  // owned by the window
    text->setReadOnly(true);
    text->setPlainText("ready");
    window.setCentralWidget(text);
    window.resize(640, 480);
    window.show();
    return QApplication::exec();
}
