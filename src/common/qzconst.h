#pragma once

#include <QString>

#include <array>

// Constants that screens of several subsystems share.

inline constexpr qint64 SizeKB = 1024;
inline constexpr qint64 SizeMB = SizeKB * 1024;
inline constexpr qint64 SizeGB = SizeMB * 1024;
inline constexpr qint64 SizeTB = SizeGB * 1024;

// The column types written with a size.
inline constexpr std::array<const char*, 7> SizedDataTypes = {"CHAR",      "FLOAT", "NCHAR",   "NUMBER",
                                                              "NVARCHAR2", "RAW",   "VARCHAR2"};

// File-dialog filters.
inline const QString SFilterSQLFiles = QStringLiteral("SQLファイル(*.sql)|*.sql");
inline const QString SFilterAllFiles = QStringLiteral("すべてのファイル(*.*)|*.*");

// The version taken for a definition document without a readable version, so that readers
// of the versions they know refuse it.
inline constexpr double DefaultDocVersion = 99.9;
