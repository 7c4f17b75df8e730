#pragma once

// The one place where the program's UTF-8 texts become the toolkit's strings and back.
// Below the window layer texts are UTF-8 std::string; windows and dialogs use wxString.
// Text that is not valid UTF-8 is read as Latin-1, so no byte is lost silently.

#include <wx/control.h>
#include <wx/string.h>

#include <string>

// The UTF-8 text as a wxString; invalid UTF-8 is taken as Latin-1.
inline wxString ToWx(const std::string& text) {
    wxString converted = wxString::FromUTF8(text.data(), text.size());
    if (converted.empty() && !text.empty())
        converted = wxString(text.data(), wxConvISO8859_1, text.size());
    return converted;
}

// The wxString as UTF-8.
inline std::string FromWx(const wxString& text) {
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

// The UTF-8 text as a control's label that shows it as it is: an "&" (in a team's or a
// quizzer's name) is no mnemonic mark.
inline wxString ToWxLabel(const std::string& text) {
    return wxControl::EscapeMnemonics(ToWx(text));
}
