/*
 * Tests OptionRules, which edits the Settings it was built on through one setter per option so
 * that the file options stay consistent. Exactly one content option is ticked (one file per date,
 * per stock, or all in one), an automatic name keeps at least one part, append brings overwrite,
 * and the decimal sign and the delimiter never both use a comma. Output presets are applied
 * through the same rules: a preset sets its layout and further options, and a later edit of the
 * layout turns the preset into the user's own format. SettleScheduleOptions and SettleLoadedLayout
 * tidy settings as they are loaded.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "convert/OutputPresets.h"
#include "settingsedit/OptionRules.h"

namespace tv {
namespace {

// The ticked options as words, in a fixed order, for short expectations.
std::string Ticked(const OptionRules& rules) {
    // OneFilePerDate is read from the rules rather than from a settings field, as the only entry
    // in the list that is not a stored flag.
    const Settings& s = rules.settings();
    const std::pair<bool, const char*> options[] = {
        {rules.OneFilePerDate(), "date-files"},
        {s.bOneFilePerStock, "stock-files"},
        {s.bAllInOne, "one-file"},
        {s.bAutomaticFileName, "automatic"},
        {s.bCodeFN, "code"},
        {s.bNameFN, "name"},
        {s.bDateFN, "date"},
        {s.bDLlistFN, "list"},
        {s.bOverWriteFiles, "overwrite"},
        {s.bAppendFiles, "append"},
        {s.bAddHeader, "header"},
    };
    std::string words;
    // The words are joined by single spaces in the order of the list, so the default settings give
    // "stock-files automatic code name date".
    for (const auto& [on, word] : options)
        if (on) words += words.empty() ? word : std::string(" ") + word;
    return words;
}

// The start edits default Settings before OptionRules is built on them, the clicks are setter
// calls, and expected is the Ticked result afterwards.
struct RuleCase {
    const char* name;
    std::function<void(Settings&)> start;
    std::function<void(OptionRules&)> clicks;
    const char* expected;
};

TEST(OptionRules, EachClickKeepsTheOptionsConsistent) {
    // Defaults: one file per stock, automatic name from code, name and date.
    const RuleCase cases[] = {
        {"append ticks overwrite and per stock, unticks the date", [](Settings&) {},
         [](OptionRules& r) { r.SetAppendFiles(true); }, "stock-files automatic code name overwrite append"},
        {"a fixed name unticks overwrite, which unticks append", [](Settings&) {},
         [](OptionRules& r) {
             // Append had ticked overwrite. Turning the automatic name off unticks overwrite, and
             // that in turn unticks append.
             r.SetAppendFiles(true);
             r.SetAutomaticFileName(false);
         },
         "stock-files code name"},
        {"overwrite unticks a fixed name", [](Settings& s) { s.bAutomaticFileName = false; },
         [](OptionRules& r) { r.SetOverwriteFiles(true); }, "stock-files automatic code name date overwrite"},
        {"append unticks a fixed name through overwrite", [](Settings& s) { s.bAutomaticFileName = false; },
         [](OptionRules& r) { r.SetAppendFiles(true); }, "stock-files automatic code name overwrite append"},
        {"one file per date unticks per stock, header and append", [](Settings&) {},
         [](OptionRules& r) {
             // One file per date unticks per stock, the header and append, but overwrite, which
             // append had ticked, stays on.
             r.SetAppendFiles(true);
             r.SetAddHeader(true);
             r.SetOneFilePerDate(true);
         },
         "date-files automatic code name overwrite"},
        {"unticking the only content option ticks another", [](Settings&) {},
         [](OptionRules& r) { r.SetOneFilePerStock(false); }, "date-files automatic code name date"},
        {"unticking one file per date ticks per stock", [](Settings& s) { s.bOneFilePerStock = false; },
         [](OptionRules& r) { r.SetOneFilePerDate(false); }, "stock-files automatic code name date"},
        {"all in one file uses the list name", [](Settings&) {}, [](OptionRules& r) { r.SetAllInOne(true); },
         "one-file automatic list"},
        {"all in one file keeps a fixed name", [](Settings& s) { s.bAutomaticFileName = false; },
         [](OptionRules& r) { r.SetAllInOne(true); }, "one-file code name date"},
        {"unticking the list name restores the name parts", [](Settings& s) { s.bDateFN = false; },
         [](OptionRules& r) {
             // Ticking the list name replaces the name parts, and unticking it brings back the
             // parts from before the tick. Here that is code and name, since the date was already
             // off.
             r.SetListNameInFileName(true);
             r.SetListNameInFileName(false);
         },
         "stock-files automatic code name"},
        {"per stock after the list name restores the name parts too", [](Settings& s) { s.bCodeFN = false; },
         [](OptionRules& r) {
             // Going back to one file per stock also restores the earlier parts (name and date,
             // without code) and drops the list name.
             r.SetListNameInFileName(true);
             r.SetOneFilePerStock(true);
         },
         "stock-files automatic name date"},
        {"list name read from the settings, then unticked: the code names the files",
         [](Settings& s) {
             // The list name comes from the loaded settings here, so there are no earlier parts to
             // restore, and unticking it falls back to the code alone.
             s.bOneFilePerStock = false;
             s.bAllInOne = s.bDLlistFN = true;
             s.bCodeFN = s.bNameFN = s.bDateFN = false;
         },
         [](OptionRules& r) { r.SetListNameInFileName(false); }, "stock-files automatic code"},
        {"unticking the last part, code, ticks the name", [](Settings& s) { s.bNameFN = s.bDateFN = false; },
         [](OptionRules& r) { r.SetCodeInFileName(false); }, "stock-files automatic name"},
        {"unticking the last part, date, ticks the code", [](Settings& s) { s.bNameFN = s.bCodeFN = false; },
         [](OptionRules& r) { r.SetDateInFileName(false); }, "stock-files automatic code"},
        {"the date in the name unticks append", [](Settings& s) { s.bDateFN = false; },
         [](OptionRules& r) {
             // Append had unticked the date. Ticking the date again unticks append, but overwrite
             // stays on.
             r.SetAppendFiles(true);
             r.SetDateInFileName(true);
         },
         "stock-files automatic code name date overwrite"},
        {"a header means one file per stock", [](Settings& s) { s.bOneFilePerStock = false; },
         [](OptionRules& r) { r.SetAddHeader(true); }, "stock-files automatic code name date header"},
    };
    // Every case starts from fresh Settings, so no case sees the effects of another.
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        c.start(settings);
        OptionRules rules(settings);
        c.clicks(rules);
        EXPECT_EQ(Ticked(rules), c.expected);
    }
}

TEST(OptionRules, DelimiterAndDecimalSignExcludeEachOthersComma) {
    Settings settings;
    settings.strTaProgram = "MetaStock ASCII 7 columns";
    OptionRules rules(settings);

    // With a decimal comma, a "," delimiter would clash, so it moves to ";". The preset name is
    // kept, because this preset does not name its sign.
    rules.SetDecimalDot(false);
    EXPECT_EQ(settings.strDelimiter, ";");
    EXPECT_FALSE(settings.bDecimalDot);
    // Changing only the decimal sign keeps the preset.
    EXPECT_EQ(settings.strTaProgram, "MetaStock ASCII 7 columns");

    settings.strTaProgram = "Excel ; ,";
    // Choosing "," as the delimiter brings back the decimal dot. This preset, "Excel ; ,", names
    // its sign, so it becomes the user format.
    rules.SetDelimiter(",");
    EXPECT_TRUE(settings.bDecimalDot);
    EXPECT_EQ(settings.strTaProgram, kUserFormat);

    // "|" does not clash with a decimal comma, so the delimiter keeps "|" when the sign changes
    // afterwards.
    rules.SetDelimiter("|");
    rules.SetDecimalDot(false);
    EXPECT_EQ(settings.strDelimiter, "|");
}

TEST(OptionRules, LayoutEditsLeaveThePreset) {
    // Each of these edits alone, after Quicken is applied, must switch the preset to kUserFormat.
    const std::function<void(OptionRules&)> edits[] = {
        [](OptionRules& r) { r.SetOutputFormat("Code,0,"); },
        [](OptionRules& r) { r.SetDateFormat("YYMMDD"); },
        [](OptionRules& r) { r.SetDelimiter(";"); },
    };
    for (const auto& edit : edits) {
        Settings settings;
        OptionRules rules(settings);
        ASSERT_TRUE(rules.ApplyPreset("Quicken"));
        edit(rules);
        EXPECT_EQ(settings.strTaProgram, kUserFormat);
    }
}

// The decimal sign is not part of a preset's name, except for the two Excel
// presets: those become the user's own layout when it changes.
TEST(OptionRules, DecimalSignKeepsThePresetUnlessItNamesOne) {
    // The expected " User format" is written out, with its leading space, as the name the Excel
    // presets take after the sign changes.
    const std::pair<const char*, const char*> cases[] = {{"Quicken", "Quicken"},
                                                         {"Visionexpert", "Visionexpert"},
                                                         {"Excel , .", " User format"},
                                                         {"Excel ; ,", " User format"}};
    for (const auto& [preset, after] : cases) {
        SCOPED_TRACE(preset);
        Settings settings;
        OptionRules rules(settings);
        ASSERT_TRUE(rules.ApplyPreset(preset));
        // Flipping the current sign makes sure the sign really changes, whatever the preset set it
        // to.
        rules.SetDecimalDot(!settings.bDecimalDot);
        EXPECT_EQ(settings.strTaProgram, after);
    }
}

// Stepping from preset to preset gives what the last one gives on its own.
TEST(OptionRules, ApplyingPresetsOneAfterAnotherLeavesOnlyTheLast) {
    // Every ordered pair is tried, including the same preset twice. Both settings start with the
    // same own header text, so a header a preset sets or leaves must come out as if the first
    // preset had never run.
    for (const auto& first : OutputPresets()) {
        for (const auto& second : OutputPresets()) {
            Settings stepped;
            stepped.strHeaderText = "own header";
            Settings alone = stepped;
            OptionRules steppedRules(stepped);
            OptionRules aloneRules(alone);
            ASSERT_TRUE(steppedRules.ApplyPreset(first.name));
            ASSERT_TRUE(steppedRules.ApplyPreset(second.name));
            ASSERT_TRUE(aloneRules.ApplyPreset(second.name));
            SCOPED_TRACE(std::string(first.name) + " then " + std::string(second.name));
            EXPECT_EQ(stepped.bAddHeader, alone.bAddHeader);
            EXPECT_EQ(stepped.strHeaderText, alone.strHeaderText);
            EXPECT_EQ(stepped.bAllInOne, alone.bAllInOne);
            EXPECT_EQ(stepped.bOneFilePerStock, alone.bOneFilePerStock);
            EXPECT_EQ(stepped.bDLlistFN, alone.bDLlistFN);
            EXPECT_EQ(stepped.bCodeFN, alone.bCodeFN);
            EXPECT_EQ(stepped.bNameFN, alone.bNameFN);
            EXPECT_EQ(stepped.bDateFN, alone.bDateFN);
            EXPECT_EQ(stepped.bAscendingDates, alone.bAscendingDates);
            EXPECT_EQ(stepped.bAppendFiles, alone.bAppendFiles);
            EXPECT_EQ(stepped.bOverWriteFiles, alone.bOverWriteFiles);
            EXPECT_EQ(stepped.strFileExtension, alone.strFileExtension);
            // The list of changes a preset made must also describe only the last preset.
            EXPECT_EQ(steppedRules.PresetChangesText("English"), aloneRules.PresetChangesText("English"));
        }
    }
}

struct PresetCase {
    const char* name;
    const char* format;
    const char* dateFormat;
    const char* delimiter;
    bool decimalDot;
};

// The start values ("Name,0,", "|" and the opposite decimal sign) differ from every preset, so
// each preset must set all four of them itself.
TEST(OptionRules, EachPresetSetsItsLayout) {
    const char* seven = "Code,0,Date,1,Open,2,High,3,Low,4,Close,5,Volume,6,";
    const char* eight = "Code,0,Text,1,TextField,D,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";
    const char* withNames = "Name,0,Code,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,";
    const PresetCase cases[] = {
        {"StockVisor", "Name,0,Code,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,OI,8,", "MM/DD/YY", ",", true},
        {"MetaStock ASCII 7 columns", seven, "YYYYMMDD", ",", true},
        {"SuperCharts ASCII", seven, "YYYYMMDD", ",", true},
        {"Windows Wallstreet", seven, "YYYYMMDD", ",", true},
        {"AIQ Trading Expert Pro", seven, "YYMMDD", ",", true},
        {"EzyCharts", seven, "YYMMDD", ",", true},
        {"MetaStock ASCII 8 columns", eight, "YYYYMMDD", ",", true},
        {"Advanced Get ASCII", eight, "YYMMDD", ",", true},
        {"MetaStock ASCII with names", withNames, "YYYYMMDD", ",", true},
        {"Quicken", "Code,0,Close,1,Date,2,Open,3,High,4,Low,5,Volume,6,", "MM-DD-YYYY", ",", true},
        {"Stock Screener Pro", "Code,0,Name,1,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,", "DDMMYYYY", ",", true},
        {"Excel , .", seven, "DD MMM YYYY", ",", true},
        {"Excel ; ,", seven, "DD MMM YYYY", ";", false},
        {"Standard csv", seven, "DD-MMM-YYYY", ",", true},
        {"MetaTrader 4", "Date,0,Text,1,TextField,HH:MM,Open,2,High,3,Low,4,Close,5,Volume,6,", "YYYY.MM.DD", ",",
         true},
        {"EffectenBeheer slotkoersen", withNames, "DD/MM/YY", ",", true},
        {"EffectenBeheer Yahoo Historisch", withNames, "YYYY-MM-DD", ",", true},
        {"Visionexpert", "Name,1,Code,0,Date,2,Open,3,High,4,Low,5,Close,6,Volume,7,", "YYYYMMDD", ",", true},
    };
    // The table must cover every preset, so adding a preset without a case here fails this check.
    EXPECT_EQ(std::size(cases), OutputPresets().size());
    for (const PresetCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.strOutputFormat = "Name,0,";
        settings.strDelimiter = "|";
        settings.bDecimalDot = !c.decimalDot;
        OptionRules rules(settings);
        ASSERT_TRUE(rules.ApplyPreset(c.name));
        EXPECT_EQ(settings.strOutputFormat, c.format);
        EXPECT_EQ(settings.strOutputDateFormat, c.dateFormat);
        EXPECT_EQ(settings.strDelimiter, c.delimiter);
        EXPECT_EQ(settings.bDecimalDot, c.decimalDot);
        EXPECT_EQ(settings.strTaProgram, c.name);
    }
}

// Whatever the options were before, every further setting a preset names
// holds afterwards: the rules the options trigger do not undo them.
TEST(OptionRules, EachPresetLeavesItsFurtherSettings) {
    // Three starting points: the defaults, all in one file named by the list, and append with
    // overwrite but no date and with ascending dates.
    const std::function<void(Settings&)> starts[] = {
        [](Settings&) {},
        [](Settings& s) {
            s.bOneFilePerStock = false;
            s.bAllInOne = true;
            s.bDLlistFN = true;
            s.bCodeFN = s.bNameFN = s.bDateFN = false;
        },
        [](Settings& s) {
            s.bAppendFiles = s.bOverWriteFiles = true;
            s.bDateFN = false;
            s.bAscendingDates = true;
        },
    };
    for (const OutputPreset& preset : OutputPresets()) {
        for (const auto& start : starts) {
            SCOPED_TRACE(std::string(preset.name));
            Settings settings;
            start(settings);
            OptionRules rules(settings);
            ASSERT_TRUE(rules.ApplyPreset(preset.name));
            // For each step the preset lists, the option it names must hold its value after the
            // whole preset has been applied.
            for (const PresetStep& step : preset.steps) {
                switch (step.option) {
                    case PresetOption::AscendingDates:
                        EXPECT_EQ(settings.bAscendingDates, step.on);
                        break;
                    case PresetOption::AppendFiles:
                        EXPECT_EQ(settings.bAppendFiles, step.on);
                        break;
                    case PresetOption::OneFilePerDate:
                        EXPECT_EQ(rules.OneFilePerDate(), step.on);
                        break;
                    case PresetOption::OneFilePerStock:
                        EXPECT_EQ(settings.bOneFilePerStock, step.on);
                        break;
                    case PresetOption::AllInOne:
                        EXPECT_EQ(settings.bAllInOne, step.on);
                        break;
                    case PresetOption::CodeInFileName:
                        EXPECT_EQ(settings.bCodeFN, step.on);
                        break;
                    case PresetOption::NameInFileName:
                        EXPECT_EQ(settings.bNameFN, step.on);
                        break;
                    case PresetOption::DateInFileName:
                        EXPECT_EQ(settings.bDateFN, step.on);
                        break;
                    case PresetOption::ListNameInFileName:
                        EXPECT_EQ(settings.bDLlistFN, step.on);
                        break;
                    case PresetOption::FileExtension:
                        EXPECT_EQ(settings.strFileExtension, step.text);
                        break;
                    case PresetOption::AddHeader:
                        EXPECT_EQ(settings.bAddHeader, step.on);
                        EXPECT_EQ(settings.strHeaderText, step.text);
                        break;
                }
            }
            // Exactly one content option, and an automatic name has a part.
            EXPECT_EQ(int(rules.OneFilePerDate()) + int(settings.bOneFilePerStock) + int(settings.bAllInOne), 1);
            EXPECT_TRUE(settings.bCodeFN || settings.bNameFN || settings.bDateFN || settings.bDLlistFN);
        }
    }
}

TEST(OptionRules, UserFormatChangesNothingButTheName) {
    Settings settings;
    settings.strTaProgram = "Quicken";
    settings.strOutputFormat = "Name,0,";
    OptionRules rules(settings);
    // Applying kUserFormat only renames the preset and leaves the layout alone. An unknown name
    // returns false.
    EXPECT_TRUE(rules.ApplyPreset(kUserFormat));
    EXPECT_EQ(settings.strOutputFormat, "Name,0,");
    EXPECT_EQ(settings.strTaProgram, kUserFormat);
    EXPECT_FALSE(rules.ApplyPreset("No such program"));
}

// Auto start and shutdown stay ticked only with a fixed download time; without one,
// SettleScheduleOptions clears both.
TEST(OptionRules, ScheduleOptionsCountOnlyWithAFixedDownloadTime) {
    for (bool fixed : {false, true}) {
        Settings settings;
        settings.bFixedDLtime = fixed;
        settings.bAutoStart = settings.bShutSystemDown = true;
        SettleScheduleOptions(settings);
        EXPECT_EQ(settings.bAutoStart, fixed);
        EXPECT_EQ(settings.bShutSystemDown, fixed);
    }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// A stored decimal sign stays with its preset (and moves a "," delimiter to
// ";" as choosing it did), except for a preset named after its sign.
TEST(OptionRules, LoadedPresetKeepsTheStoredDecimalSign) {
    Settings settings;
    settings.strTaProgram = "MetaStock ASCII 7 columns";
    settings.bDecimalDot = false;
    settings.strDelimiter = ";";
    // With the decimal comma and ";", both values are stored as they are.
    SettleLoadedLayout(settings);
    EXPECT_FALSE(settings.bDecimalDot);
    EXPECT_EQ(settings.strDelimiter, ";");
    // With the decimal dot, a stored ";" goes back to ",".
    settings.bDecimalDot = true;
    SettleLoadedLayout(settings);
    EXPECT_EQ(settings.strDelimiter, ",");
}

// "Excel ; ," names its sign, so loading resets the format, date format, delimiter and sign to the
// preset's values. The stored dot becomes a comma and "|" becomes ";".
TEST(OptionRules, LoadedSettingsTakeTheLayoutOfTheirPreset) {
    Settings settings;
    settings.strTaProgram = "Excel ; ,";
    settings.strOutputFormat = "Name,0,";
    settings.strDelimiter = "|";
    settings.bDecimalDot = true;
    settings.bAppendFiles = true;  // a further option keeps its stored value
    SettleLoadedLayout(settings);
    EXPECT_EQ(settings.strOutputFormat, "Code,0,Date,1,Open,2,High,3,Low,4,Close,5,Volume,6,");
    EXPECT_EQ(settings.strOutputDateFormat, "DD MMM YYYY");
    EXPECT_EQ(settings.strDelimiter, ";");
    EXPECT_FALSE(settings.bDecimalDot);
    EXPECT_TRUE(settings.bAppendFiles);
}

TEST(OptionRules, LoadedUserLayoutStaysAsStored) {
    // The user format, an empty name and an unknown name all keep the stored layout unchanged.
    for (const char* program : {" User format", "", "Unknown program"}) {
        Settings settings;
        settings.strTaProgram = program;
        settings.strOutputFormat = "Name,0,";
        settings.strDelimiter = ":";
        settings.strOutputDateFormat = "YYYY-MM-DD";
        SettleLoadedLayout(settings);
        EXPECT_EQ(settings.strOutputFormat, "Name,0,");
        EXPECT_EQ(settings.strDelimiter, ":");
        EXPECT_EQ(settings.strOutputDateFormat, "YYYY-MM-DD");
    }
    // A default Settings whose stored date format is "YYYY MM DD" comes out of loading with
    // "DD.MM.YYYY".
    Settings settings;
    settings.strOutputDateFormat = "YYYY MM DD";
    SettleLoadedLayout(settings);
    EXPECT_EQ(settings.strOutputDateFormat, "DD.MM.YYYY");
}

}  // namespace
}  // namespace tv
