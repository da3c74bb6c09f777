/*
 * Builds the text and the caption for a failure and shows them in a message box, falling back to
 * fixed literals when building either one throws.
 */
#include "GeneralErrorBox.h"

#include <windows.h>

#include "FailureText.h"
#include "platform/windows/WideText.h"

namespace eleve::win {

std::string ApplicationTitle(const std::wstring& programFileName) {
  std::wstring name = programFileName.substr(programFileName.find_last_of(L"\\/") == std::wstring::npos
                                                 ? 0
                                                 : programFileName.find_last_of(L"\\/") + 1);
  // C:\Apps\ELEVE.V2.EXE has become ELEVE.V2.EXE above, is cut to ELEVE here and ends as Eleve; a
  // name without a full stop stays whole.
  name = name.substr(0, name.find(L'.'));
  if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return platform::Utf8FromWide(name);
}

void ShowGeneralError(std::exception_ptr failure) noexcept {
  const UINT style = MB_OK | MB_ICONERROR | MB_RTLREADING | MB_RIGHT;
  try {
    const std::wstring text = platform::WideFromUtf8(GeneralErrorText(FailureMessage(failure)));
    std::wstring program(MAX_PATH, L'\0');
    // The returned length cuts off the unused zeros, which would otherwise count as part of the
    // name.
    program.resize(GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size())));
    const std::wstring title = platform::WideFromUtf8(ApplicationTitle(program));
    MessageBoxW(GetActiveWindow(), text.c_str(), title.c_str(), style);
  } catch (...) {
    // No memory left for the text, say: a fixed text, made of nothing.
    MessageBoxW(GetActiveWindow(), L"\u062D\u062F\u062B \u062E\u0637\u0623.", L"eleve-transfer", style);
  }
}

}  // namespace eleve::win
