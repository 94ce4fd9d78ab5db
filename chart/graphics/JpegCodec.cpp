/*
 * Turns JPEG bytes into a QImage and back through libjpeg, and holds a picture either as its bytes
 * or as an image not yet encoded. DecodeJpeg and EncodeJpeg set up a state object on the heap, run
 * the library inside a setjmp routine that returns false on failure, destroy the library object
 * and then raise EInvalidGraphic. The image class decodes when the picture is first asked for and
 * drops the cached result when a decoding setting changes.
 */
#include "chart/graphics/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "platform/core/NumText.h"
#include "platform/core/ReadBudget.h"
#include "platform/core/Streams.h"

// libjpeg's headers need the standard I/O declarations first.
#include <jpeglib.h>
#include <jerror.h>

namespace {

// A progressive file of a dozen scans is usual; every further scan walks the whole picture's
// coefficients again, so a small file of thousands of scans would take minutes.
constexpr int kMaxJpegScans = 500;

// libjpeg reports fatal errors by calling error_exit, which must not return: it jumps back to
// the routine that started the work. Those routines keep their state in a heap object, so the
// jump skips no destructor.
struct TJpegError {
    // Must stay the first member: the callbacks receive a pointer to this manager and cast it to
    // the whole TJpegError.
    jpeg_error_mgr manager{};
    // Filled by setjmp in RunDecoder or RunEncoder, and a valid target only until that routine
    // returns.
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    bool prematureEnd = false;
};

// Called by libjpeg while it reads; ends the read once the file has more scans than a picture needs.
void JpegProgress(j_common_ptr info)
{
    if (!info->is_decompressor) return;
    if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxJpegScans) return;
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    std::snprintf(error->message, sizeof error->message, "the picture has more than %d scans", kMaxJpegScans);
    std::longjmp(error->jump, 1);
}

void JpegErrorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    (*info->err->format_message)(info, error->message);
    std::longjmp(error->jump, 1);
}

// Warnings are quiet; running out of data is remembered, since libjpeg would otherwise make
// up the missing part of the picture.
void JpegEmitMessage(j_common_ptr info, int level)
{
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    // Negative levels are warnings, the others trace messages. Decoding carries on after the flag
    // is set; DecodeJpeg looks at it afterwards and refuses the picture.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) error->prematureEnd = true;
}

void InstallErrorHandler(TJpegError& error)
{
    // This fills in the whole handler table, so it has to come before the two replacements below,
    // which it would otherwise overwrite.
    jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.emit_message = JpegEmitMessage;
}

[[noreturn]] void RaiseJpegError(const std::string& message)
{
    throw EInvalidGraphic("JPEG error: " + message);
}

struct TJpegDecoder {
    jpeg_decompress_struct info{};
    TJpegError error;
    jpeg_progress_mgr progress{};
    const std::string* bytes = nullptr;
    TJpegDecodeOptions options;
    QImage image;
    std::vector<JSAMPLE> row;  // CMYK rows before conversion
    bool tooLarge = false;
    std::int64_t overBudget = 0;  // the pixels of a picture the read in progress cannot take
};

// Has to run between jpeg_read_header, which finds the file's colour space and sets the defaults
// changed here, and jpeg_start_decompress, which acts on them.
void SetDecodeParameters(TJpegDecoder& d)
{
    jpeg_decompress_struct& info = d.info;
    static const unsigned kDenominators[] = {1, 2, 4, 8};
    info.scale_num = 1;
    info.scale_denom = kDenominators[d.options.Scale];
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // JCS_EXT_BGRX has the byte order of Format_RGB32 on a little-endian machine, so full-colour
    // rows are decoded straight into the image. CMYK stays CMYK here and is converted row by row
    // in ReadScanlines.
    if (d.options.Grayscale) info.out_color_space = JCS_GRAYSCALE;
    else if (cmyk) info.out_color_space = JCS_CMYK;
    else info.out_color_space = d.options.Colors > 0 ? JCS_RGB : JCS_EXT_BGRX;
    // A CMYK file is not quantized, so it comes out as RGB32 even when a palette was asked for.
    if (d.options.Colors > 0 && !cmyk) {
        info.quantize_colors = TRUE;
        // libjpeg needs two levels of each colour channel
        info.desired_number_of_colors = std::clamp(d.options.Colors, d.options.Grayscale ? 2 : 8, 256);
    }
    if (d.options.FloatDct) info.dct_method = JDCT_FLOAT;
    // Comes after the FloatDct choice, so Fast wins when both are set.
    if (d.options.Fast) {
        info.dct_method = JDCT_IFAST;
        info.do_fancy_upsampling = FALSE;
        info.two_pass_quantize = FALSE;
        info.dither_mode = JDITHER_ORDERED;
    }
}

