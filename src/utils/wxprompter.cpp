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
    if (dialog.ShowModal() != wxID_OK) return answer;
    answer.chosen = true;
    answer.folder = FromWx(dialog.GetDirectory());
    answer.filterIndex = dialog.GetFilterIndex();
    wxArrayString names;
    if (request.kind == FileRequest::kOpenMany) {
        dialog.GetFilenames(names);
        wxArrayString paths;
        dialog.GetPaths(paths);
        if (!paths.empty()) answer.path = FromWx(paths[0]);
    } else {
        names.Add(dialog.GetFilename());
        answer.path = FromWx(dialog.GetPath());
    }
    for (const wxString& name : names) answer.fileNames.push_back(FromWx(name));
    if (answer.folder.empty()) answer.folder = FromWx(wxFileName(ToWx(answer.path)).GetPath());
    return answer;
}
