/*
 * Builds a three-page property sheet that edits one statistic's ranking settings. The constructor
 * reads a StatSettings once from the tournament's properties and hands it to the page builders,
 * which turn its values into spin values, selections and check marks. From then on the controls
 * are the only working copy: resetting changes just what they show, and OnOK gathers them into a
 * fresh StatSettings and writes it under the same statistic name. Spin order and choice order are
 * shared between the page builders, the reset and OnOK, so a change to one has to be made in the
 * others.
 */
#include "dialogs/statproperties.h"

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "model/tournamentmodel.h"
#include "support/propitems.h"
#include "support/statinfo.h"
#include "support/statsettings.h"
#include "support/textcompare.h"
#include "utils/wxtext.h"

// Cancel has no entry, so wxDialog's own handling closes the sheet and Write is never reached.
wxBEGIN_EVENT_TABLE(StatProperties, wxPropertySheetDialog)
    EVT_BUTTON(wxID_OK, StatProperties::OnOK)
    EVT_BUTTON(StatProperties::kResetDefaultsId, StatProperties::OnResetDefaults)
wxEND_EVENT_TABLE()

namespace {

// Serves both as a list item and as the selection for an empty stored value, so the two must stay
// the same text.
const char kScoreErrors[] = "Score/Errors";
const char kTop16Key[] = "top16";
constexpr int kBorder = 5;
constexpr int kSpinMax = 100;

// The item equal (exactly) to value, else the first one.
int ItemIndex(const wxArrayString& items, const std::string& value) {
    // The comparison is case sensitive. Among the winner items "Olympic Pts" gives 1, while an
    // empty or unknown text gives 0. An empty list also gives 0, which is no valid selection, so a
    // caller whose list can be empty has to check first.
    const int found = items.Index(ToWx(value), true);
    return found == wxNOT_FOUND ? 0 : found;
}

// A label and its spin control in a row.
wxSpinCtrl* AddSpin(wxWindow* parent, wxSizer* row, const char* label, int value) {
    // The label and the control become children of parent, which callers set to the static box
    // whose sizer is row, so that the controls belong to the box that frames them.
    row->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALL | wxALIGN_CENTRE_VERTICAL,
             kBorder);
    // Limits the entry to 0 through 100, for points and for the percentage alike.
    auto* spin = new wxSpinCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS, 0, kSpinMax, value);
    row->Add(spin, 0, wxALL, kBorder);
    return spin;
}

}  // namespace

StatProperties::StatProperties(const std::string& statistic, wxWindow* parent, wxWindowID id,
                               const wxString& title, const wxPoint& pos, const wxSize& size,
                               long style)
    : statistic_(statistic) {
    // The base class was default constructed, so the window exists only from here on. Create also
    // makes the book that the page builders fetch with GetBookCtrl, and must therefore run before
    // them.
    Create(parent, id, title, pos, size, style, "dialog");
    CreateButtons(wxOK | wxCANCEL);
    const StatSettings settings =
        StatSettings::Read(*gTournamentModel->GetProperties(), statistic_);
    CreateTeamPage(settings);
    CreateIndividualPage(settings);
    CreateIndividualByRoundPage(settings);
    // Comes last because it sizes the sheet to the pages and buttons added so far.
    LayoutDialog(wxBOTH);
}

StatProperties::~StatProperties() = default;

