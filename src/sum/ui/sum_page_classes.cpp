/*
 * Ties the class names TFormSum1 to TFormSum3 to the Qt meta-objects of the memo, list and money
 * pages, so that configuration text can select a page.
 */
#include "sum/ui/sum_page_classes.h"

#include "sum/ui/list_page.h"
#include "sum/ui/memo_page.h"
#include "sum/ui/money_page.h"
#include "widgets/class_registry.h"

void TSumPageClasses::RegisterAll()
{
    // The kitlet's tab lines name them "FormSum1" to "FormSum3".
    TClassRegistry::RegisterClass(&TMemoPage::staticMetaObject, QStringLiteral("TFormSum1"));
    TClassRegistry::RegisterClass(&TListPage::staticMetaObject, QStringLiteral("TFormSum2"));
    TClassRegistry::RegisterClass(&TMoneyPage::staticMetaObject, QStringLiteral("TFormSum3"));
}
