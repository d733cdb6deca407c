#pragma once
// Several copies of the program started from one folder would open exactly
// on top of each other at the saved position. Each main window holds a slot
// for its folder while it lives: a lock file in the temporary folder, so a
// slot of a copy that crashed frees itself. Slot N places the window N × 30
// pixels right of and below the position it would otherwise take.

#include <QPoint>
#include <QString>
#include <memory>

class QLockFile;

class TxWindowSlot
{
public:
    // AFolder: the program's folder, whose copies share the saved position.
    explicit TxWindowSlot(const QString& AFolder);
    ~TxWindowSlot();

    // Takes the lowest free slot (0 when no other window holds one) and keeps
    // it until destroyed; a slot taken before is given back first.
    int Take();
    int Slot() const { return FSlot; }
    static QPoint Offset(int ASlot) { return QPoint(30 * ASlot, 30 * ASlot); }

private:
    QString FFolder;
    int FSlot = 0;
    std::unique_ptr<QLockFile> FLock;
};
