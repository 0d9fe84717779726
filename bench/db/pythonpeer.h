#pragma once
// python3 as the peer of a benchmark in the same run: it runs a script that prints the seconds
// of its own timed part (and any other words after them) on its first line.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>

struct PeerRun
{
    double seconds = -1; // -1: python3 did not run
    QString rest;        // what follows the seconds on the line (a result to compare)
};

inline PeerRun RunPython(const QString& script)
{
    PeerRun run;
    QProcess peer;
    peer.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script});
    if (!peer.waitForFinished(-1) || peer.exitCode() != 0) {
        std::fprintf(stderr, "python3 failed: %s\n", peer.readAllStandardError().trimmed().constData());
        return run;
    }
    const QStringList words =
        QString::fromUtf8(peer.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    run.seconds = words.value(0).toDouble();
    run.rest = words.mid(1).join(QLatin1Char(' '));
    return run;
}
