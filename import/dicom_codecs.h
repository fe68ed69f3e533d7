#pragma once

#include <string>

// Registers, once per process, the decoders of the compressed transfer
// syntaxes with the toolkit: its own JPEG (baseline, extended, progressive,
// lossless), JPEG-LS and RLE codecs, and a JPEG 2000 decoder over OpenJPEG
// (the toolkit's free codecs have none). Only decoders: no file is written
// compressed. The colour decoder of the image library is left unregistered on
// purpose, so that a colour image still takes the first-component fallback.
void registraDescompresores();

class DcmDataset;

// Why the JPEG decoder must not be given this data set's fragments: a TEM
// marker (FF 01) where the toolkit's search for the frame header meets it
// makes that search loop for ever. Empty when the fragments are safe to
// decode, or the data set is not JPEG-coded.
std::string defectoJpeg(DcmDataset& ds);
