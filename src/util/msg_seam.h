#pragma once
// The one way for code without widgets to show a message box. The GUI installs
// a handler that shows TProcedure.MsgBox; tests install one that records the
// text; without a handler the text goes to standard error.
//
// Flags as the message boxes use them: 16 error, 48 warning, 64 information,
// 36 question with Yes/No, 68 information with Yes/No. The result 6 means Yes.

#include <QString>
#include <functional>

class TMsgSeam
{
public:
    // The flags above by name, and the answer Yes.
    enum TFlag : int
    {
        mbError = 16,
        mbWarning = 48,
        mbInformation = 64,
        mbQuestion = 36,
        mbInformationQuestion = 68
    };
    static constexpr int kYes = 6;

    using THandler = std::function<int(const QString& AText, const QString& ACaption, int AFlag)>;

    static int MsgBox(const QString& AText, const QString& ACaption, int AFlag);
    // Installs AHandler and returns the one it replaces (empty for none).
    static THandler SetHandler(THandler AHandler);
};
