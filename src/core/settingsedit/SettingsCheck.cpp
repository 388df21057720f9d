/*
 * Validates edited settings in a fixed order and reports only the first fault, with the page it
 * belongs to. EditFaultText turns that fault into a message from the language table, the program's
 * own texts or ColumnFaultText. The fixed download time is read as "hour,minute", with one or two
 * digits each. StoredTexts gathers every free text, including each offered service's API key, so
 * IsSettingsSafeText can screen all of them.
 */
#include "settingsedit/SettingsCheck.h"

#include <utility>
#include <vector>

#include "download/ServiceProfiles.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// Only one or two ASCII digits pass, so NumberOf never sees more than 99; signs, blanks and "007"
// are refused.
bool IsTwoDigitsAtMost(std::string_view text) {
    if (text.empty() || text.size() > 2) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// Expects digits only, as checked by IsTwoDigitsAtMost: "07" gives 7.
int NumberOf(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

bool IsKeyBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Every free text the dialog stores, with the page it is edited on.
std::vector<std::pair<std::string_view, SettingsPage>> StoredTexts(const Settings& s, const std::string& delimiter) {
    using P = SettingsPage;
    // The list holds string_views into s and delimiter, so both must outlive it; in
    // CheckEditedSettings, storedDelimiter lives through the loop.
    std::vector<std::pair<std::string_view, SettingsPage>> texts = {
        {s.storageFolder, P::General}, {s.temporaryFolder, P::General},      {s.strUsername, P::General},
        {s.strPassword, P::General},   {s.strFixedFilename, P::General},     {s.strFileExtension, P::General},
        {s.sDLtime, P::General},       {s.strOutputFormat, P::OutputFormat}, {s.strOutputDateFormat, P::OutputFormat},
        {delimiter, P::OutputFormat},  {s.strHeaderText, P::OutputFormat},
    };
    // Only the keys of offered services are listed; other sources' keys are not screened.
    for (const auto& profile : ServiceProfiles())
        if (profile.offered) texts.emplace_back(s.Account(profile.source).apiKey, P::Accounts);
    return texts;
}

}  // namespace

bool IsSettingsSafeText(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Refuses "=", bytes below 0x20 and DEL; bytes from 0x80 up pass, so UTF-8 letters are
        // allowed.
        if (c == '=' || byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

std::string TrimKey(std::string_view key) {
    while (!key.empty() && IsKeyBlank(key.front())) key.remove_prefix(1);
    while (!key.empty() && IsKeyBlank(key.back())) key.remove_suffix(1);
    return std::string(key);
}

bool IsValidHour(std::string_view text) { return IsTwoDigitsAtMost(text) && NumberOf(text) <= 23; }
bool IsValidMinute(std::string_view text) { return IsTwoDigitsAtMost(text) && NumberOf(text) <= 59; }

std::optional<EditFault> CheckEditedSettings(const Settings& s,
                                             const std::function<bool(const std::string&)>& folderExists) {
    using K = EditFaultKind;
    using P = SettingsPage;
    const bool fixedName = !s.bAutomaticFileName;
    // The order decides which fault is shown: an empty fixed name is reported before the layout,
    // but a one-character name only after the delimiter checks.
    if (fixedName && s.strFixedFilename.empty()) return EditFault{K::FixedNameEmpty, P::General, {}};
    const ColumnCheck columns = CheckColumns(s.strOutputFormat);
    if (!columns.ok()) return EditFault{K::InvalidLayout, P::OutputFormat, columns};
    if (s.strDelimiter.empty()) return EditFault{K::DelimiterEmpty, P::OutputFormat, {}};
    // The delimiter may not equal the decimal sign: with bDecimalDot a "." delimiter is refused,
    // otherwise ",".
    if (s.strDelimiter == (s.bDecimalDot ? "." : ",")) return EditFault{K::DelimiterIsDecimal, P::OutputFormat, {}};
    if (fixedName && s.strFixedFilename.size() < 2) return EditFault{K::FixedNameTooShort, P::General, {}};
    if (s.bFixedDLtime) {
        const std::string_view time = s.sDLtime;
        const std::size_t comma = time.find(',');
        const std::string_view hour = time.substr(0, comma);
        // A time without a comma leaves the minute empty, which IsValidMinute refuses: "9" gives
        // BadMinute, "24,00" gives BadHour, "9,30" passes.
        const std::string_view minute = comma == std::string_view::npos ? std::string_view{} : time.substr(comma + 1);
        if (!IsValidHour(hour)) return EditFault{K::BadHour, P::General, {}};
        if (!IsValidMinute(minute)) return EditFault{K::BadMinute, P::General, {}};
    }
    // The tab delimiter is stored as the word "tab".
    const std::string storedDelimiter = DelimiterText(s.strDelimiter);
    for (const auto& [text, page] : StoredTexts(s, storedDelimiter))
        if (!IsSettingsSafeText(text)) return EditFault{K::UnsafeText, page, {}};
    // The folder test comes last; a missing storage folder skips the call for the temporary
    // folder.
    if (!folderExists(s.storageFolder) || !folderExists(s.temporaryFolder))
        return EditFault{K::MissingFolder, P::General, {}};
    return std::nullopt;
}

std::string EditFaultText(const EditFault& fault, std::string_view language) {
    const LanguageTable table(language);
    switch (fault.kind) {
        case EditFaultKind::FixedNameEmpty:
            return table.Line(TextId::FixedFileNameEmpty);
        case EditFaultKind::FixedNameTooShort:
            return table.Line(TextId::FillInFileName);
        case EditFaultKind::InvalidLayout:
            return ColumnFaultText(fault.columns, language);
        case EditFaultKind::DelimiterEmpty:
            return OwnText("Settings.DelimiterEmpty", language);
        case EditFaultKind::DelimiterIsDecimal:
            return OwnText("Settings.DelimiterIsDecimal", language);
        case EditFaultKind::BadHour:
            return OwnText("Settings.BadHour", language);
        case EditFaultKind::BadMinute:
            return OwnText("Settings.BadMinute", language);
        case EditFaultKind::UnsafeText:
            return OwnText("Settings.UnsafeText", language);
        case EditFaultKind::MissingFolder:
            return table.Line(TextId::FolderDoesNotExist);
    }
    // Reached only for a kind outside the listed values.
    return {};
}

}  // namespace tv
