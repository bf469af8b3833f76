// SPDX-License-Identifier: MIT
#include "ui/linux/window_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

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

QAccessibleInterface* windowInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("QWidget") && presented(object)) {
        return new ShownControlsWindow(static_cast<QWidget*>(object));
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
