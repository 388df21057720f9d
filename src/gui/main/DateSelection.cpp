/*
 * Drives six combo boxes (start and end day, month and year) over a DateRangeChoice, which is
 * either the widget's own or one passed in. Each pick goes to the range's ChangeDay, ChangeMonth
 * or ChangeYear, and ShowRange then rewrites all six selectors from the range's indexes. While
 * ShowRange runs, showing_ is set, so the index changes it makes are not handed back as picks. The
 * tool tip of each side's selectors is the weekday of its date, taken from a fixed Dutch list or
 * from the current QLocale.
 */
#include "gui/main/DateSelection.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

QComboBox* MakeSelector(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The width follows the entries: four digits for years, two for days and months.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Keeps a flag set for the length of a scope.
class FlagScope {
public:
    // The earlier value is restored rather than cleared, so a nested scope leaves an outer true in
    // place.
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

// Makes a selector hold count entries numbered from first (with the given
// digits) and select index; entries are only made anew when they differ.
void ShowEntries(QComboBox* box, int first, int count, int digits, int index) {
    // Existing items are kept when the count and the first value match. A 12-entry month box
    // starting at 1 stays as it is, but a year box whose first year moved by one is rebuilt.
    const bool same = box->count() == count && (count == 0 || box->itemText(0).toInt() == first);
    if (!same) {
        box->clear();
        for (int value = first; value < first + count; ++value)
            box->addItem(QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0')));
    }
    // An index at or past count clears the selection. For example, index 30 with 30 days shown
    // (indexes 0 to 29) leaves the day box empty.
    box->setCurrentIndex(index < count ? index : -1);
}

}  // namespace

// ownRange_ is declared before range_, so it is constructed before range_ is bound to it.
DateSelection::DateSelection(QWidget* parent) : DateSelection(ownRange_, parent) {}

DateSelection::DateSelection(DateRangeChoice& range, QWidget* parent) : QWidget(parent), range_(range) {
    // Build must come first, because both Relabel and ShowRange use the selectors.
    Build();
    Relabel();
    ShowRange();
}

void DateSelection::Build() {
    setObjectName(QStringLiteral("picHistDateSelection"));
    dayStart_ = MakeSelector(this, "cboDagStart");
    monthStart_ = MakeSelector(this, "cboMaandStart");
    yearStart_ = MakeSelector(this, "cboJaarStart");
    dayEnd_ = MakeSelector(this, "cboDagEind");
    monthEnd_ = MakeSelector(this, "cboMaandEind");
    yearEnd_ = MakeSelector(this, "cboJaarEind");
    dayLabel_ = new QLabel(this);
    dayLabel_->setObjectName(QStringLiteral("lblDagHist"));
    monthLabel_ = new QLabel(this);
    monthLabel_->setObjectName(QStringLiteral("lblMaandHist"));
    yearLabel_ = new QLabel(this);
    yearLabel_->setObjectName(QStringLiteral("lblJaarHist"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(dayLabel_, 0, 0);
    grid->addWidget(monthLabel_, 0, 1);
    grid->addWidget(yearLabel_, 0, 2);
    grid->addWidget(dayStart_, 1, 0);
    grid->addWidget(monthStart_, 1, 1);
    grid->addWidget(yearStart_, 1, 2);
    grid->addWidget(dayEnd_, 2, 0);
    grid->addWidget(monthEnd_, 2, 1);
    grid->addWidget(yearEnd_, 2, 2);
    dayLabel_->setBuddy(dayStart_);
    monthLabel_->setBuddy(monthStart_);
    yearLabel_->setBuddy(yearStart_);

    // A pick goes to the range; the selectors then show what the rules made of it.
    enum class Part { Day, Month, Year };
    const auto onPick = [this](QComboBox* box, Part part, bool endSide) {
        connect(box, &QComboBox::currentIndexChanged, this, [this, part, endSide](int index) {
            // Index changes made by ShowRange, including those from clear() while rebuilding, are
            // ignored here.
            if (showing_) return;
            switch (part) {
                case Part::Day:
                    range_.ChangeDay(endSide, index);
                    break;
                case Part::Month:
                    range_.ChangeMonth(endSide, index);
                    break;
                case Part::Year:
                    range_.ChangeYear(endSide, index);
                    break;
            }
            // The selectors are redrawn afterwards, so they show any correction the range made to
            // the pick, such as the number of days of a new month.
            ShowRange();
        });
    };
    onPick(dayStart_, Part::Day, false);
    onPick(dayEnd_, Part::Day, true);
    onPick(monthStart_, Part::Month, false);
    onPick(monthEnd_, Part::Month, true);
    onPick(yearStart_, Part::Year, false);
    onPick(yearEnd_, Part::Year, true);
}

void DateSelection::Relabel() {
    dayLabel_->setText(LangLine(TextId::Day));
    monthLabel_->setText(LangLine(TextId::Month));
    yearLabel_->setText(LangLine(TextId::Year));
    const QString start = LangLine(TextId::Start), end = LangLine(TextId::End);
    const std::pair<QComboBox*, QString> names[] = {
        {dayStart_, start + u' ' + LangLine(TextId::Day)},   {monthStart_, start + u' ' + LangLine(TextId::Month)},
        {yearStart_, start + u' ' + LangLine(TextId::Year)}, {dayEnd_, end + u' ' + LangLine(TextId::Day)},
        {monthEnd_, end + u' ' + LangLine(TextId::Month)},   {yearEnd_, end + u' ' + LangLine(TextId::Year)}};
    for (const auto& [box, name] : names) box->setAccessibleName(name);
    // The weekday tool tips fall back to the Start and End texts, so they must follow the language
    // too.
    ShowWeekdays();
}

void DateSelection::Fill() {
    range_.Fill();
    ShowRange();
}

void DateSelection::Restore(const DownloadChoices& remembered, bool remember) {
    range_.Restore(remembered, remember);
    ShowRange();
}

void DateSelection::ShowSide(bool endSide) {
    const DateIndexes& shown = range_.Indexes(endSide);
    const bool filled = !range_.IsEmpty();
    // An empty range gives zero year and month entries, which empties those boxes. The day count
    // always comes from the range's days.
    ShowEntries(endSide ? yearEnd_ : yearStart_, range_.FirstYear(), filled ? kYears : 0, 4, shown.year);
    ShowEntries(endSide ? monthEnd_ : monthStart_, 1, filled ? 12 : 0, 2, shown.month);
    ShowEntries(endSide ? dayEnd_ : dayStart_, 1, shown.days, 2, shown.day);
}

void DateSelection::ShowRange() {
    FlagScope showing(showing_);
    ShowSide(false);
    ShowSide(true);
    ShowWeekdays();
}

QString DateSelection::WeekdayName(const SelectedDate& date) const {
    const long number = DateRangeChoice::DayNumberOf(date);
    // Day number 0 means no date, and ShowWeekdays then uses the plain Start or End text.
    if (number == 0) return {};
    const int weekday = WeekdayOf(number);  // 0 Sunday
    if (dutchWeekdays_) {
        static const char* const names[] = {"Zondag",    "Maandag", "Dinsdag", "Woensdag",
                                            "Donderdag", "Vrijdag", "Zaterdag"};
        return QLatin1String(names[weekday]);
    }
    // QLocale numbers days from 1 for Monday to 7 for Sunday, so only Sunday (0) needs mapping.
    // Days 1 to 6 already match.
    return QLocale().dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
}

void DateSelection::ShowWeekdays() {
    const QString start = WeekdayName(Start());
    const QString end = WeekdayName(End());
    // All three selectors of a side share one tool tip.
    for (QComboBox* box : {dayStart_, monthStart_, yearStart_})
        box->setToolTip(start.isEmpty() ? LangLine(TextId::Start) : start);
    for (QComboBox* box : {dayEnd_, monthEnd_, yearEnd_}) box->setToolTip(end.isEmpty() ? LangLine(TextId::End) : end);
}

}  // namespace tv::gui
