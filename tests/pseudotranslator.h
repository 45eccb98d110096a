#pragma once

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTranslator>
#include <QXmlStreamReader>

// A made-up language in which every text of a Linguist file reads half as
// long again, with accents and in brackets: "Copy" reads "[Çóþý~~]". What the
// program shows without brackets did not go through tr(); what is clipped
// would be clipped in a longer language. Placeholders (%1, %n) and access
// keys (&x) stay as they are.
class PseudoTranslator : public QTranslator
{
public:
    // Reads the source texts of `tsFile`; false if it cannot.
    bool loadSources(const QString &tsFile)
    {
        QFile file(tsFile);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QXmlStreamReader xml(&file);
        QString context, source, comment;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"name")
                context = xml.readElementText();
            else if (xml.name() == u"message")
                source.clear(), comment.clear();
            else if (xml.name() == u"source")
                source = xml.readElementText();
            else if (xml.name() == u"comment")
                comment = xml.readElementText();
            else if (xml.name() == u"translation")
                m_texts.insert(key(context, source, comment), pseudo(source));
        }
        return !xml.hasError() && !m_texts.isEmpty();
    }

    QString translate(const char *context, const char *source, const char *disambiguation,
                      int) const override
    {
        return m_texts.value(key(QString::fromUtf8(context), QString::fromUtf8(source),
                                 QString::fromUtf8(disambiguation)));
    }

    bool isEmpty() const override { return m_texts.isEmpty(); }

    static QString pseudo(const QString &text)
    {
        static const QString plain = QStringLiteral("aceinouyACEINOUY");
        static const QString accented = QStringLiteral("áçéîñöüýÅÇÉÎÑÖÜÝ");
        static const QRegularExpression kept(QStringLiteral("%L?\\d+|%n|&."));
        QString out = QStringLiteral("[");
        qsizetype at = 0;
        for (auto match = kept.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch next = match.next();
            for (QChar c : text.mid(at, next.capturedStart() - at))
                out += plain.contains(c) ? accented.at(plain.indexOf(c)) : c;
            out += next.captured();
            at = next.capturedEnd();
        }
        for (QChar c : text.mid(at))
            out += plain.contains(c) ? accented.at(plain.indexOf(c)) : c;
        // Half as long again, the brackets included.
        const qsizetype length = (text.size() * 3 + 1) / 2;
        out += QString(std::max<qsizetype>(1, length - out.size() - 1), u'~');
        return out + u']';
    }

private:
    static QString key(const QString &context, const QString &source, const QString &comment)
    {
        return context + u'\x1f' + source + u'\x1f' + comment;
    }

    QHash<QString, QString> m_texts;
};
