// The whole start as a user meets it: the sample volume on the command line,
// the built filter library, "Run" pressed in its dialog, and the window
// showing the painted first slice with the four result files written.
#include <iostream>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>

#include "../viewer/guion.h"
#include "apoyo.h"
#include "guion.h"
#include "parametros.h"
#include "pipeline.h"
#include "render.h"
#include "visualizador.h"

namespace {

QByteArray bytesDe(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* const kResultados[] = {"dataLen.dat", "dataAng.dat", "histoLen.dat", "histoAng.dat"};

}  // namespace

class Arranque : public QObject {
  Q_OBJECT

 private slots:
  // The dialog opens on the last run's parameters: each test starts from the
  // initial ones.
  void init() { QSettings(QStringLiteral("osmavu"), QStringLiteral("trelkinFull")).clear(); }

  void muestraLaPrimeraRodajaPintadaYEscribeLosResultados() {
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QVERIFY(QDir(trabajo.path()).mkdir(QStringLiteral("data")));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(trabajo.path());

    auto dialogos = std::make_shared<DialogosGuion>();
    OpcionesVisualizador opciones = opcionesPrueba(dialogos);
    opciones.rutaPlugin = QStringLiteral(TRELKIN_FULL);
    opciones.ficherosIniciales = {QStringLiteral(MUESTRA_HDR)};

    Guion guion;  // presses "Run" in the parameter dialog
    Visualizador ventana(nullptr, opciones);
    QDir::setCurrent(anterior);

    QCOMPARE(guion.dialogos, 1);
    QCOMPARE(dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(dialogos->cuenta(QStringLiteral("error")), 0);
    QVERIFY(guion.mensajes.isEmpty());

    // The same run straight through the detector, on the display volume's
    // first slice as the host hands it over.
    const Cubo* original = ventana.cuboOriginal();
    const Cubo* procesado = ventana.cuboProcesado();
    QVERIFY(original && procesado);
    const int ancho = original->geometria()->ancho();
    const int alto = original->geometria()->alto();
    Muestras<uint16_t> fuente = original->corte(0)->comoUShort();
    std::vector<uint16_t> esperado(fuente.begin(), fuente.end());
    QTemporaryDir referencia;
    Dimensiones dims{ancho, alto};
    MapaParametros atributos(original->atributosRef().mapa().begin(), original->atributosRef().mapa().end());
    procesaImagen(Registro{std::cout, std::cerr}, esperado.data(), &dims,
                  construyeMapa(atributos, {}, ValoresDialogo{}), referencia.path().toStdString());

    Muestras<uint16_t> pintado = procesado->corte(0)->comoUShort();
    QVERIFY(std::equal(esperado.begin(), esperado.end(), pintado.begin(), pintado.end()));
    QVERIFY2(!std::equal(fuente.begin(), fuente.end(), pintado.begin()), "no segment was painted");
    for (int k = 1; k < procesado->numCortes(); ++k) {
      Muestras<uint16_t> a = original->corte(k)->comoUShort();
      Muestras<uint16_t> b = procesado->corte(k)->comoUShort();
      QVERIFY2(std::equal(a.begin(), a.end(), b.begin()), "a slice other than the first changed");
    }

    for (const char* nombre : kResultados) {
      const QByteArray escrito = bytesDe(trabajo.filePath(QStringLiteral("data/") + nombre));
      QVERIFY2(!escrito.isEmpty(), nombre);
      QCOMPARE(escrito, bytesDe(referencia.filePath(QString::fromLatin1(nombre))));
    }

    // On display: slice 1 of the painted volume through the window 0…65535.
    QCOMPARE(ventana.vista().inferior(), 0);
    QCOMPARE(ventana.vista().superior(), 65535);
    QCOMPARE(procesado->corteActual(), 0);
    Imagen16 buffer{std::vector<uint16_t>(pintado.begin(), pintado.end()), ancho, alto};
    const QImage mostrada = ventana.findChild<QLabel*>(QStringLiteral("etiquetaImagen"))->pixmap().toImage();
    QCOMPARE(mostrada.convertToFormat(QImage::Format_RGB32),
             renderizaVentana(buffer, 0, 65535).convertToFormat(QImage::Format_RGB32));
  }

  // Manual mode with the built library: five edge points clicked on the
  // picture and a right click run the filter a second time, through its own
  // dialog, and the painted slice is shown again.
  void cincoPuntosYUnClicDerechoFiltranDeNuevo() {
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QVERIFY(QDir(trabajo.path()).mkdir(QStringLiteral("data")));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(trabajo.path());
    for (const char* n : {"a.tif", "b.png"}) QFile(trabajo.filePath(QLatin1String(n))).open(QIODevice::WriteOnly);

    auto dialogos = std::make_shared<DialogosGuion>();
    dialogos->avisos.push_back(true);
    dialogos->modos.push_back(Dialogos::Modo::manual);
    dialogos->ficheros.push_back({QStringLiteral(MUESTRA_HDR)});
    OpcionesVisualizador opciones = opcionesPrueba(dialogos);
    opciones.rutaPlugin = QStringLiteral(TRELKIN_FULL);
    opciones.ficherosIniciales = {trabajo.filePath("a.tif"), trabajo.filePath("b.png")};

    Guion guion;
    Visualizador ventana(nullptr, opciones);
    QCOMPARE(ventana.modoApertura(), std::string("m"));
    QCOMPARE(guion.dialogos, 1);
    const Muestras<uint16_t> primera = ventana.cuboProcesado()->corte(0)->comoUShort();
    const std::vector<uint16_t> trasArranque(primera.begin(), primera.end());

    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // Picture pixel (x, y), wherever the label draws it at the window's zoom.
    const auto* etiqueta = ventana.findChild<EtiquetaImagen*>("etiquetaImagen");
    auto clic = [&](int x, int y, Qt::MouseButton boton) {
      const Encaje e = etiqueta->encaje();
      const QPointF p = etiqueta->mapTo(&ventana, QPointF(e.x + (x + 0.5) * e.escala, e.y + (y + 0.5) * e.escala));
      QTest::mouseClick(&ventana, boton, {}, QPoint(qFloor(p.x()), qFloor(p.y())));
    };
    const int puntos[5][2] = {{20, 20}, {40, 22}, {44, 40}, {30, 50}, {18, 38}};
    for (const auto& p : puntos) clic(p[0], p[1], Qt::LeftButton);
    const QByteArray salida = capturaSalida([&] { clic(30, 30, Qt::RightButton); });
    QDir::setCurrent(anterior);

    QVERIFY2(salida.startsWith("N PUNTOS: 10\nCOORDENADA Z   0\nCoordenadas set  20    20   0\n"),
             salida.constData());
    QCOMPARE(guion.dialogos, 2);
    QCOMPARE(dialogos->cuenta(QStringLiteral("continuar")), 0);
    QCOMPARE(dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(dialogos->cuenta(QStringLiteral("error")), 0);
    QCOMPARE(ventana.vista().borde()->numPuntos(), 5);
    QCOMPARE(ventana.puntosManuales().cuantos(), 0);

    // The second run painted over the first run's result.
    const Muestras<uint16_t> segunda = ventana.cuboProcesado()->corte(0)->comoUShort();
    QVERIFY(!std::equal(trasArranque.begin(), trasArranque.end(), segunda.begin()));
    const int ancho = ventana.cuboProcesado()->geometria()->ancho();
    const int alto = ventana.cuboProcesado()->geometria()->alto();
    Imagen16 buffer{std::vector<uint16_t>(segunda.begin(), segunda.end()), ancho, alto};
    const QImage mostrada = ventana.findChild<QLabel*>(QStringLiteral("etiquetaImagen"))->pixmap().toImage();
    QCOMPARE(mostrada.convertToFormat(QImage::Format_RGB32),
             renderizaVentana(buffer, 0, 65535).convertToFormat(QImage::Format_RGB32));
  }

  // Filter > Run Line Detection Again on the slice shown: only that slice is
  // replaced, by what the detector gives on it with the parameters chosen,
  // and the next dialog opens on those parameters; closing it changes nothing.
  void filtrarDeNuevoElCorteMostrado() {
    QTemporaryDir trabajo;
    QVERIFY(trabajo.isValid());
    QVERIFY(QDir(trabajo.path()).mkdir(QStringLiteral("data")));
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(trabajo.path());

    auto dialogos = std::make_shared<DialogosGuion>();
    OpcionesVisualizador opciones = opcionesPrueba(dialogos);
    opciones.rutaPlugin = QStringLiteral(TRELKIN_FULL);
    opciones.ficherosIniciales = {QStringLiteral(MUESTRA_HDR)};

    int angulosVistos = 0;
    Guion guion([&](QDialog& d) {
      auto* angulos = d.findChild<QSpinBox*>(QStringLiteral("spinAngulos"));
      angulosVistos = angulos->value();
      switch (guion.dialogos) {
        case 1: return Guion::pulsaRun(d);  // the first run, at the start
        case 2: angulos->setValue(64); return Guion::pulsaRun(d);
        default: return Guion::cierra(d);
      }
    });
    Visualizador ventana(nullptr, opciones);
    QCOMPARE(guion.dialogos, 1);
    QCOMPARE(angulosVistos, 128);
    const Cubo* original = ventana.cuboOriginal();
    const Cubo* procesado = ventana.cuboProcesado();
    QVERIFY(procesado->numCortes() > 2);
    auto copia = [](const Cubo* c, int k) {
      const Muestras<uint16_t> m = c->corte(k)->comoUShort();
      return std::vector<uint16_t>(m.begin(), m.end());
    };
    const std::vector<uint16_t> primera = copia(procesado, 0);

    ventana.avanzarImagen();
    QCOMPARE(procesado->corteActual(), 1);
    auto* accion = ventana.findChild<QAction*>(QStringLiteral("accionFiltrar"));
    QVERIFY(accion);
    QVERIFY(ventana.findChild<QMenu*>(QStringLiteral("menuFilter"))->actions().contains(accion));
    capturaSalida([&] { accion->trigger(); });
    QCOMPARE(guion.dialogos, 2);
    QCOMPARE(angulosVistos, 128);

    std::vector<uint16_t> esperado = copia(original, 1);
    const std::vector<uint16_t> fuente = esperado;
    QTemporaryDir referencia;
    Dimensiones dims{original->geometria()->ancho(), original->geometria()->alto()};
    MapaParametros atributos(original->atributosRef().mapa().begin(), original->atributosRef().mapa().end());
    ValoresDialogo valores;
    valores.nAngulos = 64;
    capturaSalida([&] {
      procesaImagen(Registro{std::cout, std::cerr}, esperado.data(), &dims, construyeMapa(atributos, {}, valores),
                    referencia.path().toStdString());
    });
    QVERIFY(esperado != fuente);
    QVERIFY(copia(procesado, 1) == esperado);
    QVERIFY(copia(procesado, 0) == primera);
    for (int k = 2; k < procesado->numCortes(); ++k) QVERIFY(copia(procesado, k) == copia(original, k));
    for (const char* nombre : kResultados)
      QCOMPARE(bytesDe(trabajo.filePath(QStringLiteral("data/") + nombre)),
               bytesDe(referencia.filePath(QString::fromLatin1(nombre))));

    // Remembered; closing the dialog leaves the slice as it was.
    capturaSalida([&] { accion->trigger(); });
    QDir::setCurrent(anterior);
    QCOMPARE(guion.dialogos, 3);
    QCOMPARE(angulosVistos, 64);
    QVERIFY(copia(procesado, 1) == esperado);
    QCOMPARE(dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(dialogos->cuenta(QStringLiteral("error")), 0);
  }
};

QTEST_MAIN(Arranque)
#include "arranque_test.moc"
