#pragma once

// The room's message window to the building coordinators. The quizmaster types a message;
// Send (or Enter) queues it to the tournament server as a help request
// (GenericController::SendHelpMessage) and posts it to the server's chat ("/chat_handler").
// The window shows the server's chat text, fetched again on every twentieth PollChat while
// polling is on (every 2 s with the room window's 100 ms tick): each "<br/>" becomes a line
// end after three blanks and the server's character references show as the characters they
// stand for. A reply that is cut short, longer than announced or larger than the 131072-byte
// buffer changes nothing; so does a chat that differs from the last one only in letter case.
// Done, Cancel and the close box queue one empty help request and end with wxID_OK (5100).
//
// The requests to the server run on a worker of the dialog's own (controller/chatclient.h):
// an unreachable server is logged ("Unable to open url %s") and never holds the room
// window or this dialog.
//
// The room window's message button makes it with the window as parent, id -1, the title
// "RallyHall Send Message", the default position and size and the standard dialog style,
// keeps it while it is open, calls SetPolling(true), ShowModal, SetPolling(false), and calls
// PollChat on every tick of its timer meanwhile. Main thread only; reads gModel and
// gController, which must exist.

#include <wx/dialog.h>

#include <memory>

class ChatClient;
class wxTextCtrl;

class HelpMsgDialog : public wxDialog {
  public:
    static constexpr int kSendId = 6713;
    static constexpr int kMessageId = 6714;
    // PollChat fetches on every kPollEvery-th call, the first call included.
    static constexpr int kPollEvery = 20;

    HelpMsgDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);
    ~HelpMsgDialog() override;

    void SetPolling(bool polling) { polling_ = polling; }
    // One tick: shows the chat of a poll that has finished since the last tick when it
    // changed, then asks for a new one on every kPollEvery-th call while polling is on.
    void PollChat();

    wxTextCtrl* GetResponseText() const { return responseText_; }
    wxTextCtrl* GetMessageText() const { return messageText_; }
    // The requests' worker, for tests that wait for it.
    const ChatClient& GetChatClient() const { return *chat_; }

  private:
    void OnSend(wxCommandEvent& event);
    void OnDone(wxCommandEvent& event);

    int pollCounter_ = 0;
    bool polling_ = false;
    // The chat text as last received.
    std::string chatText_;
    wxTextCtrl* messageText_ = nullptr;
    wxTextCtrl* responseText_ = nullptr;
    std::unique_ptr<ChatClient> chat_;

    wxDECLARE_EVENT_TABLE();
};
