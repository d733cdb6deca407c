#pragma once
// The page forms of the sum subsystem, registered by class name so that the
// kitlet configuration's Tabs lines can name them ("FormSum1" …).

class TSumPageClasses
{
public:
    // May be called again.
    static void RegisterAll();
};
