/*
 * Converts each fund's downloaded answer on a pool of worker threads while the caller keeps
 * handing over more, then applies the results on the calling thread in the order they were added.
 * Add pushes a Slot onto a deque under mutex_. A worker claims the slot at nextToStart_, converts
 * its record into a Prepared with a Recorder standing in for the user interface and error sink,
 * and marks it done. TakeFinished pops only finished front slots, so Take replays messages and
 * stages files or gathers lines in fund order even when later funds finish first. Finish drains
 * every slot, joins the workers and commits or writes; Discard cancels and undoes what was staged.
 */
#include "convert/ConversionPipeline.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/TextLines.h"
#include "convert/Normalise.h"
#include "convert/OutputFiles.h"
#include "convert/OutputLines.h"
#include "convert/TextScan.h"
#include "convert/TextSteps.h"
#include "i18n/Language.h"
#include "i18n/TextIds.h"

namespace tv {
namespace {

// A message or an error report of a worker, passed on later by the calling thread.
struct Recorded {
    // Tells which of message and report holds the entry; the other one is left empty.
    bool isMessage = false;
    std::string message;
    ErrorReport report;
};

// What a worker's conversion says, kept instead of shown. The message that
// no quote was left is told once for the whole run, not per fund.
class Recorder final : public UserInterface, public ErrorSink {
public:
    // noQuotesText_ is held by reference, so the string passed in must outlive the recorder;
    // Convert passes the pipeline's own member.
    Recorder(bool unattended, const std::string& noQuotesText) : unattended_(unattended), noQuotesText_(noQuotesText) {}
    void ShowMessage(std::string_view text, const MessageOptions&) override {
        // The exact no-quotes text becomes a flag instead of a message, so the calling thread can
        // show it once and only when no fund kept a quote.
        if (text == noQuotesText_) {
            noQuotesLeft = true;
            return;
        }
        recorded.push_back({true, std::string(text), {}});
    }
    // A worker cannot ask the user, so every question gets a default-constructed answer.
    QuestionAnswer MsgCstm(const Question&) override { return {}; }
    // Progress from a worker is dropped; Finish reports progress per fund taken on the calling
    // thread.
    void SetProgress(long, long) override {}
    void SetActivity(std::string_view) override {}
    bool IsUnattended() const override { return unattended_; }
    // HandleError is noexcept, so a push_back that throws is swallowed here and that one report is
    // lost rather than ending the program.
    void HandleError(const ErrorReport& report) noexcept override {
        try {
            recorded.push_back({false, {}, report});
        } catch (...) {}
    }

