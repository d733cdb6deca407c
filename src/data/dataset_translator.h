#pragma once
// Captions, widths, alignment and order of a dataset's fields for display,
// described by lines such as "Title,名称标题,20,left" (field, label, width,
// alignment, optional display format; width and alignment may swap places;
// a leading "/" keeps the field hidden). The data grid applies the result.

#include <QList>
#include <QString>
#include <QStringList>

enum class TFieldAlignment
{
    taLeftJustify,
    taCenter,
    taRightJustify
};

struct TLineParts
{
    bool IsVisible = true;
    QString FieldName;
    QString DisplayLabel;
    TFieldAlignment Alignment = TFieldAlignment::taLeftJustify;
    int Width = 0;
    QString DisplayFormat;
};

// One field of the dataset as the grid shows it; the list order is the
// field order.
struct TTranslatorField
{
    QString FieldName;
    QString DisplayLabel;
    QString DisplayFormat;
    bool Visible = true;
    TFieldAlignment Alignment = TFieldAlignment::taLeftJustify;
    int DisplayWidth = 0;
    bool IsNumericOrDateTime = false; // only those take a display format
};

class TDataSetTranslator
{
public:
    QList<TTranslatorField>* DataSet = nullptr;
    QStringList LangStrings1;
    QStringList LangStrings2;

    static bool ParseLine(const QString& ALine, TLineParts& AParts);
    // Lines before the first "[", trimmed, without empty ones.
    QStringList DefaultSection() const;
    // Lines of "[name]" up to the next "[", comments and empty lines removed.
    QStringList SubSection(const QString& ASectionName) const;

    void TranslateDataSet();
    void TranslateDataSet_SubSection(const QString& ASectionName);
    void TranslateDataSet_Form(const QString& AFormClassName, const QString& AFormName);

private:
    int FindField(const QString& AFieldName) const;
    void ApplyParts(int AIndex, const TLineParts& AParts);
    void MoveToEnd(int AIndex);
};
