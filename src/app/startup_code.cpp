#include "app/startup_code.h"

#include "shell/font_substitute.h"
#include "shell/main_form.h"
#include "shell/procedure.h"
#include "shell/shell_hooks.h"

#include <QApplication>
#include <QDir>
#include <QFont>

bool TxFlashUpdateForCommon::Is_MainExe(const QString& AExePath)
{
    QString path = AExePath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.endsWith(QLatin1String("/_TempUpdate/_Main.exe"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("/_TempUpdate/_Main"), Qt::CaseInsensitive);
}

QString TxFlashUpdateForMain::GetMasterFileName(const QStringList& AArguments)
{
    if (AArguments.isEmpty())
        return QString();
    const QString first = AArguments.first();
    const QString key = QStringLiteral("MasterExeName=");
    const qsizetype at = first.indexOf(key, 0, Qt::CaseInsensitive);
    return at < 0 ? QString() : first.mid(at + key.size());
}

int TStartupCode::Sub_Run()
{
    if (TxFlashUpdateForCommon::Is_MainExe(QCoreApplication::applicationFilePath())) {
        const QString master =
            TxFlashUpdateForMain::GetMasterFileName(QCoreApplication::arguments().mid(1));
        if (!master.isEmpty() && TShellHooks::Get().RunReplaceMaster)
            return TShellHooks::Get().RunReplaceMaster(master);
        return 0;
    }

    TxFontSubstitute::InstallSongTi();
    QApplication::setFont(QFont(QStringLiteral("宋体"), 9));
    TProcedure::InstallMsgSeam();

    int code = 1;
    {
        TMainForm form;
        if (form.IsStartupSuccess) {
            form.show();
            code = QApplication::exec();
        }
    }
    return code;
}
