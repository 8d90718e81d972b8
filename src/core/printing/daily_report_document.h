// The document of the daily report window: DailyReportView's operations told
// to every view of it.
#pragma once

#include "core/forms/model_document.h"
#include "core/printing/daily_report.h"

namespace zentavo::core {

using DailyReportDocument = ModelDocument<DailyReportView, DailyReportChange>;

}  // namespace zentavo::core