QImage::Format OutputFormat(const jpeg_decompress_struct& info)
{
    if (info.quantize_colors) return QImage::Format_Indexed8;
    if (info.out_color_space == JCS_GRAYSCALE) return QImage::Format_Grayscale8;
    return QImage::Format_RGB32;
}

void SetPalette(TJpegDecoder& d)
{
    jpeg_decompress_struct& info = d.info;
    QList<QRgb> table(info.actual_number_of_colors);
    for (int i = 0; i < info.actual_number_of_colors; ++i) {
        const int r = info.colormap[0][i];
        // A grey palette has a single row of colormap entries; rows 1 and 2 may be read only for
        // colour output.
        table[i] = info.out_color_components == 1 ? qRgb(r, r, r) : qRgb(r, info.colormap[1][i], info.colormap[2][i]);
    }
    d.image.setColorTable(table);
}

// Adobe's CMYK files store the inks inverted: the colour is the product with the black ink.
void ConvertCmykRow(const JSAMPLE* cmyk, QRgb* out, int width)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        // With the inks inverted, 255 means no ink. A cyan value of 204 with black at 128 gives
        // red 204 * 128 / 255 = 102, and black at 0 gives black whatever the other inks are.
        const int k = cmyk[3];
        out[x] = qRgb(cmyk[0] * k / 255, cmyk[1] * k / 255, cmyk[2] * k / 255);
    }
}

void ReadScanlines(TJpegDecoder& d)
{
    jpeg_decompress_struct& info = d.info;
    const bool cmyk = info.out_color_space == JCS_CMYK;
    if (cmyk) d.row.resize(static_cast<std::size_t>(info.output_width) * 4);
    // jpeg_read_scanlines advances output_scanline itself. The output size is the scaled one, the
    // same that the image was created with.
    while (info.output_scanline < info.output_height) {
        uchar* line = d.image.scanLine(static_cast<int>(info.output_scanline));
        JSAMPROW target = cmyk ? d.row.data() : line;
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk) ConvertCmykRow(d.row.data(), reinterpret_cast<QRgb*>(line), static_cast<int>(info.output_width));
    }
}

void SetResolution(const jpeg_decompress_struct& info, QImage& image)
{
    if (!info.saw_JFIF_marker || info.X_density == 0 || info.Y_density == 0) return;
    // Unit 1 is dots per inch and 2 dots per centimetre; with unit 0 the densities give only an
    // aspect ratio, so the image keeps its default. 96 per inch is 96 / 0.0254, or 3780 per metre.
    const double perUnit = info.density_unit == 1 ? 1 / 0.0254 : info.density_unit == 2 ? 100 : 0;
    if (perUnit == 0) return;
    image.setDotsPerMeterX(static_cast<int>(Rnd(info.X_density * perUnit)));
    image.setDotsPerMeterY(static_cast<int>(Rnd(info.Y_density * perUnit)));
}

