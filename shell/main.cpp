#include <QApplication>
#include <QLabel>

// Placeholder frame until the start-up sequence lands.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel label(QString::fromUtf8("Zelbor Diffusion"));
    label.setWindowTitle(QString::fromUtf8("Zelbor Diffusion"));
    label.resize(400, 120);
    label.show();
    return app.exec();
}
