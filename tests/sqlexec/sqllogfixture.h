#pragma once

// A work folder of its own per test, with the history options of a first start, and file
// helpers for the history and favourites files in it.

#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "sqlexec/sqllogindex.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <ostream>

class SQLLogTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        InitializeCommonServices();
        work = folders.root() + QStringLiteral("/work/");
        AppOption.TempDir = work;
        AppOption.Encoding = 2;
        AppOption.SQLBuf = 32;
    }
    void TearDown() override
    {
        RestoreFileAccess();
        FinalizeCommonServices();
    }

    QString Path(const QString& name) const { return work + name; }
    QByteArray Bytes(const QString& name) const { return TestEnv::readFile(Path(name)); }
    QStringList Lines(const QString& name) const { return LoadLinesFromFile(Path(name), GetFileEncoding()); }
    bool Exists(const QString& name) const { return QFile::exists(Path(name)); }
    void Write(const QString& name, const QStringList& lines,
               const TqzTextEncoding& encoding = TqzTextEncoding(TextEncodingKind::Utf8))
    {
        QDir().mkpath(work);
        SaveLinesToFile(lines, Path(name), encoding);
    }
    // The index files as the history writers would leave them (UTF-8 with its mark).
    void WriteHistory(const QStringList& index)
    {
        Write(QStringLiteral("SQLLOG.IDX"), index);
        for (const QString& name : index)
            Write(name, {QStringLiteral("SELECT '%1' FROM DUAL").arg(name)});
    }

    // Makes a file unreadable for this process. A superuser reads any file, so the thread
    // also gives up the capabilities that let it (given back afterwards). False when the
    // file stays readable.
    bool MakeUnreadable(const QString& name)
    {
        QFile::setPermissions(Path(name), QFileDevice::WriteOwner);
        if (::geteuid() == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            ::syscall(SYS_capget, &header, m_caps);
            __user_cap_data_struct lowered[2] = {m_caps[0], m_caps[1]};
            lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
            m_lowered = ::syscall(SYS_capset, &header, lowered) == 0;
        }
        QFile probe(Path(name));
        return !probe.open(QIODevice::ReadOnly);
    }
    void RestoreFileAccess()
    {
        if (!m_lowered)
            return;
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        ::syscall(SYS_capset, &header, m_caps);
        m_lowered = false;
    }

    QString work;

private:
    __user_cap_data_struct m_caps[2] = {};
    bool m_lowered = false;
};
