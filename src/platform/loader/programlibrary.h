#pragma once

#include <QLibrary>
#include <QMutex>
#include <QString>

// A library of the program's own that is loaded when first needed rather than at start (what
// it links, such as the printing or zip library, then costs nothing to a start that never
// uses it). It is looked for beside the program, where the installed program has it, then at
// the path the build made it at, where tests and benchmarks find it. Loaded once, never
// unloaded; safe to use from several threads.
class TProgramLibrary
{
public:
    // `baseName` is the file name without prefix or suffix ("qs_platform_excel_zip");
    // `builtPath` the full path the build wrote it to.
    TProgramLibrary(QString baseName, QString builtPath);
    TProgramLibrary(const TProgramLibrary&) = delete;
    TProgramLibrary& operator=(const TProgramLibrary&) = delete;

    // The exported function of that name; nullptr when the library or the function cannot be
    // found, and then ErrorText() says which and why.
    QFunctionPointer Resolve(const char* name);
    template <typename Fn> Fn Find(const char* name) { return reinterpret_cast<Fn>(Resolve(name)); }

    // A sentence for the user about why the last Resolve failed.
    QString ErrorText() const;

private:
    bool load();

    const QString m_baseName;
    const QString m_builtPath;
    mutable QMutex m_mutex;
    QLibrary m_library;
    bool m_tried = false;
    QString m_error;
};
