#pragma once
// Converts the answers of a download run while the next ones download.
// Every usable answer is handed over as soon as it has come (in fund order)
// and a few workers turn it into output lines at once; funds are
// independent. With one file per stock, the file of each fund is staged
// beside its target as soon as its fund is converted and the whole run's
// files are put in place together when the run is committed, so a stopped
// run that is not saved leaves nothing. One file per date (of a whole list)
// and all in one file gather each fund's converted lines as it comes, per
// date or in list order, and write their files at the end; what they
// gather beyond a budget waits in a hidden temporary file in the output
// folder, so memory does not grow with the list.
//
// The calling thread is the only one that touches the user interface, the
// error sink and the output folder: workers record their messages and error
// reports, and the calling thread passes them on in fund order.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Guarded.h"
#include "base/UserInterface.h"
#include "convert/ConversionNotes.h"
#include "convert/FileNames.h"
#include "convert/OutputLayout.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"
#include "convert/SpilledTexts.h"
#include "convert/StagedFiles.h"
#include "model/DownloadRequest.h"
#include "model/Settings.h"

namespace tv {

// What became of one fund's answer in the conversion and the writing.
struct FundConversion {
    ConversionNotes notes;    // lines left out, dates repeated
    bool hadQuotes = false;   // the conversion gave quote lines to write
    bool notWritten = false;  // but they could not be written
    OutputFilesReport::Stop why =
        OutputFilesReport::Stop::None;  // full disk, folder not writable; None: a write failed
    // One file per date and all in one file, after Finish: the file that
    // holds the fund's lines (empty when none was written), and whether
    // they stand in more than one file (a file per date).
    std::string file;
    bool severalFiles = false;
};

// How one fund's file is written: as the settings say, with the new lines
// merged into the existing file of that name (a new line replaces the old
// line of its date), or replacing that file whole.
enum class FileWrite { AsSettings, MergeIntoFile, ReplaceFile };

struct PipelineOptions {
    int workers = 0;              // conversion threads; 0: one per processor core
    std::size_t maxInFlight = 0;  // answers handed over and not yet finished; 0: four per worker
    // One file per date and all in one file: the bytes of converted lines
    // held in memory before they go to the temporary file.
    std::size_t linesInMemory = std::size_t{4} << 20;
};

class ConversionPipeline {
public:
    // Takes its own copy of the settings and the request: the run goes on
    // changing counters in them while the workers read.
    ConversionPipeline(const Settings& settings, const DownloadRequest& request, std::string listName,
                       std::string today, UserInterface& ui, ErrorSink& errors, const std::atomic<bool>* bStop,
                       PipelineOptions options = {});
    ~ConversionPipeline();  // stops the workers and removes staged files not committed
    ConversionPipeline(const ConversionPipeline&) = delete;
    ConversionPipeline& operator=(const ConversionPipeline&) = delete;

    // Hands over one fund's answer as the raw download file holds it. Stages
    // the files of the funds converted so far, in fund order; waits while
    // too many answers are still being converted.
    void Add(std::string_view fundText, std::string_view answer, FileWrite write = FileWrite::AsSettings);

    // Converts what is left and writes: the staged files are put in place,
    // or the gathered quotes written. What was written goes into report.
    // False when no output file was written.
    bool Finish(std::string_view rawFileName, std::string_view kind, OutputFilesReport& report);

    // Drops everything: no file of the run is written.
    void Discard();

    // Told the path and the text of every file as it is staged or written,
    // on the calling thread. Set before the first Add.
    void TellWrittenTexts(std::function<void(const std::string& path, std::string_view text)> written) {
        written_ = std::move(written);
    }

    // One file per date of a whole list and all in one file: told, on the
    // calling thread, the lines of each fund (its number in the order of
    // Add) as its files will hold them, once it is converted. Set before
    // the first Add.
    void TellWrittenFunds(std::function<void(std::size_t fund, std::string_view lines)> written) {
        writtenFunds_ = std::move(written);
    }

