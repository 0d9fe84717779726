#include "constrainedfolder.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kFiller = "/.filler";

} // namespace

ConstrainedFolder::ConstrainedFolder()
{
    if (!m_dir.isValid() || !QDir().mkpath(path()))
        return;
    m_mounted = ::mount("tmpfs", QFile::encodeName(path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=1m,mode=0700") == 0;
    m_valid = true;
}

ConstrainedFolder::~ConstrainedFolder()
{
    release();
    makeWritable();
    if (m_mounted)
        ::umount2(QFile::encodeName(path()).constData(), MNT_DETACH);
}

void ConstrainedFolder::leaveFree(qint64 bytes)
{
    if (!m_mounted) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        m_savedLimit = static_cast<qint64>(limit.rlim_cur);
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        m_limited = true;
        return;
    }
    // Fill every page, then give back exactly the pages asked for.
    const QByteArray filler = QFile::encodeName(path() + QString::fromLatin1(kFiller));
    const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const QByteArray block(4096, 'f');
    off_t size = 0;
    for (;;) {
        const ssize_t n = ::write(fd, block.constData(), block.size());
        if (n <= 0)
            break;
        size += n;
    }
    ::ftruncate(fd, size > bytes ? size - bytes : 0);
    ::close(fd);
}

void ConstrainedFolder::release()
{
    if (m_limited) {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = static_cast<rlim_t>(m_savedLimit);
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        m_limited = false;
    }
    if (m_mounted)
        QFile::remove(path() + QString::fromLatin1(kFiller));
}

bool ConstrainedFolder::makeReadOnly()
{
    const QByteArray dir = QFile::encodeName(path());
    if (m_mounted)
        m_readOnly = ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    else
        m_readOnly = ::chmod(dir.constData(), 0500) == 0;
    const QByteArray probe = dir + "/.probe";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0)
        return m_readOnly;
    ::close(fd);
    ::unlink(probe.constData());
    return false;
}

void ConstrainedFolder::makeWritable()
{
    if (!m_readOnly)
        return;
    const QByteArray dir = QFile::encodeName(path());
    if (m_mounted)
        ::mount(nullptr, dir.constData(), nullptr, MS_REMOUNT, "size=1m,mode=0700");
    else
        ::chmod(dir.constData(), 0700);
    m_readOnly = false;
}
