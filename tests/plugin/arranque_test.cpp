// The whole start as a user meets it: the sample volume on the command line,
// the built filter library, "Run" pressed in its dialog, and the window
// showing the painted first slice with the four result files written.
#include <iostream>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QPushButton>
#include <QTableWidget>
#include <QToolBar>

#include "../viewer/guion.h"
#include "apoyo.h"
#include "guion.h"
#include "parametros.h"
#include "pipeline.h"
#include "panel_resultados.h"
#include "render.h"
#include "resultados.h"
#include "visualizador.h"

namespace {

QByteArray bytesDe(const QString& ruta) {
  QFile f(ruta);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const char* const kResultados[] = {"dataLen.dat", "dataAng.dat", "histoLen.dat", "histoAng.dat"};

// The picture the window shows, and the one it should show of `corte`, a
// slice of the painted volume, through the grey window 0…65535.
std::pair<QImage, QImage> mostradaYEsperada(const Visualizador& ventana, const Muestras<uint16_t>& corte) {
  const auto geometria = ventana.cuboProcesado()->geometria();
  const Imagen16 buffer{std::vector<uint16_t>(corte.begin(), corte.end()), geometria->ancho(), geometria->alto()};
  const QImage mostrada = ventana.findChild<QLabel*>(QStringLiteral("etiquetaImagen"))->pixmap().toImage();
  return {mostrada.convertToFormat(QImage::Format_RGB32),
          renderizaVentana(buffer, 0, 65535).convertToFormat(QImage::Format_RGB32)};
}

// What a start with the built filter library takes: a working folder with
// ./data, where the filter writes its result files, current until vuelve()
// or the end of the test; and the window's options on the sample volume,
// its questions answered from `dialogos`.
struct Trabajo : CarpetaDePrueba {
  Trabajo() {
    if (isValid()) QDir(path()).mkdir(QStringLiteral("data"));
    opciones.rutaPlugin = QStringLiteral(TRELKIN_FULL);
    opciones.ficherosIniciales = {QStringLiteral(MUESTRA_HDR)};
  }
  bool listo() const { return isValid() && QFileInfo(filePath(QStringLiteral("data"))).isDir(); }

  std::shared_ptr<DialogosGuion> dialogos = std::make_shared<DialogosGuion>();
  OpcionesVisualizador opciones = opcionesPrueba(dialogos);
};

}  // namespace

class Arranque : public QObject {
  Q_OBJECT

 private slots:
  // The dialog opens on the last run's parameters: each test starts from the
  // initial ones.
  void init() { QSettings(QStringLiteral("osmavu"), QStringLiteral("trelkinFull")).clear(); }

