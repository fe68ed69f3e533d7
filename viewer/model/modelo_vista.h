#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <QPointF>

#include "cubo.h"
#include "estado_vista.h"
#include "orientacion.h"

// Grey-window limits in the values the user sees: the stored 16-bit samples,
// or their two's-complement reading for a volume of signed data.
struct VentanaGris {
  int inferior = 0;
  int superior = 65535;
  bool operator==(const VentanaGris&) const = default;
};

// Where a picture of ancho x alto pixels is drawn inside an area: scaled by
// one factor for both axes, centred. In the window's normal mode the area is
// the picture times the zoom, so the rectangle fills it.
struct Encaje {
  double x = 0, y = 0;  // top-left corner inside the area
  double escala = 1;    // area pixels per picture pixel
};

// Where the initial window came from.
struct InicioVentana {
  VentanaGris ventana;
  bool deLosDatos = false;  // the given window would show one grey; the data range replaced it
};

// What the main window shows and how, kept apart from the widgets: the three
// volumes of an open, the view state, the slice on display, the orientation,
// the grey window and the reading of samples. Every way of moving through the
// slices (buttons, keys, wheel, slider) and every way of setting the window
// goes through here, so there is one rule for each.
class ModeloVista {
 public:
  // The working volume (display, transforms, filter), the display volume it is
  // copied from, and the reader's own volume when it had to be converted.
  std::unique_ptr<Cubo>& procesado() { return procesado_; }
  std::unique_ptr<Cubo>& original() { return original_; }
  std::unique_ptr<Cubo>& leido() { return leido_; }
  const Cubo* procesado() const { return procesado_.get(); }
  const Cubo* original() const { return original_.get(); }
  const Cubo* leido() const { return leido_.get(); }
  bool hayVolumen() const { return procesado_ && original_; }

  EstadoVista& vista() { return vista_; }
  const EstadoVista& vista() const { return vista_; }

  // ---- samples ----
  // Signed data (CT in HU, signed Analyze or DICOM) keeps its two's-complement
  // samples in the 16-bit volumes; only the display and the read-out read them
  // as signed.
  bool conSigno() const { return conSigno_; }
  void setConSigno(bool s) { conSigno_ = s; }
  int valorMostrado(uint16_t muestra) const { return conSigno_ ? int(int16_t(muestra)) : int(muestra); }
  int minimoPosible() const { return conSigno_ ? -32768 : 0; }
  int maximoPosible() const { return conSigno_ ? 32767 : 65535; }
  // A slice's limits as shown.
  VentanaGris limitesCorte(const Corte& corte) const;
  VentanaGris limitesCorte(int indice) const;
  // The whole working volume's limits as shown.
  VentanaGris limitesVolumen() const;

  // ---- navigation ----
  int corteActual() const { return procesado_ ? procesado_->corteActual() : 0; }
  int numCortes() const { return vista_.numCortes(); }
  // A step of k slices (±1, ±5) is taken whole or not at all; the display
  // volume follows when it has as many slices, else it goes back to 0.
  void avanza(int k);
  void irAPrincipio();
  void irAlFinal();
  // Straight to a slice (slider), kept inside the volume.
  void irA(int indice);
  // "3 / 12": the slice on display counted from 1, and the count.
  std::string textoCorte() const;

  // ---- orientation ----
  // A quarter turn (+1 clockwise, -1 counter-clockwise) of the view and of
  // the given buffer. The mirrors already set are carried over to the ones the
  // turned picture shows (a left-right mirror followed by a turn is the turn
  // followed by a top-bottom mirror), so that the next slice, fetched turn
  // first and mirrors after, comes out the way the user oriented this one.
  void gira(int sentido, Imagen16& buffer);
  void espejaH(Imagen16& buffer);
  void espejaV(Imagen16& buffer);
  // The current slice of the working volume as displayed: turned, then
  // mirrored. Empty when there is no slice to show.
  Imagen16 corteEnPantalla() const;
  // A point of a slice as the detector saw it (ancho x alto, the stored
  // shape) where corteEnPantalla's picture shows it: both follow one
  // orientation rule, so that the segments drawn over the picture stay on it.
  QPointF puntoEnPantalla(QPointF p, int ancho, int alto) const;

  // ---- grey window ----
  VentanaGris ventana() const { return {vista_.inferior(), vista_.superior()}; }
  // A lower limit above the upper one, or an upper one below the lower, is
  // refused (false, nothing changed).
  bool ponInferior(int v);
  bool ponSuperior(int v);
  // The current slice's minimum…maximum.
  VentanaGris ventanaAutomatica() const;
  // Window/level by dragging dx, dy screen pixels from a starting window:
  // right widens, up brightens (moves the centre down). Kept in range and
  // never inverted.
  VentanaGris arrastraVentana(VentanaGris inicio, int dx, int dy) const;
  // The window a volume starts in: the file's own (DICOM Window Center/Width)
  // when it has one, else the given one read as the samples are; either is
  // replaced by the data range when the whole range would show one grey (an
  // 8-bit volume in 0…65535 is all black) or when it is inverted.
  InicioVentana decideVentanaInicial(VentanaGris dada, std::optional<VentanaGris> delFichero) const;
  // DICOM's Window Center/Width as limits: c - 0.5 - (w - 1) / 2 … c - 0.5 + (w - 1) / 2.
  static std::optional<VentanaGris> ventanaCentroAncho(double centro, double ancho);

  // ---- pointer and zoom ----
  static Encaje encaja(int anchoImagen, int altoImagen, double anchoZona, double altoZona);
  // The picture pixel whose square holds a point of the area, inside the
  // picture or not (columns and rows before the first are negative).
  struct Pixel {
    int x, y;
  };
  static Pixel pixelEn(const Encaje& e, double px, double py);
  // The same, nullopt outside the picture.
  static std::optional<Pixel> pixelBajo(const Encaje& e, int anchoImagen, int altoImagen, double px,
                                        double py);
  // The scroll-bar value that keeps the picture point under the pointer in
  // place when the zoom changes from z0 to z1 (pointer at p in the viewport).
  static int desplazamientoTrasZoom(int scroll, double p, double z0, double z1);
  // The zoom a picture first appears at in an area: shrunk to fit a picture
  // larger than the area, enlarged by a whole factor a small one (up to about
  // 512 pixels on its longer side, at most 16 times), else 1.
  static double zoomInicial(int anchoImagen, int altoImagen, int anchoZona, int altoZona);

 private:
  std::unique_ptr<Cubo> procesado_;
  std::unique_ptr<Cubo> original_;
  std::unique_ptr<Cubo> leido_;
  EstadoVista vista_;
  bool conSigno_ = false;
};
