// The icon and the version record as the platforms receive them: the .ico
// read back by Qt's own ICO reader, the window icon from the resource, the
// scalable icon as librsvg draws it for desktops, and the Windows resource
// compiled by the MinGW resource compiler.

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <QtEndian>

#include <optional>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins the build's drawings directory with a file name, so every test reads the same source
// drawings.
QString drawing(const char *name)
{
    return QStringLiteral(KELVARN_DRAWINGS_DIR "/") + QLatin1String(name);
}

// Little-endian fields; reading past the end gives 0, which no check accepts.
quint32 u8(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at < data.size() ? quint8(data[at]) : 0;
}

quint32 u16(const QByteArray &data, qsizetype at)
{
    // The bound is checked against the field's last byte, so a 16-bit field starting one byte
    // before the end also reads as 0 rather than running past the buffer.
    return at >= 0 && at + 2 <= data.size() ? qFromLittleEndian<quint16>(data.constData() + at) : 0;
}

quint32 u32(const QByteArray &data, qsizetype at)
{
    return at >= 0 && at + 4 <= data.size() ? qFromLittleEndian<quint32>(data.constData() + at) : 0;
}

// Rounds up to the next multiple of four, as resource entries and version blocks are padded to
// 32-bit boundaries: 5 and 7 both give 8, and 8 stays 8.
qsizetype align4(qsizetype at)
{
    return (at + 3) & ~qsizetype(3);
}

// Where the two images differ, as text for a failure message; empty if equal.
// Transparent pixels match whatever their colour.
QString difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = actual.pixel(x, y);
            const QRgb e = expected.pixel(x, y);
            // A transparent expected pixel still needs a fully transparent actual one; only its
            // colour channels are ignored. Any other pixel must match exactly, alpha included.
            const bool same = qAlpha(e) == 0 ? qAlpha(a) == 0 : a == e;
            if (!same)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x).arg(y).arg(a, 8, 16, QChar(u'0')).arg(e, 8, 16, QChar(u'0'));
        }
    }
    return {};
}

QImage loadDrawing(const char *name)
{
    // Converted to ARGB32 so that pixel() values compare directly with images converted the same
    // way from the .ico, the resources and librsvg.
    return QImage(drawing(name)).convertToFormat(QImage::Format_ARGB32);
}

// One entry of a compiled .res file; all of ours are numbered, not named.
struct Resource
{
    int type = 0;
    // Set to -1 by parseRes when the type or name is a string rather than a number.
    int id = 0;
    QByteArray data;
};

enum ResourceType { RT_ICON = 3, RT_GROUP_ICON = 14, RT_VERSION = 16 };

// Walks the entries in order. Each begins with a 32-bit data size and a 32-bit header size. The
// type and then the name follow, each either 0xFFFF plus a 16-bit number or a zero-terminated
// UTF-16 string. The data begins where the header ends, and a truncated entry ends the walk.
QList<Resource> parseRes(const QByteArray &res)
{
    QList<Resource> resources;
    qsizetype at = 0;
    while (at + 8 <= res.size()) {
        const quint32 dataSize = u32(res, at);
        const quint32 headerSize = u32(res, at + 4);
        // Besides truncation, this stops an entry with both sizes zero from leaving `at` unchanged
        // and looping forever.
        if (headerSize < 8 || at + headerSize + dataSize > quint32(res.size()))
            break;
        qsizetype p = at + 8;
        // Reads one type-or-name field and leaves `p` just past it: the bytes FF FF 10 00 give 16
        // with `p` advanced by 4, while a string gives -1 with `p` past its terminator.
        const auto ordinal = [&]() {
            if (u16(res, p) == 0xFFFF) {
                p += 4;
                return int(u16(res, p - 2));
            }
            while (p < res.size() && u16(res, p) != 0)
                p += 2;
            p += 2;
            return -1;
        };
        const int type = ordinal();
        const int id = ordinal();
        resources.append({type, id, res.mid(at + headerSize, dataSize)});
        // The next entry starts on a 4-byte boundary: a 32-byte header with 22 bytes of data ends
        // at 54, so the next one begins at 56.
        at = align4(at + headerSize + dataSize);
    }
    return resources;
}

