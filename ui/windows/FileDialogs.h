#pragma once
// The system's file dialogs as the forms use them: the descriptions' filters
// ("description (pattern)", the pattern in bracketed letter pairs) turned
// into the system's, whose patterns take any letter case anyway.

#include <windows.h>

#include <optional>
#include <string>

namespace eleve::win {

// filter as the system takes it: the description, a null, the pattern, two
// nulls; "eleve.db ([eE][lL][eE][vV][eE].[dD][bB])" gives "eleve.db", "eleve.db".
std::wstring SystemFilter(const char* filter);

// The file-open dialog over owner: a single file that need not exist, the
// read-only box hidden; offered: the file it opens on. Empty when cancelled.
std::optional<std::string> AskFileToOpen(HWND owner, const char* filter, const std::string& offered);
// The save dialog: offered name, the extension added when none is typed.
std::optional<std::string> AskFileToSave(HWND owner, const char* filter, const std::string& offered,
                                         const wchar_t* extension);

}  // namespace eleve::win