// Returns false after a libjpeg error (the message is in the decoder's error).
bool RunDecoder(TJpegDecoder* d)
{
    // The first pass returns 0 and goes on; a longjmp from a callback arrives here again with 1.
    // What the caller needs after a failure must therefore sit in *d and not in local variables.
    if (setjmp(d->error.jump)) return false;
    jpeg_create_decompress(&d->info);
    d->info.err = &d->error.manager;
    d->progress.progress_monitor = JpegProgress;
    d->info.progress = &d->progress;
    jpeg_mem_src(&d->info, reinterpret_cast<const unsigned char*>(d->bytes->data()),
                 static_cast<unsigned long>(d->bytes->size()));
    jpeg_read_header(&d->info, TRUE);
    SetDecodeParameters(*d);
    jpeg_calc_output_dimensions(&d->info);
    const long long pixels = static_cast<long long>(d->info.image_width) * d->info.image_height;
    // The limits are tested on the full size in the file header, also when a reduced scale gives a
    // smaller image, and before libjpeg starts decompressing or the image is allocated.
    if (!TReadBudget::Allows(TReadItem::PicturePixels, pixels)) {
        d->overBudget = pixels;
        return false;
    }
    if (!PictureFits(pixels)) {
        d->tooLarge = true;
        return false;
    }
    jpeg_start_decompress(&d->info);
    d->image = QImage(static_cast<int>(d->info.output_width), static_cast<int>(d->info.output_height), OutputFormat(d->info));
    if (d->image.isNull()) {
        d->tooLarge = true;
        return false;
    }
    // The colour map exists only once jpeg_start_decompress has returned, so the palette cannot be
    // set earlier.
    if (d->info.quantize_colors) SetPalette(*d);
    ReadScanlines(*d);
    jpeg_finish_decompress(&d->info);
    SetResolution(d->info, d->image);
    return true;
}

struct TJpegEncoder {
    jpeg_compress_struct info{};
    TJpegError error;
    QImage image;
    int quality = 90;
    bool progressive = false;
    bool grayscale = false;
    bool fullChroma = false;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
};

bool RunEncoder(TJpegEncoder* e)
{
    if (setjmp(e->error.jump)) return false;
    jpeg_create_compress(&e->info);
    e->info.err = &e->error.manager;
    jpeg_mem_dest(&e->info, &e->buffer, &e->size);
    e->info.image_width = static_cast<JDIMENSION>(e->image.width());
    e->info.image_height = static_cast<JDIMENSION>(e->image.height());
    e->info.input_components = 4;
    e->info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e->info);
    if (e->grayscale) jpeg_set_colorspace(&e->info, JCS_GRAYSCALE);
    jpeg_set_quality(&e->info, e->quality, TRUE);
    if (e->progressive) jpeg_simple_progression(&e->info);
    // jpeg_set_defaults gives the brightness component factors of 2 and the colour components 1,
    // which halves the colour resolution. Lowering the first to 1 makes them equal. A grey picture
    // has no colour components to match.
    if (e->fullChroma && !e->grayscale) e->info.comp_info[0].h_samp_factor = e->info.comp_info[0].v_samp_factor = 1;
    e->info.density_unit = 1;
    // The reverse of SetResolution: 3780 dots per metre is 96.01 and is written as 96. The lower
    // limit avoids a density of 0, which SetResolution would ignore on reading.
    e->info.X_density = static_cast<UINT16>(std::clamp<long long>(Rnd(e->image.dotsPerMeterX() * 0.0254), 1, 65535));
    e->info.Y_density = static_cast<UINT16>(std::clamp<long long>(Rnd(e->image.dotsPerMeterY() * 0.0254), 1, 65535));
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < e->info.image_height) {
        JSAMPROW row = const_cast<uchar*>(e->image.constScanLine(static_cast<int>(e->info.next_scanline)));
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    jpeg_finish_compress(&e->info);
    return true;
}

}  // namespace

QImage DecodeJpeg(const std::string& bytes, const TJpegDecodeOptions& options)
{
    if (bytes.empty()) RaiseJpegError("the file is empty");
    auto decoder = std::make_unique<TJpegDecoder>();
    InstallErrorHandler(decoder->error);
    decoder->bytes = &bytes;
    decoder->options = options;
    const bool ok = RunDecoder(decoder.get());
    // Releases libjpeg's own memory before any of the raises below can leave the function.
    jpeg_destroy_decompress(&decoder->info);
    if (decoder->tooLarge) RaiseJpegError("the picture is too large");
    // Raises for a picture over the budget; counts a decoded one.
    if (ok || decoder->overBudget)
        TReadBudget::Spend(TReadItem::PicturePixels,
                           decoder->overBudget ? decoder->overBudget : std::int64_t{decoder->image.width()} * decoder->image.height());
    if (!ok) RaiseJpegError(decoder->error.message);
    if (decoder->error.prematureEnd) RaiseJpegError("Premature end of JPEG file");
    return std::move(decoder->image);
}

