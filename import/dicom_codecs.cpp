#include "dicom_codecs.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dccodec.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcpixel.h>
#include <dcmtk/dcmdata/dcpixseq.h>
#include <dcmtk/dcmdata/dcpxitem.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcvrpobw.h>
#include <dcmtk/dcmimgle/diregbas.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <openjpeg.h>

namespace {

const OFConditionConst kErrorJ2kConst = {OFM_dcmdata, 0x0701, OF_error, "JPEG 2000 data cannot be decoded"};
const OFCondition kErrorJ2k(kErrorJ2kConst);

// The bytes of one frame's fragments, read by OpenJPEG as a stream.
struct Flujo {
  const std::vector<uint8_t>* datos;
  std::size_t pos = 0;
};

OPJ_SIZE_T leeFlujo(void* destino, OPJ_SIZE_T n, void* usuario) {
  auto* f = static_cast<Flujo*>(usuario);
  const std::size_t quedan = f->datos->size() - f->pos;
  if (quedan == 0) return static_cast<OPJ_SIZE_T>(-1);
  n = std::min<OPJ_SIZE_T>(n, quedan);
  std::memcpy(destino, f->datos->data() + f->pos, n);
  f->pos += n;
  return n;
}
OPJ_OFF_T saltaFlujo(OPJ_OFF_T n, void* usuario) {
  auto* f = static_cast<Flujo*>(usuario);
  if (n < 0) return -1;
  const std::size_t paso = std::min<std::size_t>(static_cast<std::size_t>(n), f->datos->size() - f->pos);
  f->pos += paso;
  return static_cast<OPJ_OFF_T>(paso);
}
OPJ_BOOL buscaFlujo(OPJ_OFF_T n, void* usuario) {
  auto* f = static_cast<Flujo*>(usuario);
  if (n < 0 || static_cast<uint64_t>(n) > f->datos->size()) return OPJ_FALSE;
  f->pos = static_cast<std::size_t>(n);
  return OPJ_TRUE;
}
void callaOpj(const char*, void*) {}

struct Imagen {
  Uint16 filas = 0, columnas = 0, muestras = 1, bitsAsignados = 0, representacion = 0;
  Uint32 cuadros = 1;
};

// One frame decoded into `destino` (Rows x Columns pixels of `muestras`
// interleaved components, each in Bits Allocated bits, little-endian as the
// toolkit holds them in memory on this platform). The codestream must describe
// exactly the image the data set declares.
bool decodificaCuadro(const std::vector<uint8_t>& datos, const Imagen& im, uint8_t* destino) {
  if (datos.size() < 4) return false;
  // A bare codestream starts with SOC (FF 4F); anything else is taken for a
  // JP2 file, which some writers put in the fragments.
  const bool bruto = datos[0] == 0xFF && datos[1] == 0x4F;
  opj_codec_t* codec = opj_create_decompress(bruto ? OPJ_CODEC_J2K : OPJ_CODEC_JP2);
  if (!codec) return false;
  opj_set_error_handler(codec, callaOpj, nullptr);
  opj_set_warning_handler(codec, callaOpj, nullptr);
  opj_set_info_handler(codec, callaOpj, nullptr);
  opj_dparameters_t parametros;
  opj_set_default_decoder_parameters(&parametros);
  Flujo flujo{&datos, 0};
  opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_TRUE);
  opj_stream_set_user_data(stream, &flujo, nullptr);
  opj_stream_set_user_data_length(stream, datos.size());
  opj_stream_set_read_function(stream, leeFlujo);
  opj_stream_set_skip_function(stream, saltaFlujo);
  opj_stream_set_seek_function(stream, buscaFlujo);
  opj_image_t* imagen = nullptr;
  bool bien = opj_setup_decoder(codec, &parametros) && opj_read_header(stream, codec, &imagen) && imagen;
  // Checked before the decoder allocates its tiles: the codestream's size is
  // the one the data set declares and that the caller made room for.
  bien = bien && imagen->numcomps == im.muestras && imagen->x1 - imagen->x0 == im.columnas &&
         imagen->y1 - imagen->y0 == im.filas;
  for (OPJ_UINT32 c = 0; bien && c < imagen->numcomps; ++c)
    bien = imagen->comps[c].dx == 1 && imagen->comps[c].dy == 1 && imagen->comps[c].prec >= 1 &&
           imagen->comps[c].prec <= im.bitsAsignados;
  bien = bien && opj_decode(codec, stream, imagen) && opj_end_decompress(codec, stream);
  for (OPJ_UINT32 c = 0; bien && c < imagen->numcomps; ++c)
    bien = imagen->comps[c].data && imagen->comps[c].w == im.columnas && imagen->comps[c].h == im.filas;
  if (bien) {
    const std::size_t pixeles = std::size_t(im.filas) * im.columnas;
    const unsigned bytes = im.bitsAsignados / 8;
    for (std::size_t p = 0; p < pixeles; ++p)
      for (unsigned c = 0; c < im.muestras; ++c) {
        const uint32_t v = static_cast<uint32_t>(imagen->comps[c].data[p]);
        uint8_t* d = destino + (p * im.muestras + c) * bytes;
        for (unsigned k = 0; k < bytes; ++k) d[k] = static_cast<uint8_t>(v >> (8 * k));
      }
  }
  if (imagen) opj_image_destroy(imagen);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  return bien;
}

