/*
 * Answers GET and POST alike with the trimmed, non-blank lines of a text file in the data folder.
 * doPost asks FindFileNoCase for the schedule file first and for the name list only when that is
 * missing. The file is opened before the writer is fetched, so a failed open still answers 400
 * without a body.
 */
#include "servlets/namelistservlet.h"

#include <dirent.h>

#include <cctype>
#include <fstream>

#include "support/database.h"
#include "support/textcompare.h"
#include "weblib/programglobals.h"

namespace {

constexpr char kScheduleFile[] = "nameSched.src";
constexpr char kNameListFile[] = "nameList.src";

std::string TrimWhiteSpace(const std::string& line) {
    // The white space cut here includes the "\r" that getline leaves on lines ended by "\r\n".
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
    return line.substr(begin, end - begin);
}

}  // namespace

std::string FindFileNoCase(const std::string& folder, const std::string& name) {
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return "";
    std::string found;
    while (dirent* entry = readdir(dir)) {
        // The exact name wins over another spelling of it.
        if (name == entry->d_name) {
            found = name;
            break;
        }
        // The first inexact match is kept while the scan goes on, since an exact one may still
        // follow.
        if (found.empty() && EqualsNoCase(name, entry->d_name)) found = entry->d_name;
    }
    closedir(dir);
    return found.empty() ? "" : folder + found;
}

NameListServlet::NameListServlet() = default;

void NameListServlet::doGet(HttpServletRequest& request, HttpServletResponse& response) {
    doPost(request, response);
}

void NameListServlet::doPost(HttpServletRequest& /*request*/, HttpServletResponse& response) {
    if (gNetworkOff.load()) {
        response.setStatus(400);
        return;
    }
    const std::string folder = GetDataFolder();
    std::string path = FindFileNoCase(folder, kScheduleFile);
    if (path.empty()) path = FindFileNoCase(folder, kNameListFile);
    // With neither file found, the schedule's exact name is tried, so the check below covers a
    // missing and an unreadable file alike.
    std::ifstream file(path.empty() ? folder + kScheduleFile : path);
    if (!file.is_open()) {
        response.setStatus(400);
        return;
    }
    ResponseWriter writer = response.getWriter();
    std::string line;
    while (std::getline(file, line)) {
        const std::string trimmed = TrimWhiteSpace(line);
        if (!trimmed.empty()) writer.println(trimmed);
    }
    response.setStatus(200);
}
