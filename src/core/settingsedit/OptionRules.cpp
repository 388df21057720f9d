#include "settingsedit/OptionRules.h"

#include <algorithm>

#include "convert/Dates.h"
#include "convert/OutputPresets.h"

namespace tv {

OptionRules::OptionRules(Settings& settings) : settings_(settings), content_(settings) {}

// Runs a change of the content rules, then the two rules that lie outside
// them. Overwriting and a fixed file name exclude each other: a fixed name
// is for latest quotes, written afresh beside the earlier files; whatever
// path ticks "Overwrite existing files" (appending ticks it too) unticks
// "Fixed". And an automatic name needs a part: when the list name goes and
// no parts were put aside for it (settings read with the list name on), the
// code is the part.
template <typename Change>
void OptionRules::Settle(Change&& change) {
    const bool overwriteBefore = settings_.bOverWriteFiles;
    change();
    if (!overwriteBefore && settings_.bOverWriteFiles) settings_.bAutomaticFileName = true;
    if (!settings_.bCodeFN && !settings_.bNameFN && !settings_.bDateFN && !settings_.bDLlistFN)
        content_.SetCodeInFileName(true);
}

void OptionRules::SetOneFilePerDate(bool on) {
    Settle([&] { content_.SetOneFilePerDate(on); });
}
void OptionRules::SetOneFilePerStock(bool on) {
    Settle([&] { content_.SetOneFilePerStock(on); });
}
void OptionRules::SetAllInOne(bool on) {
    Settle([&] { content_.SetAllInOne(on); });
}

void OptionRules::SetAutomaticFileName(bool on) {
    if (settings_.bAutomaticFileName == on) return;
    settings_.bAutomaticFileName = on;
    if (!on) content_.SetOverwriteFiles(false);  // unticks "Append files" too
}

void OptionRules::SetCodeInFileName(bool on) {
    Settle([&] { content_.SetCodeInFileName(on); });
}
void OptionRules::SetNameInFileName(bool on) {
    Settle([&] { content_.SetNameInFileName(on); });
}
void OptionRules::SetDateInFileName(bool on) {
    Settle([&] { content_.SetDateInFileName(on); });
}
void OptionRules::SetListNameInFileName(bool on) {
    Settle([&] { content_.SetListNameInFileName(on); });
}

void OptionRules::SetOverwriteFiles(bool on) {
    Settle([&] { content_.SetOverwriteFiles(on); });
}
void OptionRules::SetAppendFiles(bool on) {
    Settle([&] { content_.SetAppendFiles(on); });
}
void OptionRules::SetAscendingDates(bool on) { content_.SetAscendingDates(on); }
void OptionRules::SetAddHeader(bool on) {
    Settle([&] { content_.SetAddHeader(on); });
}

void OptionRules::SetOutputFormat(std::string format) {
    settings_.strOutputFormat = std::move(format);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDateFormat(std::string dateFormat) {
    settings_.strOutputDateFormat = std::move(dateFormat);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDelimiter(std::string delimiter) {
    if (delimiter == ",") settings_.bDecimalDot = true;
    settings_.strDelimiter = std::move(delimiter);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDecimalDot(bool dot) {
    settings_.bDecimalDot = dot;
    if (!dot && settings_.strDelimiter == ",") settings_.strDelimiter = ";";
    settings_.strTaProgram = std::string(kUserFormat);
}

bool OptionRules::ApplyPreset(std::string_view name) {
    if (name == kUserFormat) {
        settings_.strTaProgram = std::string(kUserFormat);
        return true;
    }
    const OutputPreset* preset = FindOutputPreset(name);
    if (preset == nullptr) return false;
    settings_.strOutputFormat = std::string(preset->format);
    settings_.strOutputDateFormat = std::string(preset->dateFormat);
    settings_.strDelimiter = std::string(preset->delimiter);
    settings_.bDecimalDot = preset->decimalDot;
    // The further options go through the same rules as the user's clicks.
    for (const PresetStep& step : preset->steps) {
        switch (step.option) {
            case PresetOption::AscendingDates: SetAscendingDates(step.on); break;
            case PresetOption::AppendFiles: SetAppendFiles(step.on); break;
            case PresetOption::OneFilePerDate: SetOneFilePerDate(step.on); break;
            case PresetOption::OneFilePerStock: SetOneFilePerStock(step.on); break;
            case PresetOption::AllInOne: SetAllInOne(step.on); break;
            case PresetOption::CodeInFileName: SetCodeInFileName(step.on); break;
            case PresetOption::NameInFileName: SetNameInFileName(step.on); break;
            case PresetOption::DateInFileName: SetDateInFileName(step.on); break;
            case PresetOption::ListNameInFileName: SetListNameInFileName(step.on); break;
            case PresetOption::FileExtension: settings_.strFileExtension = std::string(step.text); break;
            case PresetOption::AddHeader:
                SetAddHeader(step.on);
                settings_.strHeaderText = std::string(step.text);
                break;
        }
    }
    settings_.strTaProgram = std::string(preset->name);
    return true;
}

void SettleLoadedLayout(Settings& settings) {
    if (const OutputPreset* preset = FindOutputPreset(settings.strTaProgram)) {
        settings.strOutputFormat = std::string(preset->format);
        settings.strOutputDateFormat = std::string(preset->dateFormat);
        settings.strDelimiter = std::string(preset->delimiter);
        settings.bDecimalDot = preset->decimalDot;
    }
    const auto& formats = kOutputDateFormats;
    if (std::find(formats.begin(), formats.end(), settings.strOutputDateFormat) == formats.end())
        settings.strOutputDateFormat = std::string(formats.back());
}

void SettleScheduleOptions(Settings& settings) {
    if (settings.bFixedDLtime) return;
    settings.bAutoStart = false;
    settings.bShutSystemDown = false;
}

}  // namespace tv