// The fragments of frame `cuadro` joined: one fragment a frame when there are
// as many as frames, every fragment for a single frame, else the frames start
// where the offset table (or the codestream markers) say.
bool fragmentosCuadro(DcmPixelSequence& secuencia, Uint32 cuadro, Uint32 cuadros,
                      std::vector<uint8_t>& datos) {
  const unsigned long items = secuencia.card();
  if (items < 2) return false;  // the offset table and at least one fragment
  Uint32 inicio = 0, fin = 0;
  if (cuadros == 1) {
    inicio = 1;
    fin = static_cast<Uint32>(items);
  } else if (items - 1 == cuadros) {
    inicio = cuadro + 1;
    fin = inicio + 1;
  } else {
    if (DcmCodec::determineStartFragment(cuadro, static_cast<Sint32>(cuadros), &secuencia, inicio).bad())
      return false;
    fin = static_cast<Uint32>(items);
    if (cuadro + 1 < cuadros) {
      Uint32 siguiente = 0;
      if (DcmCodec::determineStartFragment(cuadro + 1, static_cast<Sint32>(cuadros), &secuencia, siguiente).good())
        fin = siguiente;
    }
  }
  datos.clear();
  for (Uint32 i = inicio; i < fin && i < items; ++i) {
    DcmPixelItem* item = nullptr;
    if (secuencia.getItem(item, i).bad() || !item) return false;
    Uint8* bytes = nullptr;
    if (item->getUint8Array(bytes).bad()) return false;
    if (bytes) datos.insert(datos.end(), bytes, bytes + item->getLength());
  }
  return !datos.empty();
}

class RepresentacionJ2k : public DcmRepresentationParameter {
 public:
  DcmRepresentationParameter* clone() const override { return new RepresentacionJ2k(*this); }
  const char* className() const override { return "RepresentacionJ2k"; }
  OFBool operator==(const DcmRepresentationParameter& otro) const override {
    return std::strcmp(otro.className(), className()) == 0;
  }
};

class ParametrosJ2k : public DcmCodecParameter {
 public:
  DcmCodecParameter* clone() const override { return new ParametrosJ2k(*this); }
  const char* className() const override { return "ParametrosJ2k"; }
};