    // One entry per answer handed over, in the order of Add; complete after Finish.
    const std::vector<FundConversion>& Funds() const { return funds_; }

    int workers() const { return static_cast<int>(threads_.size()); }

private:
    struct Prepared;
    struct Slot;

    void Work();
    void Convert(std::string record, Prepared& prepared, DatesSeen& datesSeen) const;
    void TakeFinished(bool wait);
    void Take(Prepared& prepared, FileWrite write);
    void ConvertLines(std::string text, Prepared& prepared, DatesSeen& datesSeen, UserInterface& ui,
                      ErrorSink& errors) const;
    void TakeLines(Prepared& prepared, std::size_t fund);
    bool FinishLines(OutputFilesReport& report);
    void CheckFolder(const OutputFilesContext& context);
    void MarkSharedFilesNotWritten(const OutputFilesReport& report);
    void StagePiece(std::string name, std::string code, std::string piece, std::size_t fund, FileWrite write);
    void MarkNotWritten(std::size_t fund, OutputFilesReport::Stop why);
    void StopWorkers();
    OutputFilesContext Context(OutputFilesReport* report);
    OutputFilesContext Context(OutputFilesReport* report, const Settings& settings);

    const Settings settings_;
    const Settings mergeSettings_;    // FileWrite::MergeIntoFile
    const Settings replaceSettings_;  // FileWrite::ReplaceFile
    const DownloadRequest request_;
    const std::string listName_;
    const std::string today_;
    UserInterface& ui_;
    ErrorSink& errors_;
    const std::atomic<bool>* bStop_;
    const bool unattended_;
    const bool perStock_;
    // The output layout, read once; nothing when it cannot be used (told once).
    const std::optional<QuoteFileLayout> layout_;
    // One file per date of a whole list or all in one file: lines gathered as funds come.
    const bool gathersLines_;
    const bool perDate_;
    const std::string noQuotesText_;
    std::size_t maxInFlight_ = 0;

    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable slotDone_;
    std::deque<std::unique_ptr<Slot>> slots_;  // handed over and not yet taken, in fund order
    std::size_t nextToStart_ = 0;              // index in slots_ of the first answer no worker took
    bool closing_ = false;
    std::atomic<bool> cancel_{false};
    std::vector<std::thread> threads_;

    // The calling thread's side.
    OutputFilesReport staging_;  // files staged or refused so far
    std::vector<std::string> stagedOrder_;
    std::vector<std::size_t> stagedFund_;  // the fund of each staged file, as stagedOrder_
    std::vector<FundConversion> funds_;    // per answer taken, in the order of Add
    StagedFiles staged_;
    std::string folder_;
    std::string createdFolder_;  // the list's folder, when this run made it
    bool folderChecked_ = false;
    bool folderUsable_ = false;
    bool stagingStopped_ = false;  // Stop while writing: no further file
    bool quotesLeft_ = false;      // some fund kept a quote after the date filter
    bool noQuotesTold_ = false;    // a fund's conversion said none was left
    std::string gathered_;         // standard quote text of one file per date of one fund
    std::function<void(const std::string&, std::string_view)> written_;
    std::function<void(std::size_t, std::string_view)> writtenFunds_;

    // The lines gathered: per date (one text per date, dates in the order
    // first seen), or one text of the funds' blocks in list order.
    SpilledTexts lines_;
    std::unordered_map<std::string, std::size_t> dateIndex_;
    std::vector<DateOfFile> dates_;
    std::vector<std::size_t> firstDateOf_;  // per fund: the first date it has lines of; npos: none
    std::size_t blockBytes_ = 0;            // all in one file: bytes gathered
    MarkedDots marks_;                      // in all the blocks
    // The header found in a block, as it stands once "','" is restored,
    // once "'.'" is restored, and untouched.
    bool headerFound_[3] = {false, false, false};
};

}  // namespace tv
