/*
 * Backs the Dialogos interface with real Qt dialogs. The file and folder choosers pass straight
 * through to the static QFileDialog helpers. Each message box is built on the stack with the
 * program's title and icon, run modally with exec(), and its clicked button is mapped to the
 * return value. tipoDato runs the type Dialog, and lista builds a small dialog around a scrollable
 * list. Each call blocks until the user closes the box.
 */
#include "dialogos.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialog.h"
#include "render.h"

namespace {

// Gives this file's free functions the "Visualizador" translation context, so their strings share
// translations with that class.
QString tr(const char* texto) { return QCoreApplication::translate("Visualizador", texto); }

// The boxes of the viewer have no parent and carry the program's icon.
void prepara(QWidget& caja, const QString& titulo) {
  caja.setWindowTitle(titulo);
  // The icon is set only when the resource file exists, so a missing image leaves the default icon
  // instead of an empty one.
  const QString icono = rutaRecurso(QStringLiteral("./images/orv.svg"));
  if (QFileInfo::exists(icono)) caja.setWindowIcon(QIcon(icono));
}

}  // namespace

QStringList DialogosQt::eligeFicheros(QWidget* padre, const QString& titulo, const QString& inicio,
                                      const QString& filtro) {
  return QFileDialog::getOpenFileNames(padre, titulo, inicio, filtro);
}

QString DialogosQt::eligeCarpeta(QWidget* padre, const QString& titulo, const QString& inicio) {
  return QFileDialog::getExistingDirectory(padre, titulo, inicio, QFileDialog::ShowDirsOnly);
}

QString DialogosQt::nombreGuardar(QWidget* padre, const QString& titulo, const QString& inicio,
                                  const QString& filtro, QString* filtroElegido) {
  return QFileDialog::getSaveFileName(padre, titulo, inicio, filtro, filtroElegido);
}

bool DialogosQt::avisoFormatos(const QString& texto) {
  QMessageBox caja;
  prepara(caja, QStringLiteral("Dravoni"));
  caja.setIcon(QMessageBox::Warning);
  caja.setText(texto);
  // The Si and No captions are fixed literals and are never translated. Any way of closing the box
  // other than clicking Si yields false.
  QPushButton* si = caja.addButton(QStringLiteral("Si"), QMessageBox::YesRole);
  caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
  caja.exec();
  return caja.clickedButton() == si;
}

Dialogos::Modo DialogosQt::eligeModo(const QString& texto) {
  QMessageBox caja;
  prepara(caja, QStringLiteral("Dravoni"));
  caja.setInformativeText(texto);
  QPushButton* automatico = caja.addButton(tr("Automatic"), QMessageBox::AcceptRole);
  QPushButton* manual = caja.addButton(tr("Manual"), QMessageBox::AcceptRole);
  caja.addButton(tr("Cancel"), QMessageBox::RejectRole);
  caja.exec();
  // Both choices use AcceptRole, so the answer is found by comparing against the button pointers.
  // Cancel, or closing the box any other way, falls through to cancelar.
  if (caja.clickedButton() == automatico) return Modo::automatico;
  if (caja.clickedButton() == manual) return Modo::manual;
  return Modo::cancelar;
}

void DialogosQt::continuar(const QString& texto) {
  QMessageBox caja;
  prepara(caja, QStringLiteral("Dravoni"));
  caja.setInformativeText(texto);
  // This is the only button, so the call just waits until the box is dismissed.
  caja.addButton(tr("Continue"), QMessageBox::AcceptRole);
  caja.exec();
}

void DialogosQt::informacion(const QString& titulo, const QString& texto) {
  QMessageBox caja;
  prepara(caja, titulo);
  caja.setIcon(QMessageBox::Information);
  caja.setText(texto);
  caja.exec();
}

// The dialog's chosen code is used only on Accepted. Closing through the frame still sets tipo()
// inside Dialog, but the result here is nullopt.
std::optional<char> DialogosQt::tipoDato(const AlteracionesTipo& alteraciones) {
  Dialog dialogo;
  dialogo.setAlteraciones(alteraciones);
  if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
  return dialogo.tipo();
}

void DialogosQt::lista(const QString& titulo, const QString& texto, const QStringList& lineas) {
  QDialog caja;
  prepara(caja, titulo);
  // The layout and every widget added to it get the stack dialog as their parent, so they are
  // deleted when caja goes out of scope.
  auto* disposicion = new QVBoxLayout(&caja);
  disposicion->addWidget(new QLabel(texto));
  auto* entradas = new QListWidget;
  entradas->addItems(lineas);
  disposicion->addWidget(entradas);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(botones, &QDialogButtonBox::accepted, &caja, &QDialog::accept);
  disposicion->addWidget(botones);
  // The dialog opens at a fixed 640 by 400 size so long lists scroll instead of stretching past
  // the screen.
  caja.resize(640, 400);
  caja.exec();
}

bool DialogosQt::imprime(QPrinter& impresora, QWidget* padre) {
  // On acceptance, the print dialog leaves the user's settings in impresora for the caller to
  // print with.
  QPrintDialog dialogo(&impresora, padre);
  return dialogo.exec() == QDialog::Accepted;
}

void DialogosQt::error(const QString& titulo, const QString& texto) {
  QMessageBox caja;
  prepara(caja, titulo);
  caja.setIcon(QMessageBox::Critical);
  caja.setText(texto);
  caja.exec();
}

void DialogosQt::aviso(const QString& titulo, const QString& texto) {
  QMessageBox caja;
  prepara(caja, titulo);
  caja.setIcon(QMessageBox::Warning);
  caja.setText(texto);
  caja.exec();
}