// Returns the first entry of that type; with the default id of -1, any id matches, which suits the
// single icon group.
std::optional<Resource> findResource(const QList<Resource> &resources, int type, int id = -1)
{
    for (const Resource &resource : resources) {
        if (resource.type == type && (id < 0 || resource.id == id))
            return resource;
    }
    return std::nullopt;
}

// A node of a VERSIONINFO tree: a key, a value and child nodes.
struct VersionBlock
{
    QString key;
    // Raw bytes of the value: the fixed version record for the root, UTF-16 text for string
    // entries, and language and code page pairs for Translation.
    QByteArray value;
    // True when the block's type field is 1, which marks its value as text rather than binary.
    bool isText = false;
    QList<VersionBlock> children;

    const VersionBlock *child(const QString &name) const
    {
        for (const VersionBlock &block : children) {
            if (block.key == name)
                return &block;
        }
        return nullptr;
    }
    // Reads the value as UTF-16 code units (an odd last byte is dropped by the halving) and strips
    // the trailing NULs stored as terminators, so "1.00" compares equal to the stored string.
    QString text() const
    {
        QString s = QString::fromUtf16(reinterpret_cast<const char16_t *>(value.constData()),
                                       value.size() / 2);
        while (s.endsWith(QChar(u'\0')))
            s.chop(1);
        return s;
    }
};

// A block is its total length, its value length and its type, each 16 bits. A zero-terminated
// UTF-16 key follows, padded to four bytes, then the value, padded again, and then child blocks up
// to the total length. The end is clamped to the buffer, so a length that claims too much cannot
// read past it.
VersionBlock parseVersionBlock(const QByteArray &data, qsizetype at)
{
    const qsizetype end = qMin(at + qsizetype(u16(data, at)), data.size());
    const quint32 valueLength = u16(data, at + 2);
    VersionBlock block;
    block.isText = u16(data, at + 4) == 1;
    qsizetype p = at + 6;
    while (p + 2 <= end && u16(data, p) != 0) {
        block.key += QChar(char16_t(u16(data, p)));
        p += 2;
    }
    // Skips the key's terminator and pads: for "VS_VERSION_INFO" at 0, the 15 characters end at
    // 36, the terminator at 38, and the value starts at 40.
    p = align4(p + 2);
    // A text value's length counts UTF-16 units, a binary one's bytes.
    const qsizetype valueBytes = block.isText ? valueLength * 2 : valueLength;
    block.value = data.mid(p, qMin(valueBytes, end - p));
    p = align4(p + valueBytes);
    // A child must have room for its three header fields, and a zero length stops the loop, since
    // a zero-length child would never move `p` forward.
    while (p + 6 <= end && u16(data, p) != 0) {
        block.children.append(parseVersionBlock(data, p));
        // The next sibling starts at this child's stated length, rounded up to four bytes.
        p = align4(p + u16(data, p));
    }
    return block;
}

} // namespace

class PackagingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void icoDirectory();
    void icoImages_data();
    void icoImages();
    void colourAndMonoShareOutline();
    void windowIcon_data();
    void windowIcon();
    void scalableIconIsPlainSvg();
    void scalableIconMatchesDrawing();

    void fixedVersion();
    void versionStrings_data();
    void versionStrings();
    void iconGroup();

private:
    // The assembled .ico file as bytes; empty if it could not be read, which fails initTestCase.
    QByteArray m_ico;
    // Entries of the compiled resource file; it stays empty when windres failed.
    QList<Resource> m_resources;
    // Set only when windres failed; each resource test checks it first so the compiler's own
    // output appears in that test's failure.
    QString m_resError;
};

