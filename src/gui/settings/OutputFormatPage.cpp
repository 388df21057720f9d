/*
 * Builds the Output format page and keeps it in step with the SettingsModel. Build creates and
 * lays out the widgets, and Connect ties each widget's user-only signal to an edit of the model's
 * rules or settings, followed by model_.Changed(). The constructor also connects the model's
 * changed signal to ShowSettings, so every edit, including this page's own, redraws the whole page
 * from the model. showing_ marks that redraw so that signals which fire on programmatic changes do
 * not write back. Relabel must run before the preset hint and the preset changes can show, because
 * texts_ is null until then.
 */
#include "gui/settings/OutputFormatPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QTimer>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "convert/Dates.h"
#include "convert/OutputPresets.h"
#include "gui/settings/DialogTexts.h"
#include "gui/settings/InputValidators.h"
#include "gui/settings/SettingsModel.h"
#include "gui/settings/WidgetMaking.h"
#include "settingsedit/OutputPreview.h"

namespace tv::gui {
namespace {

// Uses the view's explicit length, so the text need not be null-terminated.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Per-field object names for the check box and the column box, the caption's text id, and the
// column number a box shows before any settings are read.
struct FieldControls {
    const char* box;
    const char* column;
    TextId caption;
    const char* initialColumn;
};

// In the order of LayoutField.
constexpr std::array<FieldControls, kLayoutFieldCount> kFields = {{
    {"chkNaam", "txtColNaam", TextId::FieldName, "1"},
    {"chkCode", "txtColCode", TextId::FieldCode, "2"},
    {"chkTekst", "txtColTekst", TextId::FieldText, "2"},
    {"chkDatum", "txtColDatum", TextId::FieldDate, "3"},
    {"chkOpen", "txtColOpen", TextId::FieldOpen, "4"},
    {"chkHoog", "txtColHoog", TextId::FieldHigh, "5"},
    {"chkLaag", "txtColLaag", TextId::FieldLow, "6"},
    {"chkSlot", "txtColSlot", TextId::FieldClose, "7"},
    {"chkVolume", "txtColVolume", TextId::FieldVolume, "8"},
    {"chkOI", "txtColOI", TextId::FieldOpenInterest, "9"},
}};

// Which program reads each preset, and how.
const char* PresetHintId(std::string_view preset) {
    // Searched linearly by exact name; a preset not listed here gets no hint.
    static const std::pair<std::string_view, const char*> hints[] = {
        {"Advanced Get ASCII", "Settings.Hint.AdvancedGet"},
        {"AIQ Trading Expert Pro", "Settings.Hint.Aiq"},
        {"EffectenBeheer slotkoersen", "Settings.Hint.EbSlot"},
        {"EffectenBeheer Yahoo Historisch", "Settings.Hint.EbYahoo"},
        {"Excel , .", "Settings.Hint.ExcelDot"},
        {"Excel ; ,", "Settings.Hint.ExcelComma"},
        {"EzyCharts", "Settings.Hint.EzyCharts"},
        {"MetaStock ASCII 7 columns", "Settings.Hint.MetaStock7"},
        {"MetaStock ASCII 8 columns", "Settings.Hint.MetaStock8"},
        {"MetaStock ASCII with names", "Settings.Hint.MetaStockNames"},
        {"MetaTrader 4", "Settings.Hint.MetaTrader4"},
        {"Quicken", "Settings.Hint.Quicken"},
        {"Standard csv", "Settings.Hint.StandardCsv"},
        {"Stock Screener Pro", "Settings.Hint.StockScreener"},
        {"StockVisor", "Settings.Hint.StockVisor"},
        {"SuperCharts ASCII", "Settings.Hint.SuperCharts"},
        {"Visionexpert", "Settings.Hint.Visionexpert"},
        {"Windows Wallstreet", "Settings.Hint.WindowsWallstreet"},
    };
    for (const auto& [name, id] : hints)
        if (name == preset) return id;
    // nullptr leads ShowSettings to give the hint an empty text, which hides it.
    return nullptr;
}

// A note label shows only while it has something to say.
void ShowNote(QLabel* note, const QString& text) {
    note->setText(text);
    note->setVisible(!text.isEmpty());
}

}  // namespace

OutputFormatPage::OutputFormatPage(SettingsModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    // Build must come first because Connect attaches to the widgets Build creates.
    Build();
    Connect();
    // After any model change, including this page's own edits, the page is redrawn from the model.
    connect(&model_, &SettingsModel::changed, this, &OutputFormatPage::ShowSettings);
}

void OutputFormatPage::Build() {
    auto* page = new QVBoxLayout(this);

    framPreselect_ = Named<QGroupBox>(this, "framPreselect");
    auto* preselect = new QVBoxLayout(framPreselect_);
    cboTAprog_ = Named<QComboBox>(framPreselect_, "cboTAprog");
    // The items keep the list's order; ShowSettings selects index 0 when the saved program is not
    // among them.
    for (const std::string& name : TaProgramList()) cboTAprog_->addItem(Q(name));
    lblPresetHint_ = Named<QLabel>(framPreselect_, "lblPresetHint");
    // What a preset changed on the General page, which is not in view here.
    lblPresetChanges_ = Named<QLabel>(framPreselect_, "lblPresetChanges");
    lblPresetChanges_->setWordWrap(true);
    lblPresetChanges_->setTextFormat(Qt::PlainText);
    // An Ignored horizontal policy lets long text wrap inside the page instead of widening the
    // dialog; the height is fixed at three lines.
    lblPresetChanges_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    lblPresetChanges_->setFixedHeight(lblPresetChanges_->fontMetrics().lineSpacing() * 3);
    // An empty note is hidden but keeps its room: a screen reader would
    // otherwise read the frame's caption as its value.
    for (QLabel* note : {lblPresetHint_, lblPresetChanges_}) {
        QSizePolicy policy = note->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        note->setSizePolicy(policy);
    }
    preselect->addWidget(cboTAprog_);
    preselect->addWidget(lblPresetHint_);
    preselect->addWidget(lblPresetChanges_);
    page->addWidget(framPreselect_);

    framOutputFormat_ = Named<QGroupBox>(this, "framOutputFormat");
    auto* format = new QVBoxLayout(framOutputFormat_);
    auto* fields = new QGridLayout;
    // Index i is the same field in fieldBoxes_, columnBoxes_ and kFields. The check box goes in
    // grid row 0 and its column box in row 1, both in column i.
    for (int i = 0; i < kLayoutFieldCount; ++i) {
        fieldBoxes_[i] = Named<QCheckBox>(framOutputFormat_, kFields[i].box);
        columnBoxes_[i] = Named<QLineEdit>(framOutputFormat_, kFields[i].column);
        columnBoxes_[i]->setText(QString::fromLatin1(kFields[i].initialColumn));
        // The validator is parented to its box, so it is deleted with the box; ColumnValidator
        // allows at most two digits.
        columnBoxes_[i]->setValidator(ColumnValidator(columnBoxes_[i]));
        columnBoxes_[i]->setMaximumWidth(40);
        fields->addWidget(fieldBoxes_[i], 0, i);
        fields->addWidget(columnBoxes_[i], 1, i);
    }
    textFieldField_ = Named<QLineEdit>(framOutputFormat_, "txtTekstVeld");
    // Placeholder text until ShowLayout writes the parsed fixed text, which it does only when the
    // Text field is ticked.
    textFieldField_->setText(QStringLiteral("HH:MM"));
    textFieldField_->setValidator(FixedTextValidator(textFieldField_));
    textFieldField_->setMaximumWidth(60);
    // The fixed-text box sits in row 2, under the Text field's column box.
    fields->addWidget(textFieldField_, 2, static_cast<int>(LayoutField::Text));
    format->addLayout(fields);

    auto* choices = new QGridLayout;
    dateFormatLabel_ = Named<QLabel>(framOutputFormat_, "lblDatumFormat");
    dateFormatSelector_ = Named<QComboBox>(framOutputFormat_, "cboDatumFormat");
    for (std::string_view name : kOutputDateFormats) dateFormatSelector_->addItem(Q(name));
    lblDelimiter_ = Named<QLabel>(framOutputFormat_, "lblDelimiter");
    cboDelimiter_ = Named<QComboBox>(framOutputFormat_, "cboDelimiter");
    cboDelimiter_->setEditable(true);
    // With NoInsert, a typed delimiter is never added to the list; it reaches the model only
    // through editTextChanged.
    cboDelimiter_->setInsertPolicy(QComboBox::NoInsert);
    cboDelimiter_->addItems({QStringLiteral(","), QStringLiteral(";"), QStringLiteral("|"), QStringLiteral("tab")});
    cboDelimiter_->lineEdit()->setValidator(FreeTextValidator(cboDelimiter_));
    lblDecimal_ = Named<QLabel>(framOutputFormat_, "lblDecimal");
    cboDecimal_ = Named<QComboBox>(framOutputFormat_, "cboDecimal");
    cboDecimal_->addItems({QStringLiteral("."), QStringLiteral(",")});
    dateFormatLabel_->setBuddy(dateFormatSelector_);
    lblDelimiter_->setBuddy(cboDelimiter_);
    lblDecimal_->setBuddy(cboDecimal_);
    choices->addWidget(dateFormatLabel_, 0, 0);
    choices->addWidget(dateFormatSelector_, 1, 0);
    choices->addWidget(lblDelimiter_, 0, 1);
    choices->addWidget(cboDelimiter_, 1, 1);
    choices->addWidget(lblDecimal_, 0, 2);
    choices->addWidget(cboDecimal_, 1, 2);
    // Stretching the empty column 3 keeps the three choices packed at the left.
    choices->setColumnStretch(3, 1);
    format->addLayout(choices);

    removeCodeExtensionBox_ = Named<QCheckBox>(framOutputFormat_, "chkLandCode");
    format->addWidget(removeCodeExtensionBox_);
    auto* header = new QHBoxLayout;
    chkAddHeader_ = Named<QCheckBox>(framOutputFormat_, "chkAddHeader");
    txtHeaderInput_ = Named<QLineEdit>(framOutputFormat_, "txtHeaderInput");
    txtHeaderInput_->setValidator(FreeTextValidator(txtHeaderInput_));
    header->addWidget(chkAddHeader_);
    header->addWidget(txtHeaderInput_, 1);
    format->addLayout(header);
    lblHeader_ = Named<QLabel>(framOutputFormat_, "lblHeader");
    format->addWidget(lblHeader_);

    lblGekozenFormaat_ = Named<QLabel>(framOutputFormat_, "lblGekozenFormaat");
    lblPreviewTitle_ = Named<QLabel>(framOutputFormat_, "lblPreviewTitle");
    lblPreview_ = Named<QLabel>(framOutputFormat_, "lblPreview");
    lblPreview_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblPreview_->setFrameShape(QFrame::StyledPanel);
    lblPreview_->setTextFormat(Qt::PlainText);
    // Room for the most lines the preview shows (a header and the quotes).
    lblPreview_->setMinimumHeight(lblPreview_->fontMetrics().lineSpacing() * 3 + lblPreview_->frameWidth() * 2 + 8);
    lblPreview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    lblGekozenFormaat_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblHeader_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Boxes that come and go keep their room, so the page never grows.
    for (QWidget* box : {static_cast<QWidget*>(txtHeaderInput_), static_cast<QWidget*>(lblHeader_),
                         static_cast<QWidget*>(textFieldField_)})
        KeepRoomWhenHidden(box);
    for (QLineEdit* box : columnBoxes_) KeepRoomWhenHidden(box);
    lblPreview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    format->addWidget(lblGekozenFormaat_);
    format->addWidget(lblPreviewTitle_);
    format->addWidget(lblPreview_);
    page->addWidget(framOutputFormat_);
    page->addStretch();

    // Tab order: the preset, then every field's check box from left to right, then the column
    // boxes with the fixed-text box right after the Text column, then the remaining choices. The
    // loop chains each neighbouring pair.
    QList<QWidget*> order = {cboTAprog_};
    for (int i = 0; i < kLayoutFieldCount; ++i) order << fieldBoxes_[i];
    for (int i = 0; i < kLayoutFieldCount; ++i) {
        order << columnBoxes_[i];
        if (static_cast<LayoutField>(i) == LayoutField::Text) order << textFieldField_;
    }
    order << dateFormatSelector_ << cboDelimiter_ << cboDecimal_ << removeCodeExtensionBox_ << chkAddHeader_
          << txtHeaderInput_;
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);

