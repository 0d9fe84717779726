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
    enum Part { Year, Month, Day, Hour, Minute, Second, PartCount };
    // Where each number starts in a value (every number has its fixed width), -1 for one the
    // mask leaves out.
    qsizetype m_at[PartCount] = {-1, -1, -1, -1, -1, -1};
    // Per character of a value the lowest and highest it may be: "0" and "9" for a digit, the
    // separator itself for one.
    std::vector<char16_t> m_lowest;
    std::vector<char16_t> m_highest;
};
