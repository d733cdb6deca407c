/*
 * Sends message boxes to one process-wide handler that can be swapped; with none installed the
 * answer is 0, which callers must not take for kYes.
 */
#include "util/msg_seam.h"

#include <cstdio>

namespace {

TMsgSeam::THandler& Handler()
{
    // Built on first use, so static initialisers may call in too.
    static TMsgSeam::THandler handler;
    return handler;
}

} // namespace

int TMsgSeam::MsgBox(const QString& AText, const QString& ACaption, int AFlag)
{
    if (Handler())
        return Handler()(AText, ACaption, AFlag);
    const QByteArray line = (ACaption.isEmpty() ? AText : ACaption + ": " + AText).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    return 0;
}

TMsgSeam::THandler TMsgSeam::SetHandler(THandler AHandler)
{
    THandler previous = std::move(Handler());
    Handler() = std::move(AHandler);
    return previous;
}
