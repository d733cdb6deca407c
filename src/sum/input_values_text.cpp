#include "sum/input_values_text.h"

#include "util/text_utils.h"

QString TxInputValuesText::GetMemoDesc(const QString& AMemoText)
{
    QString result;
    for (QString line : TxStr::SplitLines(AMemoText)) {
        line.remove(QLatin1Char('?'));
        line = TrimControl(line);
        if (line.isEmpty())
            continue;
        if (!result.isEmpty())
            result += QChar(0xFF0C); // "，"
        result += line;
    }
    return result;
}