void PackagingTest::initTestCase()
{
    m_ico = readAll(QStringLiteral(KELVARN_ICO_FILE));
    QVERIFY2(!m_ico.isEmpty(), "the build did not assemble " KELVARN_ICO_FILE);

    // The resource script is compiled once here; the version tests report a failure.
    QTemporaryDir dir;
    QProcess windres;
    windres.setProcessChannelMode(QProcess::MergedChannels);
    // The host's C preprocessor stands in for the MinGW compiler, which is not needed otherwise.
    windres.start(QStringLiteral("x86_64-w64-mingw32-windres"),
                  {QStringLiteral("--preprocessor=cpp"), QStringLiteral("-i"), QStringLiteral(KELVARN_RC_FILE),
                   QStringLiteral("-O"), QStringLiteral("res"), QStringLiteral("-o"), dir.filePath("kelvarn.res")});
    // The compiler runs without a time limit (-1), and a crash, a nonzero exit and a failure to
    // start are all reported the same way.
    if (!windres.waitForFinished(-1) || windres.exitStatus() != QProcess::NormalExit || windres.exitCode() != 0) {
        m_resError = QStringLiteral("x86_64-w64-mingw32-windres (Debian: binutils-mingw-w64-x86-64) failed: %1 %2")
                         .arg(windres.errorString(), QString::fromLocal8Bit(windres.readAll()));
        return;
    }
    // Read before `dir` goes out of scope at the end of this function and removes the compiled
    // file.
    m_resources = parseRes(readAll(dir.filePath("kelvarn.res")));
}

void PackagingTest::icoDirectory()
{
    // The ICO header: a reserved zero, then the image type, then the image count.
    QCOMPARE(u16(m_ico, 0), 0u);
    QCOMPARE(u16(m_ico, 2), 1u);  // an icon, not a cursor
    QCOMPARE(u16(m_ico, 4), 3u);

    QImageReader reader(QStringLiteral(KELVARN_ICO_FILE), "ico");
    // Qt's reader must see the same number of images as the header states.
    QCOMPARE(reader.imageCount(), 3);
}

void PackagingTest::icoImages_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("bits");

    // Rows follow the image order in the .ico; the index selects both a directory entry and the
    // reader's image.
    QTest::newRow("32x32, 2 colours") << 0 << "kelvarn-32-mono.xpm" << 32 << 1;
    QTest::newRow("32x32, 16 colours") << 1 << "kelvarn-32.xpm" << 32 << 4;
    QTest::newRow("16x16, 16 colours") << 2 << "kelvarn-16.xpm" << 16 << 4;
}

