#include "sum/ui/sum_page_classes.h"

#include "sum/ui/form_sum1.h"
#include "sum/ui/form_sum2.h"
#include "sum/ui/form_sum3.h"
#include "widgets/class_registry.h"

void TSumPageClasses::RegisterAll()
{
    TClassRegistry::RegisterClass(&TFormSum1::staticMetaObject);
    TClassRegistry::RegisterClass(&TFormSum2::staticMetaObject);
    TClassRegistry::RegisterClass(&TFormSum3::staticMetaObject);
}
