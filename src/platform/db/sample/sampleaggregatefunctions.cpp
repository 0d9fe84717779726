#include "platform/db/sample/samplefunctions_p.h"

#include "platform/db/sample/sampledatabase.h"
#include "platform/db/sample/sampledatetime.h"

#include "platform/db/qzdbdriver.h"
#include "platform/db/sample/sampleerrors.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QTimeZone>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace sample {

using namespace sqlfunctions;

namespace {

struct SingleState
{
    int rows;
    sqlite3_value* value;
};

void singleStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, sizeof(SingleState)));
    if (!state)
        return;
    if (++state->rows == 1)
        state->value = sqlite3_value_dup(argv[0]);
}

void singleFinal(sqlite3_context* ctx)
{
    auto* state = static_cast<SingleState*>(sqlite3_aggregate_context(ctx, 0));
    if (!state || state->rows == 0)
        return sqlite3_result_null(ctx);
    if (state->rows > 1) {
        sqlite3_value_free(state->value);
        sqlite3_result_error(ctx, "ORA-01427: single-row subquery returns more than one row", -1);
        return;
    }
    sqlite3_result_value(ctx, state->value);
    sqlite3_value_free(state->value);
}

// LISTAGG(value, separator) WITHIN GROUP (ORDER BY keys): ora_listagg(value, separator,
// key count, then per key its value, descending, NULLs first). The rows are gathered and
// sorted at the end.
struct ListaggRow
{
    QString value;
    std::vector<sqlite3_value*> keys;
};

struct ListaggState
{
    QString separator;
    std::vector<bool> descending, nullsFirst;
    std::vector<ListaggRow> rows;
    ~ListaggState()
    {
        for (ListaggRow& row : rows)
            for (sqlite3_value* key : row.keys)
                sqlite3_value_free(key);
    }
};

void listaggStep(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, sizeof(ListaggState*)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot) {
        *slot = new ListaggState;
        (*slot)->separator = textOf(argv[1]);
        const int keys = sqlite3_value_int(argv[2]);
        for (int k = 0; k < keys; ++k) {
            (*slot)->descending.push_back(sqlite3_value_int(argv[4 + 3 * k]) != 0);
            (*slot)->nullsFirst.push_back(sqlite3_value_int(argv[5 + 3 * k]) != 0);
        }
    }
    if (isNull(argv[0]))
        return;
    ListaggRow row;
    row.value = textOf(argv[0]);
    for (int i = 3; i < argc; i += 3)
        row.keys.push_back(sqlite3_value_dup(argv[i]));
    (*slot)->rows.push_back(std::move(row));
}

void listaggFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<ListaggState**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<ListaggState> state(*slot);
    *slot = nullptr;
    std::stable_sort(state->rows.begin(), state->rows.end(), [&](const ListaggRow& a, const ListaggRow& b) {
        for (size_t k = 0; k < a.keys.size(); ++k) {
            const bool na = sqlite3_value_type(a.keys[k]) == SQLITE_NULL;
            const bool nb = sqlite3_value_type(b.keys[k]) == SQLITE_NULL;
            if (na != nb)
                return na == state->nullsFirst[k];
            const int c = compareValues(a.keys[k], b.keys[k]);
            if (c != 0)
                return state->descending[k] ? c > 0 : c < 0;
        }
        return false;
    });
    if (state->rows.empty())
        return sqlite3_result_null(ctx);
    QStringList values;
    for (const ListaggRow& row : state->rows)
        values << row.value;
    const QString text = values.join(state->separator);
    if (text.toUtf8().size() > 4000) {
        sqlite3_result_error(ctx, "ORA-01489: result of string concatenation is too large", -1);
        return;
    }
    resultText(ctx, text);
}

// MEDIAN and the statistics aggregates of Oracle over the non-NULL values of a group: none
// gives NULL; the sample forms (VARIANCE, STDDEV) give 0 for one value, the _SAMP ones NULL.
enum class Statistic { Median, Variance, VarPop, VarSamp, Stddev, StddevPop, StddevSamp };

void statisticStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** slot = static_cast<std::vector<double>**>(sqlite3_aggregate_context(ctx, sizeof(void*)));
    if (!slot)
        return sqlite3_result_error_nomem(ctx);
    if (!*slot)
        *slot = new std::vector<double>;
    if (!isNull(argv[0]))
        (*slot)->push_back(doubleOf(argv[0]));
}

void statisticFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<std::vector<double>**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot)
        return sqlite3_result_null(ctx);
    std::unique_ptr<std::vector<double>> values(*slot);
    *slot = nullptr;
    const size_t n = values->size();
    const auto kind = static_cast<Statistic>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    const bool sampleOnly = kind == Statistic::VarSamp || kind == Statistic::StddevSamp;
    if (n == 0 || (n == 1 && sampleOnly))
        return sqlite3_result_null(ctx);
    // Fifteen digits, as the other arithmetic of the engine keeps.
    auto result = [ctx](double d) { resultNumber(ctx, QString::number(d, 'g', 15).toDouble()); };
    if (kind == Statistic::Median) {
        std::sort(values->begin(), values->end());
        return result(n % 2 ? (*values)[n / 2] : ((*values)[n / 2 - 1] + (*values)[n / 2]) / 2);
    }
    double mean = 0;
    for (double v : *values)
        mean += v;
    mean /= static_cast<double>(n);
    double squares = 0;
    for (double v : *values)
        squares += (v - mean) * (v - mean);
    const bool population = kind == Statistic::VarPop || kind == Statistic::StddevPop;
    const double variance = n == 1 ? 0 : squares / static_cast<double>(population ? n : n - 1);
    const bool root =
        kind == Statistic::Stddev || kind == Statistic::StddevPop || kind == Statistic::StddevSamp;
    result(root ? std::sqrt(variance) : variance);
}

struct SampleAggregate
{
    const char* name;
    int args;
    void* data;
    void (*step)(sqlite3_context*, int, sqlite3_value**);
    void (*final)(sqlite3_context*);
};

void* statistic(Statistic kind)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(kind));
}

const SampleAggregate kSampleAggregates[] = {
    // A scalar subquery yields one row at most (ORA-01427 otherwise). A second argument, a
    // column of the subquery's own, is not read.
    {"ora_single", -1, nullptr, singleStep, singleFinal},
    {"ora_listagg", -1, nullptr, listaggStep, listaggFinal},
    {"ora_median", 1, statistic(Statistic::Median), statisticStep, statisticFinal},
    {"ora_variance", 1, statistic(Statistic::Variance), statisticStep, statisticFinal},
    {"ora_var_pop", 1, statistic(Statistic::VarPop), statisticStep, statisticFinal},
    {"ora_var_samp", 1, statistic(Statistic::VarSamp), statisticStep, statisticFinal},
    {"ora_stddev", 1, statistic(Statistic::Stddev), statisticStep, statisticFinal},
    {"ora_stddev_pop", 1, statistic(Statistic::StddevPop), statisticStep, statisticFinal},
    {"ora_stddev_samp", 1, statistic(Statistic::StddevSamp), statisticStep, statisticFinal},
};

} // namespace

bool IsSampleAggregateName(const QString& name)
{
    for (const SampleAggregate& a : kSampleAggregates)
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void sqlfunctions::registerAggregateFunctions(sqlite3* db, SessionContext*)
{
    for (const SampleAggregate& a : kSampleAggregates)
        sqlite3_create_function_v2(db, a.name, a.args, SQLITE_UTF8 | SQLITE_INNOCUOUS, a.data, nullptr,
                                   a.step, a.final, nullptr);
}

} // namespace sample