// JPEG 2000 (lossless only and lossy) to native pixel data.
class DecodificadorJ2k : public DcmCodec {
 public:
  OFCondition decode(const DcmRepresentationParameter*, DcmPixelSequence* secuencia,
                     DcmPolymorphOBOW& destino, const DcmCodecParameter*, const DcmStack& pila,
                     OFBool& quitaAnterior) const override {
    DcmStack local(pila);
    local.pop();
    DcmObject* padre = local.pop();
    if (!secuencia || !padre || (padre->ident() != EVR_dataset && padre->ident() != EVR_item))
      return EC_InvalidTag;
    auto* ds = static_cast<DcmItem*>(padre);
    Imagen im;
    ds->findAndGetUint16(DCM_Rows, im.filas);
    ds->findAndGetUint16(DCM_Columns, im.columnas);
    ds->findAndGetUint16(DCM_SamplesPerPixel, im.muestras);
    ds->findAndGetUint16(DCM_BitsAllocated, im.bitsAsignados);
    Sint32 cuadros = 1;
    if (ds->findAndGetSint32(DCM_NumberOfFrames, cuadros).bad() || cuadros < 1) cuadros = 1;
    im.cuadros = static_cast<Uint32>(cuadros);
    if (im.filas == 0 || im.columnas == 0 || (im.muestras != 1 && im.muestras != 3) ||
        (im.bitsAsignados != 8 && im.bitsAsignados != 16))
      return kErrorJ2k;
    const uint64_t bytesCuadro = uint64_t(im.filas) * im.columnas * im.muestras * (im.bitsAsignados / 8);
    uint64_t total = bytesCuadro * im.cuadros;
    if (total % 2) ++total;
    if (total > 0xFFFFFFFEull) return kErrorJ2k;
    Uint16* palabras = nullptr;
    OFCondition c = destino.createUint16Array(static_cast<Uint32>(total / 2), palabras);
    if (c.bad()) return c;
    auto* bytes = reinterpret_cast<uint8_t*>(palabras);
    std::memset(bytes, 0, static_cast<std::size_t>(total));
    std::vector<uint8_t> datos;
    for (Uint32 k = 0; k < im.cuadros; ++k)
      if (!fragmentosCuadro(*secuencia, k, im.cuadros, datos) ||
          !decodificaCuadro(datos, im, bytes + k * bytesCuadro))
        return kErrorJ2k;
    // Samples of 8 bits are held as bytes; the toolkit's own decoders leave
    // the value's byte order to it the same way.
    if (im.bitsAsignados == 8) destino.setVR(EVR_OB);
    // The decoder undid the colour transform: the components are R, G, B.
    if (im.muestras == 3) {
      ds->putAndInsertString(DCM_PhotometricInterpretation, "RGB");
      ds->putAndInsertUint16(DCM_PlanarConfiguration, 0);
    }
    quitaAnterior = OFFalse;
    return EC_Normal;
  }

  OFCondition decodeFrame(const DcmRepresentationParameter*, DcmPixelSequence*, const DcmCodecParameter*,
                          DcmItem*, Uint32, Uint32&, void*, Uint32, OFString&) const override {
    return EC_IllegalCall;
  }
  OFCondition encode(const Uint16*, const Uint32, const DcmRepresentationParameter*, DcmPixelSequence*&,
                     const DcmCodecParameter*, DcmStack&, OFBool&) const override {
    return EC_IllegalCall;
  }
  OFCondition encode(const E_TransferSyntax, const DcmRepresentationParameter*, DcmPixelSequence*,
                     const DcmRepresentationParameter*, DcmPixelSequence*&, const DcmCodecParameter*,
                     DcmStack&, OFBool&) const override {
    return EC_IllegalCall;
  }
  OFBool canChangeCoding(const E_TransferSyntax anterior, const E_TransferSyntax nueva) const override {
    return (anterior == EXS_JPEG2000LosslessOnly || anterior == EXS_JPEG2000) &&
           !DcmXfer(nueva).isEncapsulated();
  }
  OFCondition determineDecompressedColorModel(const DcmRepresentationParameter*, DcmPixelSequence*,
                                              const DcmCodecParameter*, DcmItem* ds,
                                              OFString& modelo) const override {
    Uint16 muestras = 1;
    if (ds) ds->findAndGetUint16(DCM_SamplesPerPixel, muestras);
    if (muestras == 3) {
      modelo = "RGB";
      return EC_Normal;
    }
    return ds ? ds->findAndGetOFString(DCM_PhotometricInterpretation, modelo) : EC_IllegalCall;
  }
};

