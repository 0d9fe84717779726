#pragma once

#include <QString>

// Object type codes: one integer per kind of database object, equal to the index of its
// picture in the main window's image list.

inline constexpr int otUser = 2;
inline constexpr int otLoginUser = 3; // the logged-on user; opened like otUser
inline constexpr int otTable = 45;
inline constexpr int otIndex = 46;
inline constexpr int otView = 47;
inline constexpr int otJavaSource = 48;
inline constexpr int otJavaClass = 49;
inline constexpr int otJavaResource = 50;
inline constexpr int otProcedure = 51;
inline constexpr int otFunction = 52;
inline constexpr int otPackage = 53;
inline constexpr int otPackageBody = 54;
inline constexpr int otType = 55;
inline constexpr int otTypeBody = 56;
inline constexpr int otTrigger = 57;
inline constexpr int otSequence = 58;
inline constexpr int otCluster = 59;
inline constexpr int otSynonym = 60;
inline constexpr int otMaterializedView = 61;
inline constexpr int otMaterializedViewLog = 62;
inline constexpr int otRefreshGroup = 63;
inline constexpr int otDatabaseLink = 64;
inline constexpr int otLibrary = 65;
inline constexpr int otConstraint = 66; // the last of the per-owner types 45 to 66
inline constexpr int otProfile = 67;
inline constexpr int otRole = 68;
inline constexpr int otTablespace = 69;
inline constexpr int otRollbackSegment = 70;
inline constexpr int otDirectory = 72;
inline constexpr int otTablePartition = 73;
inline constexpr int otIndexPartition = 74;
inline constexpr int otJob = 97;
inline constexpr int otPdb = 127;
inline constexpr int otTableSubpartition = 129;
inline constexpr int otColumn = 138;
inline constexpr int otJobClass = 161;
inline constexpr int otJobProgram = 162;
inline constexpr int otJobSchedule = 163;
inline constexpr int otJobCredentials = 165;
inline constexpr int otJobFileWatcher = 166;
inline constexpr int otJobDBConnect = 167;
inline constexpr int otJobGroup = 168;
inline constexpr int otJobChain = 169;
inline constexpr int otJobRule = 170;
inline constexpr int otJobStep = 171;
inline constexpr int otJobHistory = 172;

// The code of an object type name as ALL_OBJECTS.OBJECT_TYPE spells it (any case, no
// trimming); -1 for any other text. "USER" gives otUser.
int GetObjectTypeCode(const QString& name);
// The name of a code; empty for codes without a name.
QString GetObjectTypeName(int code);
