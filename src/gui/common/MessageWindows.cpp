#include "gui/common/MessageWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/common/UiTexts.h"

namespace tv::gui {

MessageTestHooks& MessageHooks() {
    static MessageTestHooks hooks;
    return hooks;
}

void ShowMessage(QWidget* parent, const QString& text, const MessageOptions& options) {
    if (text.isEmpty()) return;
    if (MessageHooks().active) {
        MessageHooks().shown.push_back(text);
        return;
    }
    QDialog box(parent);
    box.setObjectName(QStringLiteral("MyMsgbox"));
    box.setWindowTitle(QStringLiteral("Message"));  // the same word in both languages
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(text, &box);
    label->setObjectName(QStringLiteral("lblMsgBox"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(options.leftAlign ? Qt::AlignLeft : Qt::AlignHCenter);
    layout->addWidget(label);
    auto* ok = new QPushButton(QStringLiteral("OK"), &box);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    box.exec();
}

QuestionAnswer MsgCstm(QWidget* parent, const Question& question) {
    if (MessageHooks().active) {
        MessageHooks().shown.push_back(QString::fromStdString(question.prompt));
        if (MessageHooks().answers.empty()) return {};
        const QuestionAnswer answer = MessageHooks().answers.front();
        MessageHooks().answers.pop_front();
        return answer;
    }
    QDialog box(parent);
    box.setObjectName(QStringLiteral("frmMsgBox"));
    box.setWindowTitle(question.title.empty() ? QApplication::applicationName()
                                              : QString::fromStdString(question.title));
    auto* layout = new QVBoxLayout(&box);
    auto* label = new QLabel(QString::fromStdString(question.prompt), &box);
    label->setObjectName(QStringLiteral("lblMsg"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* buttons = new QDialogButtonBox(&box);
    QuestionAnswer answer;
    auto* dontAsk = new QCheckBox(OwnTextQ("DontAskAgain"), &box);
    dontAsk->setObjectName(QStringLiteral("chkDontAsk"));
    dontAsk->setVisible(question.showDontAsk);
    const int count = static_cast<int>(question.buttons.size());
    int defaultButton = question.defaultButton;
    if (defaultButton > count) defaultButton = count;
    if (defaultButton < 1) defaultButton = 1;
    for (int i = 0; i < count; ++i) {
        auto* button = buttons->addButton(QString::fromStdString(question.buttons[static_cast<std::size_t>(i)]),
                                          QDialogButtonBox::ActionRole);
        button->setObjectName(QStringLiteral("btnAction%1").arg(i));
        if (i + 1 == defaultButton) button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, &box, [&, i] {
            answer.button = i + 1;
            answer.dontAsk = dontAsk->isChecked();
            box.accept();
        });
    }
    layout->addWidget(buttons);
    layout->addWidget(dontAsk);
    box.exec();
    return answer;
}

}  // namespace tv::gui
