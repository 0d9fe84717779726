#pragma once

// SQL*Plus's substitution variables: the values DEFINE and ACCEPT give, and their references
// "&name" and "&&name" in a statement or command, replaced as text before it runs.

#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TqzSubstitutionVariables
{
public:
    struct Value
    {
        QString text;
        bool number = false; // ACCEPT ... NUMBER: DEFINE lists it as (NUMBER)
    };
    // The answer to a prompt (the next line of input); empty at the end of the input.
    using Asker = std::function<std::optional<QString>(const QString& prompt)>;

    // A name SQL*Plus takes for a variable: letters, digits and "_", "$", "#", not a digit first.
    static bool IsValidName(QStringView name);

    void define(const QString& name, const QString& text, bool number = false);
    void undefine(const QString& name);
    // Null for a variable not defined; names are compared without case.
    const Value* find(const QString& name) const;
    // Every variable, in the order of definition, under its upper-case name.
    const std::vector<std::pair<QString, Value>>& all() const { return m_values; }

    // SET DEFINE: the character that starts a reference ("&"), or off.
    bool enabled() const { return m_enabled; }
    QChar prefix() const { return m_prefix; }
    void setEnabled(bool on) { m_enabled = on; }
    void setPrefix(QChar prefix) { m_prefix = prefix; }

    // The text with every reference replaced: a defined variable by its value; one not
    // defined by the answer asked for with "Enter value for name: ", which "&&" also keeps as
    // the variable's value (the end of the input answers with an empty text). A "." right
    // after a name ends it and is dropped ("&x..sql" with x = a gives "a.sql").
    QString substitute(const QString& text, const Asker& ask);

private:
    std::vector<std::pair<QString, Value>> m_values;
    bool m_enabled = true;
    QChar m_prefix = QLatin1Char('&');
};

// "old   n: line" / "new   n: line" for each line a substitution changed, as SET VERIFY ON
// lists them.
QString SubstitutionVerifyText(const QString& before, const QString& after);
