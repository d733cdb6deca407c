#pragma once
// Records every message box of code without widgets (TMsgSeam) and answers
// from a queue, or with the default answer when it is empty. The handler it
// replaced is back when it ends.

#include "util/msg_seam.h"

#include <QList>
#include <QString>
#include <QStringList>

struct TMsg
{
    QString Text;
    QString Caption;
    int Flag = 0;
};

class TMsgRecorder
{
public:
    explicit TMsgRecorder(int ADefaultAnswer = 6)
        : FPrevious(TMsgSeam::SetHandler(
              [this, ADefaultAnswer](const QString& AText, const QString& ACaption, int AFlag) {
                  Shown << TMsg{AText, ACaption, AFlag};
                  return Answers.isEmpty() ? ADefaultAnswer : Answers.takeFirst();
              }))
    {
    }
    ~TMsgRecorder() { TMsgSeam::SetHandler(std::move(FPrevious)); }
    TMsgRecorder(const TMsgRecorder&) = delete;
    TMsgRecorder& operator=(const TMsgRecorder&) = delete;

    QStringList Texts() const
    {
        QStringList t;
        for (const TMsg& m : Shown)
            t << m.Text;
        return t;
    }

    QList<TMsg> Shown;
    QList<int> Answers;

private:
    TMsgSeam::THandler FPrevious;
};
