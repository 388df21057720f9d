// The convert and finish phases: the output files written from what was
// fetched, then the report, the raw file, the missing-quote log and the
// user's end message.

#include <algorithm>

#include "app/RunPhases.h"
#include "base/TextFile.h"
#include "convert/TextSteps.h"
#include "download/ServiceErrors.h"

namespace tv {
namespace {

// Tells what was not written: a stop (full disk, folder that cannot be
// written) with the number of files and the folder, and every file whose
// write failed otherwise.
void TellFilesNotWritten(const OutputFilesReport& report, const std::string& language, UserInterface& ui) {
    if (report.notWritten == 0 && report.stoppedBy == OutputFilesReport::Stop::None) return;
    const std::size_t files = report.written + report.notWritten;
    switch (report.stoppedBy) {
        case OutputFilesReport::Stop::DiskFull:
            ui.ShowMessage(Own("DiskFullFilesNotWritten", language, report.folder, report.notWritten, files));
            return;
        case OutputFilesReport::Stop::NotWritable:
            ui.ShowMessage(Own("FolderNotWritableFilesNotWritten", language, report.folder, report.notWritten, files));
            return;
        case OutputFilesReport::Stop::None:
            break;
    }
    for (const auto& file : report.failedFiles) {
        const bool kept = std::find(report.keptFiles.begin(), report.keptFiles.end(), file) != report.keptFiles.end();
        ui.ShowMessage(Own(kept ? "FileAppearedNotReplaced" : "FileNotWritten", language, file));
    }
}

// The kept copy of the raw download, with the line ends and without the
// blank lines of the normalised text, in the storage folder under the raw
// file's name with the output extension. The copy's path, or empty.
std::string KeepRawCopy(const std::string& rawPath, const std::string& rawName, const Settings& settings,
                        ErrorSink& errors) {
    std::string text;
    if (rawPath.empty() || !ReadFileFromDisk(rawPath, text, errors)) return {};
    if (!Unix2DOS(text, errors)) return {};
    std::string kept = rawName;
    for (auto at = kept.find("csv"); at != std::string::npos;
         at = kept.find("csv", at + settings.strFileExtension.size()))
        kept.replace(at, 3, settings.strFileExtension);
    std::string folder = settings.storageFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    const std::string target = folder + kept;
    return WriteTextFile(target, WriteMode::Output, text, errors) ? target : std::string();
}

// Passes reports on and keeps the last description, to say why a write failed.
class LastErrorSink final : public ErrorSink {
public:
    explicit LastErrorSink(ErrorSink& next) : next_(next) {}
    void HandleError(const ErrorReport& report) noexcept override {
        try {
            last = report.error.description;
        } catch (...) {}
        next_.HandleError(report);
    }
    std::string last;

private:
    ErrorSink& next_;
};

void ReportPhase(UserInterface& ui, RunProgress::Phase phase, std::size_t fund, std::size_t funds) {
    RunProgress event;
    event.phase = phase;
    event.fund = fund;
    event.funds = funds;
    ui.ReportProgress(event);
}

// The conversion of every answer handed over, and the files written, into the report.
void RecordConversions(const RunEnvironment& run, FetchedFunds& fetched, const ConversionPipeline& pipeline,
                       const OutputFilesReport& written, bool converted) {
    for (std::size_t k = 0; k < fetched.handedOver.size() && k < pipeline.Funds().size(); ++k)
        fetched.report.SetConversion(fetched.handedOver[k], pipeline.Funds()[k], run.settings.language, k);
    // A file that holds many funds and could not be written leaves each
    // fund with what the other files hold: read back.
    const bool allWritten = written.notWritten == 0 && written.stoppedBy == OutputFilesReport::Stop::None;
    if (!run.settings.bOneFilePerStock && !allWritten)
        fetched.report.AddFilesReadBack(written.writtenFiles, run.settings, converted);
    else
        fetched.report.AddWrittenFiles(written.writtenFiles, run.settings, converted);
}

// The missing-quote log and the end message. The log of funds without
// quotes is announced only when it was written.
void TellOutcome(RunEnvironment& run, const LanguageTable& texts, bool historical, std::size_t funds,
                 RunResult& result) {
    const Settings& settings = run.settings;
    UserInterface& ui = run.ui;
    ui.SetActivity(texts.Line(TextId::Ready));
    LastErrorSink logErrors(run.errors);
    if (result.converted) {
        result.missingLog = NotifyMissingQuotes(run.missing, historical, run.folders, texts, logErrors);
        const bool complete = result.filesNotWritten == 0;
        if (complete && (settings.bShowNotif || ui.IsUnattended()))
            ui.ShowEndMessage(texts.Line(TextId::InformationSaved));
    } else {
        ui.SetProgress(0, static_cast<long>(funds) + 1);
        result.missingLog =
            ReportNothingDownloaded(false, historical, settings, run.missing, run.folders, ui, texts, logErrors);
    }
    if (!run.missing.sMissingQuotes.empty() && result.missingLog.empty())
        ui.ShowMessage(Own("MissingLogNotWritten", settings.language, MissingQuotesLogPath(historical, run.folders),
                           logErrors.last));
}

}  // namespace

OutputFilesReport ConvertFetched(RunEnvironment& run, const LanguageTable& texts, const FetchedFunds& fetched,
                                 const RawDownloadFile& raw, ConversionPipeline& pipeline, RunResult& result) {
    OutputFilesReport written;
    if (result.stopped) pipeline.Discard();  // not saved: no file of the run is written
    if (result.stopped || result.fetched.good == 0) return written;
    run.ui.SetActivity(texts.Line(TextId::Converting));
    ReportPhase(run.ui, RunProgress::Phase::Converting, fetched.handled, fetched.funds);
    Trap convertTrap{"frmTallyvane.cmdGo_Click"};
    result.converted =
        Guarded(run.errors, convertTrap, false, [&] { return pipeline.Finish(raw.sRawFileName(), "Hist", written); });
    result.filesNotWritten = written.notWritten;
    if (written.stoppedBy != OutputFilesReport::Stop::None || run.stop.WritingFlag().load()) result.endedEarly = true;
    TellFilesNotWritten(written, run.settings.language, run.ui);
    return written;
}

void FinishRun(RunEnvironment& run, const LanguageTable& texts, const PreparedRun& prepared, FetchedFunds& fetched,
               const OutputFilesReport& written, const ConversionPipeline& pipeline, RawDownloadFile& raw,
               StorageFolderLock& folderLock, RunResult& result) {
    const Settings& settings = run.settings;
    RecordConversions(run, fetched, pipeline, written, result.converted);
    if (settings.bSaveRawData) {
        const std::string kept = KeepRawCopy(raw.path(), raw.sRawFileName(), settings, run.errors);
        if (!kept.empty()) result.rawCopy = kept;
    }
    folderLock.Release();  // the run's files are in place and read back
    DeleteTempFile(raw);

    const std::size_t funds = prepared.jobs.size();
    TellOutcome(run, texts, prepared.request.quotes == QuoteKind::Historical, funds, result);
    result.report = std::move(fetched.report.report());
    result.report.stopped = result.endedEarly || result.stopped;
    result.report.usage = result.usage;
    if (!prepared.profile->usage.remainingHeader.empty())
        result.report.remaining.emplace_back(prepared.profile->usage.reportName,
                                             settings.Account(prepared.profile->source).remaining);
    ReportPhase(run.ui, RunProgress::Phase::Finished, fetched.handled, funds);
}

}  // namespace tv
