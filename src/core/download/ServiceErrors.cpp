/*
 * Turns a service answer that holds no quotes into text a person can act on, and into entries for
 * the missing-quote log. FindWording scans kWordings in order, ignoring case; KnownServiceError,
 * KnownAnswerMeaning and the explaining functions all use the row it picks. ExplainForPerson also
 * names web pages and empty answers, and otherwise quotes the answer with QuoteServiceAnswer.
 * ReportFailedFund appends one line per failed fund to MissingQuotes::sMissingQuotes, and
 * NotifyMissingQuotes writes that text to a log at the end of a run. The "don't ask" flags in
 * MissingQuotes carry over from one call to the next.
 */
#include "download/ServiceErrors.h"

#include <algorithm>
#include <array>
#include <optional>
#include <cctype>
#include <vector>

#include "base/TextFile.h"
#include "base/TextLines.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// One literal title serves both "No Data" notices; unlike the prompts, it is not looked up in the
// language table.
constexpr const char* kTitleNoData = "No Data";

// Fields of "a,b": first and second.
std::pair<std::string, std::string> SplitPair(std::string_view text) {
    const auto comma = text.find(',');
    // Without a comma the whole text is the first field and the second is empty.
    if (comma == std::string_view::npos) return {std::string(text), {}};
    const auto rest = text.substr(comma + 1);
    // The second field stops at any further comma: "a,b,c" gives "a" and "b".
    return {std::string(text.substr(0, comma)), std::string(rest.substr(0, rest.find(',')))};
}

}  // namespace

std::string QuoteServiceAnswer(std::string_view answer, std::size_t maxBytes) {
    std::string quoted;
    // The extra 3 bytes leave room for the "..." appended when the answer is cut, so a cut result
    // can be maxBytes + 3 bytes long.
    quoted.reserve(std::min(answer.size(), maxBytes) + 3);
    for (std::size_t i = 0; i < answer.size(); ++i) {
        const auto c = static_cast<unsigned char>(answer[i]);
        std::size_t length = 1;  // bytes of this character
        if (c == '\r' || c == '\n' || c == '\t') {
            // A CR directly followed by LF is consumed as one line end, so "a\r\nb" becomes "a b",
            // not "a  b".
            if (c == '\r' && i + 1 < answer.size() && answer[i + 1] == '\n') ++i;
            // The limit is checked before the blank is added, so the blank never pushes the result
            // past maxBytes.
            if (quoted.size() + 1 > maxBytes) return quoted + "...";
            quoted += ' ';
            continue;
        }
        // Drops the remaining C0 controls, including NUL, and DEL.
        if (c < 0x20 || c == 0x7F) continue;
        // A lead byte of 0xC0 or more starts a multi-byte UTF-8 character, which is copied or
        // dropped as a whole. Continuation bytes without a lead byte are copied one at a time.
        if (c >= 0xC0) {
            length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            // A character cut short at the end of the answer is clamped to the bytes left, so the
            // index never passes the end.
            length = std::min(length, answer.size() - i);
        }
        // Example with maxBytes 300: 299 bytes are already kept and a 2-byte character follows, so
        // the result is those 299 bytes plus "...".
        if (quoted.size() + length > maxBytes) return quoted + "...";
        quoted.append(answer.substr(i, length));
        // Skips the continuation bytes that the append has already copied.
        i += length - 1;
    }
    return quoted;
}

std::string ExplainServiceError(std::string_view answer, const LanguageTable& texts) {
    std::string known = KnownServiceError(answer, texts);
    return known.empty() ? QuoteServiceAnswer(answer) : known;
}