    // Routes the focus events of these boxes through eventFilter.
    for (QLineEdit* box : columnBoxes_) box->installEventFilter(this);
    textFieldField_->installEventFilter(this);
}

// A column box or the fixed-text box selects its whole text when it gets the
// focus, so typing replaces the number. (After the focus event: a mouse
// click would clear a selection made at once.)
bool OutputFormatPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn)
        if (auto* box = qobject_cast<QLineEdit*>(watched)) QTimer::singleShot(0, box, &QLineEdit::selectAll);
    // Returns the base result, so the event still reaches the box itself.
    return QWidget::eventFilter(watched, event);
}

void OutputFormatPage::Connect() {
    // activated fires only on a user's choice, so the setCurrentIndex call in ShowSettings does
    // not apply the preset again.
    connect(cboTAprog_, &QComboBox::activated, this, [this](int index) {
        model_.rules().ApplyPreset(cboTAprog_->itemText(index).toStdString());
        model_.Changed();
    });
    for (int i = 0; i < kLayoutFieldCount; ++i) {
        // clicked and textEdited are user-only signals, so ShowLayout can set the boxes without
        // calling LayoutEdited and looping back into the model.
        connect(fieldBoxes_[i], &QCheckBox::clicked, this, [this] { LayoutEdited(); });
        connect(columnBoxes_[i], &QLineEdit::textEdited, this, [this] { LayoutEdited(); });
    }
    connect(textFieldField_, &QLineEdit::textEdited, this, [this] { LayoutEdited(); });
    connect(dateFormatSelector_, &QComboBox::activated, this, [this](int index) {
        model_.rules().SetDateFormat(dateFormatSelector_->itemText(index).toStdString());
        model_.Changed();
    });
    connect(cboDelimiter_, &QComboBox::editTextChanged, this, [this](const QString& text) {
        // editTextChanged also fires when ShowSettings sets the text. Without this check, each
        // redraw would store the delimiter again and call Changed, which would start another
        // redraw.
        if (showing_) return;
        model_.rules().SetDelimiter(DelimiterFromText(text.toStdString()));
        model_.Changed();
    });
    connect(cboDecimal_, &QComboBox::activated, this, [this](int index) {
        // Index 0 is the "." item added in Build, so selecting it turns the decimal dot on;
        // ShowSettings maps the setting back the same way.
        model_.rules().SetDecimalDot(index == 0);
        model_.Changed();
    });
    connect(removeCodeExtensionBox_, &QCheckBox::clicked, this, [this](bool on) {
        // Stored as the string "1" or "0"; ShowSettings ticks the box only for an exact "1".
        model_.settings().removeCodeExtension = std::string(on ? "1" : "0");
        model_.Changed();
    });
    connect(chkAddHeader_, &QCheckBox::clicked, this, [this](bool on) {
        model_.rules().SetAddHeader(on);
        model_.Changed();
    });
    connect(txtHeaderInput_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The header text goes straight into settings, not through rules().
        model_.settings().strHeaderText = text.toStdString();
        model_.Changed();
    });
}

