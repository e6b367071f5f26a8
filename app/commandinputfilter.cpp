// SPDX-License-Identifier: MIT
#include "commandinputfilter.h"

#include <QEvent>
#include <QInputEvent>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

// Swallows input events while a command runs and remembers the two that ask it to stop. Qt passes
// events to eventFilter, where returning true drops an event and false lets it through. The two
// flags it sets are read through StopRequested and are not cleared here, so a filter object fits
// one command.
TCommandInputFilter::TCommandInputFilter(QWidget* window) : Window(window) {}

// windowHandle() is null until the native window exists, hence the check before comparing.
bool TCommandInputFilter::IsTheWindow(QObject* object) const {
    return object == Window || (Window->windowHandle() && object == Window->windowHandle());
}

bool TCommandInputFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Close:
            if (!IsTheWindow(watched)) {
                return false;
            }
            CloseRequested = true;
            // Ignoring the event keeps the window open; the request survives only in
            // CloseRequested.
            event->ignore();
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                EscapePressed = true;
            }
            return true;
        case QEvent::ShortcutOverride:
            // Accepted, so that no shortcut fires; the key press that follows is dropped.
            event->accept();
            return true;
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return dynamic_cast<QInputEvent*>(event) != nullptr;
    }
}
