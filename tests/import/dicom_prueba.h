/*
 * Defines a header-only builder for DICOM test files. ImagenDicom describes one image: its
 * defaults are a 2 x 3 signed 16-bit MONOCHROME2 image holding 0..5, and its optional fields
 * become elements only when they hold a value. escribeDicom turns the description into a DCMTK
 * data set and saves it under the chosen transfer syntax. escribeEncapsulado first writes and
 * reloads that plain file, then swaps its Pixel Data for a sequence of compressed fragments.
 */
#pragma once

// DICOM files written by the toolkit's own data set classes, with the zero
// preamble of a stored file, for the reader's tests.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcuid.h>

struct ImagenDicom {
  uint16_t filas = 2;
  uint16_t columnas = 3;
  uint16_t bitsAsignados = 16;
  uint16_t bitsAlmacenados = 16;
  // Pixel Representation, 1 for signed and 0 for unsigned; when empty the element is left out. It
  // also decides how Pixel Padding Value is written.
  std::optional<uint16_t> representacion = 1;
  uint16_t muestrasPixel = 1;
  std::string fotometria = "MONOCHROME2";
  // Row after row, as stored; each value is written in Bits Allocated bits.
  std::vector<int> pixeles = {0, 1, 2, 3, 4, 5};
  // When true, no Pixel Data element is written at all.
  bool sinPixeles = false;
  std::optional<std::string> instancia, posicion, grosor, espaciadoCortes, espaciadoPixel, intercepto,
      modalidad, posicionPaciente;
  std::optional<int> relleno;  // Pixel Padding Value
  bool sinFilas = false;  // no Rows element at all
  std::optional<std::string> cuadros;  // Number of Frames; `pixeles` holds them one after the other
  // The same SOP Instance UID for every image unless a test changes it.
  std::string instanciaSop = "1.2.826.0.1.3680043.2.1143.1";
};

// Returns whether DCMTK saved the file; by default the file is explicit VR little endian.
inline bool escribeDicom(const std::string& ruta, const ImagenDicom& im,
                         E_TransferSyntax sintaxis = EXS_LittleEndianExplicit) {
  DcmFileFormat ff;
  DcmDataset* d = ff.getDataset();
  d->putAndInsertString(DCM_SOPClassUID, UID_CTImageStorage);
  d->putAndInsertString(DCM_SOPInstanceUID, im.instanciaSop.c_str());
  if (!im.sinFilas) d->putAndInsertUint16(DCM_Rows, im.filas);
  d->putAndInsertUint16(DCM_Columns, im.columnas);
  d->putAndInsertUint16(DCM_BitsAllocated, im.bitsAsignados);
  d->putAndInsertUint16(DCM_BitsStored, im.bitsAlmacenados);
  // High Bit is one below Bits Stored, with Bits Stored 0 giving 0 instead of wrapping below zero.
  d->putAndInsertUint16(DCM_HighBit, im.bitsAlmacenados ? im.bitsAlmacenados - 1 : 0);
  if (im.representacion) d->putAndInsertUint16(DCM_PixelRepresentation, *im.representacion);
  d->putAndInsertUint16(DCM_SamplesPerPixel, im.muestrasPixel);
  d->putAndInsertString(DCM_PhotometricInterpretation, im.fotometria.c_str());
  // An empty optional leaves the element absent rather than present with an empty value.
  auto texto = [&](const DcmTagKey& tag, const std::optional<std::string>& v) {
    if (v) d->putAndInsertString(tag, v->c_str());
  };
  texto(DCM_InstanceNumber, im.instancia);
  texto(DCM_SliceLocation, im.posicion);
  texto(DCM_SliceThickness, im.grosor);
  texto(DCM_SpacingBetweenSlices, im.espaciadoCortes);
  texto(DCM_PixelSpacing, im.espaciadoPixel);
  texto(DCM_RescaleIntercept, im.intercepto);
  texto(DCM_Modality, im.modalidad);
  texto(DCM_PatientPosition, im.posicionPaciente);
  texto(DCM_NumberOfFrames, im.cuadros);
  // Planar Configuration 0 keeps colour samples interleaved pixel by pixel, as `pixeles` lists
  // them.
  if (im.muestrasPixel > 1) d->putAndInsertUint16(DCM_PlanarConfiguration, 0);
  if (im.relleno) {
    // Comparing the optional with 1 treats an absent representation as unsigned here.
    if (im.representacion == 1)
      d->putAndInsertSint16(DCM_PixelPaddingValue, static_cast<Sint16>(*im.relleno));
    else
      d->putAndInsertUint16(DCM_PixelPaddingValue, static_cast<Uint16>(*im.relleno));
  }
  if (!im.sinPixeles) {
    // 8-bit samples are written as bytes and padded to an even count. Any other Bits Allocated, 0
    // and 64 included, writes each value truncated to a 16-bit word, so -1000 is stored as its
    // two's complement.
    if (im.bitsAsignados == 8) {
      std::vector<Uint8> b(im.pixeles.begin(), im.pixeles.end());
      if (b.size() % 2) b.push_back(0);
      d->putAndInsertUint8Array(DCM_PixelData, b.data(), b.size());
    } else {
      std::vector<Uint16> b;
      for (int v : im.pixeles) b.push_back(static_cast<Uint16>(v));
      d->putAndInsertUint16Array(DCM_PixelData, b.data(), b.size());
    }
  }
  return ff.saveFile(ruta.c_str(), sintaxis).good();
}

// The image's header with compressed pixel data: an empty offset table and
// one item a fragment, stored under `sintaxis`.
inline bool escribeEncapsulado(const std::string& ruta, const ImagenDicom& im, E_TransferSyntax sintaxis,
                               const std::vector<std::vector<unsigned char>>& fragmentos) {
  DcmFileFormat ff;
  // Writes the plain image first and reloads it, so the header comes from escribeDicom and only
  // the Pixel Data value changes.
  if (!escribeDicom(ruta, im) || ff.loadFile(ruta.c_str()).bad()) return false;
  auto* secuencia = new DcmPixelSequence(DCM_PixelSequenceTag);
  // The leading empty item is the basic offset table.
  secuencia->insert(new DcmPixelItem(DCM_PixelItemTag));
  // Each fragment is taken by value, so the even-length padding does not alter the caller's bytes.
  for (std::vector<unsigned char> f : fragmentos) {
    if (f.size() % 2) f.push_back(0);
    auto* item = new DcmPixelItem(DCM_PixelItemTag);
    item->putUint8Array(f.data(), static_cast<unsigned long>(f.size()));
    secuencia->insert(item);
  }
  DcmElement* e = nullptr;
  if (ff.getDataset()->findAndGetElement(DCM_PixelData, e).bad()) {
    // The sequence has not yet been handed to the data set, so it is deleted here.
    delete secuencia;
    return false;
  }
  // Gives the element the fragments as its representation under `sintaxis`; saving under that same
  // syntax keeps the data encapsulated.
  static_cast<DcmPixelData*>(e)->putOriginalRepresentation(sintaxis, nullptr, secuencia);
  return ff.saveFile(ruta.c_str(), sintaxis).good();
}
