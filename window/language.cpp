#include "window/language.h"

#include <QCoreApplication>
#include <QLibraryInfo>

Language::Language(const QLocale &locale)
{
    // QTranslator::load() tries each of the locale's UI languages in turn
    // (LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG), from the most
    // specific name to the language alone: pt_BR, then pt.
    m_translated = m_own.load(locale, QStringLiteral("kelvarn"), QStringLiteral("_"),
                              QStringLiteral(":/translations"))
                   && QCoreApplication::installTranslator(&m_own);
    // Qt's own texts only beside a translation of ours, so that an English
    // window never shows a button of Qt's in another language.
    if (m_translated)
        m_qtTranslated = m_qt.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))
                         && QCoreApplication::installTranslator(&m_qt);
}

Language::~Language()
{
    if (m_qtTranslated)
        QCoreApplication::removeTranslator(&m_qt);
    if (m_translated)
        QCoreApplication::removeTranslator(&m_own);
}