void PackagingTest::icoImages()
{
    QFETCH(int, index);
    QFETCH(QString, source);
    QFETCH(int, size);
    QFETCH(int, bits);

    // The directory follows the 6-byte header in 16-byte entries, so index 2 starts at byte 38.
    const qsizetype entry = 6 + 16 * index;
    QCOMPARE(u8(m_ico, entry), quint32(size));
    QCOMPARE(u8(m_ico, entry + 1), quint32(size));
    // The colour count byte is the palette size: 2 for 1 bit per pixel and 16 for 4 bits.
    QCOMPARE(u8(m_ico, entry + 2), 1u << bits);
    QCOMPARE(u16(m_ico, entry + 4), 1u);
    QCOMPARE(u16(m_ico, entry + 6), quint32(bits));

    // Header, palette, colour rows and mask rows, each row a whole number of words.
    const quint32 colourRow = (size * bits + 31) / 32 * 4;
    const quint32 maskRow = (size + 31) / 32 * 4;
    // For 32x32 at 4 bits, colour rows are 16 bytes and mask rows are 4, so 40 + 64 + 20 * 32 =
    // 744. At 16x16 it is 40 + 64 + 12 * 16 = 296, and the 2-colour image is 40 + 8 + 8 * 32 =
    // 304.
    const quint32 expectedBytes = 40 + 4 * (1u << bits) + (colourRow + maskRow) * size;
    const quint32 bytes = u32(m_ico, entry + 8);
    const quint32 offset = u32(m_ico, entry + 12);
    QCOMPARE(bytes, expectedBytes);
    // The whole image must lie inside the file, so the header checks below read real bytes.
    QVERIFY(offset + bytes <= quint32(m_ico.size()));

    // The image begins with a 40-byte bitmap header, whose width and height must agree with the
    // directory entry.
    QCOMPARE(u32(m_ico, offset), 40u);
    QCOMPARE(u32(m_ico, offset + 4), quint32(size));
    QCOMPARE(u32(m_ico, offset + 8), quint32(2 * size));  // colours and mask
    QCOMPARE(u16(m_ico, offset + 12), 1u);
    QCOMPARE(u16(m_ico, offset + 14), quint32(bits));
    QCOMPARE(u32(m_ico, offset + 16), 0u);  // uncompressed

    QImageReader reader(QStringLiteral(KELVARN_ICO_FILE), "ico");
    QVERIFY(reader.jumpToImage(index));
    const QImage image = reader.read().convertToFormat(QImage::Format_ARGB32);
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    // The decoded icon must equal its source drawing pixel for pixel, apart from the colour of
    // transparent pixels.
    const QImage expected = QImage(drawing(source.toLatin1())).convertToFormat(QImage::Format_ARGB32);
    const QString diff = difference(image, expected);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// The 2-colour image is the same picture as the 16-colour one of its size.
void PackagingTest::colourAndMonoShareOutline()
{
    const QImage mono = loadDrawing("kelvarn-32-mono.xpm");
    const QImage colour = loadDrawing("kelvarn-32.xpm");
    QCOMPARE(mono.size(), colour.size());
    for (int y = 0; y < mono.height(); ++y) {
        // Only transparency is compared, so the outline must match while the colours differ
        // freely.
        for (int x = 0; x < mono.width(); ++x)
            QVERIFY2((qAlpha(mono.pixel(x, y)) == 0) == (qAlpha(colour.pixel(x, y)) == 0),
                     qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
    }
}

void PackagingTest::windowIcon_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("source");

    // Each PNG in Qt's resource system must show the same picture as its XPM drawing.
    QTest::newRow("16") << ":/icons/kelvarn-16.png" << "kelvarn-16.xpm";
    QTest::newRow("32") << ":/icons/kelvarn-32.png" << "kelvarn-32.xpm";
}

void PackagingTest::windowIcon()
{
    QFETCH(QString, resource);
    QFETCH(QString, source);

    const QImage image(resource);
    QVERIFY2(!image.isNull(), qPrintable(resource));
    const QString diff = difference(image.convertToFormat(QImage::Format_ARGB32),
                                    loadDrawing(source.toLatin1()));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
}

// A picture and nothing else: well-formed SVG on the 32 x 32 drawing's grid,
// with no script, no reference to another file and no editor's namespaces.
void PackagingTest::scalableIconIsPlainSvg()
{
    QFile file(drawing("kelvarn.svg"));
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.errorString()));
    // Every element must be in the SVG namespace and be one of these four, which excludes script,
    // images and other elements that could load or run anything.
    const QString svgNamespace = QStringLiteral("http://www.w3.org/2000/svg");
    const QStringList allowed = {QStringLiteral("svg"), QStringLiteral("g"), QStringLiteral("rect"),
                                 QStringLiteral("path")};
    QXmlStreamReader xml(&file);
    int elements = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString where = QStringLiteral("<%1> on line %2").arg(xml.qualifiedName()).arg(xml.lineNumber());
        QVERIFY2(xml.namespaceUri() == svgNamespace, qPrintable(where));
        QVERIFY2(allowed.contains(xml.name()), qPrintable(where));
        for (const QXmlStreamAttribute &attribute : xml.attributes()) {
            // Rejects namespaced attributes, event handlers such as onload, any href and url()
            // references, so the picture cannot pull in anything from outside itself.
            QVERIFY2(attribute.namespaceUri().isEmpty() && !attribute.name().startsWith(u"on")
                         && !attribute.name().contains(u"href") && !attribute.value().contains(u"url("),
                     qPrintable(QStringLiteral("%1: %2").arg(where, attribute.qualifiedName())));
        }
        // Only the first element is checked for the root's size, and the post-increment counts
        // every element for the check below.
        if (elements++ == 0) {
            QCOMPARE(xml.name(), u"svg");
            QCOMPARE(xml.attributes().value(QLatin1String("viewBox")), u"0 0 32 32");
            QCOMPARE(xml.attributes().value(QLatin1String("width")), u"32");
            QCOMPARE(xml.attributes().value(QLatin1String("height")), u"32");
        }
    }
    // The loop also ends on a parse error, so malformed XML fails here rather than passing
    // quietly.
    QVERIFY2(!xml.hasError(), qPrintable(QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString())));
    // The root alone would be an empty picture.
    QVERIFY(elements > 1);
}

