#pragma once
// Connects the backup engine to the running program: the engine's
// environment comes from the program-wide objects (data.fdb's path, the
// kitlet's Chinese name, the backup options and drive map, AnyDB's
// connection), and the shell's close and hourly timer hooks call it. A copy
// that takes longer than a second shows a progress window; a job of a
// server's services (backup, restore) shows it with "取消".

struct TBackupEnv;

class TBackupShellLink
{
public:
    static void Install();
    // Gives AEnv that progress window, one for the life of AEnv's copies.
    static void AddProgressWindow(TBackupEnv& AEnv);
};
