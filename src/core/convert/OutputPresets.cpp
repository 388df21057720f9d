/*
 * Holds the fixed table of output presets and copies a chosen preset into the settings.
 * MakePresets builds the table once, on the first call to OutputPresets, and every lookup after
 * that walks the same static vector by exact name. The string_views in a preset view literals, so
 * they stay valid for the whole run. ApplyOutputPreset writes the layout fields straight into
 * Settings, then replays the preset's steps through a ContentOptions made over those same
 * settings. TaProgramList adds kUserFormat to the preset names.
 */
#include "convert/OutputPresets.h"

#include <algorithm>
#include <cctype>

#include "convert/ContentOptions.h"

namespace tv {
namespace {

// Used by several presets below, which then differ only in date format, delimiter or decimal sign.
constexpr std::string_view kSevenColumns = "Code,0,Date,1,Open,2,High,3,Low,4,Close,5,Volume,6,";
constexpr std::string_view kEightColumns = "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";
constexpr std::string_view kWithNames = "Name,0,Code,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";

using O = PresetOption;

// The EffectenBeheer programs want the oldest quote first, files written
// afresh and not one file per date; the Yahoo import also wants a header.
std::vector<PresetStep> EffectenBeheer(std::string_view header) {
    // Apply runs these steps in this order. With an empty header no AddHeader step is added, so
    // "EffectenBeheer slotkoersen" gets four steps and the Yahoo preset five.
    std::vector<PresetStep> steps = {{O::AscendingDates, true, {}},
                                     {O::AppendFiles, false, {}},
                                     {O::OneFilePerDate, false, {}},
                                     {O::FileExtension, true, "csv"}};
    if (!header.empty()) steps.push_back({O::AddHeader, true, header});
    return steps;
}

std::vector<OutputPreset> MakePresets() {
    // Each entry gives name, format, date format, delimiter, decimal dot and steps; only
    // MetaTrader 4 gives a seventh value, wholeVolumes. "Excel ; ," pairs a decimal comma with ";"
    // so that the comma in a price is not taken for the delimiter. In Visionexpert, Code has
    // column 0 and Name column 1, the order its header text uses.
    return {
        {"StockVisor",
         "Name,0,Code,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,OI,8,",
         "MM/DD/YY",
         ",",
         true,
         {{O::AscendingDates, true, {}},
          {O::AppendFiles, false, {}},
          {O::OneFilePerDate, true, {}},
          {O::FileExtension, true, "csv"}}},
        {"MetaStock ASCII 7 columns", kSevenColumns, "YYYYMMDD", ",", true, {}},
        {"SuperCharts ASCII", kSevenColumns, "YYYYMMDD", ",", true, {}},
        {"Windows Wallstreet", kSevenColumns, "YYYYMMDD", ",", true, {}},
        {"AIQ Trading Expert Pro", kSevenColumns, "YYMMDD", ",", true, {}},
        {"EzyCharts", kSevenColumns, "YYMMDD", ",", true, {}},
        {"MetaStock ASCII 8 columns", kEightColumns, "YYYYMMDD", ",", true, {}},
        {"Advanced Get ASCII", kEightColumns, "YYMMDD", ",", true, {}},
        {"MetaStock ASCII with names",
         kWithNames,
         "YYYYMMDD",
         ",",
         true,
         {{O::AddHeader, true, "<NAME>,<TICKER>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"}}},
        {"Quicken", "Code,0,Close,1,Date,2,Open,3,High,4,Low,5,Volume,6,", "MM-DD-YYYY", ",", true, {}},
        {"Stock Screener Pro", "Code,0,Name,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,", "DDMMYYYY", ",", true, {}},
        {"Excel , .", kSevenColumns, "DD MMM YYYY", ",", true, {}},
        {"Excel ; ,", kSevenColumns, "DD MMM YYYY", ";", false, {}},
        {"Standard csv", kSevenColumns, "DD-MMM-YYYY", ",", true, {}},
        {"MetaTrader 4",
         "Date,0,Text,1,TextField,HH:MM,Open,2,High,3,Low,4,Close,5,Volume,6,",
         "YYYY.MM.DD",
         ",",
         true,
         {{O::CodeInFileName, true, {}},
          {O::NameInFileName, true, {}},
          {O::DateInFileName, true, {}},
          {O::OneFilePerStock, true, {}}},
         true},
        {"EffectenBeheer slotkoersen", kWithNames, "DD/MM/YY", ",", true, EffectenBeheer({})},
        {"EffectenBeheer Yahoo Historisch", kWithNames, "YYYY-MM-DD", ",", true,
         EffectenBeheer("Name,Code,Date,Open,High,Low,Close,Volume")},
        {"Visionexpert",
         "Name,1,Code,0,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,",
         "YYYYMMDD",
         ",",
         true,
         {{O::AddHeader, true, "<TICKER>,<NAME>,<DTYYYYMMDD>,<OPEN>,<HIGH>,<LOW>,<CLOSE>,<VOL>"},
          {O::AppendFiles, false, {}},
          {O::AscendingDates, false, {}},
          {O::AllInOne, true, {}},
          {O::ListNameInFileName, true, {}},
          {O::FileExtension, true, "csv"}}},
    };
}

// The file-layout switches go through ContentOptions, while FileExtension and AddHeader write
// their text straight into Settings. FileExtension ignores step.on, and AddHeader stores its text
// even when the step turns it off.
void Apply(const PresetStep& step, Settings& settings, ContentOptions& options) {
    switch (step.option) {
        case O::AscendingDates:
            options.SetAscendingDates(step.on);
            break;
        case O::AppendFiles:
            options.SetAppendFiles(step.on);
            break;
        case O::OneFilePerDate:
            options.SetOneFilePerDate(step.on);
            break;
        case O::OneFilePerStock:
            options.SetOneFilePerStock(step.on);
            break;
        case O::AllInOne:
            options.SetAllInOne(step.on);
            break;
        case O::CodeInFileName:
            options.SetCodeInFileName(step.on);
            break;
        case O::NameInFileName:
            options.SetNameInFileName(step.on);
            break;
        case O::DateInFileName:
            options.SetDateInFileName(step.on);
            break;
        case O::ListNameInFileName:
            options.SetListNameInFileName(step.on);
            break;
        case O::FileExtension:
            settings.strFileExtension = std::string(step.text);
            break;
        case O::AddHeader:
            options.SetAddHeader(step.on);
            settings.strHeaderText = std::string(step.text);
            break;
    }
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    // Each char goes through unsigned char because std::tolower is undefined for negative values
    // other than EOF, which bytes above 127 become where char is signed.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

}  // namespace

const std::vector<OutputPreset>& OutputPresets() {
    static const std::vector<OutputPreset> presets = MakePresets();
    return presets;
}

// A linear, case-sensitive search; kUserFormat is not in the table, so it yields nullptr.
const OutputPreset* FindOutputPreset(std::string_view name) {
    for (const auto& preset : OutputPresets())
        if (preset.name == name) return &preset;
    return nullptr;
}

// Of the presets in the table only MetaTrader 4 sets wholeVolumes; an unknown strTaProgram or the
// user's own format gives false.
bool WholeNumberVolumes(const Settings& settings) {
    const OutputPreset* preset = FindOutputPreset(settings.strTaProgram);
    return preset != nullptr && preset->wholeVolumes;
}

// An unknown name returns before anything is touched. Otherwise the four layout fields are set
// before ContentOptions is made over the settings, and strTaProgram is written last.
bool ApplyOutputPreset(std::string_view name, Settings& settings) {
    const OutputPreset* preset = FindOutputPreset(name);
    if (preset == nullptr) return false;
    settings.strOutputFormat = std::string(preset->format);
    settings.strOutputDateFormat = std::string(preset->dateFormat);
    settings.strDelimiter = std::string(preset->delimiter);
    settings.bDecimalDot = preset->decimalDot;
    ContentOptions options(settings);
    for (const auto& step : preset->steps) Apply(step, settings, options);
    settings.strTaProgram = std::string(preset->name);
    return true;
}

// The comparison lowers both names on every call, and stable_sort keeps names that are equal
// without case in their table order. Example: "MetaStock ASCII 7 columns" sorts before "MetaTrader
// 4" because "s" < "t" at the fifth letter.
std::vector<std::string> TaProgramList() {
    std::vector<std::string> names = {std::string(kUserFormat)};
    for (const auto& preset : OutputPresets()) names.emplace_back(preset.name);
    std::stable_sort(names.begin(), names.end(),
                     [](const std::string& a, const std::string& b) { return Lower(a) < Lower(b); });
    return names;
}

}  // namespace tv