// Reads every box, including the column boxes hidden for unticked fields; their last text is still
// passed, with ticked set to false.
OutputLayout OutputFormatPage::LayoutOfBoxes() const {
    OutputLayout layout;
    for (int i = 0; i < kLayoutFieldCount; ++i)
        layout.fields[i] = {fieldBoxes_[i]->isChecked(), columnBoxes_[i]->text().toStdString()};
    layout.fixedText = textFieldField_->text().toStdString();
    return layout;
}

void OutputFormatPage::LayoutEdited() {
    // The whole format string is rebuilt from the boxes on each edit, and the redraw that follows
    // parses it back through ShowLayout.
    model_.rules().SetOutputFormat(BuildOutputFormat(LayoutOfBoxes()));
    model_.Changed();
}

void OutputFormatPage::Relabel(const DialogTexts& t) {
    // Only the pointer is kept, so the DialogTexts must outlive the page or be replaced by a later
    // Relabel.
    texts_ = &t;
    framPreselect_->setTitle(t.Line(TextId::Preselect));
    SetName(cboTAprog_, t.Line(TextId::Preselect));
    framOutputFormat_->setTitle(t.Line(TextId::OutputFormatFrame));
    const QString columnOf = t.Own("Settings.ColumnOf");
    for (int i = 0; i < kLayoutFieldCount; ++i) {
        SetCaption(fieldBoxes_[i], t.Line(kFields[i].caption));
        // Each column box's name is the Settings.ColumnOf text followed by the check box's
        // accessible name as it stands after SetCaption on the line above.
        SetName(columnBoxes_[i], columnOf + fieldBoxes_[i]->accessibleName());
    }
    SetTip(fieldBoxes_[static_cast<int>(LayoutField::Code)], t.Line(TextId::TickerOrSymbol));
    SetName(textFieldField_, t.Own("Settings.FixedText"));
    dateFormatLabel_->setText(t.Line(TextId::DateFormat));
    SetName(dateFormatSelector_, t.Line(TextId::DateFormat));
    SetTip(dateFormatSelector_, t.Line(TextId::SelectDateFormat));
    lblDelimiter_->setText(t.Line(TextId::Delimiter));
    SetName(cboDelimiter_, t.Line(TextId::Delimiter));
    SetTip(cboDelimiter_, t.Line(TextId::SelectDelimiter));
    lblDecimal_->setText(t.Own("Settings.Decimal"));
    SetName(cboDecimal_, t.Own("Settings.Decimal"));
    SetCaption(removeCodeExtensionBox_, t.Line(TextId::RemoveCodeExtension));
    SetTip(removeCodeExtensionBox_, t.Line(TextId::CodeExtensionExample));
    SetCaption(chkAddHeader_, t.Line(TextId::AddHeader));
    SetTip(chkAddHeader_, t.Line(TextId::AddHeaderTip));
    // These prefixes are kept for ShowSettings and ShowExample, which run on every model change.
    headerPrefix_ = t.Line(TextId::HeaderPrefix);
    SetName(txtHeaderInput_, t.Line(TextId::HeaderPrefix));
    outputFormatPrefix_ = t.Line(TextId::OutputFormatExample);
    notValid_ = t.Line(TextId::NotValid);
    lblPreviewTitle_->setText(t.Own("Settings.PreviewTitle"));
    // Named by the lines it shows; what they are is its description.
    lblPreview_->setAccessibleDescription(t.Own("Settings.PreviewTitle"));
    // Redraws the page so the new texts and the preset hint appear at once.
    ShowSettings();
}

