/*
 * Builds the program's notices and questions as dialogs sized to their text. ShowMessage and
 * MsgCstm build a dialog on the stack, register it in the open-window set while its blocking exec
 * runs, and return once a button or Escape ends it. ShowClosingNotice builds a dialog on the heap
 * that counts down on a one-second timer and is tracked in its own set until it is destroyed.
 * While the test hooks are active, all three only record their text and show no window. Hooks,
 * link actions and both sets are function-local statics shared by every call.
 */
#include "gui/common/MessageWindows.h"

#include <algorithm>
#include <memory>
#include <set>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/common/UiTexts.h"

namespace tv::gui {
namespace {

MessageLinkActions& LinkActions() {
    static MessageLinkActions actions;
    return actions;
}

// Message windows open now, so that closing the program can close them.
std::set<QDialog*>& OpenWindows() {
    static std::set<QDialog*> windows;
    return windows;
}

// Notices that count down and close by themselves, while they are open.
std::set<QDialog*>& ClosingNotices() {
    static std::set<QDialog*> windows;
    return windows;
}

QString Bounded(const QString& text) {
    // Example: a 25000-character text keeps its first 20000 characters and gets a last line
    // "[...]". A text of exactly 20000 characters passes unchanged.
    if (text.size() <= kLongestShownText) return text;
    return text.left(kLongestShownText) + QStringLiteral("\n[...]");
}

// A dialog that has no close box: it ends by its buttons or Escape.
void MakeButtonOnly(QDialog& box) {
    // CustomizeWindowHint with only the title hint leaves out the close box and the other
    // title-bar buttons.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    box.setModal(true);
}

QSize AvailableScreen(QWidget* parent) {
    QScreen* screen =
        parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    // Without any screen, 1280×800 is assumed so that the size caps still have numbers.
    return screen != nullptr ? screen->availableGeometry().size() : QSize(1280, 800);
}

// The text label, inside a scroll area that grows with the text up to three
// quarters of the screen's width and two thirds of its height.
QWidget* TextArea(QDialog& box, QLabel* label, QWidget* parent) {
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    const QSize screen = AvailableScreen(parent);
    // For example, on a 1920-pixel-wide available area the text may be up to 1440 pixels wide
    // before it wraps.
    const int widest = screen.width() * 3 / 4;
    const QFontMetrics metrics(label->font());
    // Measures the wrapped text in a box as wide as the cap and almost unbounded in height, which
    // gives the size the label needs. The +8 and +12 below leave a small margin around it.
    const QRect natural =
        metrics.boundingRect(QRect(0, 0, widest, 100000), Qt::TextWordWrap | Qt::TextExpandTabs, label->text());
    label->setWordWrap(true);
    label->setMinimumWidth(std::min(natural.width() + 8, widest));
    auto* area = new QScrollArea(&box);
    area->setObjectName(QStringLiteral("scrollMsg"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(label);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Example: on an 1080-pixel-high available area the cap is 720, so a text needing 900 pixels
    // gets a 720-pixel area that scrolls.
    const int height = std::min(natural.height() + 12, screen.height() * 2 / 3);
    area->setMinimumHeight(height);
    // Tab stops only where there is something to scroll.
    area->setFocusPolicy(natural.height() + 12 > height ? Qt::StrongFocus : Qt::NoFocus);
    // Adds the vertical scroll bar's width, so a scroll bar that appears does not cover the
    // wrapped text.
    area->setMinimumWidth(label->minimumWidth() + area->verticalScrollBar()->sizeHint().width());
    return area;
}

// Keeps a dialog in OpenWindows for the life of this object, so CloseOpenMessageWindows can reach
// a dialog only while its exec runs. The destructor erases it on every exit path.
class TrackedWindow {
public:
    explicit TrackedWindow(QDialog* box) : box_(box) { OpenWindows().insert(box); }
    ~TrackedWindow() { OpenWindows().erase(box_); }
    TrackedWindow(const TrackedWindow&) = delete;
    TrackedWindow& operator=(const TrackedWindow&) = delete;

private:
    QDialog* box_;
};

QIcon IconOf(MsgIcon icon, QStyle* style) {
    switch (icon) {
        case MsgIcon::Warning:
            return style->standardIcon(QStyle::SP_MessageBoxWarning);
        case MsgIcon::Information:
            return style->standardIcon(QStyle::SP_MessageBoxInformation);
        case MsgIcon::Error:
            return style->standardIcon(QStyle::SP_MessageBoxCritical);
        case MsgIcon::Question:
            return style->standardIcon(QStyle::SP_MessageBoxQuestion);
        case MsgIcon::None:
            break;
    }
    // MsgIcon::None gives a null icon, so MsgCstm shows no picture and does not beep.
    return {};
}

}  // namespace

MessageTestHooks& MessageHooks() {
    static MessageTestHooks hooks;
    return hooks;
}

void SetMessageLinkActions(MessageLinkActions actions) { LinkActions() = std::move(actions); }

void CloseOpenMessageWindows() {
    // Loops over a copy, so a dialog leaving the set while the others are rejected cannot upset
    // the loop.
    const std::set<QDialog*> windows = OpenWindows();
    for (QDialog* box : windows) box->reject();
}

QString SplitInTwoLines(const QString& text) {
    // The middle, rounded half to even, as the program has always cut it (1-based).
    const qsizetype length = text.size();
    qsizetype middle = length / 2;
    // Examples: a length of 7 gives a middle of 3, which is raised to 4; a length of 5 stays at 2;
    // a length of 10 stays at 5.
    if (length % 2 == 1 && middle % 2 == 1) middle += 1;
    const qsizetype from = std::max<qsizetype>(middle - 1, 0);
    // Searches from the middle's 0-based index. For "ab cd ef" (length 8, middle 4, from 3) the
    // blank found is at 5, giving "ab cd " and "ef" on the second line.
    const qsizetype blank = text.indexOf(u' ', from);
    if (blank < 0) return QStringLiteral("\n") + text;
    return text.left(blank + 1) + u'\n' + text.mid(blank + 1);
}

void ShowMessage(QWidget* parent, const QString& text, const MessageOptions& options) {
    // A notice must never fail its caller, the error handler least of all.
    try {
        // An empty text returns before the hooks, so tests record nothing for it.
        if (text.isEmpty()) return;
        const QString message = Bounded(options.splitInTwoLines ? SplitInTwoLines(text) : text);
        // The hooks see the text after cutting and splitting, exactly as it would be shown.
        if (MessageHooks().active) {
            MessageHooks().shown.push_back(message);
            return;
        }
        // The dialog lives on the stack and owns every widget made for it; they all go when the
        // function returns.
        QDialog box(parent);
        TrackedWindow tracked(&box);
        box.setObjectName(QStringLiteral("MyMsgbox"));
        box.setWindowTitle(OwnTextQ("MessageBox.Title"));
        MakeButtonOnly(box);
        auto* layout = new QVBoxLayout(&box);
        layout->setContentsMargins(20, 16, 20, 12);
        auto* label = new QLabel(message);
        label->setObjectName(QStringLiteral("lblMsgBox"));
        label->setAlignment(options.leftAlign ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        layout->addWidget(TextArea(box, label, parent));
        if (options.showFolderLink) {
            const QString caption = options.linkCaption.empty() ? LangLine(TextId::OpenLogFolder)
                                                                : QString::fromStdString(options.linkCaption);
            auto* link = new QPushButton(caption, &box);
            link->setObjectName(QStringLiteral("lblGotoFolder"));
            link->setFlat(true);
            link->setCursor(Qt::PointingHandCursor);
            QFont font = link->font();
            font.setUnderline(true);
            link->setFont(font);
            link->setAccessibleName(caption);
            // The lambda refers to the stack dialog. Its connection has the dialog as context, so
            // it ends when the dialog is destroyed.
            QObject::connect(link, &QPushButton::clicked, &box, [&box, caption] {
                const MessageLinkActions& actions = LinkActions();
                // The caption itself serves as the URL. An action that was never set does nothing,
                // but the notice still closes.
                if (caption.contains(QStringLiteral("http"))) {
                    if (actions.openUrl) actions.openUrl(caption);
                } else if (actions.openLogFolder) {
                    actions.openLogFolder();
                }
                box.accept();
            });
            layout->addWidget(link, 0, Qt::AlignHCenter);
        }
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        ok->setObjectName(QStringLiteral("cmdOK"));
        ok->setDefault(true);
        ok->setAutoDefault(true);
        QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        ok->setFocus();
        // Blocks in a nested event loop until OK, the link or Escape ends the dialog.
        box.exec();
    } catch (...) {}
}

void ShowClosingNotice(QWidget* parent, const QString& text, int seconds) {
    try {
        if (text.isEmpty()) return;
        const QString message = Bounded(text);
        if (MessageHooks().active) {
            MessageHooks().closingNotices.push_back(message);
            return;
        }
        // The dialog is on the heap and non-modal, so show returns at once. WA_DeleteOnClose frees
        // it when it closes.
        auto* box = new QDialog(parent);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setObjectName(QStringLiteral("MyMsgbox"));
        box->setWindowTitle(QStringLiteral("Message"));
        box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        box->setModal(false);
        ClosingNotices().insert(box);
        // The entry leaves the set only when the dialog is destroyed, so ClosingNoticesOpen stays
        // true until then.
        QObject::connect(box, &QObject::destroyed, [box] { ClosingNotices().erase(box); });
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(20, 16, 20, 12);
        auto* label = new QLabel(message);
        label->setObjectName(QStringLiteral("lblMsgBox"));
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(TextArea(*box, label, parent));
        auto* countdown = new QLabel(box);
        countdown->setObjectName(QStringLiteral("lblClosesIn"));
        countdown->setAlignment(Qt::AlignCenter);
        layout->addWidget(countdown);
        auto* ok = new QPushButton(QStringLiteral("OK"), box);
        ok->setObjectName(QStringLiteral("cmdOK"));
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
        layout->addWidget(ok, 0, Qt::AlignHCenter);
        // Counted against the clock, so a busy moment does not stretch the wait.
        auto remaining = std::make_shared<int>(std::max(1, seconds));
        // The count is shared through a shared_ptr by both lambdas and lives as long as the timer
        // connection. Example: with 15 seconds the label shows 15, counts down to 1 after 14
        // ticks, and the 15th tick closes the notice. A value of 0 or less is raised to 1.
        const auto showRemaining = [countdown, remaining] {
            countdown->setText(OwnTextQ("Message.ClosesIn").arg(*remaining));
            countdown->setAccessibleName(countdown->text());
        };
        showRemaining();
        // The timer is a child of the dialog, so it stops and is freed with the dialog.
        auto* tick = new QTimer(box);
        tick->setInterval(1000);
        QObject::connect(tick, &QTimer::timeout, box, [box, remaining, showRemaining] {
            if (--*remaining <= 0) {
                box->accept();
                return;
            }
            showRemaining();
        });
        tick->start();
        box->show();
    } catch (...) {}
}

bool ClosingNoticesOpen() { return !ClosingNotices().empty(); }

// With the hooks active, the prompt and the whole question are recorded and the front queued
// answer is taken. With an empty queue, a default-constructed answer (0) is returned.
QuestionAnswer MsgCstm(QWidget* parent, const Question& question) {
    if (MessageHooks().active) {
        MessageHooks().shown.push_back(QString::fromStdString(question.prompt));
        MessageHooks().asked.push_back(question);
        if (MessageHooks().answers.empty()) return {};
        const QuestionAnswer answer = MessageHooks().answers.front();
        MessageHooks().answers.pop_front();
        return answer;
    }
    QDialog box(parent);
    TrackedWindow tracked(&box);
    box.setObjectName(QStringLiteral("frmMsgBox"));
    // An empty title falls back to the application name.
    box.setWindowTitle(question.title.empty() ? QApplication::applicationName()
                                              : QString::fromStdString(question.title));
    MakeButtonOnly(box);
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(16, 16, 16, 12);

    auto* top = new QHBoxLayout;
    const QIcon icon = IconOf(question.icon, box.style());
    if (!icon.isNull()) {
        auto* picture = new QLabel(&box);
        picture->setObjectName(QStringLiteral("imgIcon"));
        picture->setPixmap(icon.pixmap(32, 32));
        picture->setAlignment(Qt::AlignTop);
        top->addWidget(picture, 0, Qt::AlignTop);
        // Every icon except Question sounds a beep.
        if (question.icon != MsgIcon::Question) QApplication::beep();
    }
    auto* label = new QLabel(Bounded(QString::fromStdString(question.prompt)));
    label->setObjectName(QStringLiteral("lblMsg"));
    label->setAlignment(Qt::AlignCenter);
    top->addWidget(TextArea(box, label, parent), 1);
    layout->addLayout(top);

    // Only the button lambdas write the answer, so Escape leaves it as constructed.
    QuestionAnswer answer;
    auto* dontAsk = new QCheckBox(OwnTextQ("DontAskAgain"), &box);
    dontAsk->setObjectName(QStringLiteral("chkDontAsk"));
    dontAsk->setAccessibleName(dontAsk->text());
    dontAsk->setChecked(false);

    // Buttons in centred rows, a row no wider than about half the screen.
    const int count = static_cast<int>(question.buttons.size());
    // Examples: with 3 buttons, a default of 0 becomes 1 and a default of 7 becomes 3. With no
    // buttons it becomes 1, no button matches, and `first` stays null.
    const int defaultButton = std::clamp(question.defaultButton, 1, std::max(count, 1));
    const int rowLimit = AvailableScreen(parent).width() / 2;
    auto* rows = new QVBoxLayout;
    QHBoxLayout* row = nullptr;
    int rowWidth = 0;
    QPushButton* first = nullptr;
    for (int i = 0; i < count; ++i) {
        auto* button = new QPushButton(QString::fromStdString(question.buttons[static_cast<std::size_t>(i)]), &box);
        button->setObjectName(QStringLiteral("btnAction%1").arg(i));
        button->setAccessibleName(WithoutMnemonic(button->text()));
        button->setAutoDefault(true);
        // Three W's are added as padding, so each button is somewhat wider than its caption.
        const int width = button->fontMetrics().horizontalAdvance(button->text() + QStringLiteral("WWW"));
        button->setMinimumWidth(width);
        // Example: with a limit of 640 and buttons 300 wide, the first opens a row (308), the
        // second fits (608 ≤ 640, total 616), and the third opens a new row. A single button wider
        // than the limit still gets a row of its own.
        if (row == nullptr || rowWidth + width > rowLimit) {
            row = new QHBoxLayout;
            row->addStretch();
            rows->addLayout(row);
            rowWidth = 0;
        } else {
            delete row->takeAt(row->count() - 1);  // the closing stretch moves behind the new button
        }
        row->addWidget(button);
        row->addStretch();
        // The 8 pixels allow for the spacing between buttons.
        rowWidth += width + 8;
        if (i + 1 == defaultButton) {
            button->setDefault(true);
            first = button;
        }
        // The lambda captures the answer and the dialog by reference; it can run only while exec
        // holds both alive.
        QObject::connect(button, &QPushButton::clicked, &box, [&answer, &box, dontAsk, i] {
            answer.button = i + 1;
            answer.dontAsk = dontAsk->isChecked();
            box.accept();
        });
    }
    layout->addLayout(rows);
    layout->addWidget(dontAsk, 0, Qt::AlignHCenter);
    // The box is always built; when hidden it stays unchecked, so answers report dontAsk as false.
    dontAsk->setVisible(question.showDontAsk);
    // Without buttons, nothing takes the focus; only Escape can end the question.
    if (first != nullptr) first->setFocus();
    box.exec();
    return answer;
}

}  // namespace tv::gui
