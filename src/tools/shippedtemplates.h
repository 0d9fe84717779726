#pragma once

// The report files the program ships in its "xlsdef" folder, made by the program's own
// workbook writer: the dependency matrix's template and a table definition document (its
// report definition and its template).

#include <QString>

inline constexpr char kShippedMatrixTemplate[] = "qzmatrix.xlsx";
inline constexpr char kShippedTableTemplate[] = "qztable.xlsx";

// The name of the shipped table definition ("テーブル定義書"), its file the name + ".def".
QString ShippedTableDefinitionName();

// Writes the three files into the folder, made when missing. Raises EExcelError or
// std::runtime_error when one cannot be written.
void WriteShippedTemplates(const QString& folder);
