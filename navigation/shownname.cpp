#include "navigation/shownname.h"

#include <QByteArray>
#include <QString>

namespace navigation {

namespace {

// The code point of the UTF-8 sequence that starts at `at`, and its length
// in bytes; length 0 when the bytes there are not UTF-8.
struct CodePoint
{
    char32_t value = 0;
    int length = 0;
};

CodePoint decodeAt(const QByteArray &bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return i < bytes.size() ? uchar(bytes.at(i)) : uchar(0); };
    const uchar lead = byte(at);
    if (lead < 0x80)
        return {lead, 1};
    // The lead byte tells the length, and the lowest value that length may carry.
    const int length = (lead & 0xE0) == 0xC0   ? 2
                       : (lead & 0xF0) == 0xE0 ? 3
                       : (lead & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (length == 0)
        return {};
    static constexpr char32_t lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t value = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const uchar next = byte(at + i);
        if ((next & 0xC0) != 0x80)
            return {};
        value = value << 6 | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (value < lowest[length] || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return {};
    return {value, length};
}

// Characters that break the line, turn the text around them, or hide
// themselves: control characters, the explicit bidirectional formatting
// characters and marks, and the line and paragraph separators.
bool mustEscape(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)
        || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
        || c == 0x2028 || c == 0x2029;
}

QString hex(uint value, int digits)
{
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QString shownName(const QByteArray &name)
{
    // Every escape starts with a backslash and has one fixed length, and a
    // backslash of the name shows doubled: the text reads back to the bytes
    // one way only, which keeps two names from showing alike.
    QString out;
    out.reserve(name.size());
    for (qsizetype at = 0; at < name.size();) {
        const CodePoint point = decodeAt(name, at);
        if (point.length == 0) {
            out += QStringLiteral("\\x") + hex(uchar(name.at(at)), 2);
            ++at;
            continue;
        }
        at += point.length;
        const char32_t c = point.value;
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (mustEscape(c))
            out += c < 0x80 ? QStringLiteral("\\x") + hex(c, 2) : QStringLiteral("\\u") + hex(c, 4);
        else
            out += QStringView(QChar::fromUcs4(c));
    }
    return out;
}

QString isolated(const QString &shown)
{
    return QChar(0x2068) + shown + QChar(0x2069);
}

} // namespace navigation
