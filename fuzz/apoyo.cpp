/*
 * Shared helpers for the fuzz targets. ficheroDeEntrada stores each input at one temporary path
 * per process, escribeFichero writes seed files, and silencia installs a Qt message handler that
 * drops every message.
 */
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <QtGlobal>

#include "objetivo.h"

// The path depends only on the process id and the extension, so each input overwrites the previous
// one, and "wb" truncates whatever that one left.
std::string ficheroDeEntrada(const uint8_t* datos, size_t tamano, const std::string& extension) {
  const std::filesystem::path carpeta = std::filesystem::temp_directory_path();
  const std::string ruta =
      (carpeta / ("osmavu-fuzz-" + std::to_string(getpid()) + extension)).string();
  std::FILE* f = std::fopen(ruta.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot write " + ruta);
  // An empty input skips the write and leaves an empty file.
  if (tamano) std::fwrite(datos, 1, tamano, f);
  std::fclose(f);
  return ruta;
}

void escribeFichero(const std::string& carpeta, const std::string& nombre, const std::string& bytes) {
  std::filesystem::create_directories(carpeta);
  std::ofstream(std::filesystem::path(carpeta) / nombre, std::ios::binary) << bytes;
}

void silencia() {
  // A function-local static runs its initializer once, so later calls install nothing.
  static const bool hecho = [] {
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    return true;
  }();
  (void)hecho;
}
