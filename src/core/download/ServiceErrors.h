#pragma once
// What the program does with an answer that holds no quotes: it notes the
// fund for the missing-quote log, explains the service's wording in words the
// user can act on, and tells the user at the end of a run.

#include <string>
#include <string_view>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"
#include "i18n/Language.h"

namespace tv {

// A service's answer as the program quotes it on one line: every line end
// (CR LF, LF or CR) and tab becomes a blank, other control characters and NUL
// bytes are dropped, and a long answer is cut after maxBytes (never inside a
// UTF-8 character) with "..." after it.
inline constexpr std::size_t kQuotedAnswerBytes = 300;
std::string QuoteServiceAnswer(std::string_view answer, std::size_t maxBytes = kQuotedAnswerBytes);

// The user's message for a known wording of the services; empty when the
// answer holds none.
std::string KnownServiceError(std::string_view answer, const LanguageTable& texts);

// What a known wording says about the fund: the service has no quotes for
// it, it refuses (key, plan or allowance), or it cannot answer now.
enum class AnswerMeaning { Unknown, NoData, Refused, TryLater };
AnswerMeaning KnownAnswerMeaning(std::string_view answer);

// The user's message for a service's answer: the first matching known
// wording, or the answer itself, quoted.
std::string ExplainServiceError(std::string_view answer, const LanguageTable& texts);

// The reason a person reads for an answer without quotes: the known wording
// explained, a web page or an empty answer ("[]", "{}") named for what it
// is, else the answer quoted. Never the page itself.
std::string ExplainForPerson(std::string_view answer, const LanguageTable& texts, const std::string& language);

// The text of a "No Data" notice: the fund's code and name, then the reason.
std::string NoDataNotice(std::string_view fundText, std::string_view answer, const LanguageTable& texts,
                         const std::string& language);

// The missing-quote report of one run, and the "Don't ask me again" choices
// that last until the program ends.
struct MissingQuotes {
    std::string sMissingQuotes;  // cleared at every run start
    bool bDontShowFailures = false;
    bool bDontShowNoQuotes = false;
};

// Notes a failed fund. fundText is "name,code"; answer is what the service
// sent (with secrets already masked), quoted into one line of the log. Shows the explanation when the user
// wants failure messages and nobody runs unattended.
void ReportFailedFund(std::string_view fundText, std::string_view answer, const Settings& settings,
                      MissingQuotes& missing, UserInterface& ui, const LanguageTable& texts);

// After a stopped loop: asks whether to convert what was fetched. Returns true
// when the conversion should run. Unattended, the answer is "Yes" without
// asking: what was fetched has cost the user's allowance.
bool AskSaveDownloaded(UserInterface& ui, const LanguageTable& texts);

// The end of a run that converted nothing. Returns the missing-quote log
// written, or empty.
std::string ReportNothingDownloaded(bool cancelledBeforeDownload, bool historical, const Settings& settings,
                                    MissingQuotes& missing, const ProgramFolders& folders, UserInterface& ui,
                                    const LanguageTable& texts, ErrorSink& errors);

// Where the missing-quote log of a run goes.
std::string MissingQuotesLogPath(bool historical, const ProgramFolders& folders);

// Writes "Tallyvane-Hist.log" (historical runs) or "Tallyvane-Day.log" in the
// documents folder when any fund failed. Returns the path written, or empty.
std::string NotifyMissingQuotes(const MissingQuotes& missing, bool historical, const ProgramFolders& folders,
                                const LanguageTable& texts, ErrorSink& errors);

}  // namespace tv
