#include "window/desktopguard.h"

#include "window/commandline.h"
#include "window/language.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

// A message held back, with copies of the context's texts it points at.
struct HeldMessage
{
    QtMsgType type;
    QByteArray file;
    QByteArray function;
    QByteArray category;
    int line;
    QString text;
};

QList<HeldMessage> &heldMessages()
{
    static QList<HeldMessage> held;
    return held;
}

void holdOrLeave(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        // Returning would abort: the toolkit found no display to start on.
        // The application already stands far enough to take a translation.
        const Language language;
        std::fputs(CommandLine::noDesktopText().toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages().append({type, context.file, context.function, context.category, context.line,
                           text});
}

} // namespace

DesktopGuard::DesktopGuard()
    : m_previous(qInstallMessageHandler(&holdOrLeave))
{
}

DesktopGuard::~DesktopGuard()
{
    qInstallMessageHandler(m_previous);
    const QList<HeldMessage> held = std::exchange(heldMessages(), {});
    for (const HeldMessage &message : held) {
        const QMessageLogContext context(message.file.constData(), message.line,
                                         message.function.constData(),
                                         message.category.constData());
        qt_message_output(message.type, context, message.text);
    }
}
