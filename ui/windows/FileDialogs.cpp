/*
 * Wraps the system's open and save dialogs, taking and returning UTF-8 while the system works in
 * wide characters. Both public functions pass through Ask, which converts the filter with
 * SystemFilter, splits the offered path into folder and name, and runs the dialog modally over
 * owner.
 */
#include "FileDialogs.h"

#include <commdlg.h>

#include <cctype>
#include <string_view>

#include "platform/windows/WideText.h"

namespace eleve::win {

namespace {

std::optional<std::string> Ask(HWND owner, const char* filter, const std::string& offered, bool save,
                               const wchar_t* extension) {
  const std::wstring systemFilter = SystemFilter(filter);
  // The offered file as its folder, where the dialog opens, and its name.
  const std::wstring offeredPath = platform::WideFromUtf8(offered);
  const size_t slash = offeredPath.find_last_of(L"\\/");
  // The slash stays with the folder, so a file in a drive's root gives "C:\" and not "C:", which
  // means the drive's current folder.
  const std::wstring folder = slash == std::wstring::npos ? std::wstring() : offeredPath.substr(0, slash + 1);
  std::wstring file = slash == std::wstring::npos ? offeredPath : offeredPath.substr(slash + 1);
  // One buffer carries the offered name in and the chosen path out, so it is widened with nulls to
  // make room for a long path.
  file.resize(32768, L'\0');
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = systemFilter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  dialog.lpstrDefExt = extension;
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR |
                 (save ? OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST : 0);
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  // The system returns FALSE for a cancel and for a failure alike; callers see both as no choice.
  if (!chosen) return std::nullopt;
  return platform::Utf8FromWide(file.c_str());
}

}  // namespace

std::wstring SystemFilter(const char* filter) {
  const std::string_view text(filter);
  // The last " (" is taken, so a description may contain brackets of its own.
  const size_t open = text.rfind(" (");
  std::string description(text.substr(0, open));
  std::string pattern;
  if (open != std::string_view::npos) {
    // Leaves out the " (" and the closing bracket: for "Text (*.txt)", 12 long with open at 4, it
    // takes 5 characters from 6, "*.txt".
    const std::string_view bracketed = text.substr(open + 2, text.size() - open - 3);
    // "[eE]" is one letter in either case: its first form stands for it.
    for (size_t i = 0; i < bracketed.size(); ++i) {
      if (bracketed[i] == '[' && i + 3 < bracketed.size() && bracketed[i + 3] == ']') {
        pattern += static_cast<char>(std::tolower(static_cast<unsigned char>(bracketed[i + 1])));
        // With the loop's own step this passes all four characters, so "[dD][bB]" becomes "db".
        i += 3;
      } else {
        pattern += bracketed[i];
      }
    }
  } else {
    pattern = description;
  }
  std::wstring result = platform::WideFromUtf8(description);
  result += L'\0';
  result += platform::WideFromUtf8(pattern);
  // This null ends the pattern and the next ends the whole list, without which the system would
  // read on past the text.
  result += L'\0';
  result += L'\0';
  return result;
}

std::optional<std::string> AskFileToOpen(HWND owner, const char* filter, const std::string& offered) {
  return Ask(owner, filter, offered, false, nullptr);
}

std::optional<std::string> AskFileToSave(HWND owner, const char* filter, const std::string& offered,
                                         const wchar_t* extension) {
  return Ask(owner, filter, offered, true, extension);
}

}  // namespace eleve::win
