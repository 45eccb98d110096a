#pragma once

#include <QLocale>
#include <QTranslator>

// The program's texts, and Qt's own (the standard buttons), in the language
// of `locale`, for as long as this lives. Kelvarn's translations are built
// into the program; Qt's come from the system's Qt translations, if there.
// English, the C locale and a language without a translation show the
// program's own English texts.
class Language
{
public:
    explicit Language(const QLocale &locale = QLocale::system());
    ~Language();

    Language(const Language &) = delete;
    Language &operator=(const Language &) = delete;

    // Whether Kelvarn has a translation for the locale.
    bool isTranslated() const { return m_translated; }

private:
    QTranslator m_own;
    QTranslator m_qt;
    bool m_translated = false;
    bool m_qtTranslated = false;
};
