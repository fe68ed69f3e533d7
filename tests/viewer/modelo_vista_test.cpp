// The view model on its own: no window, no Qt application.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "modelo_vista.h"

namespace {

// A volume of `cortes` slices of ancho x alto whose sample i of slice k is
// valor(k, i).
template <class F>
std::unique_ptr<Cubo> volumen(int ancho, int alto, int cortes, F valor) {
  Geometria g = nuevaGeometria(ancho, alto);
  auto c = std::make_unique<Cubo>(g, cortes, AttributeMap{});
  const std::size_t n = g->numMuestras();
  for (int k = 0; k < cortes; ++k) {
    std::shared_ptr<uint16_t[]> m(new uint16_t[n]);
    uint16_t lo = 65535, hi = 0;
    for (std::size_t i = 0; i < n; ++i) {
      m[i] = static_cast<uint16_t>(valor(k, static_cast<int>(i)));
      lo = std::min(lo, m[i]);
      hi = std::max(hi, m[i]);
    }
    c->ponCorte(std::make_unique<CorteUnsignedShort>(m, lo, hi, g), k);
  }
  return c;
}

// A model holding a working volume and its display volume, as an open leaves it.
void abre(ModeloVista& m, std::unique_ptr<Cubo> display, bool conSigno = false) {
  m.original() = std::move(display);
  m.procesado() = m.original()->clona();
  m.vista().setGeometria(m.procesado()->geometria());
  m.vista().setNumCortes(m.procesado()->numCortes());
  m.setConSigno(conSigno);
}

std::unique_ptr<Cubo> numerado(int ancho, int alto, int cortes) {
  return volumen(ancho, alto, cortes, [](int k, int i) { return 100 * k + i; });
}

struct CasoPaso {
  const char* nombre;
  int desde;
  int paso;
  int hasta;
};

// The specified steps on 12 slices: whole or not at all.
const CasoPaso kPasos[] = {
    {"fast forward at 9 does nothing", 9, 5, 9}, {"fast forward at 6 goes to 11", 6, 5, 11},
    {"fast back at 4 does nothing", 4, -5, 4},   {"fast back at 5 goes to 0", 5, -5, 0},
    {"next at the last stays", 11, 1, 11},       {"next at 0 goes to 1", 0, 1, 1},
    {"previous at 0 stays", 0, -1, 0},           {"previous at 3 goes to 2", 3, -1, 2},
};

}  // namespace

TEST(ModeloVista, StepsAreTakenWholeOrNotAtAll) {
  for (const CasoPaso& c : kPasos) {
    ModeloVista m;
    abre(m, numerado(3, 2, 12));
    m.irA(c.desde);
    m.avanza(c.paso);
    EXPECT_EQ(m.corteActual(), c.hasta) << c.nombre;
    EXPECT_EQ(m.original()->corteActual(), c.hasta) << c.nombre;
  }
}

TEST(ModeloVista, FirstLastAndStraightToASlice) {
  ModeloVista m;
  abre(m, numerado(3, 2, 12));
  m.irAlFinal();
  EXPECT_EQ(m.corteActual(), 11);
  EXPECT_EQ(m.textoCorte(), "12 / 12");
  m.irAPrincipio();
  EXPECT_EQ(m.corteActual(), 0);
  m.irA(40);
  EXPECT_EQ(m.corteActual(), 11);
  m.irA(-3);
  EXPECT_EQ(m.corteActual(), 0);
  m.irA(6);
  EXPECT_EQ(m.textoCorte(), "7 / 12");
  EXPECT_EQ(m.original()->corteActual(), 6);
}

// A display volume of another slice count stays at its first slice.
TEST(ModeloVista, ADisplayVolumeOfAnotherCountStaysAtZero) {
  ModeloVista m;
  abre(m, numerado(3, 2, 12));
  m.original() = numerado(3, 2, 4);
  m.original()->setCorteActual(2);
  m.avanza(1);
  EXPECT_EQ(m.corteActual(), 1);
  EXPECT_EQ(m.original()->corteActual(), 0);
  m.irAlFinal();
  EXPECT_EQ(m.original()->corteActual(), 0);
}

