/*
 * Lets the room type messages to the coordinators and read the chat that comes back. A typed
 * message leaves by two routes, the controller's help request and the chat client. Replies return
 * only through PollChat, which the owner has to call on a timer; it first collects a finished
 * reply and then may ask for the next one. The dialog waits for neither.
 */
#include "dialogs/helpmsgdialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <optional>
#include <string>

#include "controller/chatclient.h"
#include "controller/genericcontroller.h"
#include "model/genericmodel.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"

// Enter in the message field acts as Send, and both closing buttons share OnDone. The close box
// gets there too, since wxDialog turns it into a press of wxID_CANCEL.
wxBEGIN_EVENT_TABLE(HelpMsgDialog, wxDialog)
    EVT_TEXT_ENTER(HelpMsgDialog::kMessageId, HelpMsgDialog::OnSend)
    EVT_BUTTON(HelpMsgDialog::kSendId, HelpMsgDialog::OnSend)
    EVT_BUTTON(wxID_OK, HelpMsgDialog::OnDone)
    EVT_BUTTON(wxID_CANCEL, HelpMsgDialog::OnDone)
wxEND_EVENT_TABLE()

HelpMsgDialog::HelpMsgDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                             const wxPoint& pos, const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog"),
      chat_(std::make_unique<ChatClient>()) {
    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(new wxStaticText(this, wxID_ANY, "Response:"), 1, wxALL, 5);
    responseText_ = new wxTextCtrl(this, wxID_ANY, "<none>", wxDefaultPosition, wxDefaultSize,
                                   wxTE_MULTILINE | wxTE_READONLY);
    inner->Add(responseText_, 5, wxEXPAND | wxALL, 5);
    inner->Add(new wxStaticText(this, wxID_ANY, "Message:"), 1, wxALL, 5);
    // Without wxTE_PROCESS_ENTER the field would not raise the event that sends on Enter.
    messageText_ = new wxTextCtrl(this, kMessageId, wxString(), wxDefaultPosition, wxDefaultSize,
                                  wxTE_PROCESS_ENTER);
    inner->Add(messageText_, 1, wxEXPAND | wxALL, 5);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* send = new wxButton(this, kSendId, "Send");
    buttons->Add(send, 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_OK, "Done"), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALIGN_CENTRE_VERTICAL | wxALL, 5);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(inner, 0, wxEXPAND | wxALL, 5);
    column->Add(buttons, 0, wxALIGN_CENTRE_HORIZONTAL | wxALL, 5);

    SetAutoLayout(true);
    SetSizer(column);
    column->Fit(this);
    column->SetSizeHints(this);
    send->SetFocus();
    Centre(wxBOTH);
}

// Defined here, where ChatClient is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
HelpMsgDialog::~HelpMsgDialog() = default;

void HelpMsgDialog::PollChat() {
    if (std::optional<std::string> reply = chat_->TakeReply()) {
        // An empty reply (none announced its length) has nothing to show.
        if (!reply->empty() && !EqualsNoCase(*reply, chatText_)) {
            // The text is kept as received and converted only for display, so the next comparison
            // is between two raw replies.
            chatText_ = *reply;
            responseText_->SetValue(ToWx(ChatClient::DisplayText(chatText_)));
            // SetValue replaces the whole text, so the view is moved to the end again, where the
            // newest lines are.
            responseText_->ShowPosition(responseText_->GetLastPosition());
        }
    }
    // The counter runs 0 to 19 and a request goes out at 0, so calls 1, 21 and 41 fetch. It also
    // advances while polling is off; switching polling on at count 5 therefore means 15 calls pass
    // before the next fetch.
    const int tick = pollCounter_;
    pollCounter_ = (pollCounter_ + 1) % kPollEvery;
    if (tick != 0 || !polling_) return;
    chat_->RequestPoll(ChatClient::PollUrl(gModel->GetIpName()));
}

void HelpMsgDialog::OnSend(wxCommandEvent& /*event*/) {
    wxString typed = messageText_->GetValue();
    typed.Trim(true).Trim(false);
    const std::string message = FromWx(typed);
    gController->SendHelpMessage(message);
    messageText_->Clear();
    chat_->Send(ChatClient::SendUrl(gModel->GetIpName(), gModel->GetRoom(), message));
}

// Ends with wxID_OK for Cancel as well, so the caller can't tell the buttons apart. A message
// still in the field is not sent.
void HelpMsgDialog::OnDone(wxCommandEvent& /*event*/) {
    gController->SendHelpMessage(std::string());
    EndModal(wxID_OK);
}
