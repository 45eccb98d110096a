// Build-time tool that turns the icon's XPM drawings into the files the
// platforms want:
//   kelvarn-icontool ico <out.ico> <bits>:<drawing> ...   (bits 1 or 4)
//   kelvarn-icontool png <out.png> <size> <drawing>
// The .ico is written here byte by byte, because Qt's own ICO writer only
// writes 32-bit images and the 1-bit and 4-bit ones need palettes and masks.

#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

// The 16-colour palette in its usual index order, and black and white for 1 bit.
QList<QRgb> paletteFor(int bits)
{
    if (bits == 1)
        return {0x000000, 0xFFFFFF};
    return {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
            0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
}

int fail(const QString &message)
{
    std::fprintf(stderr, "kelvarn-icontool: %s\n", qPrintable(message));
    return 1;
}

// One picture reduced to palette indices and a transparency mask.
struct IndexedImage
{
    int width = 0;
    int height = 0;
    int bits = 0;               // 1 or 4
    QList<int> indices;         // row by row, top row first
    QList<bool> transparent;
};

// Maps every pixel of a drawing onto the palette; a colour outside the
// palette (or outside black and white for 1 bit) is a drawing mistake.
std::optional<IndexedImage> indexDrawing(const QString &path, int bits, QString *error)
{
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        *error = QStringLiteral("cannot read %1").arg(path);
        return std::nullopt;
    }
    const QList<QRgb> palette = paletteFor(bits);
    IndexedImage result{image.width(), image.height(), bits, {}, {}};
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool clear = qAlpha(pixel) == 0;
            int index = -1;
            if (clear) {
                index = 0;  // black under a set mask bit leaves the screen as it is
            } else if (qAlpha(pixel) == 255) {
                index = int(palette.indexOf(pixel & 0xFFFFFF));
            }
            if (index < 0) {
                *error = QStringLiteral("%1: pixel (%2, %3) has colour %4, not in the %5-colour palette")
                             .arg(path).arg(x).arg(y)
                             .arg(QColor::fromRgba(pixel).name(QColor::HexArgb))
                             .arg(palette.size());
                return std::nullopt;
            }
            result.indices.append(index);
            result.transparent.append(clear);
        }
    }
    return result;
}

void putU16(QByteArray &out, quint32 value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void putU32(QByteArray &out, quint32 value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

// Bitmap rows are padded to whole 32-bit words.
int rowBytes(int width, int bits)
{
    return (width * bits + 31) / 32 * 4;
}

// One icon image: BITMAPINFOHEADER (height doubled for the mask), palette,
// colour bitmap, then the AND mask; both bitmaps run bottom row first.
QByteArray bitmapOf(const IndexedImage &image)
{
    const int colourRow = rowBytes(image.width, image.bits);
    const int maskRow = rowBytes(image.width, 1);
    const QList<QRgb> palette = paletteFor(image.bits);

    QByteArray out;
    putU32(out, 40);
    putU32(out, image.width);
    putU32(out, image.height * 2);
    putU16(out, 1);
    putU16(out, image.bits);
    putU32(out, 0);  // BI_RGB
    putU32(out, (colourRow + maskRow) * image.height);
    putU32(out, 0);
    putU32(out, 0);
    putU32(out, palette.size());
    putU32(out, 0);
    for (const QRgb rgb : palette) {
        out.append(char(qBlue(rgb)));
        out.append(char(qGreen(rgb)));
        out.append(char(qRed(rgb)));
        out.append('\0');
    }

    const auto appendRows = [&](int bytesPerRow, int bits, auto valueAt) {
        for (int y = image.height - 1; y >= 0; --y) {
            QByteArray row(bytesPerRow, '\0');
            for (int x = 0; x < image.width; ++x) {
                const int bit = x * bits;
                const int shift = 8 - bits - bit % 8;  // leftmost pixel in the high bits
                row[bit / 8] = char(row[bit / 8] | (valueAt(y * image.width + x) << shift));
            }
            out.append(row);
        }
    };
    appendRows(colourRow, image.bits, [&](int i) { return image.indices[i]; });
    appendRows(maskRow, 1, [&](int i) { return image.transparent[i] ? 1 : 0; });
    return out;
}

QByteArray icoOf(const QList<IndexedImage> &images)
{
    QByteArray out;
    putU16(out, 0);
    putU16(out, 1);  // icon, not cursor
    putU16(out, images.size());

    QList<QByteArray> bitmaps;
    for (const IndexedImage &image : images)
        bitmaps.append(bitmapOf(image));
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        out.append(char(images[i].width));
        out.append(char(images[i].height));
        out.append(char(images[i].bits == 1 ? 2 : 16));
        out.append('\0');
        putU16(out, 1);
        putU16(out, images[i].bits);
        putU32(out, bitmaps[i].size());
        putU32(out, offset);
        offset += bitmaps[i].size();
    }
    for (const QByteArray &bitmap : bitmaps)
        out.append(bitmap);
    return out;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

int writeIco(const QString &out, const QStringList &entries)
{
    QList<IndexedImage> images;
    for (const QString &entry : entries) {
        const qsizetype colon = entry.indexOf(u':');
        const int bits = entry.left(colon).toInt();
        if (colon < 0 || (bits != 1 && bits != 4))
            return fail(QStringLiteral("'%1' is not <bits>:<drawing> with 1 or 4 bits").arg(entry));
        QString error;
        const std::optional<IndexedImage> image = indexDrawing(entry.mid(colon + 1), bits, &error);
        if (!image)
            return fail(error);
        if (image->width > 255 || image->height > 255)
            return fail(QStringLiteral("%1 is larger than an .ico entry can say").arg(entry));
        images.append(*image);
    }
    if (images.isEmpty())
        return fail(QStringLiteral("an .ico needs at least one image"));
    if (!writeFile(out, icoOf(images)))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

// Scales by whole multiples only, pixel for pixel, so the drawing stays sharp.
int writePng(const QString &out, int size, const QString &drawing)
{
    const QImage image(drawing);
    if (image.isNull())
        return fail(QStringLiteral("cannot read %1").arg(drawing));
    if (size <= 0 || size % image.width() != 0 || image.width() != image.height())
        return fail(QStringLiteral("%1 cannot be scaled to %2 x %2 by a whole factor").arg(drawing).arg(size));
    const QImage scaled = image.convertToFormat(QImage::Format_ARGB32)
                              .scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!scaled.save(out, "PNG"))
        return fail(QStringLiteral("cannot write %1").arg(out));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));

    if (args.size() >= 3 && args[0] == u"ico")
        return writeIco(args[1], args.mid(2));
    if (args.size() == 4 && args[0] == u"png")
        return writePng(args[1], args[2].toInt(), args[3]);
    return fail(QStringLiteral("usage: kelvarn-icontool ico <out.ico> <bits>:<drawing> ...\n"
                               "       kelvarn-icontool png <out.png> <size> <drawing>"));
}
