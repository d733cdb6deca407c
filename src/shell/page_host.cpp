/*
 * Keeps page forms in the main window's MDI area, creating each from its meta-object on first
 * request and reusing it afterwards. ShowForm asks FindForm for an existing page, makes one if
 * there is none, then maximises and activates it and records it in App->LastModuleForm. Install
 * puts both functions into TShellHooks, so it has to run before a caller goes through those hooks.
 */
#include "shell/page_host.h"

#include "appcore/global_objects.h"
#include "appcore/shell_hooks.h"
#include "widgets/main_form_instance.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMetaObject>

QWidget* TPageHost::ShowForm(const QMetaObject* AFormClass)
{
    if (MainFormInstance == nullptr || MainFormInstance->Form == nullptr ||
        MainFormInstance->MdiArea == nullptr || AFormClass == nullptr)
        return nullptr;
    QMdiArea* area = MainFormInstance->MdiArea;
    QWidget* form = FindForm(AFormClass);
    auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
    area->setUpdatesEnabled(false);
    if (sub == nullptr) {
        // Needs a Q_INVOKABLE constructor taking a QWidget*; without one obj is null and the
        // answer is nullptr.
        QObject* obj = AFormClass->newInstance(Q_ARG(QWidget*, nullptr));
        form = qobject_cast<QWidget*>(obj);
        if (form == nullptr) {
            delete obj;
            area->setUpdatesEnabled(true);
            return nullptr;
        }
        sub = area->addSubWindow(form, Qt::FramelessWindowHint | Qt::SubWindow);
        // Closing the subwindow deletes it. The queued call below has sub as its context, so it is
        // dropped if sub goes first.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The form's close frees its page.
        QObject::connect(
            form, &QObject::destroyed, sub, [sub]() { sub->close(); }, Qt::QueuedConnection);
    }
    form->setWindowTitle(QString());
    sub->setWindowTitle(QString());
    sub->showMaximized();
    area->setActiveSubWindow(sub);
    sub->raise();
    area->setUpdatesEnabled(true);
    MainFormInstance->Form->update();
    if (App)
        App->LastModuleForm = form;
    return form;
}

QWidget* TPageHost::FindForm(const QMetaObject* AFormClass)
{
    if (MainFormInstance == nullptr || MainFormInstance->MdiArea == nullptr ||
        AFormClass == nullptr)
        return nullptr;
    // Creation order, unlike activation order, stays the same while the user switches pages.
    for (QMdiSubWindow* w : MainFormInstance->MdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->widget() && w->widget()->metaObject()->inherits(AFormClass))
            return w->widget();
    return nullptr;
}

void TPageHost::Install()
{
    TShellHooks::Get().ShowMdiChildForm = &TPageHost::ShowForm;
    TShellHooks::Get().FindMdiChildForm = &TPageHost::FindForm;
}
