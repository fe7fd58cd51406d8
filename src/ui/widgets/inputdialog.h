// A modal dialog of labelled input fields built at run time, the name
// prompt made from it, and the plain message box it refuses with.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "text/linelist.h"

class QDialog;
class QPushButton;
class MaskEdit;

using ButtonHandler = std::function<void(QPushButton* sender)>;

// Shows the dialog and waits. Results is cleared and, when the dialog was
// confirmed, gets one line per field, trimmed of spaces. While a dialog is
// open another call shows nothing and leaves Results as it is.
void AskFields(std::string_view caption, const LineList& labels, const LineList& texts, const LineList& masks,
               const std::vector<char>& passwordChars, const LineList& buttonCaptions,
               const std::vector<ButtonHandler>& buttonHandlers, LineList& results);

Text AskText(std::string_view caption, std::string_view prompt, std::string_view initialText, std::string_view mask,
             char passwordChar);

// The player's name: up to 18 characters, a capital first and small letters
// after it; empty when the prompt was not confirmed.
Text AskName();

// A box with the text and one OK button, no icon; the caption defaults to
// the application title.
void ShowMessageBox(std::string_view caption, std::string_view text);

// The open dialog's parts, for its own buttons (and for tests).
extern QDialog* ActiveInputDialog;
extern std::vector<MaskEdit*> InputFields;
extern int InputOutcome;  // 1 confirmed, 2 not

void OkClick();
void CancelClick();
