/*
 * Hands addresses, folders and programs to the desktop, looks up tools and folders, and writes
 * desktop entry files. The opening functions consult one shared seam before they start anything;
 * when it is set, it receives the target and its answer is returned instead. Folders and tools are
 * started detached through StartProgram, while the opener of an address stays a watched child
 * process so that its exit status can still be reported.
 */
#include "desktop/xwin.h"

#include "util/child_environment.h"
#include "util/msg_seam.h"
#include "util/safe_file.h"

#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

// Returns a reference, so SetShellSeam changes the very object that the opening functions test. It
// starts out empty, which means the real desktop is used.
TxWin::TShellSeam& Seam()
{
    static TxWin::TShellSeam seam;
    return seam;
}

// xdg-open starts even when it finds no browser and says so only by its exit
// status, which arrives later; a browser that it runs in the foreground keeps
// it running, which is success.
bool OpenUrlWithDesktop(const QString& AUrl, std::function<void()> AOnLateFailure)
{
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open Qt's own opener answers at once, and AOnLateFailure is not used.
    if (xdgOpen.isEmpty())
        return QDesktopServices::openUrl(QUrl(AUrl));
    // The process object must outlive this function, because its result arrives through the event
    // loop. It deletes itself once it has ended or failed to start; qApp as parent covers the case
    // that the program quits first.
    auto* p = new QProcess(qApp);
    p->setProcessEnvironment(TxChildEnvironment::Get());
    auto failed = [p, AOnLateFailure]() {
        p->deleteLater();
        if (AOnLateFailure)
            AOnLateFailure();
    };
    QObject::connect(p, &QProcess::finished, p,
                     [p, failed](int ACode, QProcess::ExitStatus AStatus) {
                         if (AStatus != QProcess::NormalExit || ACode != 0)
                             failed();
                         else
                             p->deleteLater();
                     });
    // A process that fails to start emits no finished signal, so it is handled here. A crash emits
    // both signals and is left to the handler above; otherwise the failure would be reported
    // twice.
    QObject::connect(p, &QProcess::errorOccurred, p, [failed](QProcess::ProcessError AError) {
        if (AError == QProcess::FailedToStart)
            failed();
    });
    // Both handlers are connected before the start so that an immediate failure is not missed.
    // True therefore means only that the attempt was made.
    p->start(xdgOpen, {AUrl});
    return true;
}

} // namespace

bool TxWin::Shell_OpenUrl_WithDefaultBrowser(const QString& AUrl,
                                             std::function<void()> AOnLateFailure)
{
    // With a seam set, a failure shows only in the returned value; the callback is dropped.
    if (Seam())
        return Seam()(TShellTarget::Url, AUrl);
    return OpenUrlWithDesktop(AUrl, std::move(AOnLateFailure));
}

bool TxWin::Shell_OpenFolder(const QString& ADir)
{
    // The folder is checked before the seam is asked, so a test too needs a folder that exists.
    if (ADir.isEmpty() || !QFileInfo(ADir).isDir())
        return false;
    if (Seam())
        return Seam()(TShellTarget::Folder, ADir);
    // Qt's opener would hand the folder to xdg-open too, but with this
    // process's whole environment.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty())
        return StartProgram(xdgOpen, {ADir});
    return QDesktopServices::openUrl(QUrl::fromLocalFile(ADir));
}

namespace {

QString WithSlash(const QString& ADir)
{
    return ADir.endsWith(QLatin1Char('/')) ? ADir : ADir + QLatin1Char('/');
}

// The parent of a path, "" when there is none.
QString ParentOf(const QString& APath)
{
    // Cleaning drops a trailing slash first, so "/a/b/" gives "/a". "/a" gives "/", and "/" gives
    // itself, which callers that climb must take as the end. A bare "a" has no slash and gives "".
    QString p = QDir::cleanPath(APath);
    const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    p = p.left(slash);
    return p.isEmpty() ? QStringLiteral("/") : p;
}

bool FileManagerOnBus()
{
    const QString service = QStringLiteral("org.freedesktop.FileManager1");
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr)
        return false;
    // A file manager that is not running but can be activated counts as well, since the bus starts
    // it when the call arrives.
    return bus.interface()->isServiceRegistered(service).value() ||
           bus.interface()->activatableServiceNames().value().contains(service);
}

} // namespace