void StatProperties::CreateTeamPage(const StatSettings& settings) {
    wxBookCtrlBase* book = GetBookCtrl();
    auto* page = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);

    auto* olympicBox = new wxStaticBox(page, wxID_ANY, "Olympic Point Options");
    auto* olympic = new wxStaticBoxSizer(olympicBox, wxVERTICAL);
    auto* threeBox = new wxStaticBox(olympicBox, wxID_ANY, "Pts in a 3 Team Quiz");
    auto* three = new wxStaticBoxSizer(threeBox, wxHORIZONTAL);
    // The index given to each spin here is the one OnResetDefaults and OnOK use; a spin placed
    // elsewhere in the array would store its number under another setting.
    spins_[0] = AddSpin(threeBox, three, "1st", settings.olympic3First);
    spins_[1] = AddSpin(threeBox, three, "2nd", settings.olympic3Second);
    spins_[2] = AddSpin(threeBox, three, "3rd", settings.olympic3Third);
    olympic->Add(three, 0, wxALL, kBorder);
    auto* twoBox = new wxStaticBox(olympicBox, wxID_ANY, "Pts in a 2 Team Quiz");
    auto* two = new wxStaticBoxSizer(twoBox, wxHORIZONTAL);
    spins_[3] = AddSpin(twoBox, two, "1st", settings.olympic2First);
    spins_[4] = AddSpin(twoBox, two, "2nd", settings.olympic2Second);
    olympic->Add(two, 0, wxALL, kBorder);
    column->Add(olympic, 0, wxALL, kBorder);

    auto* modifiedRow = new wxBoxSizer(wxHORIZONTAL);
    auto* modifiedBox = new wxStaticBox(page, wxID_ANY, "Modified Olympic Point Options");
    auto* modified = new wxStaticBoxSizer(modifiedBox, wxHORIZONTAL);
    spins_[5] = AddSpin(modifiedBox, modified, "2 Team Percentage", settings.modOlympicPercentage);
    modifiedRow->Add(modified, 0, wxALL, kBorder);
    modifiedRow->Add(new wxButton(page, kResetDefaultsId, "Reset to defaults"), 0,
                     wxALL | wxALIGN_CENTRE_VERTICAL, kBorder);
    column->Add(modifiedRow, 0, wxALL, kBorder);

    auto* choices = new wxBoxSizer(wxHORIZONTAL);
    choices->Add(new wxStaticText(page, wxID_ANY, "Winner determined by "), 0,
                 wxALL | wxALIGN_CENTRE_VERTICAL, kBorder);
    // The item texts are themselves the stored values, since OnOK writes the selected string.
    // Rewording one would make settings saved with the old text fall back to the first item.
    // "Win/Loss" has to stay first because the reset selects index 0.
    winnerItems_.Add("Win/Loss");
    winnerItems_.Add("Olympic Pts");
    winnerItems_.Add("Modified Olympic Pts");
    winner_ = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, winnerItems_);
    winner_->SetSelection(ItemIndex(winnerItems_, settings.teamWinBy));
    choices->Add(winner_, 0, wxALL, kBorder);
    choices->Add(new wxStaticText(page, wxID_ANY, "Sort Method "), 0,
                 wxALL | wxALIGN_CENTRE_VERTICAL, kBorder);
    sortMethodItems_.Add("Old");
    sortMethodItems_.Add("New");
    sortMethod_ = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, sortMethodItems_);
    // Maps the flag to a position, "Old" at 0 and "New" at 1; OnOK turns it back by testing for 0.
    sortMethod_->SetSelection(settings.oldSort ? 0 : 1);
    choices->Add(sortMethod_, 0, wxALL, kBorder);
    column->Add(choices, 0, wxALL, kBorder);

    page->SetSizer(column);
    book->AddPage(page, "Team", false);
}

