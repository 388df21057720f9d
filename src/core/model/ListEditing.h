#pragma once
// The operations of the list editor on the download list folder: add,
// change and delete a fund; append the lines of another file; create,
// rename and delete lists. Every change is written at once as a whole file
// (temporary file renamed over the list), and a change that cannot be made
// leaves every list as it was and says why.

#include <string>
#include <string_view>

#include "model/Folders.h"
#include "model/Settings.h"
#include "base/UserInterface.h"
#include "base/Guarded.h"

namespace tv {

// What the editor needs to know about the program: the language and the
// notification setting (settings), where the lists are (folders), where
// errors go.
struct ListEditorContext {
    const Settings& settings;
    const ProgramFolders& folders;
    ErrorSink& errors;
};

// The outcome of a change to the funds of one list.
struct FundEdit {
    bool done = false;       // the list file holds the change
    std::string message;     // what to tell the user (a refusal, or a notice when notifications are on)
    std::string listText;    // the list text after the change (unchanged when not done), no line end at its end
    std::string selectLine;  // the fund line to select afterwards; empty: keep the position
};

// The outcome of creating, renaming or deleting a list.
struct ListFileEdit {
    bool done = false;
    std::string message;   // a refusal, or empty
    std::string fileName;  // the list file created or renamed to
};

// Reads a list for the editor: any line ends become CR LF, line ends at the
// end are dropped, and the list check repairs it (rewriting the file and
// telling the user when it repaired something). A list that cannot be read
// gives an empty text and "Download list is not found." in message.
std::string LoadListForEditor(const ListEditorContext& context, const std::string& fileName, UserInterface& ui,
                              std::string& message);

// Appends "code,name" to the list. Refused with a message when the code is
// empty or holds a comma.
FundEdit AddFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                 std::string_view code, std::string_view name);

// Replaces the first line equal to selectedLine by "code,name". Refused with
// a message when nothing is selected, the code is empty or holds a comma, or
// the selected line is no longer in the list.
FundEdit ChangeFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                    std::string_view selectedLine, std::string_view code, std::string_view name);

// Removes the first line equal to selectedLine. Refused when nothing is
// selected, or when the line has a comma and the boxes do not show it as
// "code,name" (so the user deletes what the boxes show).
FundEdit DeleteFund(const ListEditorContext& context, const std::string& fileName, const std::string& listText,
                    std::string_view selectedLine, std::string_view code, std::string_view name);

// Appends the lines of the file at path to the list. The file must be
// readable and not empty, and every line must have a comma; blank lines are
// dropped. The combined text always has a line end between the list's last
// line and the file's first, is written whole, and then goes through the
// list check, which repairs forbidden characters and extra commas.
FundEdit AppendListFile(const ListEditorContext& context, const std::string& fileName, const std::string& path,
                        UserInterface& ui);

// The list file name for a name chosen in the save dialog (a path or a bare
// name): the name part only; "Tech", "Tech.csv" and "Tech List" give
// "Tech List.csv"; a name already ending in "List.csv" stays.
std::string ListFileNameFromChosen(std::string_view chosen);

// Empty when the list name (without " List.csv") can be a file name in the
// list folder; otherwise the message that says why not: it is empty, starts
// with a dot, holds "/", "\", ",", "..", a control character or one of
// <>:"|?* (characters no file system of the program's platforms accepts).
std::string CheckListName(std::string_view listName, std::string_view language);

// Creates a new, empty list for a name chosen in the save dialog. An
// existing list of that name is never emptied or replaced: it is refused
// with a message.
ListFileEdit CreateList(const ListEditorContext& context, std::string_view chosen);

// Gives the list file a new list name (newName + " List.csv"). An empty
// name does nothing and says nothing; a name that is not allowed, or that an
// existing list already has, is refused with a message.
ListFileEdit RenameList(const ListEditorContext& context, const std::string& fileName, std::string_view newName);

// Deletes the list file.
ListFileEdit DeleteList(const ListEditorContext& context, const std::string& fileName);

// True when a line of the list has this code (ASCII case ignored).
bool ListHasCode(std::string_view listText, std::string_view code);

// A character typed into the code or name box: comma and semicolon are
// entered as a dot, so a fund line keeps exactly one comma.
char FundBoxCharacter(char typed);

}  // namespace tv
