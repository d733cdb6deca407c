#pragma once
// What the history's windows say when the database refused one of their
// changes (retitle, remark, correction, delete).

class QWidget;

// Shows the engine's words of the program's last database error; when
// another user's transaction held the record (the change waited for it as
// long as a change may, or it changed the record meanwhile), says that their
// change is kept and this one was not saved.
void TellChangeRefused(QWidget* AOwner);