namespace {

// The known wordings of the services, in the order they are tried: the
// words (any of them, any case), what the user reads, and what they mean.
struct KnownWording {
    std::array<std::string_view, 3> words;
    TextId text;
    std::optional<TextId> textEnd;  // a second line
    AnswerMeaning meaning;
};

// The first row with a matching word wins, so order decides overlaps: an answer holding both "API
// rate limit is" and "Information:" gets RateLimitReached. Rows with fewer than three words leave
// the rest empty; FindWording skips those.
constexpr KnownWording kWordings[] = {
    {{"Free/Trial"}, TextId::FreeTrialLimit, TextId::FreeTrialLimitEnd, AnswerMeaning::Refused},
    {{"no_data"}, TextId::NoDataForTicker, std::nullopt, AnswerMeaning::NoData},
    {{"currently overloaded"}, TextId::EndpointOverloaded, TextId::TryAgainLater, AnswerMeaning::TryLater},
    {{"Bad parameters", "Error: Ticker", "no_valid_symbols_provided"},
     TextId::NoDataForTicker,
     std::nullopt,
     AnswerMeaning::NoData},
    {{"data\":[]"}, TextId::NoDataForTicker, std::nullopt, AnswerMeaning::NoData},
    {{"pagination"}, TextId::FreeTrialLimit, TextId::FreeTrialLimitEnd, AnswerMeaning::Refused},
    {{"function_access_restricted"}, TextId::SubscriptionLacksFunction, std::nullopt, AnswerMeaning::Refused},
    {{"API rate limit is"}, TextId::RateLimitReached, std::nullopt, AnswerMeaning::Refused},
    {{"premium endpoint"}, TextId::NoPremiumAccount, std::nullopt, AnswerMeaning::Refused},
    {{"Information:"}, TextId::NoDataForTicker, std::nullopt, AnswerMeaning::NoData},
    // Asked with a code it does not know, the service calls the call invalid.
    {{"Invalid API call"}, TextId::InvalidApiCall, std::nullopt, AnswerMeaning::NoData},
};

const KnownWording* FindWording(std::string_view answer) {
    // Lowered once: an answer may be megabytes, and there are a dozen wordings.
    const std::string lowered = LowerAscii(answer);
    for (const auto& wording : kWordings)
        for (const std::string_view word : wording.words)
            if (!word.empty() && lowered.find(LowerAscii(word)) != std::string::npos) return &wording;
    return nullptr;
}

}  // namespace

std::string KnownServiceError(std::string_view answer, const LanguageTable& texts) {
    const KnownWording* wording = FindWording(answer);
    if (wording == nullptr) return {};
    std::string text = texts.Line(wording->text);
    // A row with a second line gets it after a CR LF, in the same language table.
    if (wording->textEnd) text += "\r\n" + texts.Line(*wording->textEnd);
    return text;
}

AnswerMeaning KnownAnswerMeaning(std::string_view answer) {
    const KnownWording* wording = FindWording(answer);
    // An answer that matches no row is Unknown, so callers can tell it apart from each known
    // meaning.
    return wording != nullptr ? wording->meaning : AnswerMeaning::Unknown;
}

std::string ExplainForPerson(std::string_view answer, const LanguageTable& texts, const std::string& language) {
    std::string known = KnownServiceError(answer, texts);
    if (!known.empty()) return known;
    const std::string lowered = LowerAscii(answer);
    // Markup is looked for only when no known wording matched, so a web page that holds a known
    // wording still gets that wording's message.
    if (lowered.find("<html") != std::string::npos || lowered.find("<!doctype") != std::string::npos ||
        lowered.find("<body") != std::string::npos)
        return OwnText("ServiceSentWebPage", language);
    std::string bare;
    for (const char c : answer)
        if (!std::isspace(static_cast<unsigned char>(c))) bare += c;
    // Whitespace is removed before the comparison, so "[ ]" or " {}\r\n" counts as an empty
    // answer.
    if (bare.empty() || bare == "[]" || bare == "{}" || bare == "null" || bare == "[{}]")
        return OwnText("ServiceSentNothing", language);
    return QuoteServiceAnswer(answer);
}

std::string NoDataNotice(std::string_view fundText, std::string_view answer, const LanguageTable& texts,
                         const std::string& language) {
    const auto [name, code] = SplitPair(fundText);
    std::string fund = code;
    // Example: "Acme Fund,ACM" gives "ACM (Acme Fund)"; when the name is empty or equals the code,
    // the code stands alone.
    if (!name.empty() && name != code) fund += " (" + name + ")";
    return fund + "\r\n" + ExplainForPerson(answer, texts, language);
}

