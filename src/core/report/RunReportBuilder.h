#pragma once
// Gathers the run report while a download runs: each fund's outcome as its
// answer is handled, then, after the files are written, the quotes of every
// written fund as read back from its file (lines, dates, quote checks).

#include <string>
#include <vector>

#include "convert/ConversionPipeline.h"
#include "model/Settings.h"
#include "report/RunReport.h"

namespace tv {

class RunReportBuilder {
public:
    // One entry per fund of the run, in list order; fundTexts are "name,code".
    explicit RunReportBuilder(const std::vector<std::string>& fundTexts);

    void SetOutcome(std::size_t index, FundResult result, std::string reason = {});

    // What the conversion and the writing did with a fetched fund's answer:
    // the lines it left out, and whether its quotes could not be written.
    // Before AddWrittenFiles.
    void SetConversion(std::size_t index, const FundConversion& conversion, std::string_view language);

    // After the writing: reads every written file back with the layout of the
    // settings and gives each fetched fund its file, lines, dates and
    // warnings. Fetched funds with no line in any file have no data. When
    // nothing was written (not saved), fetched funds count as stopped.
    void AddWrittenFiles(const std::vector<std::string>& files, const Settings& settings, bool converted);

    RunReport& report() { return report_; }

private:
    RunReport report_;
    std::vector<bool> fetched_;
    std::vector<ConversionNotes> notes_;
    std::vector<std::string> notWritten_;  // the reason, for funds whose quotes were not written
};

}  // namespace tv
