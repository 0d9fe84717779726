#pragma once

// Dates of a SQL*Loader DATE field read without the database: a mask made of YYYY, MM, DD,
// HH24, MI, SS and separators, each number written in full. Any other mask, or a value that
// does not fit it exactly, is left to the database's TO_DATE, which also says why it is wrong.

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class TLoaderDateMask
{
public:
    // Empty when the mask is not one of the plain kind.
    static std::optional<TLoaderDateMask> FromMask(const QString& mask);

    // The value when it fits the mask exactly and is a valid date and time.
    std::optional<QDateTime> Read(QStringView text) const;

private:
    enum class Part { Year, Month, Day, Hour, Minute, Second, Literal };
    struct Element
    {
        Part Kind;
        QChar Literal;
    };
    std::vector<Element> m_elements;
};
