/*
 * Moves the settings between the tournament model and a plain value object. Read fills the object,
 * the caller edits its fields, AddressProblem judges the two network addresses and Store writes
 * everything back. Store itself checks nothing, so a caller that wants bad addresses refused has
 * to call AddressProblem first. The two static helpers translate between names and their positions
 * in a list.
 */
#include "dialogs/generalsettings.h"

#include <algorithm>

#include "model/tournamentmodel.h"
#include "servlets/helprequestmail.h"
#include "support/httpget.h"
#include "support/propitems.h"

GeneralSettings GeneralSettings::Read(TournamentModel& model) {
    GeneralSettings s;
    s.smtpHost = model.GetProperties()->Get(kPropSmtpHost);
    s.selkinImport = model.GetSelkinImport();
    s.selkinDNS = model.GetSelkinDNS();
    s.autoExport = model.GetAutoExport();
    s.exportStats = model.GetExportStats();
    s.exportQuizData = model.GetExportQuizData();
    s.exportScoreSheets = model.GetExportScoreSheets();
    s.exportDirectory = model.GetExportDirectory();
    s.exportTimer = model.GetExportTimer();
    s.autoUpdateWeb = model.GetAutoUpdateWeb();
    s.webRoot = model.GetWebRoot();
    s.webTimer = model.GetWebTimer();
    s.webStats = model.GetWebStats();
    return s;
}

// The mail host is tested first, so when both texts are bad only its message and field number come
// back. When nothing is wrong, field keeps whatever the caller had in it. Only the second checker
// is for an address that may carry a port.
std::string GeneralSettings::AddressProblem(int* field) const {
    // Both go into requests to other machines (the mail server's greeting, the service's
    // URL): a text that is no host name could change what is sent.
    if (!smtpHost.empty()) {
        const std::string problem = HostNameProblem(smtpHost);
        if (!problem.empty()) {
            if (field != nullptr) *field = kSmtpHostField;
            return "The SMTP host must be a host name or an IP address.\n" + problem + ".";
        }
    }
    if (!selkinDNS.empty()) {
        const std::string problem = ServerAddressProblem(selkinDNS);
        if (!problem.empty()) {
            if (field != nullptr) *field = kSelkinAddressField;
            return "The Selkin address must be a host name or an IP address, optionally "
                   "followed by \":port\" (for example 192.168.2.1:8080).\n" +
                   problem + ".";
        }
    }
    return std::string();
}

void GeneralSettings::Store(TournamentModel& model) const {
    model.GetProperties()->Set(kPropSmtpHost, smtpHost, true);

    model.SetAutoExport(autoExport);
    model.SetExportDirectory(exportDirectory);
    model.SetExportScoreSheets(exportScoreSheets);
    model.SetExportQuizData(exportQuizData);
    model.SetExportTimer(exportTimer);
    model.SetExportStats(exportStats);
    // Each save follows its own group of setters, so that it finds the new values in the model.
    model.SaveExportSettings();

    model.SetAutoUpdateWeb(autoUpdateWeb);
    model.SetWebRoot(webRoot);
    model.SetWebTimer(webTimer);
    model.SetWebStats(webStats);
    model.SaveWebSettings();

    // The switch goes to false on every store, so a setting of true reaches the model as two
    // calls, false and then true, both before the address is set.
    model.SetSelkinImport(false);
    if (selkinImport) model.SetSelkinImport(true);
    model.SetSelkinDNS(selkinDNS);
    model.SaveSelkinSettings();
}

// Walks names rather than chosen, which is what makes the result ascending: names A, B, C with
// chosen C, A gives 0, 2. A chosen name that is not in names is dropped, and a name listed twice
// yields both positions.
std::vector<int> GeneralSettings::SelectedPositions(const std::vector<std::string>& names,
                                                    const std::vector<std::string>& chosen) {
    std::vector<int> positions;
    for (size_t i = 0; i < names.size(); ++i) {
        if (std::find(chosen.begin(), chosen.end(), names[i]) != chosen.end()) {
            positions.push_back(static_cast<int>(i));
        }
    }
    return positions;
}

// The positions come in by value, so sorting them leaves the caller's list alone. For names A, B,
// C the positions 2, 7, 0 sort to 0, 2, 7 and give A, C. A repeated position gives its name again.
std::vector<std::string> GeneralSettings::NamesAt(const std::vector<std::string>& names,
                                                  std::vector<int> positions) {
    std::sort(positions.begin(), positions.end());
    std::vector<std::string> picked;
    for (int position : positions) {
        if (position >= 0 && position < static_cast<int>(names.size())) {
            picked.push_back(names[position]);
        }
    }
    return picked;
}
