#pragma once

#include <QString>
#include <QStringList>

// What the In-Memory settings frame reads of the editor that embeds it (the table, the
// materialized view and the tablespace editors, and through the partition dialog the editor
// that opened it). The editors implement it next to their window class.
class IInMemoryHost
{
public:
    virtual ~IInMemoryHost() = default;

    // The editor's schema and name boxes (the tablespace editor: an empty schema).
    virtual QString InMemorySchema() const = 0;
    virtual QString InMemoryObjectName() const = 0;
    // The table editor's column definition grid, one row per grid row from row 1 with its
    // empty last row: name, type text, size, mandatory mark, default, comment. Other editors:
    // none.
    virtual QList<QStringList> InMemoryColumnDefinitions() const { return {}; }
    // PCTFREE and INITRANS of the editor's storage page.
    virtual int InMemoryPctFree() const { return 10; }
    virtual int InMemoryIniTrans() const { return 1; }
    // The materialized view editor shows its source page ("ソース").
    virtual bool InMemorySourcePageActive() const { return false; }
};
