// SPDX-License-Identifier: MIT
#include "ui/linux/window_accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "ui/linux/digit_box.h"

namespace sorvane {

namespace {

const char* const kPresentedProperty = "sorvanePresentsShownControlsOnly";

bool presented(const QObject* object) {
    return object && object->isWidgetType() && object->property(kPresentedProperty).toBool();
}

// A control of the window that is not shown in it: hidden itself or inside a hidden group.
bool hiddenInside(const QWidget* widget) {
    const QWidget* window = widget->window();
    return widget != window && presented(window) && !widget->isVisibleTo(window);
}

// The shown controls that take part: the focus ring is drawing only.
QWidgetList shownChildren(QWidget* window) {
    QWidgetList shown;
    for (QObject* child : window->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !widget->isHidden() &&
            widget->objectName() != QLatin1String("FocusRing")) {
            shown.append(widget);
        }
    }
    return shown;
}

class ShownControlsWindow final : public QAccessibleWidget {
public:
    explicit ShownControlsWindow(QWidget* window)
        : QAccessibleWidget(window, QAccessible::Window) {}

    int childCount() const override { return static_cast<int>(shownChildren(widget()).size()); }

    QAccessibleInterface* child(int index) const override {
        const QWidgetList shown = shownChildren(widget());
        if (index < 0 || index >= shown.size()) {
            return nullptr;
        }
        return QAccessible::queryAccessibleInterface(shown.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        if (!child) {
            return -1;
        }
        return static_cast<int>(
            shownChildren(widget()).indexOf(qobject_cast<QWidget*>(child->object())));
    }
};

// A closed list whose name and value are its digit, described by what it sets, that opens its
// list when asked to.
class DigitBoxInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit DigitBoxInterface(QtDigitBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override {
        if (type == QAccessible::Name || type == QAccessible::Value) {
            return box()->currentText();
        }
        return QAccessibleWidget::text(type);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        return state;
    }

    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }

    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            box()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    QVariant currentValue() const override { return box()->currentIndex(); }
    // A value set by assistive technology is the user's choice.
    void setCurrentValue(const QVariant& value) override {
        const int digit = value.toInt();
        if (digit >= 0 && digit < box()->count()) {
            box()->setCurrentIndex(digit);
            box()->settle();
        }
    }
    QVariant maximumValue() const override { return box()->count() - 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    QtDigitBox* box() const { return static_cast<QtDigitBox*>(widget()); }
};

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") && presented(object)) {
        return new ShownControlsWindow(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("QComboBox")) {
        if (auto* box = dynamic_cast<QtDigitBox*>(object)) {
            return new DigitBoxInterface(box);
        }
    }
    return nullptr;
}

QAccessible::UpdateHandler passOn = nullptr;

// Events of hidden controls go nowhere; the rest take the usual way to the platform.
void dropHiddenControlsEvents(QAccessibleEvent* event) {
    QObject* object = event->object();
    if (object && object->isWidgetType() && hiddenInside(static_cast<QWidget*>(object))) {
        return;
    }
    if (passOn) {
        passOn(event);
        return;
    }
    // The platform's own handling is what updateAccessibility does without a handler.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&dropHiddenControlsEvents);
}

}  // namespace

void presentOnlyShownControls(QWidget* window) {
    static const bool installed = [] {
        QAccessible::installFactory(&windowInterface);
        passOn = QAccessible::installUpdateHandler(&dropHiddenControlsEvents);
        return true;
    }();
    (void)installed;
    window->setProperty(kPresentedProperty, true);
}

}  // namespace sorvane
