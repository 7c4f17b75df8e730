#pragma once

// Answers the next modal dialog of type T in a window test: while the hook is in place,
// ShowModal of a T does not run a loop; it calls the given function with the dialog, fully
// built, and returns what the function returns. Use with wxTEST_DIALOG:
//
//     wxTEST_DIALOG(view.ShowLargeMessage(...),
//                   AnswerModal<GenericMsgDialog>([&](GenericMsgDialog* d) {
//                       seen = d->GetTitle();
//                       return wxID_OK;
//                   }));

#include <wx/testing.h>

#include <functional>

namespace testenv {

template <class T>
class AnswerModal : public wxExpectModalBase<T, AnswerModal<T>> {
  public:
    explicit AnswerModal(std::function<int(T*)> answer) : answer_(std::move(answer)) {}

  protected:
    int OnInvoked(T* dialog) const override { return answer_(dialog); }

  private:
    std::function<int(T*)> answer_;
};

}  // namespace testenv