void OutputFormatPage::ShowSettings() {
    const Settings& s = model_.settings();
    // Must be cleared again at the end; while it is set, delimiter edits are not sent to the
    // model.
    showing_ = true;
    const int preset = cboTAprog_->findText(Q(s.strTaProgram));
    // findText returns -1 for an unknown program, which is shown as the first preset.
    cboTAprog_->setCurrentIndex(preset < 0 ? 0 : preset);
    const char* hint = PresetHintId(s.strTaProgram);
    // Empty and therefore hidden until Relabel has set texts_, and also for a preset with no hint.
    ShowNote(lblPresetHint_, hint != nullptr && texts_ != nullptr ? texts_->Own(hint) : QString());
    ShowNote(lblPresetChanges_,
             texts_ != nullptr ? Q(model_.rules().PresetChangesText(texts_->language())) : QString());
    ShowLayout();
    // If the saved format is not in the list, findText gives -1 and the combo shows no selection.
    dateFormatSelector_->setCurrentIndex(dateFormatSelector_->findText(Q(s.strOutputDateFormat)));
    SetTextKeepingCursor(cboDelimiter_->lineEdit(), Q(DelimiterText(s.strDelimiter)));
    cboDecimal_->setCurrentIndex(s.bDecimalDot ? 0 : 1);
    removeCodeExtensionBox_->setChecked(s.removeCodeExtension == "1");
    chkAddHeader_->setChecked(s.bAddHeader);
    SetTextKeepingCursor(txtHeaderInput_, Q(s.strHeaderText));
    // The header box and label show only while a header is added; they keep their room when
    // hidden, so the layout does not jump.
    txtHeaderInput_->setVisible(s.bAddHeader);
    lblHeader_->setVisible(s.bAddHeader);
    // For example, a prefix "Header:" and the text "Date,Close" give "Header: Date,Close".
    lblHeader_->setText(headerPrefix_ + u' ' + Q(s.strHeaderText));
    ShowExample();
    showing_ = false;
}