TEST(ModeloVista, NothingMovesWithoutAVolume) {
  ModeloVista m;
  m.avanza(1);
  m.irAlFinal();
  m.irA(3);
  EXPECT_EQ(m.corteActual(), 0);
  EXPECT_TRUE(m.corteEnPantalla().muestras.empty());
}

// Whatever the user does to the picture on display, the next slice fetched
// (and this one fetched again) comes out oriented the same way.
TEST(ModeloVista, AnyOrientationSurvivesStepping) {
  std::mt19937 azar(7);
  for (int prueba = 0; prueba < 200; ++prueba) {
    ModeloVista m;
    abre(m, numerado(4, 3, 2));
    Imagen16 buffer = m.corteEnPantalla();
    Imagen16 siguiente;
    {
      // The same operations on slice 1 as seen at the start.
      m.avanza(1);
      siguiente = m.corteEnPantalla();
      m.avanza(-1);
    }
    const int pasos = 1 + static_cast<int>(azar() % 6);
    std::string hecho;
    for (int i = 0; i < pasos; ++i) {
      switch (azar() % 4) {
        case 0: m.gira(+1, buffer); siguiente = giraDerecha(siguiente); hecho += 'R'; break;
        case 1: m.gira(-1, buffer); siguiente = giraIzquierda(siguiente); hecho += 'L'; break;
        case 2: m.espejaH(buffer); siguiente = espejoHorizontal(siguiente); hecho += 'H'; break;
        default: m.espejaV(buffer); siguiente = espejoVertical(siguiente); hecho += 'V'; break;
      }
    }
    const Imagen16 otraVez = m.corteEnPantalla();
    EXPECT_EQ(otraVez.muestras, buffer.muestras) << hecho;
    EXPECT_EQ(otraVez.ancho, buffer.ancho) << hecho;
    m.avanza(1);
    EXPECT_EQ(m.corteEnPantalla().muestras, siguiente.muestras) << hecho;
  }
}

// A point of the slice lands, on the picture on display, on the sample the
// detector saw there: for every orientation of a slice that is not square,
// reached through the user's own turns and mirrors.
TEST(ModeloVista, APointOfTheSliceLandsOnItsSampleInEveryOrientation) {
  constexpr int kAncho = 5, kAlto = 3;
  for (int rotacion = 0; rotacion < 4; ++rotacion)
    for (bool h : {false, true})
      for (bool v : {false, true}) {
        SCOPED_TRACE(::testing::Message() << rotacion << " turns, left-right " << h << ", top-bottom " << v);
        ModeloVista m;
        abre(m, volumen(kAncho, kAlto, 1, [](int, int i) { return i + 1; }));
        Imagen16 buffer = m.corteEnPantalla();
        for (int i = 0; i < rotacion; ++i) m.gira(+1, buffer);
        if (h) m.espejaH(buffer);
        if (v) m.espejaV(buffer);
        const Imagen16 im = m.corteEnPantalla();
        for (int x = 0; x < kAncho; ++x)
          for (int y = 0; y < kAlto; ++y) {
            const QPointF p = m.puntoEnPantalla(QPointF(x + 0.25, y + 0.75), kAncho, kAlto);
            const int px = static_cast<int>(std::floor(p.x())), py = static_cast<int>(std::floor(p.y()));
            ASSERT_TRUE(px >= 0 && px < im.ancho && py >= 0 && py < im.alto) << x << "," << y;
            EXPECT_EQ(im.muestras[static_cast<std::size_t>(px * im.alto + py)], x * kAlto + y + 1) << x << "," << y;
          }
      }
}

TEST(ModeloVista, ALowerLimitAboveTheUpperIsRefused) {
  ModeloVista m;
  m.vista().setInferior(10);
  m.vista().setSuperior(20);
  EXPECT_FALSE(m.ponInferior(21));
  EXPECT_EQ(m.vista().inferior(), 10);
  EXPECT_TRUE(m.ponInferior(20));
  EXPECT_FALSE(m.ponSuperior(19));
  EXPECT_EQ(m.vista().superior(), 20);
  EXPECT_TRUE(m.ponSuperior(300));
}