// Drawn at 32 pixels by librsvg, as GNOME's icon loader draws it, the
// scalable icon is the 16-colour drawing. Smoothing may change a pixel where
// the drawing changes colour, on a slanted edge, and nowhere else.
void PackagingTest::scalableIconMatchesDrawing()
{
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), qPrintable(dir.errorString()));
    const QString png = dir.filePath(QStringLiteral("kelvarn.png"));
    QProcess rsvg;
    rsvg.setProcessChannelMode(QProcess::MergedChannels);
    // Drawn at 32 pixels so it can be compared with the 32-pixel drawing pixel by pixel.
    rsvg.start(QStringLiteral("rsvg-convert"), {QStringLiteral("--width=32"), QStringLiteral("--height=32"),
                                                QStringLiteral("--output"), png, drawing("kelvarn.svg")});
    QVERIFY2(rsvg.waitForFinished(-1) && rsvg.exitStatus() == QProcess::NormalExit && rsvg.exitCode() == 0,
             qPrintable(QStringLiteral("rsvg-convert (Debian: librsvg2-bin) failed: %1 %2")
                            .arg(rsvg.errorString(), QString::fromLocal8Bit(rsvg.readAll()))));

    const QImage image = QImage(png).convertToFormat(QImage::Format_ARGB32);
    const QImage expected = loadDrawing("kelvarn-32.xpm");
    QCOMPARE(image.size(), expected.size());
    // Each channel may differ by up to 48; where the drawing is transparent, only alpha is
    // compared.
    const auto near = [](QRgb a, QRgb e) {
        const auto close = [](int x, int y) { return qAbs(x - y) <= 48; };
        return close(qAlpha(a), qAlpha(e))
            && (qAlpha(e) == 0 || (close(qRed(a), qRed(e)) && close(qGreen(a), qGreen(e))
                                   && close(qBlue(a), qBlue(e))));
    };
    const auto onEdge = [&expected](int x, int y) {
        // The 3x3 neighbourhood is clipped to the image, so at a corner such as (0, 0) only four
        // pixels are examined.
        const QRect around = QRect(x - 1, y - 1, 3, 3).intersected(expected.rect());
        for (int v = around.top(); v <= around.bottom(); ++v)
            for (int u = around.left(); u <= around.right(); ++u)
                if (expected.pixel(u, v) != expected.pixel(x, y))
                    return true;
        return false;
    };
    QStringList smoothed;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (near(image.pixel(x, y), expected.pixel(x, y)))
                continue;
            const QString where = QStringLiteral("(%1, %2)").arg(x).arg(y);
            // A pixel that is not near its expected value must sit where the drawing changes
            // colour; anything else fails immediately.
            QVERIFY2(onEdge(x, y), qPrintable(QStringLiteral("pixel %1 is %2, expected %3")
                                                  .arg(where)
                                                  .arg(image.pixel(x, y), 8, 16, QChar(u'0'))
                                                  .arg(expected.pixel(x, y), 8, 16, QChar(u'0'))));
            smoothed.append(where);
        }
    }
    // The arrow's head has two slanted edges of six pixels, smoothed on each side.
    QVERIFY2(smoothed.size() <= 24, qPrintable(smoothed.join(u' ')));
}

