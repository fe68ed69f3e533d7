// Loaded into an installed viewer through LD_PRELOAD, because the test
// cannot reach into another process: drives it from inside as a user would.
// "Run" is pressed in the filter's dialog, every message box is written to
// stderr and closed, and once the main window is up a line tells what it
// shows and the viewer quits: 0 when every tool bar button's icon and the window
// icon were found, 3 when one is missing, 4 at any other dialog.
#include <cstdio>
#include <cstdlib>

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

void mira() {
  QWidget* modal = QApplication::activeModalWidget();
  if (auto* caja = qobject_cast<QMessageBox*>(modal)) {
    std::fprintf(stderr, "conductor: message: %s\n", qPrintable(caja->text()));
    caja->accept();
    return;
  }
  if (auto* dialogo = qobject_cast<QDialog*>(modal)) {
    if (auto* run = dialogo->findChild<QPushButton*>(QStringLiteral("botonRun"))) {
      run->click();
      return;
    }
    // Any other question (a file dialog after a failed open) would wait for
    // ever: the run has gone wrong, say so and end at once.
    std::fprintf(stderr, "conductor: unexpected dialog \"%s\"\n", qPrintable(dialogo->windowTitle()));
    std::fflush(stderr);
    std::_Exit(4);
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    auto* ventana = qobject_cast<QMainWindow*>(w);
    if (!ventana || !ventana->isVisible()) continue;
    int con = 0, sin = 0;
    for (const QToolBar* barra : ventana->findChildren<QToolBar*>())
      for (const QToolButton* b : barra->findChildren<QToolButton*>())
        if (!b->objectName().startsWith(QLatin1String("qt_"))) ++(b->icon().isNull() ? sin : con);
    const bool emblema = !ventana->windowIcon().isNull();
    std::fprintf(stderr, "conductor: window shown, %d tool bar icons, %d missing, window icon %s\n", con,
                 sin, emblema ? "found" : "missing");
    QCoreApplication::exit(con > 0 && sin == 0 && emblema ? 0 : 3);
    return;
  }
}

void arranca() {
  auto* reloj = new QTimer(QCoreApplication::instance());
  QObject::connect(reloj, &QTimer::timeout, &mira);
  reloj->start(20);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(arranca)
