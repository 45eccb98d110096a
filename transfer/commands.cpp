#include "transfer/commands.h"

#include "transfer/failure.h"
#include "transfer/panes.h"
#include "transfer/replacequestion.h"
#include "transfer/transferjob.h"

#include "navigation/filelist.h"
#include "platform/devices/fileinfo.h"
#include "platform/fileops/fileops.h"
#include "platform/devices/reader.h"

#include <QPointer>

#include <optional>

namespace transfer {

namespace {

using MaybeInfo = std::optional<platform::FileInfo>;

} // namespace

Command::Command(Kind kind, const Panes &panes, int pane, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_panes(panes)
    , m_pane(pane)
{
}

Command::~Command()
{
    if (m_read)
        m_read->drop();
}

void Command::start()
{
    // Nothing selected is nothing asked for: no step runs, nothing is said.
    if (m_panes.fileList(m_pane)->selectedName().isEmpty()) {
        endOperation();
        return;
    }
    m_source = m_panes.fullName(m_pane);
    m_target = m_panes.targetName(m_pane);
    if (m_kind == Kind::Erase)
        erase();
    else
        look();
}

// How the transfer may treat the target name: never replacing when it was
// free, so that a file appearing there meanwhile stays; replacing the file
// the user saw once they chose Replace. The step ends here on Skip, when
// both names lead to one file, when the transfer would be refused anyway,
// or when a device does not answer.
void Command::look()
{
    const QByteArray target = m_target;
    m_read = platform::readLater<MaybeInfo>(
        this, target, [target] { return platform::fileInfo(target); },
        [this](std::optional<MaybeInfo> existing) {
            if (!existing)
                fail(CommandError::NoAnswer);
            else if (!*existing)
                transfer(false, nullptr);
            else
                lookAtSource(**existing);
        });
}

void Command::lookAtSource(const platform::FileInfo &existing)
{
    const QByteArray source = m_source;
    m_read = platform::readLater<MaybeInfo>(
        this, source, [source] { return platform::fileInfo(source); },
        [this, existing](std::optional<MaybeInfo> from) {
            if (!from)
                fail(CommandError::NoAnswer);
            else if (!*from)
                fail(std::make_error_code(std::errc::no_such_file_or_directory));
            else if (!(*from)->regular)
                fail(CommandError::NotARegularFile);
            else if ((*from)->sameFileAs(existing))
                fail(CommandError::SameFile);
            else if (existing.directory)
                fail(CommandError::DirectoryInTheWay);
            else
                askReplace(m_panes.fileList(m_pane)->window(), m_target, **from, existing, this,
                           [this, existing](bool replace) {
                               if (replace)
                                   transfer(true, &existing);
                               else
                                   endOperation();
                           });
        });
}

void Command::transfer(bool replacing, const platform::FileInfo *seen)
{
    platform::TransferOrder order;
    order.kind = m_kind == Kind::Copy ? platform::TransferOrder::Kind::Copy
                                      : platform::TransferOrder::Kind::Move;
    order.source = m_source;
    order.target = m_target;
    order.replace = replacing ? platform::Replace::Allowed : platform::Replace::Never;
    if (seen)
        order.seen = *seen;
    order.sourceDevice = m_panes.fileList(m_pane)->device();
    order.targetDevice = m_panes.fileList(Panes::otherPane(m_pane))->device();
    // While the bytes move, the lists do not show the half-made file; the
    // reads at the end show the outcome.
    for (int list : {1, 2})
        m_panes.fileList(list)->setFollowing(false);
    m_job = new TransferJob(std::move(order), this);
    connect(m_job, &TransferJob::finished, this, &Command::transferEnded);
    emit transferStarted(m_job);
    m_job->start();
}

void Command::transferEnded()
{
    m_failure = failureSentence(*m_job);
    endOperation();
}

void Command::erase()
{
    const QByteArray name = m_source;
    const quint64 device = m_panes.fileList(m_pane)->device();
    m_read = platform::readLater<std::error_code>(
        this, name,
        [name, device] {
            return platform::directoryIsOn(name, device)
                       ? platform::removeFile(name)
                       : std::make_error_code(std::errc::no_such_device);
        },
        [this](std::optional<std::error_code> error) {
            if (!error)
                fail(CommandError::NoAnswer);
            else if (*error)
                fail(*error);
            else
                endOperation();
        });
}

void Command::fail(std::error_code error)
{
    m_failure = failureSentence(m_kind, m_source, error);
    endOperation();
}

void Command::endOperation()
{
    if (m_operationEnded)
        return;
    m_operationEnded = true;
    m_read.reset();
    for (int list : {1, 2})
        m_panes.fileList(list)->setFollowing(true);
    emit operationEnded();
    refresh(1);
}

// The left list is read again first, then the right one, each once the one
// before has answered, failed or timed out.
void Command::refresh(int list)
{
    QPointer<Command> self(this);
    m_panes.fileList(list)->refresh([self, list](navigation::ReadEnd) {
        if (!self)
            return;
        if (list == 1)
            self->refresh(2);
        else
            emit self->finished();
    });
}

} // namespace transfer
