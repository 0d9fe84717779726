#pragma once

// The report items the definition editor offers, per definition type and item list.

#include "common/qzxls.h"

#include <QList>

enum class TqzReportPart { Header, Body1, Body2 };

// The definition types the editor offers, in list order.
QList<TqzRepData> ReportDefinitionTypes();
// The items offered for the type in the part, in item order; none for a type the editor
// does not offer, and the second detail part only for table definitions.
QList<TqzRepData> OfferedReportItems(TqzRepData type, TqzReportPart part);
