// Where the programs look for what they run with and where a filter run
// leaves its results, each case in a working directory of its own.
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "rutas.h"

namespace {

void crea(const QString& ruta) {
  QDir().mkpath(QFileInfo(ruta).path());
  QFile f(ruta);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << ruta.toStdString();
}

// A temporary working directory and user data folder; the executable's own
// folder is the test's build folder, so what a case puts beside the
// executable it takes away again.
class Rutas : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(trabajo_.isValid() && usuario_.isValid());
    anterior_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(trabajo_.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(usuario_.path()));
  }
  void TearDown() override {
    QDir::setCurrent(anterior_);
    for (const QString& r : junto_) QFileInfo(r).isDir() ? QDir(r).removeRecursively() : QFile::remove(r);
  }
  QString junto(const QString& relativa) {
    const QString r = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relativa;
    junto_ << r;
    return r;
  }
  QString carpetaUsuario() const { return usuario_.path() + QStringLiteral("/osmavu/data"); }

  QTemporaryDir trabajo_, usuario_;
  QString anterior_;
  QStringList junto_;
};

TEST_F(Rutas, ResourcesAreTakenFromHereThenBesideTheProgramThenFromTheInstall) {
  // An install's folders as seen from the executable's: <prefix>/bin next to
  // <prefix>/share/osmavu and <prefix>/lib/osmavu.
  for (const char* raiz : {"../share", "../lib"})
    if (QFileInfo::exists(QCoreApplication::applicationDirPath() + "/" + raiz))
      GTEST_SKIP() << raiz << " is in the way";
  junto("../share");
  junto("../lib");

  EXPECT_EQ(rutaRecurso("./images-prueba/zz.png"), "./images-prueba/zz.png");  // nowhere: as asked
  const QString instalada = junto("../share/osmavu/images-prueba/zz.png");
  crea(instalada);
  EXPECT_EQ(rutaRecurso("./images-prueba/zz.png"), QDir::cleanPath(instalada));
  const QString alLado = junto("images-prueba/zz.png");
  junto("images-prueba");
  crea(alLado);
  EXPECT_EQ(rutaRecurso("./images-prueba/zz.png"), QDir::cleanPath(alLado));
  crea("images-prueba/zz.png");
  EXPECT_EQ(rutaRecurso("./images-prueba/zz.png"), "./images-prueba/zz.png");

  EXPECT_EQ(rutaPlugin("zzPrueba.so"), "./zzPrueba.so");
  crea(junto("../lib/osmavu/zzPrueba.so"));
  EXPECT_EQ(rutaPlugin("zzPrueba.so"), QDir::cleanPath(junto("../lib/osmavu/zzPrueba.so")));
  crea(junto("zzPrueba.so"));
  EXPECT_EQ(rutaPlugin("zzPrueba.so"), QDir::cleanPath(junto("zzPrueba.so")));
  crea("zzPrueba.so");
  EXPECT_EQ(rutaPlugin("zzPrueba.so"), "./zzPrueba.so");
}

TEST_F(Rutas, ResultsGoToAWritableDataFolderHereCreatedWhenMissing) {
  for (auto* carpeta : {&carpetaResultadosLocal, &carpetaResultados}) {
    QDir(QStringLiteral("data")).removeRecursively();
    CarpetaResultados r = carpeta();
    EXPECT_EQ(r.ruta, "./data");
    EXPECT_TRUE(r.motivo.isEmpty());
    EXPECT_TRUE(QFileInfo(QStringLiteral("data")).isDir());
    r = carpeta();  // and there it stays
    EXPECT_EQ(r.ruta, "./data");
    EXPECT_TRUE(QDir(QStringLiteral("data")).isEmpty()) << "the probe file was left behind";
  }
  EXPECT_FALSE(QFileInfo::exists(carpetaUsuario()));
}

TEST_F(Rutas, TheViewerTakesTheRunFoldersDataBeforeMakingOneHere) {
  if (QFileInfo::exists(QCoreApplication::applicationDirPath() + "/data")) GTEST_SKIP() << "data is in the way";
  const QString alLado = junto("data");
  ASSERT_TRUE(QDir().mkpath(alLado));
  EXPECT_EQ(carpetaResultados().ruta, alLado);
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("data")));
  // A tool writes where it is started.
  EXPECT_EQ(carpetaResultadosLocal().ruta, "./data");
  // Once here, ./data comes first.
  EXPECT_EQ(carpetaResultados().ruta, "./data");
}

TEST_F(Rutas, WhenDataCannotBeMadeHereResultsGoToTheUsersDataFolderWithTheReason) {
  crea(QStringLiteral("data"));  // a file in its place stops root as well
  for (auto* carpeta : {&carpetaResultadosLocal, &carpetaResultados}) {
    const CarpetaResultados r = carpeta();
    EXPECT_EQ(r.ruta, carpetaUsuario());
    EXPECT_EQ(r.motivo, QDir::currentPath() + "/data cannot be created");
    EXPECT_TRUE(QFileInfo(carpetaUsuario()).isDir());
  }
  // Nothing can be made in /proc, whoever asks.
  ASSERT_TRUE(QDir::setCurrent(QStringLiteral("/proc")));
  const CarpetaResultados r = carpetaResultadosLocal();
  EXPECT_EQ(r.ruta, carpetaUsuario());
  EXPECT_EQ(r.motivo, "/proc/data cannot be created");
}

TEST_F(Rutas, AFolderThatCannotBeWrittenIsPassedOver) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes through permissions";
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("data")));
  QFile::setPermissions(QStringLiteral("data"), QFile::ReadOwner | QFile::ExeOwner);
  const CarpetaResultados r = carpetaResultadosLocal();
  QFile::setPermissions(QStringLiteral("data"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(r.ruta, carpetaUsuario());
  EXPECT_EQ(r.motivo, QDir::currentPath() + "/data cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacion(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
