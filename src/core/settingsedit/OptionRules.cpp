#include "settingsedit/OptionRules.h"

#include <algorithm>

#include <fmt/format.h>

#include "convert/Dates.h"
#include "convert/OutputPresets.h"
#include "i18n/Language.h"
#include "i18n/OwnTexts.h"

namespace tv {
namespace {

// The presets whose name says their decimal sign; the settings reader lets
// these names decide it, so they cannot keep another one.
bool NameFixesDecimalSign(std::string_view preset) { return preset == "Excel ; ," || preset == "Excel , ."; }

// The General-page options a preset may change, with their captions.
struct GeneralOption {
    bool Settings::*field;
    TextId caption;
};
constexpr GeneralOption kGeneralOptions[] = {
    {&Settings::bAutomaticFileName, TextId::AutomaticFileName},
    {&Settings::bCodeFN, TextId::CodeInFileName},
    {&Settings::bNameFN, TextId::NameInFileName},
    {&Settings::bDateFN, TextId::DateInFileName},
    {&Settings::bDLlistFN, TextId::ListNameInFileName},
    {&Settings::bOneFilePerStock, TextId::OneFilePerStock},
    {&Settings::bAllInOne, TextId::AllInOneFile},
    {&Settings::bOverWriteFiles, TextId::OverwriteFiles},
    {&Settings::bAscendingDates, TextId::AscendingDates},
    {&Settings::bAppendFiles, TextId::AppendFiles},
};

bool OnePerDate(const Settings& s) { return !s.bOneFilePerStock && !s.bAllInOne; }

// Puts back every option the preset set that still has the value the preset
// gave it; what the user changed since stays.
void UndoPresetOptions(const Settings& before, const Settings& after, Settings& now) {
    for (const GeneralOption& option : kGeneralOptions)
        if (now.*option.field == after.*option.field) now.*option.field = before.*option.field;
    if (now.strFileExtension == after.strFileExtension) now.strFileExtension = before.strFileExtension;
    if (now.bAddHeader == after.bAddHeader && now.strHeaderText == after.strHeaderText) {
        now.bAddHeader = before.bAddHeader;
        now.strHeaderText = before.strHeaderText;
    }
    // Exactly one content option stays on, whatever came back.
    if (now.bOneFilePerStock && now.bAllInOne) now.bAllInOne = false;
}

}  // namespace

OptionRules::OptionRules(Settings& settings) : settings_(settings), content_(std::in_place, settings) {}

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
        content_->SetCodeInFileName(true);
}

void OptionRules::SetOneFilePerDate(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetOneFilePerDate(on); });
}
void OptionRules::SetOneFilePerStock(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetOneFilePerStock(on); });
}
void OptionRules::SetAllInOne(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetAllInOne(on); });
}

void OptionRules::SetAutomaticFileName(bool on) {
    ForgetPreset();
    if (settings_.bAutomaticFileName == on) return;
    settings_.bAutomaticFileName = on;
    if (!on) content_->SetOverwriteFiles(false);  // unticks "Append files" too
}

void OptionRules::SetCodeInFileName(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetCodeInFileName(on); });
}
void OptionRules::SetNameInFileName(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetNameInFileName(on); });
}
void OptionRules::SetDateInFileName(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetDateInFileName(on); });
}
void OptionRules::SetListNameInFileName(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetListNameInFileName(on); });
}

void OptionRules::SetOverwriteFiles(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetOverwriteFiles(on); });
}
void OptionRules::SetAppendFiles(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetAppendFiles(on); });
}
void OptionRules::SetAscendingDates(bool on) {
    ForgetPreset();
    content_->SetAscendingDates(on);
}
void OptionRules::SetAddHeader(bool on) {
    ForgetPreset();
    Settle([&] { content_->SetAddHeader(on); });
}

