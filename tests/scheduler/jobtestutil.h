#pragma once

// Shared by the scheduler statement tests: the versions the texts switch at, and small
// builders of expected texts.

#include "scheduler/qzjob.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string>

// 11.1.9999 (below every switch), 11.2.0.0, 11.2.0.1, 11.2.0.2, 12.1.0.1, 12.1.0.2.
inline constexpr std::array<int, 6> kVersions{11019999, 11020000, 11020001, 11020002, 12010001, 12010002};
inline constexpr int kNewest = 12010002;

// Every line followed by CR LF, as the package-call texts are written.
inline QString Crlf(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

inline std::string S(const QString& text)
{
    return text.toStdString();
}

inline QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

inline TJobStructure OneJob(const QString& owner, const QString& name)
{
    TJobStructure job;
    TJobInf inf;
    inf.sSchema = owner;
    inf.sObject = name;
    job.JobInf << inf;
    return job;
}