// The boxes show the format string; a column box is visible with its field.
void OutputFormatPage::ShowLayout() {
    const OutputLayout layout = ParseOutputFormat(model_.settings().strOutputFormat);
    for (int i = 0; i < kLayoutFieldCount; ++i) {
        fieldBoxes_[i]->setChecked(layout.fields[i].ticked);
        // A column box's text is written only for a ticked field, so an unticked field's box keeps
        // whatever it last held.
        if (layout.fields[i].ticked) SetTextKeepingCursor(columnBoxes_[i], Q(layout.fields[i].column));
        columnBoxes_[i]->setVisible(layout.fields[i].ticked);
    }
    // The fixed-text box follows the Text field's tick, like a column box.
    const bool text = layout[LayoutField::Text].ticked;
    if (text) SetTextKeepingCursor(textFieldField_, Q(layout.fixedText));
    textFieldField_->setVisible(text);
}

void OutputFormatPage::ShowExample() {
    const Settings& s = model_.settings();
    // When CheckColumns rejects the format, the not-valid text follows the prefix instead of an
    // example line.
    const bool valid = CheckColumns(s.strOutputFormat).ok();
    const std::string fixedText = ParseOutputFormat(s.strOutputFormat).fixedText;
    lblGekozenFormaat_->setText(
        outputFormatPrefix_ +
        (valid ? Q(ExampleLine(s.strOutputFormat, s.strOutputDateFormat, s.strDelimiter, fixedText)) : notValid_));
    QStringList lines;
    for (const std::string& line : PreviewLines(s)) lines << Q(line);
    // The lines are joined with newlines into a plain-text label, which has room for three lines.
    lblPreview_->setText(lines.join(u'\n'));
}

}  // namespace tv::gui
