/*
 * Trims the C heap after large frees; does nothing without glibc.
 */
#include "util/heap_return.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void TxHeap::ReturnFreed(qint64 AFreedBytes)
{
    if (AFreedBytes < kWorthBytes)
        return;
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