void OptionRules::SetOutputFormat(std::string format) {
    ForgetPreset();
    settings_.strOutputFormat = std::move(format);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDateFormat(std::string dateFormat) {
    ForgetPreset();
    settings_.strOutputDateFormat = std::move(dateFormat);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDelimiter(std::string delimiter) {
    ForgetPreset();
    if (delimiter == ",") settings_.bDecimalDot = true;
    settings_.strDelimiter = std::move(delimiter);
    settings_.strTaProgram = std::string(kUserFormat);
}

void OptionRules::SetDecimalDot(bool dot) {
    if (dot == settings_.bDecimalDot) return;
    settings_.bDecimalDot = dot;
    if (!dot && settings_.strDelimiter == ",") settings_.strDelimiter = ";";
    if (NameFixesDecimalSign(settings_.strTaProgram)) settings_.strTaProgram = std::string(kUserFormat);
}

bool OptionRules::ApplyPreset(std::string_view name) {
    if (name == kUserFormat) {
        settings_.strTaProgram = std::string(kUserFormat);
        ForgetPreset();
        return true;
    }
    const OutputPreset* preset = FindOutputPreset(name);
    if (preset == nullptr) return false;
    if (presetUndo_) {
        UndoPresetOptions(presetUndo_->before, presetUndo_->after, settings_);
        content_.emplace(settings_);
    }
    const Settings before = settings_;
    // A header belongs to the presets that name one.
    settings_.bAddHeader = false;
    settings_.strOutputFormat = std::string(preset->format);
    settings_.strOutputDateFormat = std::string(preset->dateFormat);
    settings_.strDelimiter = std::string(preset->delimiter);
    settings_.bDecimalDot = preset->decimalDot;
    // The further options go through the same rules as the user's clicks.
    for (const PresetStep& step : preset->steps) {
        switch (step.option) {
            case PresetOption::AscendingDates:
                SetAscendingDates(step.on);
                break;
            case PresetOption::AppendFiles:
                SetAppendFiles(step.on);
                break;
            case PresetOption::OneFilePerDate:
                SetOneFilePerDate(step.on);
                break;
            case PresetOption::OneFilePerStock:
                SetOneFilePerStock(step.on);
                break;
            case PresetOption::AllInOne:
                SetAllInOne(step.on);
                break;
            case PresetOption::CodeInFileName:
                SetCodeInFileName(step.on);
                break;
            case PresetOption::NameInFileName:
                SetNameInFileName(step.on);
                break;
            case PresetOption::DateInFileName:
                SetDateInFileName(step.on);
                break;
            case PresetOption::ListNameInFileName:
                SetListNameInFileName(step.on);
                break;
            case PresetOption::FileExtension:
                settings_.strFileExtension = std::string(step.text);
                break;
            case PresetOption::AddHeader:
                SetAddHeader(step.on);
                settings_.strHeaderText = std::string(step.text);
                break;
        }
    }
    settings_.strTaProgram = std::string(preset->name);
    presetUndo_ = PresetUndo{before, settings_};
    return true;
}

std::string OptionRules::PresetChangesText(std::string_view language) const {
    if (!presetUndo_) return {};
    const Settings& before = presetUndo_->before;
    const Settings& after = presetUndo_->after;
    const LanguageTable table(language);
    const std::string on = OwnText("Settings.OptionOn", language);
    const std::string off = OwnText("Settings.OptionOff", language);
    std::string changes;
    auto add = [&](TextId caption, const std::string& state) {
        if (!changes.empty()) changes += ", ";
        changes += fmt::format("\"{}\" {}", table.Line(caption), state);
    };
    // The file content shows as the option that came on.
    if (OnePerDate(after) && !OnePerDate(before)) add(TextId::OneFilePerDay, on);
    for (const GeneralOption& option : kGeneralOptions) {
        if (before.*option.field == after.*option.field) continue;
        const bool contentOff = !(after.*option.field) &&
                                (option.field == &Settings::bOneFilePerStock || option.field == &Settings::bAllInOne);
        if (!contentOff) add(option.caption, after.*option.field ? on : off);
    }
    if (before.strFileExtension != after.strFileExtension)
        add(TextId::FileExtension, "\"" + after.strFileExtension + "\"");
    if (changes.empty()) return {};
    return fmt::format(fmt::runtime(OwnText("Settings.PresetChangedOptions", language)), changes);
}

void SettleLoadedLayout(Settings& settings) {
    if (const OutputPreset* preset = FindOutputPreset(settings.strTaProgram)) {
        settings.strOutputFormat = std::string(preset->format);
        settings.strOutputDateFormat = std::string(preset->dateFormat);
        settings.strDelimiter = std::string(preset->delimiter);
        // The decimal sign stored with the preset stays (the dialog keeps a
        // preset when only the decimal sign changes), with the delimiter it
        // brings along; the Excel presets decide it by their names.
        if (NameFixesDecimalSign(preset->name)) settings.bDecimalDot = preset->decimalDot;
        if (!settings.bDecimalDot && settings.strDelimiter == ",") settings.strDelimiter = ";";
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