void ReportFailedFund(std::string_view fundText, std::string_view answer, const Settings& settings,
                      MissingQuotes& missing, UserInterface& ui, const LanguageTable& texts) {
    const auto [name, code] = SplitPair(fundText);
    // Each entry begins with CR LF, so the log holds one line per failed fund below the title that
    // NotifyMissingQuotes puts first.
    std::string entry = "\r\n" + code + "," + name;
    for (const char c : QuoteServiceAnswer(answer)) {
        if (c == ',')
            entry += ", ";
        else
            entry += c;
    }
    missing.sMissingQuotes += entry;

    // The log entry has already been added, so the fund is logged even when no notice is shown.
    if (missing.bDontShowFailures || !settings.bShowNoQuotes || ui.IsUnattended()) return;
    Question question;
    question.prompt = NoDataNotice(fundText, answer, texts, settings.language);
    question.title = kTitleNoData;
    question.icon = MsgIcon::Information;
    question.showDontAsk = true;
    question.buttons = {"OK"};
    // A ticked box stays in missing, and later failed funds then show no notice.
    missing.bDontShowFailures = ui.MsgCstm(question).dontAsk;
}

bool AskSaveDownloaded(UserInterface& ui, const LanguageTable& texts) {
    if (ui.IsUnattended()) return true;
    Question question;
    question.prompt = texts.Line(TextId::SaveWhatDownloaded);
    question.title = texts.Line(TextId::SaveDownloadTitle);
    question.icon = MsgIcon::Question;
    question.buttons = {texts.Line(TextId::Yes), texts.Line(TextId::No)};
    return ui.MsgCstm(question).button == 1;
}

std::string ReportNothingDownloaded(bool cancelledBeforeDownload, bool historical, const Settings& settings,
                                    MissingQuotes& missing, const ProgramFolders& folders, UserInterface& ui,
                                    const LanguageTable& texts, ErrorSink& errors) {
    // A run cancelled before any download shows only this message and writes no log, whatever
    // funds were noted.
    if (cancelledBeforeDownload) {
        if (!ui.IsUnattended()) ui.ShowMessage(texts.Line(TextId::NothingDownloaded));
        return {};
    }
    if (ui.IsUnattended()) {
        // Unattended, both lines go into one message joined by a blank, and this message ignores
        // bShowNoQuotes and the "don't ask" choice.
        ui.ShowMessage(texts.Line(TextId::DownloadNotSuccessful) + " " + texts.Line(TextId::NoQuotesAvailable));
    } else if (!missing.bDontShowNoQuotes && settings.bShowNoQuotes) {
        Question question;
        question.prompt = texts.Line(TextId::DownloadNotSuccessful) + "\r\n" + texts.Line(TextId::NoQuotesAvailable);
        question.title = kTitleNoData;
        question.icon = MsgIcon::Information;
        question.showDontAsk = true;
        question.buttons = {"OK"};
        missing.bDontShowNoQuotes = ui.MsgCstm(question).dontAsk;
    }
    // In both branches the missing-quote log is written afterwards.
    return NotifyMissingQuotes(missing, historical, folders, texts, errors);
}

std::string MissingQuotesLogPath(bool historical, const ProgramFolders& folders) {
    // The folder is joined without a separator, so sDocumentsFolder must already end with one.
    return folders.sDocumentsFolder + (historical ? "Tallyvane-Hist.log" : "Tallyvane-Day.log");
}

std::string NotifyMissingQuotes(const MissingQuotes& missing, bool historical, const ProgramFolders& folders,
                                const LanguageTable& texts, ErrorSink& errors) {
    // No fund failed: no file is written and the result is empty.
    if (missing.sMissingQuotes.empty()) return {};
    const std::string path = MissingQuotesLogPath(historical, folders);
    const std::string text = texts.Line(TextId::NoQuotesOfFunds) + "\r\n" + missing.sMissingQuotes;
    // The path is returned only when the write succeeds; otherwise the result is empty.
    return WriteTextFile(path, WriteMode::Output, text, errors) ? path : std::string();
}

}  // namespace tv
