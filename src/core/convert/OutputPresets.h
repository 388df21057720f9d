#pragma once
// Ready output layouts for technical-analysis and spreadsheet programs: the
// output format string, date format, delimiter and decimal sign each
// program imports, and for some the file layout it expects.

#include <string>
#include <string_view>
#include <vector>

#include "model/Settings.h"

namespace tv {

// The entry of the preset list that stands for the user's own layout; the
// leading blank sorts it first.
inline constexpr std::string_view kUserFormat = " User format";

// A further option a preset sets, in the order the preset sets them.
enum class PresetOption {
    AscendingDates,
    AppendFiles,
    OneFilePerDate,
    OneFilePerStock,
    AllInOne,
    CodeInFileName,
    NameInFileName,
    DateInFileName,
    ListNameInFileName,
    FileExtension,  // text
    AddHeader,      // on, with the header text
};

struct PresetStep {
    PresetOption option;
    bool on = true;
    std::string_view text;
};

struct OutputPreset {
    std::string_view name;
    std::string_view format;  // output format string
    std::string_view dateFormat;
    std::string_view delimiter;
    bool decimalDot = true;
    std::vector<PresetStep> steps;
    bool wholeVolumes = false;  // the program reads no decimals in the volume
};

// The 18 presets.
const std::vector<OutputPreset>& OutputPresets();

// The preset of that name, or nullptr (also for kUserFormat).
const OutputPreset* FindOutputPreset(std::string_view name);

// Sets the output layout and the preset's further options; the options that
// depend on them follow as in the settings dialog. strTaProgram becomes the
// preset's name. False, with nothing changed, for kUserFormat or an unknown name.
bool ApplyOutputPreset(std::string_view name, Settings& settings);

// True when the chosen preset's program wants the volume as a whole number.
bool WholeNumberVolumes(const Settings& settings);

// kUserFormat and the preset names, sorted without regard to letter case.
std::vector<std::string> TaProgramList();

}  // namespace tv