void PackagingTest::fixedVersion()
{
    // Fails with windres's message if the resource script could not be compiled.
    QVERIFY2(m_resError.isEmpty(), qPrintable(m_resError));
    const std::optional<Resource> version = findResource(m_resources, RT_VERSION, 1);
    QVERIFY(version);
    const VersionBlock root = parseVersionBlock(version->data, 0);
    QCOMPARE(root.key, QStringLiteral("VS_VERSION_INFO"));

    const QByteArray &fixed = root.value;
    // The fixed version record is 52 bytes and starts with its signature.
    QCOMPARE(fixed.size(), 52);
    QCOMPARE(u32(fixed, 0), 0xFEEF04BDu);
    QCOMPARE(u32(fixed, 8), 0x00010000u);   // file version 1.0 ...
    QCOMPARE(u32(fixed, 12), 0x00000000u);  // ... .0.0
    QCOMPARE(u32(fixed, 16), 0x00010000u);  // product version likewise
    QCOMPARE(u32(fixed, 20), 0x00000000u);
    QCOMPARE(u32(fixed, 36), 1u);           // an application

    const VersionBlock *var = root.child(QStringLiteral("VarFileInfo"));
    QVERIFY(var);
    const VersionBlock *translation = var->child(QStringLiteral("Translation"));
    QVERIFY(translation);
    QCOMPARE(u16(translation->value, 0), 0x0409u);  // US English
    QCOMPARE(u16(translation->value, 2), 1200u);    // Unicode
}

void PackagingTest::versionStrings_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    QTest::newRow("file version") << "FileVersion" << "1.00";
    QTest::newRow("product version") << "ProductVersion" << "1.00";
    QTest::newRow("product name") << "ProductName" << "Kelvarn";
    QTest::newRow("internal name") << "InternalName" << "KV";
}

void PackagingTest::versionStrings()
{
    QFETCH(QString, key);
    QFETCH(QString, value);

    QVERIFY2(m_resError.isEmpty(), qPrintable(m_resError));
    const std::optional<Resource> version = findResource(m_resources, RT_VERSION, 1);
    QVERIFY(version);
    const VersionBlock root = parseVersionBlock(version->data, 0);
    const VersionBlock *strings = root.child(QStringLiteral("StringFileInfo"));
    QVERIFY(strings);
    // The string table's key pairs the same US English language and Unicode code page as the
    // Translation value checked in fixedVersion.
    const VersionBlock *table = strings->child(QStringLiteral("040904B0"));
    QVERIFY(table);
    const VersionBlock *entry = table->child(key);
    QVERIFY2(entry, qPrintable(key));
    // A string entry stored as binary would make text() misread its length and contents.
    QVERIFY(entry->isText);
    QCOMPARE(entry->text(), value);
}

// The icon group lists the .ico's three images, and each icon resource holds
// that image's bytes unchanged.
void PackagingTest::iconGroup()
{
    QVERIFY2(m_resError.isEmpty(), qPrintable(m_resError));
    const std::optional<Resource> group = findResource(m_resources, RT_GROUP_ICON);
    QVERIFY(group);
    // The icon group starts with a header laid out like the ICO header: a type of 1 and a count of
    // 3.
    QCOMPARE(u16(group->data, 2), 1u);
    QCOMPARE(u16(group->data, 4), 3u);

    for (int i = 0; i < 3; ++i) {
        // Group entries are 14 bytes rather than 16, because their last field is a 16-bit icon
        // resource number instead of a 32-bit file offset.
        const QByteArray groupEntry = group->data.mid(6 + 14 * i, 14);
        const QByteArray icoEntry = m_ico.mid(6 + 16 * i, 16);
        // Size, colours, planes, bits and byte count are laid out alike in both.
        QCOMPARE(groupEntry.left(12), icoEntry.left(12));
        const std::optional<Resource> icon = findResource(m_resources, RT_ICON, int(u16(groupEntry, 12)));
        QVERIFY(icon);
        // The icon resource must hold exactly the bytes at that image's offset and size in the
        // .ico.
        QCOMPARE(icon->data, m_ico.mid(u32(icoEntry, 12), u32(icoEntry, 8)));
    }
}

// A test without a GUI application, since QImage and QImageReader work on their own.
QTEST_GUILESS_MAIN(PackagingTest)
#include "tst_packaging.moc"