// Signed data keeps its stored 16-bit samples; only what is shown reads them
// as two's complement.
TEST(ModeloVista, SignedSamplesAreShownSigned) {
  ModeloVista m;
  const int hu[] = {-1000, -1000, 40, 1195, 0, -24};
  abre(m, volumen(3, 2, 1, [&](int, int i) { return uint16_t(int16_t(hu[i])); }), true);
  EXPECT_EQ(m.valorMostrado(64536), -1000);
  EXPECT_EQ(m.minimoPosible(), -32768);
  EXPECT_EQ(m.maximoPosible(), 32767);
  EXPECT_EQ(m.ventanaAutomatica(), (VentanaGris{-1000, 1195}));
  EXPECT_EQ(m.procesado()->corte(0)->comoUShort()[0], 64536);

  m.setConSigno(false);
  EXPECT_EQ(m.valorMostrado(64536), 64536);
  EXPECT_EQ(m.ventanaAutomatica(), (VentanaGris{0, 65512}));
}

struct CasoVentana {
  const char* nombre;
  int bajo, alto;     // the data's range (as stored)
  bool conSigno;
  VentanaGris dada;
  std::optional<VentanaGris> delFichero;
  VentanaGris esperada;
  bool deLosDatos;
};

const CasoVentana kVentanas[] = {
    {"8-bit data in 0..65535 would be black", 0, 255, false, {0, 65535}, {}, {0, 255}, true},
    {"16-bit data keeps 0..65535", 0, 60000, false, {0, 65535}, {}, {0, 65535}, false},
    {"JPEG data keeps 0..255", 3, 250, false, {0, 255}, {}, {0, 255}, false},
    {"CT limits read as unsigned become signed", -1000, 1195, true, {64536, 1195}, {}, {-1000, 1195}, false},
    {"signed Analyze in 0..65535 is inverted", -1000, 1195, true, {0, 65535}, {}, {-1000, 1195}, true},
    {"the file's window wins", -1000, 1195, true, {64536, 1195}, VentanaGris{-160, 239}, {-160, 239}, false},
    {"a file window showing one grey gives way", -1000, -900, true, {0, 1}, VentanaGris{0, 100}, {-1000, -900}, true},
    {"a constant volume keeps the given window", 7, 7, false, {0, 65535}, {}, {0, 65535}, false},
};

TEST(ModeloVista, InitialWindow) {
  for (const CasoVentana& c : kVentanas) {
    ModeloVista m;
    abre(m, volumen(2, 2, 2, [&](int k, int i) { return uint16_t(int16_t(k == 0 && i == 0 ? c.bajo : c.alto)); }),
         c.conSigno);
    const InicioVentana r = m.decideVentanaInicial(c.dada, c.delFichero);
    EXPECT_EQ(r.ventana, c.esperada) << c.nombre;
    EXPECT_EQ(r.deLosDatos, c.deLosDatos) << c.nombre;
  }
}

TEST(ModeloVista, WindowCenterAndWidth) {
  // DICOM: at or below c - 0.5 - (w - 1) / 2 black, above c - 0.5 + (w - 1) / 2
  // white; the limits are the whole values inside.
  EXPECT_EQ(ModeloVista::ventanaCentroAncho(40, 400), (VentanaGris{-160, 239}));
  EXPECT_EQ(ModeloVista::ventanaCentroAncho(128, 256), (VentanaGris{0, 255}));
  EXPECT_EQ(ModeloVista::ventanaCentroAncho(127.5, 256), (VentanaGris{0, 254}));
  EXPECT_FALSE(ModeloVista::ventanaCentroAncho(40, 0));
  EXPECT_FALSE(ModeloVista::ventanaCentroAncho(1e300, 10));
}