  void muestraLaPrimeraRodajaPintadaYEscribeLosResultados() {
    Trabajo trabajo;
    QVERIFY(trabajo.listo());
    Guion guion;  // presses "Run" in the parameter dialog
    Visualizador ventana(nullptr, trabajo.opciones);
    trabajo.vuelve();

    QCOMPARE(guion.dialogos, 1);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("error")), 0);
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
    const auto [mostrada, esperada] = mostradaYEsperada(ventana, pintado);
    QCOMPARE(mostrada, esperada);
  }

  // Manual mode with the built library: five edge points clicked on the
  // picture and a right click run the filter a second time, through its own
  // dialog, and the painted slice is shown again.
  void cincoPuntosYUnClicDerechoFiltranDeNuevo() {
    Trabajo trabajo;
    QVERIFY(trabajo.listo());
    for (const char* n : {"a.tif", "b.png"}) QFile(trabajo.filePath(QLatin1String(n))).open(QIODevice::WriteOnly);
    trabajo.opciones.ficherosIniciales = {trabajo.filePath("a.tif"), trabajo.filePath("b.png")};
    trabajo.dialogos->avisos.push_back(true);
    trabajo.dialogos->modos.push_back(Dialogos::Modo::manual);
    trabajo.dialogos->ficheros.push_back({QStringLiteral(MUESTRA_HDR)});

    Guion guion;
    Visualizador ventana(nullptr, trabajo.opciones);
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
    trabajo.vuelve();

    QVERIFY2(salida.startsWith("N PUNTOS: 10\nCOORDENADA Z   0\nCoordenadas set  20    20   0\n"),
             salida.constData());
    QCOMPARE(guion.dialogos, 2);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("continuar")), 0);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("error")), 0);
    QCOMPARE(ventana.vista().borde()->numPuntos(), 5);
    QCOMPARE(ventana.puntosManuales().cuantos(), 0);

    // The second run painted over the first run's result.
    const Muestras<uint16_t> segunda = ventana.cuboProcesado()->corte(0)->comoUShort();
    QVERIFY(!std::equal(trasArranque.begin(), trasArranque.end(), segunda.begin()));
    const auto [mostrada, esperada] = mostradaYEsperada(ventana, segunda);
    QCOMPARE(mostrada, esperada);
  }

  // What the detector found is drawn over the slice it was run on, from its
  // own list of segments, and listed in the results panel with the
  // histograms of the result files; the painted picture stays as it is.
  void losSegmentosSeVenSobreLaImagenYEnElPanel() {
    Trabajo trabajo;
    QVERIFY(trabajo.listo());
    Guion guion;
    Visualizador ventana(nullptr, trabajo.opciones);
    trabajo.vuelve();

    QVERIFY(ventana.resultados());
    const DetectionResults& r = *ventana.resultados();
    const std::size_t n = r.segments.size();
    QVERIFY(n > 1);
    QCOMPARE(ventana.corteResultados(), 0);

    // The list is the one the files were written from.
    const QList<QByteArray> longitudes = bytesDe(trabajo.filePath("data/dataLen.dat")).split('\n');
    QCOMPARE(longitudes[0].toULongLong(), n);
    for (std::size_t i = 0; i < n; ++i)
      QCOMPARE(longitudes[int(i) + 1], QString::number(r.segments[i].length, 'g', 6).toUtf8());
    const auto histograma = [&](const char* nombre) {
      DetectedHistogram h;
      const QList<QByteArray> lineas = bytesDe(trabajo.filePath(QStringLiteral("data/") + nombre)).split('\n');
      for (int i = 1; i <= lineas[0].toInt(); ++i) {
        h.edges.push_back(lineas[i].split('\t')[0].toInt());
        h.counts.push_back(lineas[i].split('\t')[1].toInt());
      }
      return h;
    };
    QCOMPARE(r.lengths.edges, histograma("histoLen.dat").edges);
    QCOMPARE(r.lengths.counts, histograma("histoLen.dat").counts);
    QCOMPARE(r.angles.counts, histograma("histoAng.dat").counts);
    QCOMPARE(QFileInfo(r.folder).canonicalFilePath(), QFileInfo(trabajo.filePath("data")).canonicalFilePath());

    // Each segment runs over the pixels painted for it (the painting rounds
    // in single precision: a line along an axis may come a hair short of it
    // in doubles).
    const Cubo* original = ventana.cuboOriginal();
    const Muestras<uint16_t> fuente = original->corte(0)->comoUShort();
    const uint16_t pintura = uint16_t(*std::max_element(fuente.begin(), fuente.end()) - 150);
    const Muestras<uint16_t> pintado = ventana.cuboProcesado()->corte(0)->comoUShort();
    const int alto = original->geometria()->alto();
    for (const DetectedSegment& s : r.segments) {
      const double t = std::floor(s.length / 2);
      const int x = int(std::floor(s.x1 + t * (s.x2 - s.x1) / s.length + 1e-6));
      const int y = int(std::floor(s.y1 + t * (s.y2 - s.y1) / s.length + 1e-6));
      QCOMPARE(pintado[std::size_t(x) * alto + y], pintura);
    }

    // On by default; the toggle takes it off the picture, not out of it.
    auto* etiqueta = ventana.findChild<EtiquetaImagen*>(QStringLiteral("etiquetaImagen"));
    auto* conmuta = ventana.findChild<QAction*>(QStringLiteral("accionSegmentos"));
    QVERIFY(conmuta && conmuta->isChecked());
    QVERIFY(ventana.findChild<QMenu*>(QStringLiteral("menuView"))->actions().contains(conmuta));
    QCOMPARE(etiqueta->segmentos().size(), n);
    const auto ambar = [&] {
      const QImage vista = etiqueta->grab().toImage();
      int cuenta = 0;
      for (int y = 0; y < vista.height(); ++y)
        for (int x = 0; x < vista.width(); ++x) {
          const QColor c = vista.pixelColor(x, y);
          cuenta += c.red() > 200 && c.green() > 120 && c.green() < 200 && c.blue() < 60;
        }
      return cuenta;
    };
    const QImage imagen = ventana.imagen();
    QVERIFY(ambar() > 0);
    conmuta->setChecked(false);
    QVERIFY(etiqueta->segmentos().empty());
    QCOMPARE(ambar(), 0);
    QCOMPARE(ventana.imagen(), imagen);
    conmuta->setChecked(true);
    // Only over the slice the segments were found on.
    ventana.avanzarImagen();
    QVERIFY(etiqueta->segmentos().empty());
    ventana.retrocederImagen();
    QCOMPARE(etiqueta->segmentos().size(), n);

    // The panel: count, a table that sorts, the chosen row standing out.
    auto* panel = ventana.findChild<PanelResultados*>(QStringLiteral("panelResultados"));
    QVERIFY(panel && !panel->isHidden());
    QVERIFY(panel->findChild<QLabel*>(QStringLiteral("resumenResultados"))->text().startsWith(QString::number(n)));
    QVERIFY(panel->findChild<QLabel*>(QStringLiteral("carpetaResultados"))->text().contains(QStringLiteral("data")));
    auto* tabla = panel->findChild<QTableWidget*>(QStringLiteral("tablaSegmentos"));
    QCOMPARE(std::size_t(tabla->rowCount()), n);
    tabla->sortItems(1, Qt::DescendingOrder);
    const std::vector<DetectedSegment> orden = panel->segmentosEnOrden();
    QVERIFY(std::is_sorted(orden.begin(), orden.end(),
                           [](const auto& a, const auto& b) { return a.length > b.length; }));
    tabla->selectRow(0);
    const int elegido = tabla->item(0, 0)->data(Qt::UserRole).toInt();
    QCOMPARE(r.segments[std::size_t(elegido)].length, orden.front().length);
    QCOMPARE(etiqueta->resaltado(), elegido);
    QCOMPARE(panel->findChild<GraficoHistograma*>(QStringLiteral("histogramaAngulos"))->datos().counts,
             r.angles.counts);

    // The table as CSV, in the order shown: a name without extension takes
    // .csv; cancelling writes nothing; a file that cannot be written is told.
    auto* exportar = panel->findChild<QPushButton*>(QStringLiteral("botonExportarCsv"));
    trabajo.dialogos->nombres.push_back(trabajo.filePath("tabla"));
    exportar->click();
    QCOMPARE(bytesDe(trabajo.filePath("tabla.csv")), textoCsv(orden).toUtf8());
    QCOMPARE(QString(bytesDe(trabajo.filePath("tabla.csv"))).count(QLatin1Char('\n')), int(n) + 1);
    exportar->click();
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("guardar")), 2);
    const QString imposible = trabajo.filePath("no/such/folder/tabla.csv");
    trabajo.dialogos->nombres.push_back(imposible);
    exportar->click();
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("error")), 1);
    QVERIFY(trabajo.dialogos->ultima(QStringLiteral("error"))->texto.contains(QDir::toNativeSeparators(imposible)));
  }

  // Filter > Run Line Detection Again on the slice shown: only that slice is
  // replaced, by what the detector gives on it with the parameters chosen,
  // and the next dialog opens on those parameters; closing it changes nothing.
  void filtrarDeNuevoElCorteMostrado() {
    Trabajo trabajo;
    QVERIFY(trabajo.listo());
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
    Visualizador ventana(nullptr, trabajo.opciones);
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
    // What was found is now that slice's.
    QCOMPARE(ventana.corteResultados(), 1);
    const std::size_t hallados = ventana.resultados()->segments.size();
    for (const char* nombre : kResultados)
      QCOMPARE(bytesDe(trabajo.filePath(QStringLiteral("data/") + nombre)),
               bytesDe(referencia.filePath(QString::fromLatin1(nombre))));

    // Remembered; closing the dialog leaves the slice as it was.
    capturaSalida([&] { accion->trigger(); });
    trabajo.vuelve();
    QCOMPARE(guion.dialogos, 3);
    QCOMPARE(angulosVistos, 64);
    QVERIFY(copia(procesado, 1) == esperado);
    QCOMPARE(ventana.corteResultados(), 1);
    QCOMPARE(ventana.resultados()->segments.size(), hallados);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("aviso")), 0);
    QCOMPARE(trabajo.dialogos->cuenta(QStringLiteral("error")), 0);
  }
};

QTEST_MAIN(Arranque)
#include "arranque_test.moc"
