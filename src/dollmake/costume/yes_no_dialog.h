// The shared question dialog with the options "Yes" and "No": a message balloon showing the
// question over a two-option choice list. One dialog for the whole program, created on first
// use.
//
// Provisional: it keeps the question and the answer and draws nothing; tests answer it through
// its choice list (yesNoDialogSelect). Game thread only.
#pragma once

class BalloonSelect;

// Opens (creating once) the dialog with the text as its question; the previous answer is
// forgotten.
void showYesNoDialog(const char* text);
// Input and animation of the open dialog.
void updateYesNoDialog(float dt);
void drawYesNoDialog();
// True once the player has answered (decided or cancelled); closes the dialog.
bool isYesNoDialogAnswered();
// True when the last answer was "Yes" (a cancel answers "No").
bool yesNoAnsweredYes();

// Tests: whether the dialog is open, its question, and its choice list (null before the first
// show).
bool isYesNoDialogOpen();
const char* yesNoDialogText();
BalloonSelect* yesNoDialogSelect();
// Tests: deletes the dialog (the next show creates it again).
void destroyYesNoDialog();
