#include "gui/common/AccessibleRoles.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace tv::gui {
namespace {

// The role asked for is kept in a property of the widget; the factory below
// answers for every widget that has one.
constexpr const char* kRoleProperty = "_tallyvane_accessible_role";
constexpr int kWindowRole = 1;
constexpr int kPageTabRole = 2;

class PageTabAccessible final : public QAccessibleWidget {
public:
    explicit PageTabAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::PageTab) {
        addControllingSignal(QStringLiteral("toggled(bool)"));
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = button()->isChecked();
        return state;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override {
        if (!widget()->isEnabled()) return;
        if (action == pressAction())
            button()->animateClick();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    // Only for the widget's own class name, so that a window's subclass name
    // gets the role and the Qt classes further up are not asked.
    if (widget == nullptr || className != QLatin1String(object->metaObject()->className())) return nullptr;
    switch (widget->property(kRoleProperty).toInt()) {
        case kWindowRole:
            return widget->isWindow() ? new QAccessibleWidget(widget, QAccessible::Window) : nullptr;
        case kPageTabRole:
            if (auto* button = qobject_cast<QAbstractButton*>(widget)) return new PageTabAccessible(button);
            return nullptr;
        default:
            return nullptr;
    }
}

void InstallFactoryOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

}  // namespace

void AnnounceAsWindow(QWidget* window) {
    InstallFactoryOnce();
    window->setProperty(kRoleProperty, kWindowRole);
}

void AnnounceAsPageTab(QAbstractButton* button) {
    InstallFactoryOnce();
    button->setProperty(kRoleProperty, kPageTabRole);
}

}  // namespace tv::gui
