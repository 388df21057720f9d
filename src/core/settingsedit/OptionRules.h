#pragma once
// The options of the settings dialog hang together: the file-content and
// file-name rules (ContentOptions), a fixed file name against overwriting,
// the delimiter against the decimal sign, presets, and the schedule options
// that count only with a fixed download time. The dialog hands every click
// to this class and shows the settings it leaves; one instance lives as long
// as the dialog, so choices it remembers (the file-name parts put aside while
// the list name is used) survive from click to click.

#include <optional>
#include <string>
#include <string_view>

#include "model/Settings.h"
#include "convert/ContentOptions.h"

namespace tv {

class OptionRules {
public:
    // Edits settings in place; settings must outlive the rules.
    explicit OptionRules(Settings& settings);

    const Settings& settings() const { return settings_; }

    // File content: exactly one of the three is on.
    bool OneFilePerDate() const { return !settings_.bOneFilePerStock && !settings_.bAllInOne; }
    void SetOneFilePerDate(bool on);
    void SetOneFilePerStock(bool on);
    void SetAllInOne(bool on);

    // File name: automatic (from its parts) or fixed.
    void SetAutomaticFileName(bool on);
    void SetCodeInFileName(bool on);
    void SetNameInFileName(bool on);
    void SetDateInFileName(bool on);
    void SetListNameInFileName(bool on);

    void SetOverwriteFiles(bool on);
    void SetAppendFiles(bool on);
    void SetAscendingDates(bool on);
    void SetAddHeader(bool on);

    // Output layout. Each of these makes the layout the user's own (" User
    // format"), so a preset named in the settings cannot undo the change.
    void SetOutputFormat(std::string format);
    void SetDateFormat(std::string dateFormat);
    // A "," delimiter makes the decimal sign a dot; a decimal comma turns a
    // "," delimiter into ";".
    void SetDelimiter(std::string delimiter);
    // The decimal sign alone leaves the preset chosen, except a preset whose
    // name is its decimal sign ("Excel ; ,"): it becomes the user's layout.
    void SetDecimalDot(bool dot);

    // Applies the preset of that name: its columns, date format, delimiter,
    // decimal sign and header (a preset without one unticks "Add a header"),
    // and its further options. Options the preset before it changed, and
    // nobody changed since, go back first, so stepping through the presets
    // leaves exactly the last one's layout. kUserFormat only selects the
    // user's own layout. False for an unknown name.
    bool ApplyPreset(std::string_view name);

    // The General-page options the last preset changed, for the Output
    // format page to show ("Also set on the General page: ..."); empty when
    // it changed none, or after any other change.
    std::string PresetChangesText(std::string_view language) const;

private:
    template <typename Change>
    void Settle(Change&& change);
    void ForgetPreset() { presetUndo_.reset(); }

    // The settings just before and just after the last preset.
    struct PresetUndo {
        Settings before, after;
    };

    Settings& settings_;
    std::optional<ContentOptions> content_;  // made afresh when a preset's options are undone
    std::optional<PresetUndo> presetUndo_;
};

// Settings as read, made ready for editing: a preset named in them decides
// its columns, date format, delimiter and decimal sign (the further options
// keep their stored values); a date format the list does not offer becomes
// the last one offered.
void SettleLoadedLayout(Settings& settings);

// "Auto start" and "Shut down" act only with a fixed download time; without
// one they are stored as off.
void SettleScheduleOptions(Settings& settings);

}  // namespace tv
