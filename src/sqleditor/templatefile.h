#pragma once
// The SQL template file: categories ("%%%" lines), templates ("【 name 】" lines) with the
// body lines after them, and references "<name>" from a body to other templates.

#include <QList>
#include <QString>
#include <QStringList>

struct TqzTemplateNode
{
    QString Caption;
    bool IsCategory = false;
    QList<TqzTemplateNode> Children;
};

class TqzTemplateFile
{
public:
    void SetLines(const QStringList& lines);
    const QStringList& Lines() const { return m_lines; }

    static bool IsCategoryLine(const QString& line);
    static bool IsTemplateLine(const QString& line);
    static QString CategoryCaption(const QString& line);
    // The text from the third character up to the first " 】"; empty without one.
    static QString TemplateName(const QString& line);

    // The header line of the first template of that name, compared without regard to case;
    // -1 when there is none.
    int HeaderLine(const QString& name) const;

    // The header and body lines of the template, then of every template it refers to, depth
    // first; each template once, so references that loop end. Empty for an unknown name.
    QStringList TemplateText(const QString& name) const;

    // Categories as root nodes with their templates below; a template before any category is
    // a root node of its own. With a filter, templates whose text does not contain it
    // (case-sensitive) are left out; categories stay, empty or not.
    QList<TqzTemplateNode> Tree(const QString& filter) const;

private:
    void Collect(int headerLine, QList<int>& recorded) const;

    QStringList m_lines;
    QStringList m_names; // in file order
    QList<int> m_headers;
};