bool TxWin::Shell_OpenFolder_OrParent(const QString& ADir)
{
    QString dir = QDir::cleanPath(ADir.trimmed());
    // Climbs to the nearest folder that exists: with "/home/u" present, "/home/u/x/y" goes to
    // "/home/u/x" and then to "/home/u". A relative path can run out to "", which ends the loop
    // and answers false.
    while (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        const QString parent = ParentOf(dir);
        // The root is its own parent; without this test the loop would not end when even the root
        // is not seen as a folder.
        if (parent == dir)
            return false;
        dir = parent;
    }
    return !dir.isEmpty() && Shell_OpenFolder(dir);
}

bool TxWin::Shell_SelectDir(const QString& ADirPath)
{
    const QString path = QDir::cleanPath(ADirPath);
    if (Seam())
        return Seam()(TShellTarget::SelectInFolder, path);
    if (FileManagerOnBus()) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
        // ShowItems takes a list of URIs and a startup id, which is left empty here.
        call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
        // The call is queued without waiting for a reply, so true does not tell whether the file
        // manager showed the item.
        return QDBusConnection::sessionBus().send(call);
    }
    // With no file manager on the bus the containing folder is opened, without a selection.
    return Shell_OpenFolder(ParentOf(path));
}

bool TxWin::Shell_SelectDir_OrOpenParentDir(const QString& ADirPath)
{
    if (QFileInfo(ADirPath).isDir())
        return Shell_SelectDir(ADirPath);
    return Shell_OpenFolder(ParentOf(ADirPath));
}

bool TxWin::StartProgram(const QString& AProgram, const QStringList& AArguments,
                         const QString& AWorkDir)
{
    // The seam sees the program and its arguments as one text joined by blanks; the working folder
    // is not passed on.
    if (Seam())
        return Seam()(TShellTarget::Program, (QStringList{AProgram} + AArguments).join(' '));
    QProcess p;
    p.setProgram(AProgram);
    p.setArguments(AArguments);
    p.setWorkingDirectory(AWorkDir);
    p.setProcessEnvironment(TxChildEnvironment::Get());
    // The started program lives on after this process ends. True says that it was started, not
    // that it succeeded.
    return p.startDetached();
}

QStringList TxWin::ToolCandidates(TTool ATool)
{
    // The order is the order of preference: StartDesktopTool takes the first one that starts, and
    // its message suggests the first three.
    switch (ATool) {
    case TTool::Calculator:
        return {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};
    case TTool::TextEditor:
        return {"gnome-text-editor", "gedit",  "kate", "kwrite", "mousepad", "pluma", "xed",
                "featherpad",        "leafpad"};
    case TTool::Terminal:
        return {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal",
                "mate-terminal",       "lxterminal",     "xterm"};
    }
    return {};
}

bool TxWin::StartDesktopTool(TTool ATool)
{
    const QStringList candidates = ToolCandidates(ATool);
    for (const QString& name : candidates) {
        const QString program = QStandardPaths::findExecutable(name);
        // A candidate that is installed but does not start is passed over, and the next one is
        // tried.
        if (!program.isEmpty() && StartProgram(program, {}, QDir::homePath()))
            return true;
    }
    const QString what = ATool == TTool::Calculator   ? QStringLiteral("计算器")
                         : ATool == TTool::TextEditor ? QStringLiteral("文本编辑器")
                                                      : QStringLiteral("终端");
    TMsgSeam::MsgBox(QStringLiteral("没有找到可以使用的%1程序。#13#10#13#10"
                                    "请先安装其中一个：%2")
                         .arg(what, candidates.mid(0, 3).join(QStringLiteral("、"))),
                     what, 48);
    return false;
}