// The toolkit's walk over a JPEG fragment's markers in search of the frame
// header: markers without a length (SOI, EOI, RSTn) are stepped over, the
// others by their length; it stops at a frame header or at bytes that are no
// marker. It never steps past a TEM marker, so one met on the way is refused.
bool temEnCamino(const Uint8* d, std::size_t n) {
  std::size_t pos = 0;
  while (pos + 4 < n) {
    if (d[pos] != 0xFF) return false;
    const unsigned m = d[pos + 1];
    if (m == 0x01) return true;
    const bool sof = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (sof) return false;
    if (m >= 0xD0 && m <= 0xD9)
      pos += 2;
    else if (m > 0xBF)
      pos += ((std::size_t{d[pos + 2]} << 8) | d[pos + 3]) + 2;
    else
      return false;
  }
  return false;
}

}  // namespace

std::string defectoJpeg(DcmDataset& ds) {
  const E_TransferSyntax x = ds.getOriginalXfer();
  const bool jpeg = x == EXS_JPEGProcess1 || x == EXS_JPEGProcess2_4 || x == EXS_JPEGProcess3_5 ||
                    x == EXS_JPEGProcess6_8 || x == EXS_JPEGProcess7_9 || x == EXS_JPEGProcess10_12 ||
                    x == EXS_JPEGProcess11_13 || x == EXS_JPEGProcess14 || x == EXS_JPEGProcess15 ||
                    x == EXS_JPEGProcess16_18 || x == EXS_JPEGProcess17_19 || x == EXS_JPEGProcess20_22 ||
                    x == EXS_JPEGProcess21_23 || x == EXS_JPEGProcess24_26 || x == EXS_JPEGProcess25_27 ||
                    x == EXS_JPEGProcess28 || x == EXS_JPEGProcess29 || x == EXS_JPEGProcess14SV1;
  if (!jpeg) return {};
  DcmElement* e = nullptr;
  if (ds.findAndGetElement(DCM_PixelData, e).bad() || !e) return {};
  DcmPixelSequence* secuencia = nullptr;
  if (static_cast<DcmPixelData*>(e)->getEncapsulatedRepresentation(x, nullptr, secuencia).bad() || !secuencia)
    return {};
  for (unsigned long i = 1; i < secuencia->card(); ++i) {
    DcmPixelItem* item = nullptr;
    Uint8* bytes = nullptr;
    if (secuencia->getItem(item, i).bad() || !item || item->getUint8Array(bytes).bad() || !bytes) continue;
    if (temEnCamino(bytes, item->getLength()))
      return "the JPEG data of fragment " + std::to_string(i) + " holds a TEM marker before its frame header";
  }
  return {};
}

void registraDescompresores() {
  static const bool hecho = [] {
    DJDecoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    // Held for the life of the process, as the toolkit's registrations are.
    static DecodificadorJ2k decodificador;
    static RepresentacionJ2k representacion;
    static ParametrosJ2k parametros;
    DcmCodecList::registerCodec(&decodificador, &representacion, &parametros);
    // The JPEG codecs need the toolkit's colour library, which registers its
    // colour images as it loads wherever the linker keeps it (a build without
    // optimisation does). Colour images take the first-component fallback in
    // every build: the registration is taken back here, before any image.
    DiRegisterBase::Pointer = nullptr;
    return true;
  }();
  (void)hecho;
}
