#include "gui/main/DateSelection.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>

#include "base/DayNumber.h"
#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

QComboBox* MakeSelector(QWidget* parent, const char* name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

int ValueOf(const QComboBox* box) { return box->currentText().toInt(); }

// Keeps a flag set for the length of a scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = before_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
    bool before_;
};

}  // namespace

DateSelection::DateSelection(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picHistDateSelection"));
    dayStart_ = MakeSelector(this, "cboDagStart");
    monthStart_ = MakeSelector(this, "cboMaandStart");
    yearStart_ = MakeSelector(this, "cboJaarStart");
    dayEnd_ = MakeSelector(this, "cboDagEind");
    monthEnd_ = MakeSelector(this, "cboMaandEind");
    yearEnd_ = MakeSelector(this, "cboJaarEind");
    lblDag_ = new QLabel(this);
    lblDag_->setObjectName(QStringLiteral("lblDagHist"));
    lblMaand_ = new QLabel(this);
    lblMaand_->setObjectName(QStringLiteral("lblMaandHist"));
    lblJaar_ = new QLabel(this);
    lblJaar_->setObjectName(QStringLiteral("lblJaarHist"));

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(lblDag_, 0, 0);
    grid->addWidget(lblMaand_, 0, 1);
    grid->addWidget(lblJaar_, 0, 2);
    grid->addWidget(dayStart_, 1, 0);
    grid->addWidget(monthStart_, 1, 1);
    grid->addWidget(yearStart_, 1, 2);
    grid->addWidget(dayEnd_, 2, 0);
    grid->addWidget(monthEnd_, 2, 1);
    grid->addWidget(yearEnd_, 2, 2);
    lblDag_->setBuddy(dayStart_);
    lblMaand_->setBuddy(monthStart_);
    lblJaar_->setBuddy(yearStart_);

    const auto onIndex = [this](QComboBox* box, auto handler) {
        connect(box, &QComboBox::currentIndexChanged, this, handler);
    };
    onIndex(dayStart_, [this] { OnDayChanged(false); });
    onIndex(dayEnd_, [this] { OnDayChanged(true); });
    onIndex(monthStart_, [this] { OnMonthChanged(false); });
    onIndex(monthEnd_, [this] { OnMonthChanged(true); });
    onIndex(yearStart_, [this] { OnYearChanged(false); });
    onIndex(yearEnd_, [this] { OnYearChanged(true); });
    Relabel();
}

void DateSelection::Relabel() {
    lblDag_->setText(LangLine(TextId::Day));
    lblMaand_->setText(LangLine(TextId::Month));
    lblJaar_->setText(LangLine(TextId::Year));
    const QString start = LangLine(TextId::Start), end = LangLine(TextId::End);
    const std::pair<QComboBox*, QString> names[] = {
        {dayStart_, start + u' ' + LangLine(TextId::Day)},   {monthStart_, start + u' ' + LangLine(TextId::Month)},
        {yearStart_, start + u' ' + LangLine(TextId::Year)}, {dayEnd_, end + u' ' + LangLine(TextId::Day)},
        {monthEnd_, end + u' ' + LangLine(TextId::Month)},   {yearEnd_, end + u' ' + LangLine(TextId::Year)}};
    for (const auto& [box, name] : names) box->setAccessibleName(name);
    ShowWeekdays();
}

void DateSelection::SetLatestSelectable(int year, int month, int day) {
    latestYear_ = year;
    latestMonth_ = month;
    latestDay_ = day;
}

bool DateSelection::IsEmpty() const {
    return yearStart_->count() == 0 || yearEnd_->count() == 0 || monthStart_->count() == 0 || monthEnd_->count() == 0;
}

