#pragma once
// Gathers the run report while a download runs: each fund's outcome as its
// answer is handled, what each output file holds as it is written, then,
// after the files are in place, the quotes of every written fund (lines,
// dates, quote checks).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "convert/ConversionPipeline.h"
#include "model/Settings.h"
#include "report/RunReport.h"
#include "report/WrittenQuotes.h"

namespace tv {

class RunReportBuilder {
public:
    // One entry per fund of the run, in list order; fundTexts are "name,code".
    explicit RunReportBuilder(const std::vector<std::string>& fundTexts);

    void SetOutcome(std::size_t index, FundResult result, std::string reason = {});

    // What the conversion and the writing did with a fetched fund's answer:
    // the lines it left out, and whether its quotes could not be written.
    // Before AddWrittenFiles.
    // handedOver: the fund's number in the order handed to the conversion
    // (npos: the same as index).
    void SetConversion(std::size_t index, const FundConversion& conversion, std::string_view language,
                       std::size_t handedOver = static_cast<std::size_t>(-1));

    // Where the writer tells the text of each output file as it writes it
    // (on the thread that writes). From then on AddWrittenFiles takes the
    // quotes from these texts instead of reading the files back.
    std::function<void(const std::string& file, std::string_view text)> WrittenTextsSink(const Settings& settings);

    // Where the writers of one file per date and all in one file tell each
    // fund's lines as its files hold them (by its number in the order handed
    // over). From then on AddWrittenFiles takes each fund's facts from here.
    std::function<void(std::size_t fund, std::string_view lines)> WrittenFundsSink(const Settings& settings);

    // After the writing: gives each fetched fund its file, lines, dates and
    // warnings from what the written files hold, with the layout of the
    // settings. Fetched funds with no line in any file have no data. When
    // nothing was written (not saved), fetched funds count as stopped.
    void AddWrittenFiles(const std::vector<std::string>& files, const Settings& settings, bool converted);

    // The same, reading every written file back from disk: the check that
    // the writer's figures are those of the files.
    void AddFilesReadBack(const std::vector<std::string>& files, const Settings& settings, bool converted);

    RunReport& report() { return report_; }

private:
    void AddWrittenQuotes(const WrittenQuotes& written, const std::vector<std::string>& files, const Settings& settings,
                          bool converted);
    void AddFundFacts(const Settings& settings, bool converted);
    void AddConversionNotes();
    // True when a fetched fund gets its lines, dates and checks; a fetched
    // fund of a run not saved is marked stopped instead.
    bool GetsQuoteFacts(std::size_t index, bool converted);
    // The fund has nothing in the files: not written, or no data.
    void MarkWithoutQuotes(std::size_t index);

    struct FundFacts;

    RunReport report_;
    std::shared_ptr<WrittenQuotes> written_;  // shared with the writer's sink, which may outlive a move
    std::vector<bool> fetched_;
    std::vector<ConversionNotes> notes_;
    std::vector<std::string> notWritten_;   // the reason, for funds whose quotes were not written
    std::shared_ptr<FundFacts> fundFacts_;  // shared with the writer's sink
    // Per fund of the report, from the conversion: its facts, its file and
    // whether its lines stand in several files.
    std::vector<std::unique_ptr<FundReport>> factsOf_;
    std::vector<std::string> fileOf_;
    std::vector<bool> severalFiles_;
};

}  // namespace tv