std::string EncodeJpeg(const QImage& image, int quality, bool progressive, bool grayscale, bool fullChroma)
{
    if (image.isNull()) RaiseJpegError("the picture is empty");
    auto encoder = std::make_unique<TJpegEncoder>();
    InstallErrorHandler(encoder->error);
    encoder->image = image.convertToFormat(QImage::Format_RGB32);
    encoder->quality = std::clamp(quality, 1, 100);
    encoder->progressive = progressive;
    encoder->grayscale = grayscale;
    encoder->fullChroma = fullChroma;
    const bool ok = RunEncoder(encoder.get());
    jpeg_destroy_compress(&encoder->info);
    std::string data;
    if (ok) data.assign(reinterpret_cast<const char*>(encoder->buffer), encoder->size);
    // The memory destination allocates its buffer with malloc, so it is given back with free,
    // after the bytes have been copied out.
    std::free(encoder->buffer);
    if (!ok) RaiseJpegError(encoder->error.message);
    return data;
}

// ---------------------------------------------------------------- the graphic

TJpegDecodeOptions TJPEGImage::DecodeOptions() const
{
    TJpegDecodeOptions options = options_;
    // The pixel format alone decides whether a palette is made; a Colors value in options_ has no
    // effect here.
    options.Colors = pixelFormat_ == jf8Bit ? paletteColors_ : 0;
    return options;
}

const QImage& TJPEGImage::Image() const
{
    // An image given by SetImage is returned as it is: scale, grey and palette settings act only
    // on pictures decoded from bytes.
    if (data_.empty()) return source_;
    if (decoded_.isNull()) decoded_ = DecodeJpeg(data_, DecodeOptions());
    return decoded_;
}

void TJPEGImage::SetImage(const QImage& image)
{
    source_ = image;
    data_.clear();
    DropDecoded();
}

void TJPEGImage::LoadFromStream(TStream& stream)
{
    std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(0, stream.Remaining())), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    // Decoding into a local first means that bad data raises before any member changes, and the
    // picture held so far stays.
    QImage decoded = DecodeJpeg(bytes, DecodeOptions());
    data_ = std::move(bytes);
    source_ = QImage();
    decoded_ = std::move(decoded);
}

void TJPEGImage::SaveToStream(TStream& stream) const
{
    // Bytes that were loaded or compressed go out unchanged, so a new quality has no effect on
    // them before Compress is called. An image not yet compressed is encoded for this call only.
    if (data_.empty() && !source_.isNull()) {
        stream.WriteString(EncodeJpeg(source_, quality_, progressive_, options_.Grayscale));
        return;
    }
    stream.WriteString(data_);
}

void TJPEGImage::Compress()
{
    // This is the picture as Image returns it, so for stored bytes a reduced scale, palette or
    // grey setting is carried into the new data.
    const QImage picture = Image();
    if (picture.isNull()) return;
    data_ = EncodeJpeg(picture, quality_, progressive_, options_.Grayscale);
    source_ = QImage();
    DropDecoded();
}

void TJPEGImage::DropDecoded()
{
    decoded_ = QImage();
}

void TJPEGImage::SetScale(TJPEGScale value)
{
    if (options_.Scale == value) return;
    options_.Scale = value;
    DropDecoded();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat value)
{
    if (pixelFormat_ == value) return;
    pixelFormat_ = value;
    DropDecoded();
}

void TJPEGImage::SetPaletteColors(int value)
{
    // Limited before the comparison, so asking for 1000 while 256 is held counts as no change and
    // keeps the decoded picture.
    value = std::clamp(value, 2, 256);
    if (paletteColors_ == value) return;
    paletteColors_ = value;
    DropDecoded();
}

void TJPEGImage::SetGrayscale(bool value)
{
    if (options_.Grayscale == value) return;
    options_.Grayscale = value;
    DropDecoded();
}

void TJPEGImage::SetPerformance(TJPEGPerformance value)
{
    if (Performance() == value) return;
    options_.Fast = value == jpBestSpeed;
    DropDecoded();
}

void TJPEGImage::SetCompressionQuality(int value)
{
    quality_ = std::clamp(value, 1, 100);
}