void StatProperties::CreateIndividualPage(const StatSettings& settings) {
    wxBookCtrlBase* book = GetBookCtrl();
    auto* page = new wxPanel(book, wxID_ANY);
    auto* column = new wxBoxSizer(wxVERTICAL);
    inherit_ = new wxCheckBox(page, wxID_ANY, "Inherit Average");
    // There is no separate flag for inheriting: a non-empty source name means the average is
    // inherited.
    inherit_->SetValue(!settings.indInherit.empty());
    column->Add(inherit_, 0, wxALL, kBorder);

    // The registry gives no count, so the loop runs until GetAt returns null. The edited statistic
    // is left out, whatever the case of its name, so that it cannot be picked as its own source.
    for (int i = 0;; ++i) {
        StatInfo* other = StatInfo::GetAt(i);
        if (other == nullptr) break;
        if (!EqualsNoCase(other->GetName(), statistic_)) otherStats_.Add(ToWx(other->GetName()));
    }
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "From Stat:"), 0, wxALL | wxALIGN_CENTRE_VERTICAL,
             kBorder);
    fromStat_ = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, otherStats_);
    // With no other statistic the list is empty and nothing is selected; OnOK recognises that by
    // wxNOT_FOUND. A stored source that is no longer in the list shows as the first item.
    if (!otherStats_.empty()) fromStat_->SetSelection(ItemIndex(otherStats_, settings.indInherit));
    row->Add(fromStat_, 0, wxALL, kBorder);
    column->Add(row, 0, wxALL, kBorder);

    top16_ = new wxCheckBox(page, wxID_ANY, "Top 16");
    // Looks only at whether the property has text, so even a stored "0" would tick the box. It is
    // read straight from the properties, not from settings.
    top16_->SetValue(
        !gTournamentModel->GetProperties()->Get(StatSettings::Key(statistic_, kTop16Key)).empty());
    column->Add(top16_, 0, wxALL, kBorder);
    page->SetSizer(column);
    book->AddPage(page, "Individual", false);
}

void StatProperties::CreateIndividualByRoundPage(const StatSettings& settings) {
    wxBookCtrlBase* book = GetBookCtrl();
    auto* page = new wxPanel(book, wxID_ANY);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(page, wxID_ANY, "Sort By "), 0, wxALL | wxALIGN_CENTRE_VERTICAL,
             kBorder);
    sortByItems_.Add("Round");
    sortByItems_.Add(kScoreErrors);
    sortBy_ = new wxChoice(page, wxID_ANY, wxDefaultPosition, wxDefaultSize, sortByItems_);
    // An empty value is replaced before the lookup, as ItemIndex would otherwise fall back to
    // "Round". A non-empty text that matches neither item still ends there.
    sortBy_->SetSelection(
        ItemIndex(sortByItems_, settings.ibrSortBy.empty() ? kScoreErrors : settings.ibrSortBy));
    row->Add(sortBy_, 0, wxALL, kBorder);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(row, 0, wxALL, kBorder);
    page->SetSizer(column);
    book->AddPage(page, "IndividualByRound", false);
}

// Takes the defaults from a newly constructed StatSettings, so the numbers are kept in one place.
// The sort method and the other two pages stay as the user left them.
void StatProperties::OnResetDefaults(wxCommandEvent& /*event*/) {
    const StatSettings defaults;
    // Listed in spin order: three places, two places, then the percentage.
    const int values[6] = {defaults.olympic3First,  defaults.olympic3Second,
                           defaults.olympic3Third,  defaults.olympic2First,
                           defaults.olympic2Second, defaults.modOlympicPercentage};
    for (int i = 0; i < 6; ++i) spins_[i]->SetValue(values[i]);
    winner_->SetSelection(0);
}

// Starts from default settings, not from those read at opening, so every field to be kept must be
// copied from a control here.
void StatProperties::OnOK(wxCommandEvent& /*event*/) {
    StatSettings settings;
    const int chosen = fromStat_->GetSelection();
    // Both conditions are needed: an unticked box means no inheritance whatever the list shows,
    // and without a selection there is no valid index into otherStats_.
    if (inherit_->GetValue() && chosen != wxNOT_FOUND) {
        settings.indInherit = FromWx(otherStats_[chosen]);
    }
    settings.oldSort = sortMethod_->GetSelection() == 0;
    settings.olympic3First = spins_[0]->GetValue();
    settings.olympic3Second = spins_[1]->GetValue();
    settings.olympic3Third = spins_[2]->GetValue();
    settings.olympic2First = spins_[3]->GetValue();
    settings.olympic2Second = spins_[4]->GetValue();
    settings.modOlympicPercentage = spins_[5]->GetValue();
    settings.teamWinBy = FromWx(winner_->GetStringSelection());
    settings.ibrSortBy = FromWx(sortBy_->GetStringSelection());
    // Must come before EndModal, so that the opener finds the new settings in place when ShowModal
    // returns.
    settings.Write(*gTournamentModel->GetProperties(), statistic_);
    EndModal(wxID_OK);
}
