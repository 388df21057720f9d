#pragma once
// The quotes of one fund as the chart shows them: read back from the file the
// run wrote, in the layout it was written in, oldest first, each with the
// quote checks' findings for its date.

#include <vector>

#include <QString>

#include "model/Settings.h"
#include "report/QuoteChecks.h"

namespace tv::gui {

struct ChartQuote {
    QString date;  // "YYYY-MM-DD"
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    QString openText, highText, lowText, closeText, volumeText;  // as in the file, with a dot
    std::vector<QuoteProblem> problems;                          // what the checks found on this date
};

struct ChartData {
    QString code;
    QString name;
    std::vector<ChartQuote> quotes;  // ascending by date
};

enum class ChartLoad {
    Loaded,
    FileUnreadable,    // missing, too large or not readable
    LayoutUnreadable,  // the output format has no date or no close column
    NoQuotes,          // nothing of this fund in the file could be read
};

// Reads the fund `code` from `file`. A file holding one fund without a code
// column gives that fund; a code written without its extension is found too.
ChartLoad LoadChartData(const QString& file, const Settings& settings, const QString& code, ChartData& out);

// The reasons of the problems, in the interface language, one per line.
QString ProblemsText(const std::vector<QuoteProblem>& problems);

}  // namespace tv::gui
