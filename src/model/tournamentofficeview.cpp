#include "model/tournamentofficeview.h"

std::atomic<OfficeView*> gOfficeView{nullptr};

void ShowOfficeStatus(int field, const std::string& text) {
    if (OfficeView* view = gOfficeView.load()) view->SetStatus(field, text);
}

void MarkOfficePageDirty(int page) {
    if (OfficeView* view = gOfficeView.load()) view->MarkPageDirty(page);
}