    std::vector<Recorded> recorded;
    bool noQuotesLeft = false;

private:
    bool unattended_;
    const std::string& noQuotesText_;
};

// The settings one fund's file is written with: merging keeps the file's
// name and adds the new lines to it; replacing keeps the name and writes
// the answer alone (staged and put in place whole).
Settings WithFileWrite(Settings settings, FileWrite write) {
    // Example: ReplaceFile sets bOverWriteFiles and clears bAppendFiles; MergeIntoFile sets both;
    // AsSettings leaves both as configured.
    if (write == FileWrite::AsSettings) return settings;
    settings.bOverWriteFiles = true;
    settings.bAppendFiles = write == FileWrite::MergeIntoFile;
    return settings;
}

// Gives the per-list folder, or empty when files are not saved per list or the list name leaves no
// usable part. Command-line runs name it by request.sDList. Example: storageFolder "out" and list
// "Tech" give "out/Tech"; a folder already ending in '/' or '\\' gets no second separator.
// CheckFolder uses it only to learn whether this run created the folder.
std::string ListFolder(const Settings& settings, const DownloadRequest& request, const std::string& listName) {
    if (!settings.bSavePerDir) return {};
    const std::string list = SafeFileNamePart(request.bCmdLine ? request.sDList : listName);
    if (list.empty()) return {};
    std::string folder = settings.storageFolder;
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder.push_back('/');
    return folder + list;
}

}  // namespace

// The result of converting one answer, filled by a worker and read by Take. Which fields are set
// depends on the mode: pieces with one file per stock, dateLines or block when lines are gathered,
// and standardText otherwise.
struct ConversionPipeline::Prepared {
    struct Piece {
        std::string name, code, text;
    };
    std::vector<Recorded> recorded;
    std::vector<Piece> pieces;  // one file per stock
    std::string standardText;   // one file per date of one fund
    // One file per date of a whole list: the lines of each date; all in
    // one file: the fund's block. Columns, delimiter and decimal sign done.
    std::vector<DateLines> dateLines;
    std::string block;
    MarkedDots marks;  // of the block
    // Indexed as headerFound_: 0 after "','" is restored, 1 after "'.'" is restored, 2 on the
    // block untouched.
    bool headerFound[3] = {false, false, false};
    std::string reportLines;  // the lines as the files hold them, when told and not the block itself
    bool hadLines = false;    // the standard text held more than a header
    ConversionNotes notes;
    bool quotesLeft = false;
    bool noQuotesLeft = false;
};

// One handed-over answer. The worker that claims it moves record out; done and prepared are
// written under mutex_ and read by TakeFinished under the same lock.
struct ConversionPipeline::Slot {
    std::string record;
    FileWrite write = FileWrite::AsSettings;
    bool done = false;
    Prepared prepared;
};

// gathersLines_ is set only without one file per stock and with a usable layout that is all in
// one, or one per date of a list; one file per date of a single fund keeps perDate_ but goes
// through standardText and gathered_.
ConversionPipeline::ConversionPipeline(const Settings& settings, const DownloadRequest& request, std::string listName,
                                       std::string today, UserInterface& ui, ErrorSink& errors,
                                       const std::atomic<bool>* bStop, PipelineOptions options)
    : settings_(settings),
      mergeSettings_(WithFileWrite(settings, FileWrite::MergeIntoFile)),
      replaceSettings_(WithFileWrite(settings, FileWrite::ReplaceFile)),
      request_(request),
      listName_(std::move(listName)),
      today_(std::move(today)),
      ui_(ui),
      errors_(errors),
      bStop_(bStop),
      unattended_(ui.IsUnattended()),
      perStock_(settings.bOneFilePerStock),
      layout_(ReadQuoteFileLayout(settings).layout),
      gathersLines_(
          !perStock_ && layout_ &&
          (layout_->files == FileLayout::AllInOne || (layout_->files == FileLayout::OnePerDate && request.bList))),
      perDate_(layout_ && layout_->files == FileLayout::OnePerDate),
      noQuotesText_(LanguageTable(settings.language).Line(TextId::DownloadHasNoQuotes)),
      lines_(options.linesInMemory) {
    // hardware_concurrency may return 0, and the clamp then gives one worker; the default
    // in-flight limit is four per worker, e.g. 8 workers allow 32 answers.
    int workers = options.workers > 0 ? options.workers : static_cast<int>(std::thread::hardware_concurrency());
    workers = std::clamp(workers, 1, 64);
    maxInFlight_ = options.maxInFlight > 0 ? options.maxInFlight : static_cast<std::size_t>(workers) * 4;
    // A layout that cannot be used is told once for the run, not once per fund.
    if (!layout_) errors_.HandleError({ReadQuoteFileLayout(settings_).fault, "ConvertBas.ConvertHist", 5, ""});
    // The threads start last, once every member Work reads has been initialised.
    threads_.reserve(static_cast<std::size_t>(workers));
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

// Discard cancels the workers, joins them and removes files staged and never committed.
ConversionPipeline::~ConversionPipeline() { Discard(); }

OutputFilesContext ConversionPipeline::Context(OutputFilesReport* report) { return Context(report, settings_); }

OutputFilesContext ConversionPipeline::Context(OutputFilesReport* report, const Settings& settings) {
    OutputFilesContext context{settings, request_, ui_, errors_, bStop_, listName_, today_, report};
    // Captures this, so a context must not outlive the pipeline; the output code can ask whether a
    // path is already staged in this run.
    context.isPending = [this](const std::string& path) { return staged_.IsStaged(path); };
    context.written = written_;
    return context;
}

void ConversionPipeline::Work() {
    // Each worker keeps its own DatesSeen, so no lock guards it.
    DatesSeen datesSeen;  // the dates this worker has read and formatted
    for (;;) {
        Slot* slot = nullptr;
        std::string record;
        {
            std::unique_lock lock(mutex_);
            // Wakes for an unclaimed slot or for closing; after closing_ a worker still converts
            // every slot left, and returns only once none is unclaimed.
            workReady_.wait(lock, [this] { return closing_ || nextToStart_ < slots_.size(); });
            if (nextToStart_ >= slots_.size()) return;
            // The raw pointer stays valid after unlocking: TakeFinished pops a slot only once it
            // is done, and Discard clears slots_ only after joining the workers.
            slot = slots_[nextToStart_++].get();
            record = std::move(slot->record);
        }
        Prepared prepared;
        // When cancelled, the slot is still marked done with an empty Prepared, so a TakeFinished
        // waiting on it is released.
        if (!cancel_.load()) Convert(std::move(record), prepared, datesSeen);
        record = std::string();
        {
            std::lock_guard lock(mutex_);
            slot->prepared = std::move(prepared);
            slot->done = true;
        }
        // notify_all, since the calling thread waits for the front slot in particular, not for
        // whichever finished.
        slotDone_.notify_all();
    }
}

void ConversionPipeline::Convert(std::string text, Prepared& prepared, DatesSeen& datesSeen) const {
    Recorder recorder(unattended_, noQuotesText_);
    // The checkpoint numbers set below mark how far the conversion got inside the guarded call.
    Trap trap{"ConvertBas.Convert2TaFiles"};
    GuardedVoid(recorder, trap, [&] {
        trap.checkpoint = 5;
        ConvertToStandardFormat(text, settings_, request_, recorder, &prepared.notes);
        TrimBlankLines(text, true, false);
        if (gathersLines_) {
            ConvertLines(std::move(text), prepared, datesSeen, recorder, recorder);
            return;
        }
        if (!perStock_) {
            prepared.standardText = std::move(text);
            return;
        }
        // Per stock without a usable layout nothing is prepared; the layout fault was told once by
        // the constructor.
        if (!layout_) return;
        trap.checkpoint = 10;
        OutputText output;
        // When ConvertToOutput fails, quotesLeft stays false and no piece is prepared.
        if (!ConvertToOutput(
                text, ConvertContext{settings_, request_, recorder, recorder, &cancel_, &datesSeen, &*layout_}, output))
            return;
        prepared.quotesLeft = true;
        text = std::string();
        const std::vector<std::string_view> views = SplitOutputPieceViews(output.text, settings_);
        std::vector<std::string_view> names, codes;
        SplitFields(output.strNameList, ',', names);
        SplitFields(output.strCodeList, ',', codes);
        std::string scratch;
        // Piece dates are passed only when there is one for every piece view; otherwise each piece
        // gets null.
        const bool datesKnown = output.pieceDates.size() >= views.size();
        trap.checkpoint = 15;
        for (std::size_t i = 0; i < views.size(); ++i) {
            Prepared::Piece piece{std::string(FieldAt(names, i)), std::string(FieldAt(codes, i)),
                                  std::string(views[i])};
            // Each fund's text is converted on its own, so every piece is the last of its text.
            PrepareStockPiece(piece.text, true, *layout_, recorder, recorder, &scratch,
                              datesKnown ? &output.pieceDates[i] : nullptr);
            prepared.pieces.push_back(std::move(piece));
        }
    });
    // Set after the guarded call, so flags and records gathered before any early end still reach
    // Take.
    prepared.noQuotesLeft = recorder.noQuotesLeft;
    prepared.recorded = std::move(recorder.recorded);
}

// Example: fundText "ABC" and answer "1,2" give the record "ABC,1,2\r\n"; an answer already ending
// in "\r\n" gets no second one. The reserve covers the comma and that line end.
void ConversionPipeline::Add(std::string_view fundText, std::string_view answer, FileWrite write) {
    auto slot = std::make_unique<Slot>();
    slot->write = write;
    // The record exactly as the raw download file holds it.
    slot->record.reserve(fundText.size() + answer.size() + 3);
    slot->record.append(fundText).append(",").append(answer);
    if (!answer.ends_with("\r\n")) slot->record.append("\r\n");
    // Counts every slot not yet taken, finished or not; at maxInFlight_ or more, TakeFinished
    // blocks for the front fund. Example: with a limit of 32, the 32nd Add waits until the first
    // answer is done.
    std::size_t waiting = 0;
    {
        std::lock_guard lock(mutex_);
        slots_.push_back(std::move(slot));
        waiting = slots_.size();
    }
    workReady_.notify_one();
    TakeFinished(waiting >= maxInFlight_);
}

// Takes slots only from the front, keeping fund order. It waits at most for the first slot; after
// that it takes only those already done and returns at the first unfinished one.
void ConversionPipeline::TakeFinished(bool wait) {
    for (;;) {
        std::unique_ptr<Slot> slot;
        {
            std::unique_lock lock(mutex_);
            if (slots_.empty()) return;
            if (!slots_.front()->done) {
                if (!wait) return;
                // slots_ cannot empty while waiting: only the calling thread pops it.
                slotDone_.wait(lock, [this] { return slots_.front()->done; });
            }
            slot = std::move(slots_.front());
            slots_.pop_front();
            // The front slot was claimed, since it is done, so nextToStart_ is at least 1 and is
            // shifted down to keep indexing the same slot after the pop.
            --nextToStart_;
        }
        wait = false;
        // Take runs outside the lock so workers keep converting meanwhile.
        Take(slot->prepared, slot->write);
    }
}

void ConversionPipeline::Take(Prepared& prepared, FileWrite write) {
    // Messages and error reports reach the user interface and error sink on the calling thread, in
    // fund order.
    for (const Recorded& r : prepared.recorded) {
        if (r.isMessage)
            ui_.ShowMessage(r.message);
        else
            errors_.HandleError(r.report);
    }
    quotesLeft_ = quotesLeft_ || prepared.quotesLeft;
    noQuotesTold_ = noQuotesTold_ || prepared.noQuotesLeft;
    // funds_ gets exactly one entry per slot taken, so its index is the fund's number in the order
    // of Add.
    const std::size_t fund = funds_.size();
    FundConversion& conversion = funds_.emplace_back();
    conversion.notes = std::move(prepared.notes);
    if (gathersLines_) {
        conversion.hadQuotes = prepared.hadLines;
        TakeLines(prepared, fund);
        return;
    }
    if (!perStock_) {
        if (!prepared.standardText.empty()) {
            // A header line alone holds no quote.
            conversion.hadQuotes = prepared.standardText.find('\n') != std::string::npos;
            // Funds' standard texts are joined with "\r\n" for one text written at Finish.
            gathered_.append(prepared.standardText);
            gathered_.append("\r\n");
        }
        return;
    }
    for (auto& piece : prepared.pieces) {
        // A piece of six or fewer characters once blanks are trimmed counts as holding no quote.
        conversion.hadQuotes = conversion.hadQuotes || TrimBlanks(piece.text).size() > 6;
        // After Stop was pressed during Finish, further pieces are neither staged nor marked.
        if (!stagingStopped_)
            StagePiece(std::move(piece.name), std::move(piece.code), std::move(piece.text), fund, write);
    }
}

// Runs on a worker; it reads writtenFunds_, which must be set before the first Add so no thread
// sees it change.
void ConversionPipeline::ConvertLines(std::string text, Prepared& prepared, DatesSeen& datesSeen, UserInterface& ui,
                                      ErrorSink& errors) const {
    // Set before the empty check, so an empty text gives false.
    prepared.hadLines = text.find('\n') != std::string::npos;  // a header line alone holds no quote
    if (text.empty()) return;
    ConvertContext context{settings_, request_, ui, errors, &cancel_, &datesSeen, &*layout_};
    context.linesByDate = perDate_;
    OutputText output;
    if (!ConvertToOutput(text, context, output)) return;
    prepared.quotesLeft = true;
    text = std::string();
    // The delimiter takes the place of the commas, as the writers of the
    // whole text do it: lines of one date get it twice (once for the text,
    // once for the date's piece).
    const std::string& delimiter = settings_.strDelimiter;
    const bool ownDelimiter = delimiter != ",";
    if (perDate_) {
        for (DateLines& date : output.dateLines) {
            if (ownDelimiter) {
                date.lines = ReplaceAll(ReplaceAll(date.lines, ",", delimiter), ",", delimiter);
                date.shown = ReplaceAll(date.shown, ",", delimiter);
            }
            // Example: a shown date " 2024 " becomes "2024" once blanks are trimmed.
            date.shown = std::string(TrimBlanks(date.shown));
            ChangeDecimalSign(date.lines, *layout_);
            // The report lines join the dates with "\r\n" and get their marked dots restored; the
            // lines stored for writing keep them.
            if (writtenFunds_) {
                if (!prepared.reportLines.empty()) prepared.reportLines.append("\r\n");
                prepared.reportLines.append(date.lines);
            }
        }
        if (writtenFunds_) RestoreMarkedDots(prepared.reportLines);
        prepared.dateLines = std::move(output.dateLines);
        return;
    }
    std::string& block = output.text;
    if (ownDelimiter) block = ReplaceAll(block, ",", delimiter);
    ChangeDecimalSign(block, *layout_);
    // Marks are read after the delimiter and decimal sign are changed, so they describe the text
    // as gathered.
    prepared.marks = MarkedDotsIn(block);
    const bool marked = prepared.marks.asComma || prepared.marks.asDot;
    if (settings_.bAddHeader) {
        const std::string& header = settings_.strHeaderText;
        // The header is looked for in three forms because FinishLines learns only from all funds'
        // marks together which form the written text takes.
        const bool plain = block.find(header) != std::string::npos;
        prepared.headerFound[2] = plain;
        prepared.headerFound[0] =
            prepared.marks.asComma ? ReplaceAll(block, "','", ".").find(header) != std::string::npos : plain;
        prepared.headerFound[1] =
            prepared.marks.asDot ? ReplaceAll(block, "'.'", ".").find(header) != std::string::npos : plain;
    }
    // Without marks the block is already as written, so reportLines stays empty and TakeLines
    // reports the block itself.
    if (writtenFunds_ && marked) {
        prepared.reportLines = block;
        RestoreMarkedDots(prepared.reportLines);
    }
    prepared.block = std::move(block);
}

void ConversionPipeline::TakeLines(Prepared& prepared, std::size_t fund) {
    // CheckFolder sets folderChecked_, so this runs once; the spill target is moved to the output
    // folder only when that folder is usable.
    if (!folderChecked_) {
        OutputFilesReport scratch;
        CheckFolder(Context(&scratch));
        if (folderUsable_) lines_.SpillInto(folder_);
    }
    if (perDate_) {
        std::size_t first = std::string::npos;
        bool several = false;
        for (DateLines& date : prepared.dateLines) {
            // dateIndex_ maps a date key to its index in dates_; a new key appends a date, so
            // dates stay in the order first seen.
            const auto [at, isNew] = dateIndex_.try_emplace(std::move(date.key), dates_.size());
            if (isNew) dates_.push_back(DateOfFile{std::move(date.shown), date.date});
            const std::size_t index = at->second;
            // Lines of the same date from different funds are separated by "\r\n".
            if (!lines_.Empty(index)) lines_.Append(index, "\r\n");
            lines_.Append(index, date.lines);
            // Example: a fund with lines for dates at indices 3 and 5 records first 3 and several
            // true; a fund with no lines keeps npos.
            if (first == std::string::npos)
                first = index;
            else if (index != first)
                several = true;
        }
        // firstDateOf_ gets one entry per fund here, matching funds_, since Take adds the fund
        // before calling TakeLines.
        firstDateOf_.push_back(first);
        funds_[fund].severalFiles = several;
        if (writtenFunds_ && first != std::string::npos) writtenFunds_(fund, prepared.reportLines);
        return;
    }
    if (prepared.block.empty()) return;
    // blockBytes_ also counts the two separator bytes, so it matches the gathered text's size.
    if (!lines_.Empty(0)) {
        lines_.Append(0, "\r\n");
        blockBytes_ += 2;
    }
    lines_.Append(0, prepared.block);
    blockBytes_ += prepared.block.size();
    marks_ |= prepared.marks;
    for (int k = 0; k < 3; ++k) headerFound_[k] = headerFound_[k] || prepared.headerFound[k];
    if (writtenFunds_) writtenFunds_(fund, prepared.reportLines.empty() ? prepared.block : prepared.reportLines);
}

bool ConversionPipeline::FinishLines(OutputFilesReport& report) {
    // A stop or an unusable layout writes nothing and leaves funds' file names empty.
    if ((bStop_ != nullptr && bStop_->load()) || !layout_) return false;
    if (!quotesLeft_ && noQuotesTold_) ui_.ShowMessage(noQuotesText_);
    const OutputFilesContext context = Context(&report);
    bool wrote = false;
    if (perDate_) {
        if (dates_.empty()) return false;
        std::vector<std::string> fileOfDate;
        // Each date's text is read from memory or the spill file and released right after, so only
        // one date's text is held while writing.
        wrote = WriteDateFiles(
            dates_,
            [this](std::size_t date, std::string& content) {
                const bool read = lines_.Read(
                    date, [&](std::string_view part) { content.append(part); }, errors_);
                lines_.Release(date);
                return read;
            },
            context, fileOfDate);
        for (std::size_t k = 0; k < funds_.size() && k < firstDateOf_.size(); ++k)
            if (firstDateOf_[k] != std::string::npos) funds_[k].file = fileOfDate[firstDateOf_[k]];
    } else {
        // A text this short holds no quote line.
        if (blockBytes_ <= 9) return false;
        AllInOneParts parts;
        parts.read = [this](const std::function<void(std::string_view)>& part, bool& read) {
            read = lines_.Read(0, part, errors_);
        };
        parts.size = blockBytes_;
        parts.marks = marks_;
        // Comma marks take precedence over dot marks when choosing which header form was found.
        parts.headerInText = headerFound_[marks_.asComma ? 0 : marks_.asDot ? 1 : 2];
        std::string fileName;
        wrote = WriteAllInOneFileInParts(parts, context, fileName);
        // Every fund with quotes is given the one file's name, written or not;
        // MarkSharedFilesNotWritten then flags failures.
        for (auto& fund : funds_)
            if (fund.hadQuotes) fund.file = fileName;
    }
    lines_.Clear();
    MarkSharedFilesNotWritten(report);
    return wrote;
}

void ConversionPipeline::MarkSharedFilesNotWritten(const OutputFilesReport& report) {
    // These files hold many funds: when one could not be written, every
    // fund with quotes may have lost its lines. The run report tells them
    // apart by what the written files hold.
    if (report.notWritten > 0 || report.stoppedBy != OutputFilesReport::Stop::None)
        for (auto& fund : funds_)
            if (fund.hadQuotes) {
                fund.notWritten = true;
                fund.why = report.stoppedBy;
            }
}

void ConversionPipeline::MarkNotWritten(std::size_t fund, OutputFilesReport::Stop why) {
    // A fund number past the funds taken is ignored.
    if (fund >= funds_.size()) return;
    funds_[fund].notWritten = true;
    funds_[fund].why = why;
}

void ConversionPipeline::StagePiece(std::string name, std::string code, std::string piece, std::size_t fund,
                                    FileWrite write) {
    // The settings follow the fund's FileWrite, so merging and replacing overwrite the named file
    // while AsSettings keeps the configured behaviour.
    const Settings& settings = write == FileWrite::MergeIntoFile ? mergeSettings_
                               : write == FileWrite::ReplaceFile ? replaceSettings_
                                                                 : settings_;
    const OutputFilesContext context = Context(&staging_, settings);
    // The first staged piece's context decides folder_ for the whole run; later calls return at
    // once.
    CheckFolder(context);
    if (!folderUsable_) {
        // Empty pieces are counted here too but only funds with content are marked.
        ++staging_.notWritten;  // every fund counts when the folder refuses files
        if (TrimBlanks(piece).size() > 6) MarkNotWritten(fund, OutputFilesReport::Stop::NotWritable);
        return;
    }
    if (staging_.stoppedBy != OutputFilesReport::Stop::None) {
        // Nothing more fits; the files staged so far are whole.
        if (TrimBlanks(piece).size() > 6) {
            ++staging_.notWritten;
            MarkNotWritten(fund, staging_.stoppedBy);
        }
        return;
    }
    // When this file name was already staged earlier in the run, the staged copy's path is passed
    // as the existing file instead of the target.
    const std::string fileName = StockFileName(code, name, folder_, context);
    const std::string* stagedPath = staged_.StagedPath(fileName);
    const std::string existing = stagedPath != nullptr ? *stagedPath : fileName;
    // A piece FinishStockFile refuses is neither staged nor counted.
    if (!FinishStockFile(piece, fileName, existing, context)) return;
    WriteFailure failure = WriteFailure::None;
    if (staged_.Stage(fileName, piece, errors_, &failure, !settings.bOverWriteFiles)) {
        if (written_) written_(fileName, piece);
        stagedOrder_.push_back(fileName);
        stagedFund_.push_back(fund);
        return;
    }
    // Disk full and not allowed set stoppedBy, which refuses every later piece; other failures
    // leave it None and affect this file alone.
    ++staging_.notWritten;
    staging_.failedFiles.push_back(fileName);
    if (failure == WriteFailure::NoSpace) staging_.stoppedBy = OutputFilesReport::Stop::DiskFull;
    if (failure == WriteFailure::NotAllowed) staging_.stoppedBy = OutputFilesReport::Stop::NotWritable;
    MarkNotWritten(fund, staging_.stoppedBy);
}

void ConversionPipeline::CheckFolder(const OutputFilesContext& context) {
    if (folderChecked_) return;
    folderChecked_ = true;
    const std::string listFolder = ListFolder(settings_, request_, listName_);
    std::error_code ec;
    // An empty list folder counts as existing, so no folder is remembered. The check comes before
    // OutputFolderFor, so a folder it creates lands in createdFolder_ for Discard to remove.
    const bool existed = listFolder.empty() || std::filesystem::is_directory(listFolder, ec);
    folderUsable_ = OutputFolderFor(context, folder_);
    if (!existed && std::filesystem::is_directory(listFolder, ec)) createdFolder_ = listFolder;
}

void ConversionPipeline::StopWorkers() {
    {
        std::lock_guard lock(mutex_);
        // Workers convert the slots still queued before they return, so the joins below wait for
        // that work.
        closing_ = true;
    }
    workReady_.notify_all();
    for (auto& thread : threads_)
        if (thread.joinable()) thread.join();
    threads_.clear();
}

bool ConversionPipeline::Finish(std::string_view rawFileName, std::string_view kind, OutputFilesReport& report) {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;  // the workers end once the answers handed over are converted
    }
    workReady_.notify_all();
    const auto stopPressed = [this] { return bStop_ != nullptr && bStop_->load(); };
    std::size_t left = 0;
    {
        // left is the number of slots not yet taken; the loop takes exactly that many, one per
        // turn.
        std::lock_guard lock(mutex_);
        left = slots_.size();
    }
    for (std::size_t taken = 0; taken < left; ++taken) {
        // cancel_ makes workers skip converting records not yet claimed, and stagingStopped_ stops
        // staging; every slot is still taken so funds_ stays complete.
        if (stopPressed()) {
            // Stopped while writing: the files prepared so far are kept.
            stagingStopped_ = true;
            cancel_ = true;
        }
        TakeFinished(true);
        ui_.SetProgress(static_cast<long>(taken) + 1, static_cast<long>(left));
    }
    StopWorkers();
    // Cleared before any write so the destructor's Discard never removes the folder of a finished
    // run.
    createdFolder_.clear();  // the run is saved: its folder stays

    if (gathersLines_) return FinishLines(report);
    if (!perStock_) {
        if (gathered_.empty() || stopPressed() || !layout_) return false;
        TrimBlankLines(gathered_, true, false);
        const bool wrote = WriteFromStandardText(std::move(gathered_), rawFileName, kind, Context(&report));
        MarkSharedFilesNotWritten(report);
        return wrote;
    }
    if (!quotesLeft_ && noQuotesTold_) ui_.ShowMessage(noQuotesText_);
    // Commit returns the staged files that could not be put in place; every other staged file
    // counts as written.
    const std::vector<std::string> failed = staged_.Commit(errors_, &report.keptFiles);
    const std::set<std::string> failedSet(failed.begin(), failed.end());
    // Falls back to the staging report's folder when no output folder was set.
    report.folder = folder_.empty() ? staging_.folder : folder_;
    report.stoppedBy = staging_.stoppedBy;
    report.notWritten += staging_.notWritten;
    report.failedFiles.insert(report.failedFiles.end(), staging_.failedFiles.begin(), staging_.failedFiles.end());
    for (std::size_t k = 0; k < stagedOrder_.size(); ++k) {
        const std::string& file = stagedOrder_[k];
        if (failedSet.count(file) != 0) {
            ++report.notWritten;
            report.failedFiles.push_back(file);
            // Stop::None marks a fund whose file failed to be put in place rather than a full disk
            // or refused folder.
            MarkNotWritten(stagedFund_[k], OutputFilesReport::Stop::None);
        } else {
            ++report.written;
            report.writtenFiles.push_back(file);
        }
    }
    return report.written > 0;
}

void ConversionPipeline::Discard() {
    // cancel_ comes first so workers skip the queued records, and slots_ is cleared only after the
    // join, since workers hold raw slot pointers.
    cancel_ = true;
    StopWorkers();
    {
        std::lock_guard lock(mutex_);
        slots_.clear();
        nextToStart_ = 0;
    }
    staged_.Discard();
    lines_.Clear();
    stagedOrder_.clear();
    stagedFund_.clear();
    if (!createdFolder_.empty()) {
        std::error_code ec;
        // The error code is ignored, so a folder that already holds files stays.
        std::filesystem::remove(createdFolder_, ec);  // only when empty
        createdFolder_.clear();
    }
}

}  // namespace tv
