/*
 * Builds a toolkit dialog for each request, waits for it to close and converts the answer back to
 * UTF-8. The dialogs live on the stack, so results are copied out before each method returns.
 */
#include "utils/wxprompter.h"

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>

#include "utils/wxtext.h"

int WxPrompter::ShowMessage(wxWindow* parent, const std::string& message,
                            const std::string& caption, int style) {
    wxMessageDialog dialog(parent, ToWx(message), ToWx(caption), style | wxCENTRE);
    return dialog.ShowModal();
}

bool WxPrompter::EnterText(wxWindow* parent, const std::string& caption, const std::string& prompt,
                           const std::string& value, std::string& answer) {
    wxTextEntryDialog dialog(parent, ToWx(prompt), ToWx(caption), ToWx(value),
                             wxOK | wxCANCEL | wxCENTRE);
    // On Cancel the caller's answer string is left untouched.
    if (dialog.ShowModal() != wxID_OK) return false;
    answer = FromWx(dialog.GetValue());
    return true;
}

FileAnswer WxPrompter::ChooseFile(wxWindow* parent, const FileRequest& request) {
    long style = wxFD_OPEN;
    if (request.kind == FileRequest::kOpenMany) style = wxFD_OPEN | wxFD_MULTIPLE;
    if (request.kind == FileRequest::kSave) style = wxFD_SAVE;
    wxFileDialog dialog(parent, ToWx(request.message), ToWx(request.folder), ToWx(request.fileName),
                        ToWx(request.wildcard), style);
    FileAnswer answer;
    // A cancelled dialog returns the FileAnswer as constructed, before chosen is set to true.
    if (dialog.ShowModal() != wxID_OK) return answer;
    answer.chosen = true;
    answer.filterIndex = dialog.GetFilterIndex();
    // The dialog's folder and file names do not make a typed path whole again (a name typed
    // with a folder of its own keeps only its last part); its paths do.
    wxArrayString paths;
    // GetPaths serves dialogs with multiple selection; the others give their one path through
    // GetPath. Both end up in one array, so the code below treats them alike.
    if (request.kind == FileRequest::kOpenMany) {
        dialog.GetPaths(paths);
    } else {
        paths.Add(dialog.GetPath());
    }
    for (const wxString& path : paths) {
        if (!path.empty()) answer.paths.push_back(FromWx(path));
    }
    if (!answer.paths.empty()) {
        answer.path = answer.paths.front();
        // The folder is taken from the first path, so a typed "/data/set/a.txt" gives "/data/set"
        // even if the dialog was showing another folder.
        answer.folder = FromWx(wxFileName(ToWx(answer.path)).GetPath());
    } else {
        answer.folder = FromWx(dialog.GetDirectory());
    }
    return answer;
}
