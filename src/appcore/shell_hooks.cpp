/*
 * Holds the single process-wide hook table, built on first use.
 */
#include "appcore/shell_hooks.h"

TShellHooks& TShellHooks::Get()
{
    static TShellHooks hooks;
    return hooks;
}
