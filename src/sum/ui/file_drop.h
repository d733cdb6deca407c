#pragma once
// What the memo and the grids share of a drag of files from a file manager:
// the local files it carries, and taking it as a copy.

#include "sum/dropped_files.h"

#include <QDropEvent>
#include <QMimeData>

class TxFileDrop
{
public:
    // The local files a drag carries, in order; empty for any other drag.
    static QStringList Files(const QDropEvent* AEvent)
    {
        const QMimeData* data = AEvent->mimeData();
        return data && data->hasUrls() ? TxDroppedFiles::LocalFiles(data->urls()) : QStringList();
    }
    // Takes the drag as a copy whatever the file manager proposes: after a
    // move it would delete the file. False (and refused) when the source
    // allows no copy.
    static bool AcceptCopy(QDropEvent* AEvent)
    {
        if (!(AEvent->possibleActions() & Qt::CopyAction)) {
            AEvent->ignore();
            return false;
        }
        AEvent->setDropAction(Qt::CopyAction);
        AEvent->accept();
        return true;
    }
};