TEST(ModeloVista, DraggingWidensAndMovesTheWindowWithinRange) {
  ModeloVista m;
  const VentanaGris inicio{100, 612};
  const VentanaGris mas = m.arrastraVentana(inicio, 50, 0);
  EXPECT_GT(mas.superior - mas.inferior, inicio.superior - inicio.inferior);
  const VentanaGris abajo = m.arrastraVentana(inicio, 0, 10);
  EXPECT_GT(abajo.inferior, inicio.inferior);
  EXPECT_EQ(abajo.superior - abajo.inferior, inicio.superior - inicio.inferior);
  const VentanaGris estrecha = m.arrastraVentana(inicio, -100000, 0);
  EXPECT_LE(estrecha.inferior, estrecha.superior);
  const VentanaGris fuera = m.arrastraVentana({0, 65535}, 0, -100000);
  EXPECT_GE(fuera.inferior, 0);
  EXPECT_LE(fuera.superior, 65535);
  m.setConSigno(true);
  const VentanaGris signo = m.arrastraVentana({-1000, 1000}, 0, -100000);
  EXPECT_EQ(signo.inferior, -32768);
}

// The pixel under the pointer's tip, at zoom 1, zoomed, and fitted with the
// proportions kept.
TEST(ModeloVista, ThePixelUnderThePointer) {
  const Encaje uno = ModeloVista::encaja(40, 30, 40, 30);
  EXPECT_EQ(uno.escala, 1.0);
  auto p = ModeloVista::pixelBajo(uno, 40, 30, 0.0, 0.0);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 0);
  p = ModeloVista::pixelBajo(uno, 40, 30, 10.9, 20.1);
  EXPECT_EQ(p->x, 10);
  EXPECT_EQ(p->y, 20);
  EXPECT_FALSE(ModeloVista::pixelBajo(uno, 40, 30, 40.0, 3.0));
  EXPECT_FALSE(ModeloVista::pixelBajo(uno, 40, 30, -0.5, 3.0));
  // Outside, the column before the first is -1, not 0 (no truncation toward zero).
  EXPECT_EQ(ModeloVista::pixelEn(uno, -0.5, 3.0).x, -1);
  EXPECT_EQ(ModeloVista::pixelEn(uno, 1e30, 3.0).x, 1000000000);

  // A 200 x 100 picture fitted into a 400 x 400 area: scale 2, centred
  // vertically with 100 pixels above and below.
  const Encaje ajuste = ModeloVista::encaja(200, 100, 400, 400);
  EXPECT_EQ(ajuste.escala, 2.0);
  EXPECT_EQ(ajuste.x, 0.0);
  EXPECT_EQ(ajuste.y, 100.0);
  EXPECT_FALSE(ModeloVista::pixelBajo(ajuste, 200, 100, 10, 99));
  p = ModeloVista::pixelBajo(ajuste, 200, 100, 1, 100);
  EXPECT_EQ(p->x, 0);
  EXPECT_EQ(p->y, 0);
  p = ModeloVista::pixelBajo(ajuste, 200, 100, 399.9, 299.9);
  EXPECT_EQ(p->x, 199);
  EXPECT_EQ(p->y, 99);
}

TEST(ModeloVista, ZoomAboutThePointerKeepsThePointUnderIt) {
  // At zoom 1, scrolled by 30, the pointer at 70 is over picture point 100;
  // at zoom 2 that point lies at 200, so the scroll goes to 130.
  EXPECT_EQ(ModeloVista::desplazamientoTrasZoom(30, 70, 1.0, 2.0), 130);
  EXPECT_EQ(ModeloVista::desplazamientoTrasZoom(130, 70, 2.0, 1.0), 30);
}

TEST(ModeloVista, FirstZoomFitsLargeAndEnlargesTinyPictures) {
  EXPECT_LT(ModeloVista::zoomInicial(2048, 2048, 1300, 560), 1.0);
  EXPECT_LE(2048 * ModeloVista::zoomInicial(2048, 2048, 1300, 560), 560.0);
  EXPECT_EQ(ModeloVista::zoomInicial(64, 64, 1300, 560), 8.0);
  EXPECT_EQ(ModeloVista::zoomInicial(16, 16, 1300, 560), 16.0);
  EXPECT_EQ(ModeloVista::zoomInicial(16, 16, 100, 100), 6.0);
  EXPECT_EQ(ModeloVista::zoomInicial(512, 512, 1300, 900), 1.0);
}