void DateSelection::Fill() {
    FlagScope busy(busy_);
    for (QComboBox* years : {yearStart_, yearEnd_}) {
        years->clear();
        for (int year = latestYear_ - (kYears - 1); year <= latestYear_; ++year) years->addItem(QString::number(year));
    }
    for (QComboBox* months : {monthStart_, monthEnd_}) {
        months->clear();
        for (int month = 1; month <= 12; ++month)
            months->addItem(QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')));
    }
    FillDays(dayStart_, latestMonth_, latestYear_);
    FillDays(dayEnd_, latestMonth_, latestYear_);
    previousMonthStart_ = previousMonthEnd_ = -1;
}

void DateSelection::FillDays(QComboBox* days, int month, int year) {
    FlagScope busy(busy_);
    const int remembered = days->currentIndex();
    days->clear();
    const int count = (month >= 1 && month <= 12 && year > 0) ? DaysInMonth(year, month) : 31;
    for (int day = 1; day <= count; ++day) days->addItem(QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0')));
    if (remembered >= 0 && remembered < count)
        days->setCurrentIndex(remembered);
    else if (count > 0)
        days->setCurrentIndex(count - 1);
}

SelectedDate DateSelection::Read(bool endSide) const {
    const QComboBox* days = endSide ? dayEnd_ : dayStart_;
    const QComboBox* months = endSide ? monthEnd_ : monthStart_;
    const QComboBox* years = endSide ? yearEnd_ : yearStart_;
    SelectedDate date;
    date.year = years->currentIndex() >= 0 ? ValueOf(years) : latestYear_;
    date.month = months->currentIndex() >= 0 ? ValueOf(months) : (endSide ? 12 : 1);
    date.day = days->currentIndex() >= 0 ? ValueOf(days) : 1;
    return date;
}

SelectedDate DateSelection::Start() const { return Read(false); }
SelectedDate DateSelection::End() const { return Read(true); }

long DateSelection::DayNumberOf(const SelectedDate& date) const {
    if (!IsValidCivilDate(date.year, date.month, date.day)) return 0;
    return DayNumberFromCivil(date.year, date.month, date.day);
}

void DateSelection::OnDayChanged(bool endSide) {
    if (busy_ || loading_) return;
    CheckDatum(endSide ? DateChange::EindDag : DateChange::StartDag);
}

void DateSelection::OnMonthChanged(bool endSide) {
    if (busy_ || loading_) return;
    QComboBox* months = endSide ? monthEnd_ : monthStart_;
    int& previous = endSide ? previousMonthEnd_ : previousMonthStart_;
    if (months->currentIndex() < 0) {
        if (IsEmpty()) Fill();
        FlagScope busy(busy_);
        months->setCurrentIndex(0);
    }
    if (months->currentIndex() == previous) return;
    const SelectedDate date = Read(endSide);
    FillDays(endSide ? dayEnd_ : dayStart_, date.month, date.year);
    CheckDatum(endSide ? DateChange::EindMaand : DateChange::StartMaand);
    previous = months->currentIndex();
}

void DateSelection::OnYearChanged(bool endSide) {
    if (busy_ || loading_) return;
    const SelectedDate date = Read(endSide);
    FillDays(endSide ? dayEnd_ : dayStart_, date.month, date.year);
    CheckDatum(endSide ? DateChange::EindJaar : DateChange::StartJaar);
}

void DateSelection::SelectDate(bool endSide, int dayIndex, int monthIndex, int yearIndex) {
    FlagScope busy(busy_);
    QComboBox* days = endSide ? dayEnd_ : dayStart_;
    QComboBox* months = endSide ? monthEnd_ : monthStart_;
    QComboBox* years = endSide ? yearEnd_ : yearStart_;
    years->setCurrentIndex(std::clamp(yearIndex, 0, years->count() - 1));
    months->setCurrentIndex(std::clamp(monthIndex, 0, months->count() - 1));
    FillDays(days, ValueOf(months), ValueOf(years));
    // A day the month does not have becomes the month's last day.
    days->setCurrentIndex(std::clamp(dayIndex, 0, days->count() - 1));
    (endSide ? previousMonthEnd_ : previousMonthStart_) = months->currentIndex();
}

void DateSelection::LimitSelectedDate(bool endSide) {
    SelectDate(endSide, latestDay_ - 1, latestMonth_ - 1, kYears - 1);
}

void DateSelection::EqualizeDates(DateChange change) {
    // The part the person changed stays; the other two come from the other date.
    const bool endChanged =
        change == DateChange::EindDag || change == DateChange::EindMaand || change == DateChange::EindJaar;
    const QComboBox* days = endChanged ? dayStart_ : dayEnd_;
    const QComboBox* months = endChanged ? monthStart_ : monthEnd_;
    const QComboBox* years = endChanged ? yearStart_ : yearEnd_;
    int day = days->currentIndex(), month = months->currentIndex(), year = years->currentIndex();
    switch (change) {
        case DateChange::StartDag:
            day = dayStart_->currentIndex();
            break;
        case DateChange::StartMaand:
            month = monthStart_->currentIndex();
            break;
        case DateChange::StartJaar:
            year = yearStart_->currentIndex();
            break;
        case DateChange::EindDag:
            day = dayEnd_->currentIndex();
            break;
        case DateChange::EindMaand:
            month = monthEnd_->currentIndex();
            break;
        case DateChange::EindJaar:
            year = yearEnd_->currentIndex();
            break;
    }
    SelectDate(false, day, month, year);
    SelectDate(true, day, month, year);
}

void DateSelection::CheckDatum(DateChange change) {
    const long latest = DayNumberFromCivil(latestYear_, latestMonth_, latestDay_);
    const long start = DayNumberOf(Start());
    const long end = DayNumberOf(End());
    if (start > latest) LimitSelectedDate(false);
    if (end > latest) LimitSelectedDate(true);
    if (start > end) EqualizeDates(change);
    // Whatever was copied, no date lies after the latest selectable one and
    // the end is never before the start.
    if (DayNumberOf(End()) > latest) LimitSelectedDate(true);
    if (DayNumberOf(Start()) > latest) LimitSelectedDate(false);
    if (DayNumberOf(Start()) > DayNumberOf(End()))
        SelectDate(false, dayEnd_->currentIndex(), monthEnd_->currentIndex(), yearEnd_->currentIndex());
    ShowWeekdays();
}

QString DateSelection::WeekdayName(const SelectedDate& date) const {
    const long number = DayNumberOf(date);
    if (number == 0) return {};
    const int weekday = WeekdayOf(number);  // 0 Sunday
    if (dutchWeekdays_) {
        static const char* const names[] = {"Zondag",    "Maandag", "Dinsdag", "Woensdag",
                                            "Donderdag", "Vrijdag", "Zaterdag"};
        return QLatin1String(names[weekday]);
    }
    return QLocale().dayName(weekday == 0 ? 7 : weekday, QLocale::LongFormat);
}

void DateSelection::ShowWeekdays() {
    const QString start = WeekdayName(Start());
    const QString end = WeekdayName(End());
    for (QComboBox* box : {dayStart_, monthStart_, yearStart_})
        box->setToolTip(start.isEmpty() ? LangLine(TextId::Start) : start);
    for (QComboBox* box : {dayEnd_, monthEnd_, yearEnd_}) box->setToolTip(end.isEmpty() ? LangLine(TextId::End) : end);
}

void DateSelection::Restore(const DownloadChoices& remembered, bool remember) {
    if (IsEmpty()) Fill();
    if (!remember) {
        LimitSelectedDate(true);
        LimitSelectedDate(false);
        ShowWeekdays();
        return;
    }
    // A negative index stands for the last entry of its selector.
    const auto fixed = [](long index, int last) { return index < 0 ? last : static_cast<int>(index); };
    const int lastYear = yearEnd_->count() - 1;
    SelectDate(true, fixed(remembered.dayEnd, 30), fixed(remembered.monthEnd, 11), fixed(remembered.yearEnd, lastYear));
    SelectDate(false, fixed(remembered.dayStart, 30), fixed(remembered.monthStart, 11),
               fixed(remembered.yearStart, lastYear));
    CheckDatum(DateChange::StartDag);
}

void DateSelection::StoreIndexes(DownloadChoices& choices) const {
    choices.dayStart = dayStart_->currentIndex();
    choices.monthStart = monthStart_->currentIndex();
    choices.yearStart = yearStart_->currentIndex();
    choices.dayEnd = dayEnd_->currentIndex();
    choices.monthEnd = monthEnd_->currentIndex();
    choices.yearEnd = yearEnd_->currentIndex();
}

}  // namespace tv::gui
