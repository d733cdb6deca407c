#pragma once
// Test fixture for the shell's windows: a temporary folder standing in for
// the executable's folder, message boxes answered through TMsgBoxSeam, the
// desktop's browser and file manager replaced by lists, and a
// watchdog that closes any modal window nobody expected and remembers it, so
// that a test fails instead of hanging.

#include "appcore/app_context.h"
#include "appcore/shell_hooks.h"
#include "desktop/web_site.h"
#include "desktop/xwin.h"
#include "shell/web/web_view_port.h"
#include "sum/ui/sum_page_classes.h"
#include "util/clock.h"
#include "widgets/dlg_select_date_time_range.h"
#include "widgets/procedure.h"
#include "widgets/program_style.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

class TModalWatchdog : public QObject
{
public:
    TModalWatchdog()
    {
        FTimer.setInterval(50);
        QObject::connect(&FTimer, &QTimer::timeout, [this]() { Check(); });
        FTimer.start();
    }

    // Texts of the modal windows that showed although no answer was queued.
    QStringList Unexpected;
    // A test that shows a real modal box on purpose says so first.
    bool Expecting = false;

private:
    void Check()
    {
        if (Expecting)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        QString text = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            text += QStringLiteral(": ") + box->text();
        Unexpected << text;
        if (auto* dlg = qobject_cast<QDialog*>(modal))
            dlg->reject();
        else
            modal->close();
    }
    QTimer FTimer;
};

// The owner of OnNextModal's waits: the fixture of the running test, so a
// dialog that never came is not waited for, and acted on, in a later test.
inline QObject*& ModalWaitScope()
{
    static QObject* scope = nullptr;
    return scope;
}

class TShellFixture
{
public:
    TShellFixture()
    {
        ModalWaitScope() = &FModalWaits;
        TApp::SetExeDirOverride(Dir.path());
        TMsgBoxSeam::Reset();
        TShellHooks::Get() = TShellHooks();
        TxWin::SetShellSeam([this](TxWin::TShellTarget AKind, const QString& ATarget) {
            switch (AKind) {
            case TxWin::TShellTarget::Folder:
                OpenedFolders << ATarget;
                return true;
            case TxWin::TShellTarget::SelectInFolder:
                SelectedFolders << ATarget;
                return true;
            case TxWin::TShellTarget::Program:
                StartedPrograms << ATarget;
                return true;
            case TxWin::TShellTarget::Url:
                break;
            }
            OpenedUrls << ATarget;
            return BrowserInstalled;
        });
        TProcedure::InstallMsgSeam();
        TDlgSelectDateTimeRange::InstallSeam();
        // The banner and the home page show their offline content in a label;
        // tst_web drives the real browser.
        TWebViewFactory::SetCreator([](QWidget*) { return nullptr; });
    }
    ~TShellFixture()
    {
        if (ModalWaitScope() == &FModalWaits)
            ModalWaitScope() = nullptr;
        TWebViewFactory::SetCreator(nullptr);
        TClock::SetOverride(nullptr);
        TxDateTime::SetDateRangeAsker(nullptr);
        TxWin::SetShellSeam(nullptr);
        TShellHooks::Get() = TShellHooks();
        TMsgBoxSeam::Reset();
        TApp::SetExeDirOverride(QString());
        TApp::SetDataDirOverride(QString());
    }
    QString Path(const QString& AName) const { return Dir.filePath(AName); }

    QTemporaryDir Dir;
    TModalWatchdog Watchdog;
    // What the desktop was asked to open: addresses (through TWebSite or
    // TxWin) and folders (TxWin).
    QStringList OpenedUrls;
    QStringList OpenedFolders;
    // Folders shown selected in their parent, and programs started.
    QStringList SelectedFolders;
    QStringList StartedPrograms;
    // Whether the desktop opens addresses; false as on a machine without a browser.
    bool BrowserInstalled = true;

private:
    QObject FModalWaits;
};

// A file's text (UTF-8), empty when it cannot be read.
inline QString ReadText(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

inline void WriteText(const QString& APath, const QByteArray& AText)
{
    QFile f(APath);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(AText);
}

// Runs AAct once on the next modal window that shows (polling, so that it
// also works for a window that opens after some work).
inline void OnNextModal(std::function<void(QWidget*)> AAct)
{
    auto* timer = new QTimer(ModalWaitScope());
    QWidget* const seen = QApplication::activeModalWidget();
    QObject::connect(timer, &QTimer::timeout, [timer, seen, AAct]() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || modal == seen || !modal->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        AAct(modal);
    });
    timer->start(20);
}

// Sets the program-wide style and font as the program does.
inline void InitShellTestApp()
{
    TxProgramStyle::Install();
    TSumPageClasses::RegisterAll();
    qputenv("KITLET_WEBSITE", "https://www.motong.example");
}
