#pragma once
// Who runs the program, as records and page inputs name them.

#include <QString>

class TxCurrentUser
{
public:
    // The account's login name (from the password database, not $USER,
    // which a user may set to anything); the user id when it has none.
    static QString LoginName();
    // The computer's host name.
    static QString ComputerName();
    // "login@computer", the creator a saved record remembers.
    static QString Creator();
};
