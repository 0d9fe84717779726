#pragma once
// The SQL script the editor benchmarks load: statements, comments, long lines that need
// wrapping, tabs and Japanese text, the same bytes for every editor measured.

#include <QByteArray>

// Lines counts the lines made.
inline QByteArray MakeScript(qint64 targetBytes, int& lines)
{
    QByteArray out;
    out.reserve(targetBytes + 256);
    lines = 0;
    quint32 seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    while (out.size() < targetBytes) {
        const int n = lines++;
        switch (next() % 10) {
        case 0:
            out += "-- 売上の集計 " + QByteArray::number(n) + "\r\n";
            break;
        case 1:
            out += "/* block comment " + QByteArray::number(n) + "\r\n   continues here */\r\n";
            ++lines;
            break;
        case 2:
            out += "SELECT t.customer_id, t.order_date, SUM(t.amount) AS total_amount, COUNT(*) AS orders, "
                   "MAX(t.updated_at) FROM sales.orders t WHERE t.status = 'SHIPPED' GROUP BY 1, 2;\r\n";
            break;
        case 3:
            out += "\tUPDATE t" + QByteArray::number(n % 97) +
                   " SET c = 'x''y' WHERE id = " + QByteArray::number(n) + ";\r\n";
            break;
        default:
            out += "SELECT col_" + QByteArray::number(n % 1000) + ", 12.5e-3 FROM tab_" +
                   QByteArray::number(n % 313) + " WHERE id = " + QByteArray::number(n) + ";\r\n";
            break;
        }
    }
    return out;
}
