#pragma once
// A drag and drop delivered to a widget as the window system delivers it.

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

// Delivers a drag of AData onto AViewport at APos as a window system does:
// enter, move, drop; the source allows copying and moving, and Shift asks
// for a move. Returns the action the drop took, Qt::IgnoreAction when refused.
inline Qt::DropAction DropOn(QWidget* AViewport, QMimeData* AData, QPoint APos,
                             Qt::KeyboardModifiers AModifiers = Qt::NoModifier)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(APos, actions, AData, Qt::LeftButton, AModifiers);
    QCoreApplication::sendEvent(AViewport, &enter);
    if (!enter.isAccepted())
        return Qt::IgnoreAction;
    QDragMoveEvent move(APos, actions, AData, Qt::LeftButton, AModifiers);
    QCoreApplication::sendEvent(AViewport, &move);
    QDropEvent drop(APos, actions, AData, Qt::LeftButton, AModifiers);
    QCoreApplication::sendEvent(AViewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}
