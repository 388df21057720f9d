#pragma once
// The central error handler: every trapped error ends here. It appends a
// self-contained entry to the error log in the documents folder, tells the
// user where it was written and offers to mail it to the maker. In an
// unattended run it prints one line to the terminal instead and never waits
// for a person.

#include <chrono>
#include <cstddef>
#include <functional>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

#include "base/UserInterface.h"
#include "base/ErrorEntry.h"
#include "base/ErrorMail.h"
#include "base/Guarded.h"
#include "system/PlatformServices.h"

namespace tv {

// The texts the handler shows, from the language table of the interface
// language. The defaults are the English lines.
struct ErrorHandlerTexts {
    // TextId::ErrorLogWritten.
    std::string strErrorWritten = "An error message (ErrorTallyvane.log) has been written in 'My Documents.";
    std::string sOpenFolder = "Open folder with log-file";    // TextId::OpenLogFolder
    std::string sMailError = "Mail the error to Tallyvane?";  // TextId::MailErrorQuestion
    std::string sMailErrorCaption = "Mail error?";            // TextId::MailErrorTitle
    std::string sYes = "Yes";                                 // TextId::Yes
    std::string sNo = "No";                                   // TextId::No
};

struct ErrorHandlerOptions {
    SupportContact contact;
    ProgramVersion version;
    ErrorHandlerTexts texts;
    std::function<std::chrono::year_month_day()> today = LocalCalendarDate;  // the date line of an entry
    std::ostream* terminal = nullptr;  // where an unattended run reports; null: standard error
    std::size_t maxMailLinkLength = kDefaultMaxMailLinkLength;
    std::size_t maxSettingsBytes = std::size_t{1} << 20;  // a larger settings file is left out
};

class ErrorHandler final : public ErrorSink {
public:
    ErrorHandler(UserInterface& ui, PlatformServices& platform, ErrorContextProvider context,
                 ErrorHandlerOptions options = {});

    // Writes the entry, shows the notice, offers the e-mail. Never throws and
    // never reports its own failures (that would recurse).
    void HandleError(const ErrorReport& report) noexcept override;

    // The complete entry for an error text (lines 3 to 6): the separator line
    // and the date in front, the program's state and the masked settings behind.
    std::string AddGeneralInfo(std::string_view errorText, const ErrorContext& context);

    // The mail link for an entry, in the interface language.
    std::string MakeErrorMailLink(std::string_view entry, std::string_view language) const;

    // Opens a new mail message with the entry in the user's mail program.
    void MailError(std::string_view entry, std::string_view language);

    // Replaces the texts, for example after the interface language changed.
    void SetTexts(ErrorHandlerTexts texts);

private:
    std::string MaskedSettingsText(const ErrorContext& context);
    void ReportUnforeseen(std::string_view procedure, std::string_view description) noexcept;
    bool IsUnattended() const noexcept;
    std::ostream& Terminal() const;
    void ShowNoticeAndOffer(const std::string& entry, const ErrorContext& context,
                            const ErrorHandlerTexts& texts) noexcept;

    UserInterface& ui_;
    PlatformServices& platform_;
    ErrorContextProvider context_;
    ErrorHandlerOptions options_;
    // Errors may come from a download worker and the window at once; the
    // entries must not interleave. Held while the entry is made and written,
    // never while the person is told or asked. Recursive: making the entry
    // may report again.
    mutable std::recursive_mutex mutex_;
};

}  // namespace tv