QString TxWin::GetDesktopDir()
{
    return WithSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString TxWin::GetTempDir()
{
    return WithSlash(QDir::tempPath());
}

QString TxWin::GetComputerName()
{
    // The cut to 128 characters comes before the trimming, so a blank left at the cut is removed
    // too.
    return QSysInfo::machineHostName().left(128).trimmed();
}

void TxWin::Delayms_WithProcessMessages(int AMilliSeconds, QEventLoop::ProcessEventsFlags AFlags)
{
    if (AMilliSeconds <= 0)
        return;
    // A local event loop keeps the program handling events while it waits, so other code, even the
    // caller's own slots, can run before this returns. AFlags can hold back kinds of events such
    // as user input.
    QEventLoop loop;
    QTimer::singleShot(AMilliSeconds, &loop, &QEventLoop::quit);
    loop.exec(AFlags);
}

void TxWin::ClipboardSetText_Safely(const QString& AText)
{
    // An empty text leaves the clipboard's present content alone.
    if (!AText.isEmpty() && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(AText);
}

void TxWnd::SetWindowTopZ(QWidget* AWindow, bool AIsTop)
{
    if (AWindow == nullptr)
        return;
    if (AIsTop) {
        AWindow->raise();
        return;
    }
    // Out of the always-on-top band; changing the flags hides the window,
    // which then comes back where it was.
    if (AWindow->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Read before the flag changes, because the change hides the window; one that was hidden
        // already stays hidden.
        const bool visible = AWindow->isVisible();
        AWindow->setWindowFlag(Qt::WindowStaysOnTopHint, false);
        if (visible)
            AWindow->show();
    }
}

namespace {

// A value of the Exec key: the program in double quotes with the
// characters the desktop entry format reserves escaped.
QString ExecArgument(const QString& APath)
{
    // Two layers of escaping, in this order: /opt/a$b first becomes "/opt/a\$b" in quotes, then
    // its backslash is doubled to "/opt/a\\$b". A reader undoes them in reverse. A percent sign is
    // doubled so that it is not taken for a field code.
    QString quoted;
    for (const QChar c : APath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    // Then the escapes of every string value, and "%" of field codes.
    return quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("%%"));
}

QString StringValue(const QString& AText)
{
    QString v = AText;
    // Backslashes are doubled first; the other way round, the backslash of a newly written \n
    // would be doubled as well.
    return v.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

} // namespace

QString TxLinkFile::DesktopEntryText(const QString& ASrcFilePath, const QString& AName,
                                     const QString& AIcon)
{
    const QFileInfo src(ASrcFilePath);
    // The four values are filled in by a single arg call, so a "%2" inside a name is not mistaken
    // for a placeholder.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Version=1.0\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Path=%3\n"
                          "Icon=%4\n"
                          "Terminal=false\n")
        .arg(StringValue(AName), ExecArgument(src.absoluteFilePath()),
             StringValue(src.absolutePath()), StringValue(AIcon));
}

bool TxLinkFile::CreateLink(const QString& ASrcFilePath, const QString& ADestLinkFilePath,
                            const QString& AName, const QString& AIcon)
{
    // The result is not tested here: if the folder could not be made, the write below fails and
    // answers false.
    QDir().mkpath(QFileInfo(ADestLinkFilePath).absolutePath());
    if (!TxSafeFile::WriteWhole(ADestLinkFilePath,
                                DesktopEntryText(ASrcFilePath, AName, AIcon).toUtf8()))
        return false;
    // Desktops start only entries that may be executed.
    return QFile::setPermissions(ADestLinkFilePath, QFile::permissions(ADestLinkFilePath) |
                                                        QFile::ExeOwner | QFile::ExeGroup |
                                                        QFile::ExeOther);
}

bool TxLinkFile::CreateLinkAtDesktop(const QString& ASrcFilePath, const QString& ADestLinkFileName,
                                     const QString& AIcon)
{
    QString name = ADestLinkFileName;
    if (!name.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
        name += QLatin1String(".desktop");
    // The ending is cut by length, so "Tool" and "Tool.DESKTOP" both give the title "Tool".
    const QString title = name.left(name.size() - int(qstrlen(".desktop")));
    const QString path = TxWin::GetDesktopDir() + name;
    if (!CreateLink(ASrcFilePath, path, title, AIcon))
        return false;
    // GNOME's desktop asks before it starts an entry it has not been told
    // to trust; gio tells it.
    if (!QStandardPaths::findExecutable(QStringLiteral("gio")).isEmpty())
        TxWin::StartProgram(QStringLiteral("gio"),
                            {QStringLiteral("set"), path, QStringLiteral("metadata::trusted"),
                             QStringLiteral("true")});
    return true;
}

TxWin::TShellSeam TxWin::SetShellSeam(TShellSeam ASeam)
{
    // Hands back the former seam so that a test can restore it afterwards. The moved-from object
    // is assigned anew at once, before it can be read.
    TShellSeam previous = std::move(Seam());
    Seam() = std::move(ASeam);
    return previous;
}
