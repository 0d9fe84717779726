#pragma once

// The per-object settings file of the work folder as the data frame uses it: the record
// grid's column widths in section "COLWIDTH_V" (key: the column's title caption) and the
// transposed grid's default column width under "(ALL)" of "COLWIDTH_H". The file holds other
// sections too (the WHERE history of the table editor); they are written back unchanged.

#include <QString>
#include <QStringList>

class TDataColumnWidthFile
{
public:
    // The file of an object named owner "." table, in the work folder.
    static QString PathOf(const QString& tableName);

    // Reads the file; a missing or unreadable file holds nothing.
    explicit TDataColumnWidthFile(const QString& path);

    // The stored width, or 0 when none is stored (values below 1 count as none).
    int Width(const QString& section, const QString& key) const;
    void SetWidth(const QString& section, const QString& key, int width);
    // Writes the whole file (creating the work folder); raises ETextFileError.
    void Save() const;

private:
    // Index of the section's header line, -1 when absent.
    qsizetype sectionLine(const QString& section) const;

    QString m_path;
    QStringList m_lines;
};
