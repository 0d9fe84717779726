#pragma once

#include <QString>
#include <QTemporaryDir>

// A folder where writes really fail, for tests of what a failed save leaves behind.
//
// Where the process may mount (root), the folder is a small tmpfs of its own: leaveFree()
// fills it up to the given number of bytes and makeReadOnly() remounts it read-only. Where
// it may not, a file-size limit with SIGXFSZ ignored stands in for the full disk (no file
// written from then on may grow beyond the bytes left), and the folder's write permission
// is taken away for read-only.
class ConstrainedFolder
{
public:
    ConstrainedFolder();
    ~ConstrainedFolder();
    ConstrainedFolder(const ConstrainedFolder&) = delete;
    ConstrainedFolder& operator=(const ConstrainedFolder&) = delete;

    QString path() const { return m_dir.path() + QStringLiteral("/fs"); }
    bool isValid() const { return m_valid; }
    bool isOwnFilesystem() const { return m_mounted; }

    // From now on a new file can take about `bytes` bytes, not more.
    void leaveFree(qint64 bytes);
    // Gives the space back.
    void release();
    // Returns whether writes in the folder really fail now (a privileged process that may
    // not mount writes through any permission).
    bool makeReadOnly();
    void makeWritable();

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    bool m_mounted = false;
    bool m_limited = false;
    bool m_readOnly = false;
    qint64 m_savedLimit = -1;
};
