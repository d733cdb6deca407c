#pragma once
// Gives free heap memory back to the system after a big text has gone
// through. The C library keeps what large short-lived buffers (a pasted
// text, its conversions) leave behind inside the process once it has
// raised its threshold for mapping big blocks apart; a million pasted lines
// would keep the program's resident size several megabytes above what it
// holds.

#include <QtGlobal>

class TxHeap
{
public:
    // Buffers below this size are no reason to walk the heap.
    static constexpr qint64 kWorthBytes = 1 << 20;
    // Returns the heap's free pages when AFreedBytes (about what was just
    // freed) is worth it; costs about a millisecond after a big paste.
    static void ReturnFreed(qint64 AFreedBytes);
};
