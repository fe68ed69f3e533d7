// The readers' and writers' log lines go to the sink their caller gives, never
// straight to the standard streams: the tools keep their stdout for their
// report, the fuzz targets drop everything.
#include "bitacora.h"

#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "apertura.h"
#include "companion.h"
#include "ficheros_crudos.h"
#include "ficheros_prueba.h"

using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// An observer whose log is two string streams and, when asked, the debug log.
struct ObservadorConBitacora : ObservadorLectura {
  std::ostringstream salida, errores;
  Bitacora b;
  explicit ObservadorConBitacora(bool depura) : b{salida, errores, depura} {}
  const Bitacora& bitacora() const override { return b; }
};

struct CasoApertura {
  const char* nombre;
  // Writes the choice into the folder and gives its paths.
  std::function<QStringList(const QTemporaryDir&)> prepara;
  const char* salida;   // what the sink's output must hold
  const char* errores;  // and its errors
  const char* depuracion;  // a line of the debug log, when the sink keeps it
};

void PrintTo(const CasoApertura& c, std::ostream* os) { *os << c.nombre; }

class BitacoraApertura : public ::testing::TestWithParam<CasoApertura> {
 protected:
  QTemporaryDir dir;
};

TEST_P(BitacoraApertura, LasLineasVanALaBitacoraDelObservador) {
  const CasoApertura& caso = GetParam();
  const QStringList rutas = caso.prepara(dir);
  for (const bool depura : {true, false}) {
    ObservadorConBitacora o(depura);
    RegistroDebug debug;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    try {
      abreLista(rutas, o);
    } catch (const ErrorLectura&) {
    }
    const std::string fuera = ::testing::internal::GetCapturedStdout();
    const std::string errFuera = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(fuera, IsEmpty());
    EXPECT_THAT(errFuera, IsEmpty());
    EXPECT_THAT(o.salida.str(), HasSubstr(caso.salida));
    EXPECT_THAT(o.errores.str(), HasSubstr(caso.errores));
    if (depura)
      EXPECT_TRUE(RegistroDebug::lineas().contains(QString::fromUtf8(caso.depuracion)))
          << RegistroDebug::lineas().join(QLatin1Char('|')).toStdString();
    else
      EXPECT_TRUE(RegistroDebug::lineas().isEmpty()) << RegistroDebug::lineas().join(QLatin1Char('|')).toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lectores, BitacoraApertura,
    ::testing::Values(
        CasoApertura{"analyze",
                     [](const QTemporaryDir& d) {
                       CabeceraAnalyze c;
                       return QStringList{QString::fromStdString(escribeAnalyze(d, "a", c, muestras16({1, 2, 3, 4, 5, 6})))};
                     },
                     "Or: 0\nFilas: 2\nColumnas: 3\nTipo dato: 4\nLeyendo SHORT\n", "", "Cabecera  Analyze"},
        CasoApertura{"radiografiaXDAS",
                     [](const QTemporaryDir& d) {
                       const std::string r = ruta(d, "r.bin");
                       escribe(r, ficheroXDAS({7, 5, 6, 5}, Trailer(32000, 2, 2)));
                       return QStringList{QString::fromStdString(r)};
                     },
                     "Max Min 7 5\n", "", "Leyendo Radiografia XDAS"},
        CasoApertura{"noExiste",
                     [](const QTemporaryDir& d) { return QStringList{QString::fromStdString(ruta(d, "no.hdr"))}; },
                     "", "Can't open: ", "Cabecera  noFile"}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(BitacoraMuda, NoEscribeNada) {
  const Bitacora& b = bitacoraMuda();
  RegistroDebug debug;
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  b.salida << "a" << std::endl;
  b.errores << "b" << std::endl;
  b.depuracion() << "c";
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), IsEmpty());
  EXPECT_THAT(::testing::internal::GetCapturedStderr(), IsEmpty());
  EXPECT_TRUE(RegistroDebug::lineas().isEmpty());
}

// The companion step of an open: one chosen file without a point file says
// so on the log's output; with one it gives the points; a choice of several
// files has none and says nothing.
TEST(PasoCompanero, SegunLaEleccion) {
  QTemporaryDir dir;
  const QString sola = dir.filePath(QStringLiteral("sola.hdr"));
  const QString conPuntos = dir.filePath(QStringLiteral("con.hdr"));
  escribeTexto(ruta(dir, "con.txt"), "2\n1 2 3\n4 5 6\n");
  struct Caso {
    QStringList eleccion;
    int puntos;  // -1: no edge
    const char* linea;
  } const casos[] = {
      {{sola}, -1, "NO HAY FICHERO DATOS\n"},
      {{conPuntos}, 2, ""},
      {{conPuntos, sola}, -1, ""},
  };
  for (const Caso& c : casos) {
    ObservadorConBitacora o(true);
    const std::shared_ptr<Borde> borde = bordeDeEleccion(c.eleccion, o);
    EXPECT_EQ(borde ? borde->numPuntos() : -1, c.puntos) << c.eleccion.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(o.salida.str(), c.linea);
  }
}

}  // namespace
