#pragma once
// Per-kitlet hooks of the shell. TShellFactory picks the class named
// "TShell_" + the kitlet's AppID-and-name ("TShell_001_Sum") among the
// registered classes, else TShell_None.

#include <QObject>

class TShell : public QObject
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TShell(QObject* AParent = nullptr) : QObject(AParent) {}

    virtual void Sub_CreateGlobalVariants() {}
    virtual void Sub_CreateLeftFrame() {}
    virtual bool Sub_Login() { return true; }
    virtual void ShowQuickDebugForm() {}
};

class TShell_None : public TShell
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TShell_None(QObject* AParent = nullptr) : TShell(AParent) {}
};

class TFrameGeneralMenuTree;

class TShell_001_Sum : public TShell
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TShell_001_Sum(QObject* AParent = nullptr) : TShell(AParent) {}

    // Builds the command tree in the main window's left panel.
    void Sub_CreateLeftFrame() override;
    TFrameGeneralMenuTree* LeftFrame = nullptr;
};

class TShellFactory
{
public:
    static TShell* CreateShell(const QString& AAppIDAppName);
};
