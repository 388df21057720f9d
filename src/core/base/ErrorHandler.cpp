#include "base/ErrorHandler.h"

#include <exception>
#include <iostream>
#include <utility>

#include <fmt/format.h>

#include "base/TextFile.h"
#include "base/ErrorLogFiles.h"
#include "base/MaskSecrets.h"

namespace tv {
namespace {

std::string DescribeCurrent() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Unknown error";
    }
}

// One terminal line: line ends inside the text become blanks.
std::string OnOneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n') c = ' ';
    }
    return text;
}

// How deep error reports are nested on this thread: an error raised while
// the user is told about another one is logged but not shown again.
thread_local int tReportDepth = 0;

class DepthGuard {
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool nested() const { return depth_ > 1; }

private:
    int& depth_;
};

}  // namespace

ErrorHandler::ErrorHandler(UserInterface& ui, PlatformServices& platform, ErrorContextProvider context,
                           ErrorHandlerOptions options)
    : ui_(ui), platform_(platform), context_(std::move(context)), options_(std::move(options)) {}

void ErrorHandler::SetTexts(ErrorHandlerTexts texts) {
    std::lock_guard lock(mutex_);
    options_.texts = std::move(texts);
}

bool ErrorHandler::IsUnattended() const noexcept {
    try {
        return ui_.IsUnattended();
    } catch (...) {
        return true;  // when in doubt, never wait for a person
    }
}

std::ostream& ErrorHandler::Terminal() const { return options_.terminal != nullptr ? *options_.terminal : std::cerr; }

void ErrorHandler::ReportUnforeseen(std::string_view procedure, std::string_view description) noexcept {
    try {
        const std::string text = fmt::format("Unforseen error at {}: {}", procedure, description);
        if (IsUnattended()) {
            Terminal() << "Tallyvane: " << OnOneLine(text) << std::endl;
        } else {
            MessageOptions options;
            options.splitInTwoLines = true;
            ui_.ShowMessage(text, options);
        }
    } catch (...) {
        // Telling the user failed as well; nothing more can be done.
    }
}

std::string ErrorHandler::MaskedSettingsText(const ErrorContext& context) {
    try {
        std::string settings;
        NullErrorSink quiet;  // a settings file that cannot be read gives an empty section
        if (!ReadFileFromDisk(context.sSettingsPath, settings, quiet, true, options_.maxSettingsBytes)) return {};
        return RemoveApiKeys(settings);
    } catch (...) {
        ReportUnforeseen("ErrHandlingBas.RemoveApiKeys", DescribeCurrent());
        return {};  // no unmasked key may reach the log
    }
}

std::string ErrorHandler::AddGeneralInfo(std::string_view errorText, const ErrorContext& context) {
    std::string entry;
    try {
        entry.append(kEntrySeparatorLine).append("\r\n");
        entry.append(FormatLongDate(options_.today())).append("\r\n");
        entry.append(errorText);
        entry.append(MakeContextLines(context, options_.version));
        entry.append(MaskedSettingsText(context));
    } catch (...) {
        ReportUnforeseen("ErrHandlingBas.AddGeneralInfo", DescribeCurrent());
    }
    return entry;
}

std::string ErrorHandler::MakeErrorMailLink(std::string_view entry, std::string_view language) const {
    return tv::MakeErrorMailLink(entry, options_.contact, options_.version, language, options_.maxMailLinkLength);
}

void ErrorHandler::MailError(std::string_view entry, std::string_view language) {
    platform_.OpenUrl(MakeErrorMailLink(entry, language));
}

void ErrorHandler::ShowNoticeAndOffer(const std::string& entry, const ErrorContext& context,
                                      const ErrorHandlerTexts& texts) noexcept {
    try {
        MessageOptions notice;
        notice.splitInTwoLines = true;
        notice.showFolderLink = true;
        notice.linkCaption = texts.sOpenFolder;
        ui_.ShowMessage(texts.strErrorWritten, notice);
    } catch (...) {
        // A failing notice must not stop the offer, nor report itself.
    }
    try {
        Question question;
        question.prompt = texts.sMailError;
        question.title = texts.sMailErrorCaption;
        question.icon = MsgIcon::Question;
        question.defaultButton = 1;
        question.showDontAsk = false;
        question.buttons = {texts.sYes, texts.sNo};
        if (ui_.MsgCstm(question).button == 1) MailError(entry, context.language);
    } catch (...) {
        // Nothing is mailed when the question could not be asked.
    }
}

void ErrorHandler::HandleError(const ErrorReport& report) noexcept {
    try {
        DepthGuard depth(tReportDepth);
        // The lock keeps entries from interleaving in the log. It is let go
        // before the person is asked anything: a question may stay open for
        // minutes, and another thread's error must still reach the log.
        std::unique_lock lock(mutex_);

        ErrorContext context;
        try {
            if (context_) context = context_();
        } catch (...) {
            ReportUnforeseen("ErrHandlingBas.AddGeneralInfo", DescribeCurrent());
        }

        // A URL or a key value in the description or details never reaches the log.
        const std::string errorText = MaskKnownSecrets(MaskSecretsInUrl(MakeErrorText(report)), context.secrets);
        const std::string entry = AddGeneralInfo(errorText, context);

        const std::string logPath = ErrorLogPath(context.sDocumentsFolder);
        NullErrorSink quiet;  // the append must not report its failure to this handler
        // The log shows the user's folders and settings: readable by its owner only.
        const bool written = !context.sDocumentsFolder.empty() &&
                             WriteTextFile(logPath, WriteMode::Append, entry, quiet, WriteOptions{true});

        if (IsUnattended()) {
            const std::string what =
                OnOneLine(MaskKnownSecrets(MaskSecretsInUrl(fmt::format("{} ({}; {})", report.procedure,
                                                                        report.error.number, report.error.description)),
                                           context.secrets));
            if (written)
                Terminal() << "Tallyvane: error in " << what << "; details written to " << logPath << std::endl;
            else
                Terminal() << "Tallyvane: error in " << what << "; the error log " << logPath << " could not be written"
                           << std::endl;
            return;
        }
        if (!written) return;        // no notice, no offer: nothing was written to point at
        if (depth.nested()) return;  // raised while telling the user about another error
        const ErrorHandlerTexts texts = options_.texts;
        lock.unlock();
        ShowNoticeAndOffer(entry, context, texts);
    } catch (...) {
        // The handler never throws into the failing procedure.
    }
}

}  // namespace tv
