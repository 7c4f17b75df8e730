#pragma once

// What the general properties dialog edits, read from and stored into the tournament model
// and its property store in one piece, so that the dialog only moves values between these
// fields and its controls.
//
// Main thread (the model's setters take its lock; the savers write the property store at
// once).

#include <string>
#include <vector>

class TournamentModel;

struct GeneralSettings {
    std::string smtpHost;  // property "/SMTPHOST"
    bool selkinImport = false;
    std::string selkinDNS;
    bool autoExport = false;
    std::vector<std::string> exportStats;
    bool exportQuizData = false;
    bool exportScoreSheets = false;
    std::string exportDirectory;
    int exportTimer = 0;
    bool autoUpdateWeb = false;
    std::string webRoot;
    int webTimer = 0;
    std::vector<std::string> webStats;

    // The model's settings and the mail host of its property store.
    static GeneralSettings Read(TournamentModel& model);

    // Why the mail host or the online results service's address cannot be stored, as a
    // message for the operator; "" when both can. Either may be empty (not set); otherwise the
    // mail host is a host name or dotted address and the service's address the same with an
    // optional ":port". field (when given) receives kSmtpHostField or kSelkinAddressField.
    static constexpr int kSmtpHostField = 0;
    static constexpr int kSelkinAddressField = 1;
    std::string AddressProblem(int* field = nullptr) const;

    // In this order: the mail host (written at once); the export settings, then
    // SaveExportSettings; the web settings, then SaveWebSettings; the online results
    // service's switch and address, then SaveSelkinSettings. Texts are stored as given.
    void Store(TournamentModel& model) const;

    // The positions in names of the entries equal (exactly) to a chosen name, ascending.
    static std::vector<int> SelectedPositions(const std::vector<std::string>& names,
                                              const std::vector<std::string>& chosen);
    // The names at the positions, in ascending position; positions out of range are skipped.
    static std::vector<std::string> NamesAt(const std::vector<std::string>& names,
                                            std::vector<int> positions);
};
