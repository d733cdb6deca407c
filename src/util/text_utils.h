#pragma once
// Text helpers with fixed rules for case, missing markers and empty texts.
//
// "Ignoring case" means the Latin letters A-Z and a-z compare equal; every
// other character compares by code unit. Positions count UTF-16 characters
// from 1. None of these helpers throws.

#include <QString>
#include <QStringList>
#include <QStringView>

QString CatStr_Sep(const QString& AFirst, const QString& ASecond, const QString& ASep);
QString CatStr_SepSkipEmpty(const QString& AFirst, const QString& ASecond, const QString& ASep);

QString CopyHead(const QString& S, int n);
QString CopyTail(const QString& S, int n);
QString CopyFromTo(const QString& S, int AFrom, int ATo);
QString CopyFrom(const QString& S, int AFrom);
QString DropLeft(const QString& S, int n);
QString DropRight(const QString& S, int n);

// An empty marker counts as absent in every helper below.
// 1-based position of AMarker in S ignoring case, 0 when absent.
int PosIgnoreCase(const QString& AMarker, const QString& S);
bool HasSubText(const QString& AMarker, const QString& S, bool ACaseSensitive);
QString TextBefore(const QString& S, const QString& AMarker);
QString TextAfter(const QString& S, const QString& AMarker);
// The text before the first occurrence of AMarker in its exact case; all of
// S when it does not occur so.
QString TextBefore_OrAll(const QString& S, const QString& AMarker);
bool SplitByFirst(const QString& S, const QString& AMarker, QString& ALeft, QString& ARight);
QString TextBetween(const QString& S, const QString& AMarker1, const QString& AMarker2,
                    bool AWithMarker1 = false, bool AWithMarker2 = false);
QString DropPrefixText(const QString& S, const QString& APrefix);
QString DeleteAllSub(const QString& S, const QString& ASub);
QString ReplaceAllSub(const QString& S, const QString& AOld, const QString& ANew,
                      bool ACaseSensitive);
bool IsLeftText(const QString& S, const QString& APrefix);
bool IsRightText(const QString& S, const QString& ASuffix);
bool IsSameTrimText(const QString& A, const QString& B);

// Removes characters up to U+0020 from both ends (blanks and control characters).
QString TrimControl(const QString& S);
QStringView TrimControl(QStringView S);

// The first AMax UTF-16 units of S, one fewer where the cut would split a
// character pair.
QString LeftWholeChars(const QString& S, qsizetype AMax);
// S as a message shows it: at most AMax characters, a longer text cut and
// followed by "…" (a path of megabytes would freeze a message box). A
// character pair is never split.
QString CutForMessage(const QString& S, int AMax = 200);

// Bytes the text takes in GBK: 2 for a Chinese character, 1 for ASCII. A
// character that GBK cannot hold is measured by its East Asian Width (wide
// and full-width characters 2, others 1), never replaced.
int AnsiWidth(const QString& S);
QString PadLeft_ByAnsiWidth(const QString& S, int AWidth, QChar ACh);
QString SpacesOf(int n);

class TxCommentString
{
public:
    // S up to the first ACommentSplitter in its exact case (TextBefore_OrAll).
    static QString DeleteComment(const QString& S, const QString& ACommentSplitter);
};

class TxStr
{
public:
    // Drops empty lines and whole-line comments, cuts trailing comments, and
    // joins the rest with CR LF after every line.
    static QString DeleteComment(const QString& AText, const QString& AComment);
    // Splits at CR LF, lone CR and lone LF.
    static QStringList SplitLines(const QString& AText);
    // Text of file or resource bytes: encoding from the byte-order mark
    // (UTF-8, UTF-16 or UTF-32, LE or BE), UTF-8 without one; one mark is
    // dropped. Invalid and incomplete characters, the last one included,
    // become U+FFFD.
    static QString FromBytesWithBom(const QByteArray& ABytes);
};

class TxCompareASC
{
public:
    static int CompareStr(const QString& S1, const QString& S2);
};
