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
bool breaksOrTurns(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F)
        || c == 0x061C || c == 0x200E || c == 0x200F
        || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
        || c == 0x2028 || c == 0x2029;
}

// The default-ignorable code points that are not format characters, which
// QChar cannot tell: a font draws them as nothing, or as a blank.
struct Range
{
    char32_t first, last;
};
constexpr Range ignorableBeyondFormat[] = {
    {0x034F, 0x034F},   // combining grapheme joiner
    {0x115F, 0x1160},   // Hangul choseong and jungseong fillers
    {0x17B4, 0x17B5},   // Khmer inherent vowels
    {0x180B, 0x180F},   // Mongolian free variation selectors
    {0x2065, 0x2065},   // reserved among the invisible operators
    {0x3164, 0x3164},   // Hangul filler
    {0xFE00, 0xFE0F},   // variation selectors
    {0xFFA0, 0xFFA0},   // halfwidth Hangul filler
    {0xFFF0, 0xFFF8},   // reserved before the specials
    {0xE0000, 0xE0FFF}, // tags and variation selectors supplement, and what is reserved there
};

// Characters that show as nothing, or as something other than themselves:
// format characters (zero-width spaces and joiners, the soft hyphen, the
// byte order mark, tags...), the other default-ignorable code points,
// private-use characters, whose look each font makes up, and noncharacters.
bool hides(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Format || category == QChar::Other_PrivateUse
        || QChar::isNonCharacter(c))
        return true;
    for (const Range &range : ignorableBeyondFormat) {
        if (c >= range.first && c <= range.last)
            return true;
    }
    return false;
}

bool isMark(char32_t c)
{
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
        || category == QChar::Mark_Enclosing;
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
    bool escaped = false; // the last thing shown was an escape
    for (qsizetype at = 0; at < name.size();) {
        const CodePoint point = decodeAt(name, at);
        if (point.length == 0) {
            out += QStringLiteral("\\x") + hex(uchar(name.at(at)), 2);
            ++at;
            escaped = true;
            continue;
        }
        at += point.length;
        const char32_t c = point.value;
        // A combining mark with nothing of the name before it to sit on
        // would sit on what stands before the name, or on an escape.
        const bool bare = out.isEmpty() || out.endsWith(u'/') || escaped;
        escaped = true;
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (c < 0x80 && breaksOrTurns(c))
            out += QStringLiteral("\\x") + hex(c, 2);
        else if (breaksOrTurns(c) || hides(c) || (bare && isMark(c)))
            out += c <= 0xFFFF ? QStringLiteral("\\u") + hex(c, 4) : QStringLiteral("\\U") + hex(c, 8);
        else {
            out += QStringView(QChar::fromUcs4(c));
            escaped = false;
        }
    }
    return out;
}

QString isolated(const QString &shown)
{
    return QChar(0x2068) + shown + QChar(0x2069);
}

} // namespace navigation
